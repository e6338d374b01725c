# The static libraries of the Windows build, as scripts/build-mingw-deps.sh
# builds them from Debian's source packages into ZAN_MINGW_DEPS_PREFIX.
# Included on WIN32 only, by cmake/Dependencies.cmake. For each library the
# prefix holds it defines an interface target that carries the library, its
# headers, the defines its headers need for static linking, and the system
# DLLs it calls:
#
#   zan_mingw_ogg      libogg          <ogg/ogg.h>
#   zan_mingw_vorbis   libvorbis       <vorbis/codec.h>     (links zan_mingw_ogg)
#   zan_mingw_taglib   TagLib          <taglib/id3v2tag.h> or <id3v2tag.h>
#   zan_mingw_lzma     liblzma         <lzma.h>
#   zan_mingw_libraw   LibRaw          <libraw/libraw.h>    (also imports WS2_32.dll)
#   zan_mingw_zip      libzip          <zip.h>              (links zlib; ADVAPI32.dll
#                                                           when file sources are used)
#   zan_mingw_pugixml  pugixml         <pugixml.hpp>
#
# cmake/Dependencies.cmake includes this file and puts each target behind
# the name the build uses on both platforms (zan_mingw_zip behind zan_zip);
# the images still import no run-time DLL of the toolchain (the top
# CMakeLists links everything statically).
# ZAN_MINGW_DEPS_VERSIONS names the prefix's VERSIONS.txt (source package and
# Debian version of each library), which the build copies into the output
# folder as THIRD-PARTY-VERSIONS.txt.

set(ZAN_MINGW_DEPS_PREFIX "${PROJECT_SOURCE_DIR}/build/deps/mingw" CACHE PATH
  "Prefix of the static libraries that scripts/build-mingw-deps.sh builds")
set(ZAN_MINGW_DEPS_VERSIONS "${ZAN_MINGW_DEPS_PREFIX}/VERSIONS.txt")

# zan_mingw_library(NAME ARCHIVE HEADER [DEFINES ...] [SYSTEM_LIBS ...] [LINKS ...]
#                   [INCLUDES ...])
function(zan_mingw_library name archive header)
  cmake_parse_arguments(ARG "" "" "DEFINES;SYSTEM_LIBS;LINKS;INCLUDES" ${ARGN})
  set(_lib "${ZAN_MINGW_DEPS_PREFIX}/lib/${archive}")
  set(_header "${ZAN_MINGW_DEPS_PREFIX}/include/${header}")
  if(NOT EXISTS "${_lib}" OR NOT EXISTS "${_header}")
    return()
  endif()
  add_library(zan_mingw_${name} INTERFACE IMPORTED GLOBAL)
  set(_includes "${ZAN_MINGW_DEPS_PREFIX}/include")
  foreach(_sub IN LISTS ARG_INCLUDES)
    list(APPEND _includes "${ZAN_MINGW_DEPS_PREFIX}/include/${_sub}")
  endforeach()
  set_target_properties(zan_mingw_${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_includes}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${_lib};${ARG_LINKS};${ARG_SYSTEM_LIBS}")
endfunction()

zan_mingw_library(ogg libogg.a ogg/ogg.h)
zan_mingw_library(vorbis libvorbis.a vorbis/codec.h LINKS zan_mingw_ogg)
zan_mingw_library(taglib libtag.a taglib/id3v2tag.h DEFINES TAGLIB_STATIC INCLUDES taglib)
zan_mingw_library(lzma liblzma.a lzma.h DEFINES LZMA_API_STATIC)
zan_mingw_library(libraw libraw.a libraw/libraw.h DEFINES LIBRAW_NODLL SYSTEM_LIBS ws2_32)
# zlib named once more as a plain -lz after libzip: when a target already
# links ZLIB::ZLIB through the core, CMake keeps that one earlier occurrence
# and the static linker would meet libzip's calls only after zlib.
zan_mingw_library(zip libzip.a zip.h DEFINES ZIP_STATIC LINKS ZLIB::ZLIB SYSTEM_LIBS z advapi32)
zan_mingw_library(pugixml libpugixml.a pugixml.hpp)

# The versions file beside the DLLs, refreshed when the script rebuilt a
# package.
if(EXISTS "${ZAN_MINGW_DEPS_VERSIONS}")
  add_custom_command(OUTPUT ${ZAN_OUTPUT_DIR}/THIRD-PARTY-VERSIONS.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${ZAN_MINGW_DEPS_VERSIONS} ${ZAN_OUTPUT_DIR}/THIRD-PARTY-VERSIONS.txt
    DEPENDS ${ZAN_MINGW_DEPS_VERSIONS}
    VERBATIM)
  add_custom_target(zan_third_party_versions ALL DEPENDS ${ZAN_OUTPUT_DIR}/THIRD-PARTY-VERSIONS.txt)
  install(FILES ${ZAN_MINGW_DEPS_VERSIONS} DESTINATION ${ZAN_INSTALL_LIBDIR} RENAME THIRD-PARTY-VERSIONS.txt)
else()
  message(WARNING "${ZAN_MINGW_DEPS_VERSIONS} not found: run scripts/build-mingw-deps.sh")
endif()
