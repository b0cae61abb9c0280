# The framework's VST3 client (7.0.5) copies each input bus's channel mapping by value at the start
# of every processed block, and the copy's channel list is a std::vector: one allocation and one
# release on the audio thread per block, whatever the plug-in does. Its output side already takes
# the mapping by reference.
#
# At configure time we derive a corrected copy of that one header from the installed framework,
# changing just that line, and put it ahead of the framework's modules for the VST3 target only.
# If the framework changes under it, configuration stops rather than silently shipping the copy.
function(stillwave_correct_vst3_client target)
    set(original_header "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h")
    set(corrected_root "${CMAKE_CURRENT_BINARY_DIR}/vst3-client")
    set(corrected_header "${corrected_root}/juce_audio_processors/format_types/juce_VST3Common.h")

    if(NOT EXISTS "${original_header}")
        message(FATAL_ERROR "VST3 client: ${original_header} not found")
    endif()

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original_header}")
    file(READ "${original_header}" text)

    set(copying_line "            const auto mapping = map[busIndex];")
    set(referring_line "            const auto& mapping = map[busIndex];")
    string(FIND "${text}" "${copying_line}" first)
    string(FIND "${text}" "${copying_line}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "VST3 client: the per-block mapping copy was not found once in ${original_header}")
    endif()

    string(REPLACE "${copying_line}" "${referring_line}" text "${text}")
    # Written through a copy that only replaces the header when its text changed, so that a new
    # configuration does not rebuild the client.
    file(WRITE "${corrected_header}.new" "${text}")
    configure_file("${corrected_header}.new" "${corrected_header}" COPYONLY)

    target_include_directories(${target} BEFORE PRIVATE "${corrected_root}")
endfunction()
