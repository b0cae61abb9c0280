# `cmake --install` puts each plug-in format where Linux hosts look without being told, and the
# standalone application beside the renderer. The folders are cache settings, so a packager can
# point them elsewhere (or at a staging folder with DESTDIR).
set(STILLWAVE_VST_INSTALL_DIR "$ENV{HOME}/.vst" CACHE PATH "Folder for the VST2 plug-in")
set(STILLWAVE_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Folder for the VST3 bundle")
set(STILLWAVE_LV2_INSTALL_DIR "$ENV{HOME}/.lv2" CACHE PATH "Folder for the LV2 bundle")
set(STILLWAVE_BIN_INSTALL_DIR "$ENV{HOME}/.local/bin" CACHE PATH "Folder for the standalone application and the renderer")

# The bundle folders as the framework lays them out (the LV2 bundle also holds its generated
# descriptions).
get_target_property(stillwave_vst3_bundle Stillwave_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(stillwave_lv2_bundle Stillwave_LV2 JUCE_PLUGIN_ARTEFACT_FILE)

install(FILES "$<TARGET_FILE:Stillwave_VST>" DESTINATION "${STILLWAVE_VST_INSTALL_DIR}")
install(DIRECTORY "${stillwave_vst3_bundle}" DESTINATION "${STILLWAVE_VST3_INSTALL_DIR}" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${stillwave_lv2_bundle}" DESTINATION "${STILLWAVE_LV2_INSTALL_DIR}" USE_SOURCE_PERMISSIONS)

install(TARGETS Stillwave_Standalone stillwave-render
    RUNTIME DESTINATION "${STILLWAVE_BIN_INSTALL_DIR}")
