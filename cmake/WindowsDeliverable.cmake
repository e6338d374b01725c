# The Windows deliverable: every image (the library, its components, the
# command) carries a version resource with the library's version, and goes
# into the output folder stripped, its debug information in a file of its
# own under build/<preset>/debug/ (same sub-folders) that the image names
# in its .gnu_debuglink section; the output folder also holds what a host's
# developer needs beside the images (the headers, the examples, the
# README's Windows section as README-Windows.txt, the example INI files,
# the third-party versions), and cmake --install writes the same.
set(ZAN_DEBUG_DIR ${PROJECT_BINARY_DIR}/debug)

# The image's version resource (windres) and the split of its debug
# information. file: its file name ("PicIngest.dll"); folder: its
# sub-folder of the output folder, "" for none.
function(zan_windows_image target file folder description)
  set(ZAN_RC_FILE ${file})
  set(ZAN_RC_DESCRIPTION ${description})
  get_filename_component(ZAN_RC_NAME ${file} NAME_WE)
  if(file MATCHES "\\.exe$")
    set(ZAN_RC_FILETYPE VFT_APP)
  else()
    set(ZAN_RC_FILETYPE VFT_DLL)
  endif()
  set(_zan_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${_zan_rc} @ONLY)
  target_sources(${target} PRIVATE ${_zan_rc})

  set(_zan_debug_dir ${ZAN_DEBUG_DIR})
  if(folder)
    set(_zan_debug_dir ${ZAN_DEBUG_DIR}/${folder})
  endif()
  set(_zan_debug ${_zan_debug_dir}/${file}.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_zan_debug_dir}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${_zan_debug}
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${_zan_debug} $<TARGET_FILE:${target}>
    VERBATIM)
  set(_zan_install_debug debug)
  if(folder)
    set(_zan_install_debug debug/${folder})
  endif()
  install(FILES ${_zan_debug} DESTINATION ${_zan_install_debug} COMPONENT debug OPTIONAL)
endfunction()

# Beside the images in the output folder: the headers and the examples for
# building a host, and the README's Windows section as text (CRLF), made
# again whenever README.md changes.
function(zan_windows_deliverable_files)
  set(_zan_readme ${ZAN_OUTPUT_DIR}/README-Windows.txt)
  add_custom_command(OUTPUT ${_zan_readme}
    COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md -DOUT=${_zan_readme}
      -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/WindowsReadme.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/WindowsReadme.cmake
    VERBATIM)
  set(_zan_headers include/zanMediaInfo.h include/zanMediaInfo.hpp)
  set(_zan_examples examples/host.c examples/host.cpp examples/host_loadlibrary.c)
  set(_zan_copies)
  foreach(_zan_file IN LISTS _zan_headers _zan_examples)
    get_filename_component(_zan_dir ${ZAN_OUTPUT_DIR}/${_zan_file} DIRECTORY)
    add_custom_command(OUTPUT ${ZAN_OUTPUT_DIR}/${_zan_file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_zan_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${_zan_file} ${ZAN_OUTPUT_DIR}/${_zan_file}
      DEPENDS ${PROJECT_SOURCE_DIR}/${_zan_file}
      VERBATIM)
    list(APPEND _zan_copies ${ZAN_OUTPUT_DIR}/${_zan_file})
  endforeach()
  add_custom_target(zan_windows_deliverable ALL DEPENDS ${_zan_readme} ${_zan_copies})

  # cmake --install: the text and the example INI files beside the DLLs in
  # bin/ (the headers are installed on every system), the examples with the
  # documentation, the import library for Microsoft's linker with the mingw
  # one in lib/.
  install(FILES ${_zan_readme} ${PROJECT_SOURCE_DIR}/examples/ini/ZanMediaInfo.example.ini
    ${PROJECT_SOURCE_DIR}/examples/ini/ZanMediaInfo3D.example.ini DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(TRANSFORM _zan_examples PREPEND ${PROJECT_SOURCE_DIR}/)
  install(FILES ${_zan_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  install(FILES ${ZAN_OUTPUT_DIR}/zanMediaInfo.lib DESTINATION ${CMAKE_INSTALL_LIBDIR} OPTIONAL)
endfunction()
