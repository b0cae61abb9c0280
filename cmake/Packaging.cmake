# `cmake --build <build> --target package` makes, from what the build and the install rules
# (Install.cmake) produced:
#   stillwave_<version>_amd64.deb            installs into /usr, for apt
#   stillwave-<version>-linux-x86_64.tar.gz  the same files under one folder, with install.sh
#                                            for a user's own folders or /usr/local
# The package's dependencies are read from the binaries by dpkg-shlibdeps (dpkg-dev), plus the
# libraries the framework opens only at run time, which no binary names.
set(CPACK_PACKAGE_NAME stillwave)
set(CPACK_PACKAGE_VENDOR "Orvane Audio")
set(CPACK_PACKAGE_CONTACT "Orvane Audio <packages@orvane.audio>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://orvane.audio")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "noise reduction for guitar, bass and acoustic instruments")
set(CPACK_PACKAGE_DESCRIPTION
    "Stillwave silences the hiss and hum between played notes while the playing itself passes
untouched: one knob sets the threshold, a footswitch turns the effect on and off, and presets
keep the settings you like. It comes as VST2, VST3 and LV2 plug-ins, a standalone application
that plays an instrument through the effect live (ALSA and JACK), and stillwave-render, which
runs sound files through it.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 0)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The framework opens the X11 libraries when a window is first shown, and finds fonts through
# fontconfig's configuration; no binary names them, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, fontconfig-config, fonts-dejavu-core")
# JACK is opened at run time too, and optional: without it the application uses ALSA.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2 | pipewire-jack")

# The tarball's own files, the installer and a README beside the folders it copies, are added by
# a script cpack runs into the tarball's staging folder.
set(stillwave_archive_extras "${PROJECT_BINARY_DIR}/StillwaveArchiveExtras.cmake")
file(CONFIGURE OUTPUT "${stillwave_archive_extras}" CONTENT [=[
file(INSTALL "@PROJECT_SOURCE_DIR@/packaging/install.sh" DESTINATION "${CMAKE_INSTALL_PREFIX}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(INSTALL "@PROJECT_SOURCE_DIR@/packaging/README" DESTINATION "${CMAKE_INSTALL_PREFIX}")
]=] @ONLY)

# Settings that differ between the two generators, read by cpack for each one.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/StillwavePackageOptions.cmake")
file(CONFIGURE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}" CONTENT [=[
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_PACKAGE_FILE_NAME "stillwave-@PROJECT_VERSION@-linux-x86_64")
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_INSTALL_SCRIPTS "@stillwave_archive_extras@")
endif()
]=] @ONLY)

include(CPack)
