# What `cmake --install` lays out: the programs, the engine library with its
# header and its pkg-config and CMake package files, and the sample session.
# Tests, benchmarks and fuzz targets have no install rules.

set(nimbrel_programs NB3 Quillon Brask Dovel Gallix Hestle Jorvel Lumbra Mirrel Nattle Orrin)
foreach(prog IN LISTS nimbrel_programs)
  if(TARGET ${prog})
    install(TARGETS ${prog} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(TARGETS NB3lib EXPORT NB3Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Both package files locate the prefix from where they are installed, so the
# tree works wherever `cmake --install --prefix` puts it.
set(nb3_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/NB3)
install(EXPORT NB3Targets NAMESPACE NB3:: DESTINATION ${nb3_cmake_dir})
include(CMakePackageConfigHelpers)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/NB3Config.cmake.in
  ${CMAKE_BINARY_DIR}/NB3Config.cmake INSTALL_DESTINATION ${nb3_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/NB3ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/NB3Config.cmake ${CMAKE_BINARY_DIR}/NB3ConfigVersion.cmake
  DESTINATION ${nb3_cmake_dir})

file(RELATIVE_PATH nb3_pc_to_prefix
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" nb3_pc_to_prefix "${nb3_pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/nb3.pc.in ${CMAKE_BINARY_DIR}/nb3.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/nb3.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/nimbrel/examples PATTERN .gitignore EXCLUDE)
