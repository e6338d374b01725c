# cmake --install: the header, the library with its components in the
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
