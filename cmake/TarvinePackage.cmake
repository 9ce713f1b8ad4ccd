# The Debian package (script/package): the installed tree under /usr, with
# the run-time libraries it needs found by dpkg-shlibdeps from the binaries.
# Every binary the install rules lay out with install(TARGETS) (host,
# platform library, modules, helper programs) is stripped into the package,
# so a new program needs no rule here. The debug information stays in the
# build folder: CPack's own dbgsym package lists its files by the absolute
# paths of its staging folder, which no checker or dpkg accepts.

# Who answers for the package. A packager sets it on the command line, or
# through DEBFULLNAME and DEBEMAIL as for Debian's own tools.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(tarvine_default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(tarvine_default_maintainer "Tarvine developers <tarvine-developers@example.org>")
endif()
set(TARVINE_PACKAGE_MAINTAINER "${tarvine_default_maintainer}" CACHE STRING
  "the package's Maintainer field and changelog signature: Name <mail address>")

# /usr/share/doc/tarvine: the machine-readable copyright file and the
# changelog, compressed without a time stamp as Debian wants it.
set(tarvine_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tarvine)
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/package/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_dependencies(demo package_changelog)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
  DESTINATION ${tarvine_doc_dir})

# The platform library lies in /usr/lib: ldconfig runs on its trigger.
file(WRITE ${CMAKE_BINARY_DIR}/package/triggers "activate-noawait ldconfig\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TARVINE_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo host with an SDK for effect modules")
set(CPACK_PACKAGE_DESCRIPTION "Tarvine opens the window, the graphics device and the sound, loads effect
modules written against its SDK, keeps the clock, the banks, the resources and
the input, and plays a demo described in a script. The package holds the host,
the driver and effect library, the SDK headers with CMake and pkg-config
files, tarvine-new to start a demo folder, and the bundled demo. Tarvine is
released under the MIT licence (/usr/share/doc/tarvine/copyright).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps must find our own library inside the package being built.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/triggers)
# Building a module against the SDK needs a C++ compiler; the software
# renderer makes the host run where no GPU driver is installed; DejaVu Sans
# is the face D3DX text falls back on.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++, cmake, pkg-config, ffmpeg, fonts-dejavu-core")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
