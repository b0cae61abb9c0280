# Warnings for the project's own code. The framework's module sources compile inside our
# shared-code target, so there the flags go on our source files only, not on the target.
set(STILLWAVE_WARNING_FLAGS
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wconversion -Wsign-conversion -Wpedantic)

# gcc 12 takes the framework's listener-list iterators for dangling pointers; they are not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND STILLWAVE_WARNING_FLAGS -Wno-dangling-pointer)
endif()

add_library(stillwave_warnings INTERFACE)
target_compile_options(stillwave_warnings INTERFACE ${STILLWAVE_WARNING_FLAGS})

function(stillwave_warn_on_sources)
    set_source_files_properties(${ARGN} DIRECTORY "${PROJECT_SOURCE_DIR}"
        PROPERTIES COMPILE_OPTIONS "${STILLWAVE_WARNING_FLAGS}")
endfunction()
