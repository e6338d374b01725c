# The third-party libraries, found here and nowhere else, each behind one
# target name on both platforms. On Linux they are the system's (the Debian
# packages of scripts/install-deps.sh), found with pkg-config, or with
# find_package where CMake's own module serves both platforms (zlib, the
# thread library). On Windows they are the static libraries that
# scripts/build-mingw-deps.sh builds from Debian's source packages into
# ZAN_MINGW_DEPS_PREFIX, as the targets of cmake/MingwDeps.cmake.
#
#   target            library                      used by
#   ZLIB::ZLIB        zlib                         the core                      required
#   Threads::Threads  the thread library           the core, HuxPCMac            required
#   zan_vorbis        libvorbis with libogg        the Ogg parser                required
#   zan_lzma          liblzma                      LZMA-compressed SWF bodies    required
#   zan_taglib        TagLib                       PuxID3Parser                  required (ZAN_REQUIRE_TAGLIB)
#   zan_libraw        LibRaw, thread-safe build    PicIngest's camera raw files  optional
#   zan_zip           libzip                       SlideIngest                   optional
#   zan_pugixml       pugixml                      SlideIngest                   optional
#   zan_http          libcurl (Linux), the system's   the command's URL inputs      optional
#                     WinHTTP (Windows)
#
# A missing optional library leaves its target undefined; the component
# that needs it says what it builds without it.

option(ZAN_REQUIRE_TAGLIB "Fail the configure when TagLib is missing" ON)

find_package(Threads REQUIRED)
# Windows: Debian's libz-mingw-w64-dev, static (CMAKE_FIND_LIBRARY_SUFFIXES).
find_package(ZLIB REQUIRED)

# zan_dependency(NAME TARGET): the interface target NAME over a found library.
function(zan_dependency name target)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${target})
endfunction()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/MingwDeps.cmake)
  foreach(_zan_lib vorbis lzma taglib libraw zip pugixml)
    if(TARGET zan_mingw_${_zan_lib})
      zan_dependency(zan_${_zan_lib} zan_mingw_${_zan_lib})
    endif()
  endforeach()
  set(_zan_deps_hint "run scripts/build-mingw-deps.sh")
  # HTTP for the command: the system's WinHTTP (winhttp.dll, in every
  # Windows since XP), nothing to build.
  zan_dependency(zan_http winhttp)
else()
  find_package(PkgConfig REQUIRED)
  # zan_pkg_dependency(NAME MODULE...): NAME over the pkg-config modules,
  # when all of them are found.
  function(zan_pkg_dependency name)
    pkg_check_modules(ZAN_PKG_${name} QUIET IMPORTED_TARGET ${ARGN})
    if(ZAN_PKG_${name}_FOUND)
      zan_dependency(${name} PkgConfig::ZAN_PKG_${name})
    endif()
  endfunction()
  zan_pkg_dependency(zan_vorbis vorbis ogg)
  zan_pkg_dependency(zan_lzma liblzma)
  zan_pkg_dependency(zan_taglib taglib)
  zan_pkg_dependency(zan_libraw libraw_r)
  zan_pkg_dependency(zan_zip libzip)
  zan_pkg_dependency(zan_pugixml pugixml)
  zan_pkg_dependency(zan_http libcurl)
  set(_zan_deps_hint "run scripts/install-deps.sh")
endif()

foreach(_zan_lib vorbis lzma)
  if(NOT TARGET zan_${_zan_lib})
    message(FATAL_ERROR "zan_${_zan_lib} (see cmake/Dependencies.cmake) not found: ${_zan_deps_hint}")
  endif()
endforeach()
if(NOT TARGET zan_taglib)
  if(ZAN_REQUIRE_TAGLIB)
    message(FATAL_ERROR "TagLib not found (${_zan_deps_hint}), or configure with -DZAN_REQUIRE_TAGLIB=OFF "
      "to build without PuxID3Parser")
  endif()
  message(WARNING "TagLib not found (${_zan_deps_hint}): PuxID3Parser is not built")
endif()
