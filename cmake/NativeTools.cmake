# Build-time tools and test helpers that a cross build of the same sources runs on this machine
# (the factory database generator, the Linux reference renders): each is registered here, and the
# list is exported once the whole project is read, to StillwaveNativeTools.cmake in this build
# folder, where cmake/Windows.cmake imports it from.
set(STILLWAVE_NATIVE_TOOLS_FILE "${PROJECT_BINARY_DIR}/StillwaveNativeTools.cmake")
set_property(GLOBAL PROPERTY STILLWAVE_NATIVE_TOOLS "")

function(stillwave_export_native_tool target)
    set_property(GLOBAL APPEND PROPERTY STILLWAVE_NATIVE_TOOLS ${target})
endfunction()

function(stillwave_write_native_tools_export)
    get_property(tools GLOBAL PROPERTY STILLWAVE_NATIVE_TOOLS)
    if(tools)
        export(TARGETS ${tools} FILE "${STILLWAVE_NATIVE_TOOLS_FILE}")
    endif()
endfunction()

cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL stillwave_write_native_tools_export)
