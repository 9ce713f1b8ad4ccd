# What `cmake --install` lays out: a complete, relocatable host.
#
#   bin/tarvine, bin/tarvine-new           the host and the demo-folder maker
#   lib/libtarvine_platform.so             window system, device and sound
#   lib/tarvine-shader-worker              the shader compilers' process, beside the library
#   lib/tarvine/fx/*.dll                   the driver and the effect library
#   include/tarvine/                       the SDK, effect kit included
#   lib/cmake/Tarvine/, lib/pkgconfig/     find_package(Tarvine) and pkg-config
#   share/tarvine/demo/                    the bundled demo with its generated data
#   share/tarvine/starter/                 what tarvine-new copies into a new folder
#   share/doc/tarvine/                     the README, the documentation, copyright, changelog.gz
#
# Every path inside the installed files is relative to where they lie, so a
# tree copied elsewhere (or unpacked from the package into any root) works.
# The host finds the platform library in ../lib (its run path), so lib/ it is
# on every system, multiarch or not.
set(CMAKE_INSTALL_LIBDIR lib)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TARVINE_INSTALL_FX_DIR ${CMAKE_INSTALL_LIBDIR}/tarvine/fx)
set(TARVINE_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/tarvine)
set(TARVINE_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tarvine)
set(TARVINE_INSTALL_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/tarvine)

# Binaries go through install(TARGETS): the package strips what is laid out so.
install(TARGETS tarvine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tarvine_platform LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS tarvine_shader_worker RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/starter/tarvine-new DESTINATION ${CMAKE_INSTALL_BINDIR})

# The SDK: the public headers, the effect kit among them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/ DESTINATION ${TARVINE_INSTALL_INCLUDE_DIR})

# The driver and the effect library (tarvine_add_module adds them to this list).
get_property(library_modules GLOBAL PROPERTY TARVINE_LIBRARY_MODULES)
install(TARGETS ${library_modules} LIBRARY DESTINATION ${TARVINE_INSTALL_FX_DIR})

# The bundled demo: its script and the data generated at build time.
install(FILES ${CMAKE_BINARY_DIR}/demo.xml DESTINATION ${TARVINE_INSTALL_SHARE_DIR}/demo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${TARVINE_INSTALL_SHARE_DIR}/demo/data)

# What tarvine-new lays out: the starter files and the template effect.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/starter/files/ DESTINATION ${TARVINE_INSTALL_SHARE_DIR}/starter)
install(FILES ${CMAKE_SOURCE_DIR}/modules/template/Template.cpp DESTINATION ${TARVINE_INSTALL_SHARE_DIR}/starter)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvine)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvine)

# find_package(Tarvine): Tarvine::sdk and tarvine_add_module for a module's CMakeLists.
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/package/TarvineConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/TarvineConfig.cmake
  INSTALL_DESTINATION ${TARVINE_INSTALL_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR TARVINE_INSTALL_INCLUDE_DIR TARVINE_INSTALL_FX_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/TarvineConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/TarvineConfig.cmake ${CMAKE_BINARY_DIR}/package/TarvineConfigVersion.cmake
  DESTINATION ${TARVINE_INSTALL_CMAKE_DIR})

# pkg-config: prefix found from the file's own place, so it too moves with the tree.
file(RELATIVE_PATH pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/tarvine.pc.in ${CMAKE_BINARY_DIR}/package/tarvine.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/tarvine.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

include(TarvinePackage)
