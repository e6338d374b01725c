# Cross-compiling the 32-bit Windows build with mingw-w64 (Debian's
# g++-mingw-w64-i686). The "-posix" compilers are used because GCC's default
# win32 thread model has no std::mutex / std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ZAN_MINGW_TRIPLE i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ZAN_MINGW_TRIPLE}-gcc-posix ${ZAN_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZAN_MINGW_TRIPLE}-g++-posix ${ZAN_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZAN_MINGW_TRIPLE}-windres)
find_program(ZAN_MINGW_OBJDUMP NAMES ${ZAN_MINGW_TRIPLE}-objdump)

# Headers and libraries of the target come only from the mingw sysroot
# (zlib from libz-mingw-w64-dev lives there); programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZAN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine through a wrapper that brings up a private,
# headless prefix (see scripts/wine-env.sh).
get_filename_component(ZAN_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZAN_SOURCE_ROOT}/scripts/wine-run.sh)
