# The framework's VST2 client includes "pluginterfaces/vst2.x/aeffect.h" and "aeffectx.h".
# Debian ships a free re-implementation of that interface (fst), which leaves gaps exactly where a
# host talks to us: opcodes it never identified get placeholder numbers (100000 + line), so a
# host's bypass, tail and keys-required requests would never reach the client, and two structures
# are smaller than the ones hosts allocate, so the client's writes into them run past the end.
#
# At configure time we derive our interface header from the installed fst header, correcting just
# those entries line for line (fst numbers its placeholders by line, so they stay distinct from
# each other and from the real numbers), and point the client at it. The test host in tests/host speaks the same corrected header and
# checks every value against the plug-in.
set(STILLWAVE_VST2_INTERFACE_DIR "${CMAKE_CURRENT_BINARY_DIR}/vst2-interface")
set(stillwave_vst2_header_dir "${STILLWAVE_VST2_INTERFACE_DIR}/pluginterfaces/vst2.x")

# fst is a header describing an interface, the same for every target: a cross build finds it
# among the build machine's headers (only the corrected copy below is ever included).
find_path(STILLWAVE_FST_INCLUDE_DIR pluginterfaces/fst/fst.h REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(stillwave_fst_header "${STILLWAVE_FST_INCLUDE_DIR}/pluginterfaces/fst/fst.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${stillwave_fst_header}")

file(READ "${stillwave_fst_header}" stillwave_vst2_text)

# Replaces one declaration, failing the configuration if fst no longer contains it: a silent miss
# would ship the placeholder again.
function(stillwave_vst2_correct original corrected)
    string(FIND "${stillwave_vst2_text}" "${original}" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "VST2 interface: '${original}' not found in ${stillwave_fst_header}")
    endif()
    string(REPLACE "${original}" "${corrected}" text "${stillwave_vst2_text}")
    set(stillwave_vst2_text "${text}" PARENT_SCOPE)
endfunction()

# Requests a host sends to the plug-in.
stillwave_vst2_correct("FST_EFFECT_OPCODE_UNKNOWN(SetBypass)" "FST_EFFECT_OPCODE(SetBypass, 44)")
stillwave_vst2_correct("FST_EFFECT_OPCODE_UNKNOWN(GetTailSize)" "FST_EFFECT_OPCODE(GetTailSize, 52)")
stillwave_vst2_correct("FST_EFFECT_OPCODE_UNKNOWN(KeysRequired)" "FST_EFFECT_OPCODE(KeysRequired, 57)")
stillwave_vst2_correct("FST_EFFECT_OPCODE_UNKNOWN(GetNumMidiInputChannels)"
                       "FST_EFFECT_OPCODE(GetNumMidiInputChannels, 78)")
stillwave_vst2_correct("FST_EFFECT_OPCODE_UNKNOWN(GetNumMidiOutputChannels)"
                       "FST_EFFECT_OPCODE(GetNumMidiOutputChannels, 79)")

# Notifications the client sends to the host.
stillwave_vst2_correct("FST_HOST_OPCODE_UNKNOWN(IOChanged)" "FST_HOST_OPCODE(IOChanged, 13)")
stillwave_vst2_correct("FST_HOST_OPCODE_UNKNOWN(VendorSpecific)" "FST_HOST_OPCODE(VendorSpecific, 35)")
stillwave_vst2_correct("FST_HOST_OPCODE_UNKNOWN(UpdateDisplay)" "FST_HOST_OPCODE(UpdateDisplay, 42)")

# The client fills speaker arrangements for up to eight channels in place, and hosts pass them
# with room for eight; fst declares a flexible array, so its size is only the header.
stillwave_vst2_correct("t_fstSpeakerProperties speakers[];" "t_fstSpeakerProperties speakers[8];")

# Hosts hand over pin properties of 128 bytes and the client writes a terminated short label of
# up to nine bytes; fst's 80-byte record ends right after an eight-byte short label.
stillwave_vst2_correct("  char shortLabel[8];\n}"
                       "  char shortLabel[8]; char future[48];\n}")

# The client announces "no sound in stop" whenever the tail is zero. Our descriptor's flags are
# exactly editor, replacing and chunks: hosts that take the hint stop calling a plug-in while
# transport is stopped, which would freeze the noise reduction's envelope mid-release.
stillwave_vst2_correct("FST_EFFECT_FLAG(NoSoundInStop,       9)," "effFlagsNoSoundInStop = 0,")

# fst's reminders to its own authors would print as compiler warnings in every file that includes
# the interface; they stay as comments.
string(REGEX REPLACE "# warning ([^\n]*)" "/* \\1 */" stillwave_vst2_text "${stillwave_vst2_text}")

# Layouts hosts rely on: a wrong size here is a buffer overrun in the client.
stillwave_vst2_correct("#endif /* FST_fst_h_ */" [=[
#ifdef __cplusplus
static_assert (sizeof (VstPinProperties) == 128, "VstPinProperties must be 128 bytes");
static_assert (sizeof (VstSpeakerProperties) == 112, "VstSpeakerProperties must be 112 bytes");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * sizeof (VstSpeakerProperties),
               "VstSpeakerArrangement must hold eight speakers");
#endif

#endif /* FST_fst_h_ */]=])

# Written only when the text changed, so a reconfigure does not rebuild the client.
file(WRITE "${stillwave_vst2_header_dir}/vst2_interface.h.new" "${stillwave_vst2_text}")
file(COPY_FILE "${stillwave_vst2_header_dir}/vst2_interface.h.new"
               "${stillwave_vst2_header_dir}/vst2_interface.h" ONLY_IF_DIFFERENT)
file(REMOVE "${stillwave_vst2_header_dir}/vst2_interface.h.new")

foreach(header aeffect.h aeffectx.h)
    file(CONFIGURE
        OUTPUT "${stillwave_vst2_header_dir}/${header}"
        CONTENT "#pragma once\n#define FST2VST 1\n#include \"vst2_interface.h\"\n")
endforeach()

juce_set_vst2_sdk_path("${STILLWAVE_VST2_INTERFACE_DIR}")
