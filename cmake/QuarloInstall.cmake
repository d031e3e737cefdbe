# What cmake --install puts in place besides the programs (programs/):
# libquarlo with its public headers, the CMake package (find_package(Quarlo)
# gives Quarlo::quarlo) and a pkg-config file. The Python module installs
# itself (python/).
include(CMakePackageConfigHelpers)

set(QUARLO_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quarlo)

install(TARGETS quarlo_lib EXPORT QuarloTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/quarlo DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT QuarloTargets NAMESPACE Quarlo:: DESTINATION ${QUARLO_CMAKE_PACKAGE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuarloConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuarloConfig.cmake INSTALL_DESTINATION ${QUARLO_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuarloConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuarloConfig.cmake ${PROJECT_BINARY_DIR}/QuarloConfigVersion.cmake
  DESTINATION ${QUARLO_CMAKE_PACKAGE_DIR})

# zlib: a shared libquarlo links it itself, a static one needs it beside.
if(BUILD_SHARED_LIBS)
  set(QUARLO_PC_REQUIRES Requires.private)
else()
  set(QUARLO_PC_REQUIRES Requires)
endif()
file(RELATIVE_PATH QUARLO_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
set(QUARLO_PC_EXTRA_LIBS "")
if(QUARLO_SANITIZE)
  set(QUARLO_PC_EXTRA_LIBS " -fsanitize=address,undefined")  # as quarlo_lib's link options
endif()
string(REGEX REPLACE "/$" "" QUARLO_PC_TO_PREFIX "${QUARLO_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/quarlo.pc.in ${PROJECT_BINARY_DIR}/quarlo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quarlo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
