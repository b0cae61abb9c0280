# `cpack` in a Windows build folder (scripts/build-windows.sh runs it) makes
# Stillwave-<version>-windows-<x64|x86>.zip: one folder holding the VST3 bundle, the VST2 library,
# on x64 the standalone application, the licence, and a README saying where each file goes.
get_target_property(stillwave_vst3_bundle Stillwave_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

# Packaging needs the installed artefacts built, not every target of the folder (the test programs
# are not installed).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

install(DIRECTORY "${stillwave_vst3_bundle}" DESTINATION VST3 USE_SOURCE_PERMISSIONS)
install(FILES "$<TARGET_FILE:Stillwave_VST>" DESTINATION VST2)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)

# The README's folders are those Windows and the usual hosts use for this architecture.
if(STILLWAVE_WINDOWS_ARCHITECTURE STREQUAL "x64")
    set(STILLWAVE_ARCHITECTURE_NAME "64-bit")
    set(STILLWAVE_VST3_FOLDER "C:\\Program Files\\Common Files\\VST3")
    set(STILLWAVE_VST3_NOTE "")
    set(STILLWAVE_VST2_FOLDER "C:\\Program Files\\VSTPlugins")
    set(STILLWAVE_ARCHITECTURE_NOTE
        "These are 64-bit plug-ins, for 64-bit hosts. For a 32-bit host, use the x86 package.")
    set(STILLWAVE_STANDALONE_ENTRY [[
Standalone\Stillwave.exe
    The same effect as an application of its own, for playing through it without a host:
    choose the audio interface in its Options. Put it anywhere, for example in
    C:\Program Files\Orvane\Stillwave (where the installer puts it), and start it from there.

]])
    install(TARGETS Stillwave_Standalone RUNTIME DESTINATION Standalone)
else()
    set(STILLWAVE_ARCHITECTURE_NAME "32-bit")
    set(STILLWAVE_VST3_FOLDER "C:\\Program Files (x86)\\Common Files\\VST3")
    set(STILLWAVE_VST3_NOTE "\n    (On 32-bit Windows itself: C:\\Program Files\\Common Files\\VST3.)")
    set(STILLWAVE_VST2_FOLDER "C:\\Program Files (x86)\\VSTPlugins")
    set(STILLWAVE_ARCHITECTURE_NOTE
        "These are 32-bit plug-ins, for 32-bit hosts. A 64-bit host needs the x64 package.")
    set(STILLWAVE_STANDALONE_ENTRY "")
endif()

set(STILLWAVE_VERSION "${PROJECT_VERSION}")
# Windows line ends, so that every text editor shows it as written.
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in"
               "${PROJECT_BINARY_DIR}/packaging/README.txt" @ONLY NEWLINE_STYLE CRLF)
install(FILES "${PROJECT_BINARY_DIR}/packaging/README.txt" DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Stillwave)
set(CPACK_PACKAGE_VENDOR "Orvane Audio")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "Stillwave-${PROJECT_VERSION}-windows-${STILLWAVE_WINDOWS_ARCHITECTURE}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)

# The installer, Stillwave-<version>-windows-<x64|x86>-setup.exe, made with NSIS from the same
# artefacts (packaging/windows/Stillwave.nsi says what goes where), with the application's icon
# as the installer's, the uninstaller's and the installed programs list's.
find_program(STILLWAVE_MAKENSIS makensis REQUIRED)
find_program(STILLWAVE_IMAGEMAGICK convert REQUIRED)

set(stillwave_installer_icon "${PROJECT_BINARY_DIR}/packaging/Stillwave.ico")
add_custom_command(
    OUTPUT "${stillwave_installer_icon}"
    COMMAND "${STILLWAVE_IMAGEMAGICK}" "${PROJECT_SOURCE_DIR}/packaging/icons/stillwave-256.png"
            -define icon:auto-resize=256,128,64,48,32,16 "${stillwave_installer_icon}"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/icons/stillwave-256.png"
    COMMENT "Making the installer's icon"
    VERBATIM)

set(STILLWAVE_INSTALLER "${PROJECT_BINARY_DIR}/Stillwave-${PROJECT_VERSION}-windows-${STILLWAVE_WINDOWS_ARCHITECTURE}-setup.exe")
set(stillwave_installer_defines
    -DARCH=${STILLWAVE_WINDOWS_ARCHITECTURE}
    -DVERSION=${PROJECT_VERSION}
    "-DOUTFILE=${STILLWAVE_INSTALLER}"
    "-DICON=${stillwave_installer_icon}"
    "-DLICENSE_FILE=${PROJECT_SOURCE_DIR}/LICENSE"
    "-DVST2_LIBRARY=$<TARGET_FILE:Stillwave_VST>"
    "-DVST3_BUNDLE=${stillwave_vst3_bundle}")
set(stillwave_installer_inputs Stillwave_VST Stillwave_VST3 "$<TARGET_FILE:Stillwave_VST>" "$<TARGET_FILE:Stillwave_VST3>")
if(TARGET Stillwave_Standalone)
    list(APPEND stillwave_installer_defines "-DSTANDALONE=$<TARGET_FILE:Stillwave_Standalone>")
    list(APPEND stillwave_installer_inputs Stillwave_Standalone "$<TARGET_FILE:Stillwave_Standalone>")
endif()

add_custom_command(
    OUTPUT "${STILLWAVE_INSTALLER}"
    COMMAND "${STILLWAVE_MAKENSIS}" -V2 ${stillwave_installer_defines} "${PROJECT_SOURCE_DIR}/packaging/windows/Stillwave.nsi"
    DEPENDS ${stillwave_installer_inputs} "${stillwave_installer_icon}" "${PROJECT_SOURCE_DIR}/LICENSE"
            "${PROJECT_SOURCE_DIR}/packaging/windows/Stillwave.nsi"
    COMMENT "Making the installer ${STILLWAVE_INSTALLER}"
    VERBATIM)
add_custom_target(stillwave_installer ALL DEPENDS "${STILLWAVE_INSTALLER}")
