# The framework's VST2 client includes "pluginterfaces/vst2.x/aeffect.h" and "aeffectx.h".
# Debian ships a free re-implementation of that interface (fst) under pluginterfaces/fst; these
# forwarding headers, generated into the build tree, point the client at it.
set(STILLWAVE_VST2_INTERFACE_DIR "${CMAKE_CURRENT_BINARY_DIR}/vst2-interface")

find_path(STILLWAVE_FST_INCLUDE_DIR pluginterfaces/fst/fst.h REQUIRED)

foreach(header aeffect.h aeffectx.h)
    file(CONFIGURE
        OUTPUT "${STILLWAVE_VST2_INTERFACE_DIR}/pluginterfaces/vst2.x/${header}"
        CONTENT "#pragma once\n#include <pluginterfaces/fst/${header}>\n")
endforeach()

juce_set_vst2_sdk_path("${STILLWAVE_VST2_INTERFACE_DIR}")
