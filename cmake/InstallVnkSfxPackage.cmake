# cmake --install: the CMake package of the installer builder,
# find_package(VnkSfx), beside vnkpack (it runs the installed one).
include(CMakePackageConfigHelpers)
set(vnksfx_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VnkSfx)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VnkSfxConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/VnkSfxConfig.cmake INSTALL_DESTINATION ${vnksfx_package_dir}
                              PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VnkSfxConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VnkSfxConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VnkSfxConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/VnkSfxInstaller.cmake ${PROJECT_SOURCE_DIR}/cmake/VnkSfxCPack.cmake
        DESTINATION ${vnksfx_package_dir})
