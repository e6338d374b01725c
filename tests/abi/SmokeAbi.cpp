#include <gtest/gtest.h>
#include "zanMediaInfo.h"



