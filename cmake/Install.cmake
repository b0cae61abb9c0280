# `cmake --install` lays the product out as a Linux system holds it, under CMAKE_INSTALL_PREFIX
# (/usr in the Debian package, /usr/local by default): each plug-in format in the folder hosts scan
# without being told, the standalone application and the renderer in bin, the application's menu
# entry and icon, and the documents. packaging/install.sh copies such a tree into a user's own
# folders (~/.vst, ~/.vst3, ~/.lv2, ~/.local), as run.sh and the tarball do.
set(STILLWAVE_INSTALL_VST_DIR "lib/lxvst" CACHE STRING "Folder for the VST2 plug-in, under the prefix")
set(STILLWAVE_INSTALL_VST3_DIR "lib/vst3" CACHE STRING "Folder for the VST3 bundle, under the prefix")
set(STILLWAVE_INSTALL_LV2_DIR "lib/lv2" CACHE STRING "Folder for the LV2 bundle, under the prefix")
set(STILLWAVE_INSTALL_BIN_DIR "bin" CACHE STRING "Folder for the standalone application and the renderer, under the prefix")
set(STILLWAVE_INSTALL_SHARE_DIR "share" CACHE STRING "Folder for the menu entry, icons and documents, under the prefix")

# The bundle folders as the framework lays them out (the LV2 bundle also holds its generated
# descriptions).
get_target_property(stillwave_vst3_bundle Stillwave_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(stillwave_lv2_bundle Stillwave_LV2 JUCE_PLUGIN_ARTEFACT_FILE)

install(FILES "$<TARGET_FILE:Stillwave_VST>" DESTINATION "${STILLWAVE_INSTALL_VST_DIR}")
install(DIRECTORY "${stillwave_vst3_bundle}" DESTINATION "${STILLWAVE_INSTALL_VST3_DIR}" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${stillwave_lv2_bundle}" DESTINATION "${STILLWAVE_INSTALL_LV2_DIR}" USE_SOURCE_PERMISSIONS)

# Commands are lower case on Linux; the framework names the application after the product.
install(PROGRAMS "$<TARGET_FILE:Stillwave_Standalone>" DESTINATION "${STILLWAVE_INSTALL_BIN_DIR}" RENAME stillwave)
install(TARGETS stillwave-render RUNTIME DESTINATION "${STILLWAVE_INSTALL_BIN_DIR}")

# The menu entry starts the standalone application; the icon is drawn by tools/artwork.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/stillwave.desktop" DESTINATION "${STILLWAVE_INSTALL_SHARE_DIR}/applications")

foreach(size 48 64 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/icons/stillwave-${size}.png"
        DESTINATION "${STILLWAVE_INSTALL_SHARE_DIR}/icons/hicolor/${size}x${size}/apps" RENAME stillwave.png)
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/packaging/README" "${PROJECT_SOURCE_DIR}/packaging/copyright" "${PROJECT_SOURCE_DIR}/LICENSE"
    DESTINATION "${STILLWAVE_INSTALL_SHARE_DIR}/doc/stillwave")

# `cmake --install --strip` (and the packages) strip what install(TARGETS) installs; the plug-ins
# and the renamed application are installed as files, so they are stripped here. Only the symbols
# nothing links to go: the plug-ins' entry points stay exported.
string(CONFIGURE [[
    if(CMAKE_INSTALL_DO_STRIP AND NOT "@CMAKE_STRIP@" STREQUAL "")
        set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB_RECURSE binaries
            "${root}/@STILLWAVE_INSTALL_VST_DIR@/Stillwave.so"
            "${root}/@STILLWAVE_INSTALL_VST3_DIR@/Stillwave.vst3/*.so"
            "${root}/@STILLWAVE_INSTALL_LV2_DIR@/Stillwave.lv2/*.so"
            "${root}/@STILLWAVE_INSTALL_BIN_DIR@/stillwave")
        foreach(binary IN LISTS binaries)
            execute_process(COMMAND "@CMAKE_STRIP@" --strip-unneeded "${binary}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]] stillwave_strip_installed_files @ONLY)
install(CODE "${stillwave_strip_installed_files}")
