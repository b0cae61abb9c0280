# The standalone application is the project's own (src/standalone) rather than the framework's
# wrapper: it chooses JACK at the first start, plays a mono instrument into both ears, follows a
# JACK server that comes and goes, shows what plays under the plug-in window and learns a MIDI
# footswitch. It is a library of its own so that the tests can drive its parts.
if(NOT TARGET Stillwave_Standalone)
    return()
endif()

file(GLOB STILLWAVE_STANDALONE_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/standalone/*.cpp")

# The shared code's settings are taken privately: passed on, they would reach the application
# target's own compilation of the framework's format wrappers and switch on formats it leaves out.
add_library(stillwave_standalone STATIC ${STILLWAVE_STANDALONE_SOURCES})
target_link_libraries(stillwave_standalone PRIVATE stillwave_plugin_code stillwave_warnings)

if(NOT WIN32)
    # The JACK library is loaded at run time; only its loader is needed at link time.
    target_link_libraries(stillwave_standalone PUBLIC ${CMAKE_DL_LIBS})
endif()

# The framework's standalone entry point then asks our code for the application.
target_compile_definitions(Stillwave_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Stillwave_Standalone PRIVATE stillwave_standalone)
