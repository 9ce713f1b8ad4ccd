# The Debian package (script/package): the installed tree under /usr, with
# the run-time libraries it needs found by dpkg-shlibdeps from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarvine developers <tarvine@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo host with an SDK for effect modules")
set(CPACK_PACKAGE_DESCRIPTION "Tarvine opens the window, the graphics device and the sound, loads effect
modules written against its SDK, keeps the clock, the banks, the resources and
the input, and plays a demo described in a script. The package holds the host,
the driver and effect library, the SDK headers with CMake and pkg-config
files, tarvine-new to start a demo folder, and the bundled demo.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps must find our own library inside the package being built.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
# Building a module against the SDK needs a C++ compiler; the software
# renderer makes the host run where no GPU driver is installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++, cmake, pkg-config, ffmpeg")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
