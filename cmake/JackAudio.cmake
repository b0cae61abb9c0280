# The standalone application talks to JACK (jackd, or PipeWire's JACK layer) as well as ALSA. The
# framework loads libjack when it scans for devices, so the application still starts, with ALSA
# alone, where no JACK library or server is there; building it needs only JACK's headers.
#
# JUCE_JACK matters to one source only, the framework's audio-devices module, compiled once in the
# shared-code library. The flag goes on that source's compilation alone: on the whole target it
# would change the command line of every framework source, and so rebuild the framework in every
# build folder (normal, sanitizers, fuzzing) instead of this one file.
find_path(STILLWAVE_JACK_INCLUDE_DIR jack/jack.h)

if(NOT STILLWAVE_JACK_INCLUDE_DIR)
    message(FATAL_ERROR "JACK's headers (jack/jack.h) were not found: install libjack-jackd2-dev (scripts/install-deps.sh does)")
endif()

get_target_property(stillwave_audio_device_sources juce::juce_audio_devices INTERFACE_SOURCES)
list(FILTER stillwave_audio_device_sources INCLUDE REGEX "/juce_audio_devices\\.cpp$")

if(NOT stillwave_audio_device_sources)
    message(FATAL_ERROR "The framework's audio-devices source was not found; JACK cannot be enabled")
endif()

set_property(SOURCE ${stillwave_audio_device_sources} TARGET_DIRECTORY Stillwave APPEND PROPERTY
    COMPILE_DEFINITIONS JUCE_JACK=1)

if(NOT STILLWAVE_JACK_INCLUDE_DIR IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    set_property(SOURCE ${stillwave_audio_device_sources} TARGET_DIRECTORY Stillwave APPEND PROPERTY
        INCLUDE_DIRECTORIES "${STILLWAVE_JACK_INCLUDE_DIR}")
endif()
