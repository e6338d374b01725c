/*
 * Gives callers no client, and start-up has nothing to load.
 */
#include "HttpClient.h"

namespace zmi {

std::unique_ptr<HttpClient> MakeHttpClient() { return nullptr; }
void HttpStartUp() {}

}  // namespace zmi
