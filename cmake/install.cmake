# Install rules: the shared library, its header, the data builder and the
# bundled sample database, with a pkg-config file and a CMake package config
# for hosts. Component Runtime is what a host needs to run (the library also
# under its plain name libruvo-1.5.so, for hosts that load it by that name),
# Development what it needs to build.

include(CMakePackageConfigHelpers)

set(RUVO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ruvo-${PROJECT_VERSION})
set(RUVO_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS ruvo-1.5 EXPORT ruvoTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/api/ruvo.h
  DESTINATION ${RUVO_INSTALL_INCLUDEDIR} COMPONENT Development)
install(TARGETS ruvo-mkdata RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
if(TARGET sample-data)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/sample-data/
    DESTINATION ${RUVO_INSTALL_SAMPLEDIR} COMPONENT Runtime
    FILES_MATCHING PATTERN "*.p" PATTERN "*.mdb")
endif()

# CMake package: find_package(ruvo 1.5) gives the imported target ruvo::ruvo
# and ruvo_SAMPLE_DATA_DIR. A release of another minor version is another
# library (libruvo-1.6.so), so only 1.5.x satisfies a request for 1.5.
install(EXPORT ruvoTargets NAMESPACE ruvo:: DESTINATION ${RUVO_INSTALL_CMAKEDIR}
  COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ruvoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ruvoConfig.cmake
  INSTALL_DESTINATION ${RUVO_INSTALL_CMAKEDIR}
  PATH_VARS RUVO_INSTALL_SAMPLEDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ruvoConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ruvoConfig.cmake ${PROJECT_BINARY_DIR}/ruvoConfigVersion.cmake
  DESTINATION ${RUVO_INSTALL_CMAKEDIR} COMPONENT Development)

# pkg-config: the prefix is found from the file's own place, so the installed
# tree may be moved or installed with `cmake --install --prefix`.
function(ruvo_pc_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${RUVO_INSTALL_PKGCONFIGDIR}")
  set(RUVO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH rel "/root/${RUVO_INSTALL_PKGCONFIGDIR}" "/root")
  string(REGEX REPLACE "/$" "" rel "${rel}")
  set(RUVO_PC_PREFIX "\${pcfiledir}/${rel}")
endif()
ruvo_pc_dir(RUVO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
ruvo_pc_dir(RUVO_PC_INCLUDEDIR "${RUVO_INSTALL_INCLUDEDIR}")
ruvo_pc_dir(RUVO_PC_SAMPLEDIR "${RUVO_INSTALL_SAMPLEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/ruvo.pc.in ${PROJECT_BINARY_DIR}/ruvo-${PROJECT_VERSION}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ruvo-${PROJECT_VERSION}.pc
  DESTINATION ${RUVO_INSTALL_PKGCONFIGDIR} COMPONENT Development)
