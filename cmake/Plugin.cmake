# The plug-in: one shared-code static library (our processor code plus the framework, compiled
# once) that the VST2, VST3, LV2 and standalone targets, the tests and the tools all link.
# Debian's framework package (sources and a native tool, good for any target) records the build
# machine's pointer size, and its version check turns a 32-bit target away unless the searching
# project has no pointer size: a 32-bit cross build hides its own for that one check.
if(CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(stillwave_pointer_size "${CMAKE_SIZEOF_VOID_P}")
    unset(CMAKE_SIZEOF_VOID_P)
    find_package(JUCE CONFIG REQUIRED)
    set(CMAKE_SIZEOF_VOID_P "${stillwave_pointer_size}")
else()
    find_package(JUCE CONFIG REQUIRED)
endif()
find_package(PkgConfig REQUIRED)

include(Vst2Interface)
include(Vst3ClientCorrection)

# LV2 is a Linux format here; Windows hosts load the VST2 library and the VST3 bundle, and the
# standalone application is made for 64-bit Windows only (32-bit Windows keeps the plug-ins for
# the 32-bit hosts that need them).
set(STILLWAVE_PLUGIN_FORMATS VST VST3 LV2 Standalone)
if(WIN32)
    list(REMOVE_ITEM STILLWAVE_PLUGIN_FORMATS LV2)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        list(REMOVE_ITEM STILLWAVE_PLUGIN_FORMATS Standalone)
    endif()
endif()

# The LV2 plug-in's identity; the peer benchmark (bench/) loads it by this URI too.
set(STILLWAVE_LV2_URI "https://orvane.audio/plugins/stillwave")

juce_add_plugin(Stillwave
    PRODUCT_NAME "Stillwave"
    COMPANY_NAME "Orvane Audio"
    COMPANY_WEBSITE "https://orvane.audio"
    BUNDLE_ID "audio.orvane.stillwave"
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE Orva
    PLUGIN_CODE F2sa
    FORMATS ${STILLWAVE_PLUGIN_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST2_CATEGORY kPlugCategEffect
    VST3_CATEGORIES Fx
    LV2URI "${STILLWAVE_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Every source of the plug-in's own subsystems; the DSP is its own library (src/dsp).
file(GLOB_RECURSE STILLWAVE_PLUGIN_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/PluginFactory.cpp"
    "${PROJECT_SOURCE_DIR}/src/state/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/processor/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/presets/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/editor/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/controls/*.cpp")

# The LV2 build's own entry points belong to the LV2 target alone (see below).
set(STILLWAVE_LV2_SOURCES
    "${PROJECT_SOURCE_DIR}/src/processor/Lv2EntryPoints.cpp"
    "${PROJECT_SOURCE_DIR}/src/processor/Lv2MessageThreadKeeper.cpp"
    "${PROJECT_SOURCE_DIR}/src/processor/Lv2PortGuard.cpp")
list(REMOVE_ITEM STILLWAVE_PLUGIN_SOURCES ${STILLWAVE_LV2_SOURCES})

target_sources(Stillwave PRIVATE ${STILLWAVE_PLUGIN_SOURCES})
stillwave_warn_on_sources(${STILLWAVE_PLUGIN_SOURCES})

target_include_directories(Stillwave PUBLIC "${PROJECT_SOURCE_DIR}/src")

target_compile_definitions(Stillwave
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        # Debian's JUCE forces the LV2 URI to the product name; ours must be a real URI.
        JucePlugin_LV2URI="${STILLWAVE_LV2_URI}")

# Mono and stereo only, as channel counts, for the VST2 client (its descriptor announces the largest,
# and its speaker answers admit exactly these) and the standalone application. Stereo comes first:
# it is their default. The VST3 and LV2 clients would refuse any layout of more than one bus with
# this list, so there the processor's own layout check admits mono and stereo beside the key.
foreach(channel_counted_target IN ITEMS Stillwave_VST Stillwave_Standalone)
    if(TARGET ${channel_counted_target})
        target_compile_definitions(${channel_counted_target} PRIVATE
            "JucePlugin_PreferredChannelConfigurations={2,2},{1,1}")
    endif()
endforeach()

# The preset store (src/presets) talks to SQLite directly.
find_package(SQLite3 REQUIRED)
target_link_libraries(Stillwave PRIVATE SQLite::SQLite3)

# The stored state (src/state) lets documents from outside reach the framework's XML parser only
# once expat has read them. Public: the fuzzers and tests read documents with it too.
find_package(EXPAT REQUIRED)
target_link_libraries(Stillwave PUBLIC EXPAT::EXPAT)
if(WIN32)
    # Linked statically there: its header would otherwise declare the functions as a DLL's.
    target_compile_definitions(Stillwave PUBLIC XML_STATIC)
endif()

# The framework's modules are compiled into this library once, so they are linked privately:
# a public link would make every consumer compile their sources again.
target_link_libraries(Stillwave
    PRIVATE
        juce::juce_audio_utils
    PUBLIC
        stillwave_dsp
        juce::juce_recommended_config_flags)

# JACK beside ALSA for the Linux standalone; Windows has its own audio device types.
if(NOT WIN32)
    include(JackAudio)
endif()

# What tests, tools and benchmarks link: the plug-in's code and the framework's objects from the
# library above, with the headers and settings it was compiled with.
add_library(stillwave_plugin_code INTERFACE)
target_include_directories(stillwave_plugin_code INTERFACE $<TARGET_PROPERTY:Stillwave,INCLUDE_DIRECTORIES>)
target_compile_definitions(stillwave_plugin_code INTERFACE $<TARGET_PROPERTY:Stillwave,COMPILE_DEFINITIONS>)
target_link_libraries(stillwave_plugin_code INTERFACE Stillwave)

stillwave_correct_vst3_client(Stillwave_VST3)

if(TARGET Stillwave_LV2)
    # The description lets LV2 hosts leave the audio ports unconnected, and the framework's LV2 run()
    # reads and writes them without looking. Our lv2_descriptor and lv2ui_descriptor put each instance
    # inside a guard that stands in for null ports; the framework's own descriptors, renamed in the
    # compilation of its LV2 client source alone, stay reachable under the names our code calls. The
    # framework's description writer loads the library through lv2_descriptor too, so the .ttl files
    # come out as before.
    target_sources(Stillwave_LV2 PRIVATE ${STILLWAVE_LV2_SOURCES})
    stillwave_warn_on_sources(${STILLWAVE_LV2_SOURCES})

    get_target_property(stillwave_lv2_client_sources juce::juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list(FILTER stillwave_lv2_client_sources INCLUDE REGEX "/juce_audio_plugin_client_LV2\\.cpp$")

    if(NOT stillwave_lv2_client_sources)
        message(FATAL_ERROR "The framework's LV2 client source was not found; its descriptors cannot be renamed")
    endif()

    # Every format target compiles every client source (each keeps its own format's code only), so the
    # renaming is limited to the LV2 target's compilation of it.
    set(stillwave_in_lv2_target "$<STREQUAL:$<TARGET_PROPERTY:NAME>,Stillwave_LV2>")
    set_property(SOURCE ${stillwave_lv2_client_sources} TARGET_DIRECTORY Stillwave_LV2 APPEND PROPERTY COMPILE_DEFINITIONS
        "$<${stillwave_in_lv2_target}:lv2_descriptor=juce_lv2_client_descriptor>"
        "$<${stillwave_in_lv2_target}:lv2ui_descriptor=juce_lv2_client_ui_descriptor>")
endif()

# In the build that keeps assertions, each plug-in module hands its framework's failed assertions
# to a test program that loaded it, where they fail the test (src/ModuleAssertionReporter.cpp).
if(STILLWAVE_ASSERTIONS AND NOT WIN32)
    set(stillwave_module_assertion_source "${PROJECT_SOURCE_DIR}/src/ModuleAssertionReporter.cpp")
    foreach(format_target IN ITEMS Stillwave_VST Stillwave_VST3 Stillwave_LV2)
        target_sources(${format_target} PRIVATE "${stillwave_module_assertion_source}")
    endforeach()
    stillwave_warn_on_sources("${stillwave_module_assertion_source}")
endif()

# Hosts look for the VST2 library by its product name, without the "lib" of other shared objects.
set_target_properties(Stillwave_VST PROPERTIES PREFIX "")

# Hosts read the vendor version as major * 65536 + minor * 256 + patch, the same number as the
# descriptor's version; the client would otherwise answer with a decimal re-encoding of its own.
target_compile_definitions(Stillwave_VST PRIVATE JUCE_VST_RETURN_HEX_VERSION_NUMBER_DIRECTLY=1)

if(WIN32)
    stillwave_adapt_windows_plugin(Stillwave)
else()
    # A plug-in shares the host's process with other plug-ins and with the host's own code, which
    # may carry a framework or a library of the same names. Each plug-in module keeps everything it
    # takes from the static libraries (our code, the DSP, the framework) to itself, so its calls
    # always reach its own copies and only the format's entry points are visible outside it.
    foreach(format_target IN ITEMS Stillwave_VST Stillwave_VST3 Stillwave_LV2)
        target_link_options(${format_target} PRIVATE "LINKER:--exclude-libs,ALL")
    endforeach()
endif()
