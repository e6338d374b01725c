# cmake --install: the header, the JSON schema, the library with its components in the
# layout it looks them up in, the command, its manual page, a CMake package
# (find_package(zanMediaInfo) gives zanMediaInfo::zanMediaInfo) and a
# pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS zanMediaInfo EXPORT zanMediaInfoTargets
  LIBRARY DESTINATION ${ZAN_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${ZAN_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zanMediaInfo.h ${PROJECT_SOURCE_DIR}/include/zanMediaInfo.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/zanmediainfo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The JSON Schema of zan_DescribeJson's objects (and of zanmediainfo --json).
install(FILES ${PROJECT_SOURCE_DIR}/docs/zanmediainfo.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/zanMediaInfo)

set(ZAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zanMediaInfo)
install(EXPORT zanMediaInfoTargets NAMESPACE zanMediaInfo:: DESTINATION ${ZAN_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zanMediaInfoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zanMediaInfoConfig.cmake INSTALL_DESTINATION ${ZAN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zanMediaInfoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zanMediaInfoConfig.cmake ${PROJECT_BINARY_DIR}/zanMediaInfoConfigVersion.cmake
  DESTINATION ${ZAN_CMAKE_DIR})

if(NOT WIN32)
  # The library's folder is private to it: hosts link it from there and
  # find it again at run time through the rpath.
  set(ZAN_PC_LIBDIR "\${prefix}/${ZAN_INSTALL_LIBDIR}")
  file(RELATIVE_PATH ZAN_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/zanMediaInfo.pc.in ${PROJECT_BINARY_DIR}/zanMediaInfo.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zanMediaInfo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# A host that builds the library inside its own project (add_subdirectory)
# links zanMediaInfo::zanMediaInfo as usual; the library and its components
# are built together in this project's output folder, and the host finds
# them there through its build run path (Linux). To run the host from its
# own folder instead (Windows, or a build folder that is shipped), copy the
# library and its components beside the host's binary after each build:
#
#     zanMediaInfo_copy_runtime(my_app)
#
# The components keep their sub-folders (AddOn_Ingest/, Mx_Engine/), as the
# library looks them up there. cmake --install installs them with the
# library either way.
function(zanMediaInfo_copy_runtime host)
  if(WIN32)
    set(_zan_library $<TARGET_FILE:zanMediaInfo>)
  else()
    # The file of the soname (libzanMediaInfo.so.0), which the host names.
    set(_zan_library $<TARGET_SONAME_FILE:zanMediaInfo>)
  endif()
  set(_zan_commands COMMAND ${CMAKE_COMMAND} -E copy ${_zan_library} $<TARGET_FILE_DIR:${host}>/)
  get_property(_zan_components GLOBAL PROPERTY ZAN_RUNTIME_COMPONENTS)
  foreach(_zan_component IN LISTS _zan_components)
    get_target_property(_zan_folder ${_zan_component} ZAN_COMPONENT_FOLDER)
    set(_zan_to $<TARGET_FILE_DIR:${host}>)
    if(_zan_folder)
      set(_zan_to ${_zan_to}/${_zan_folder})
    endif()
    list(APPEND _zan_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${_zan_to}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${_zan_component}> ${_zan_to}/)
  endforeach()
  add_custom_command(TARGET ${host} POST_BUILD ${_zan_commands} VERBATIM)
  add_dependencies(${host} zanMediaInfo_components)
endfunction()
