# The factory preset database: generated at build time from its readable SQL source by
# tools/factorydb, then embedded as BinaryData::Presets_db. Included from Resources.cmake before
# the binary-data target is made.
#
# The generator runs on the build machine: a cross build uses the one its native build made and
# exported (cmake/Windows.cmake imports it).
if(NOT TARGET stillwave-factorydb)
    message(FATAL_ERROR "The factory database needs the stillwave-factorydb tool (tools/factorydb)")
endif()

if(NOT CMAKE_CROSSCOMPILING)
    stillwave_export_native_tool(stillwave-factorydb)
endif()

set(STILLWAVE_FACTORY_DATABASE_SOURCE "${PROJECT_SOURCE_DIR}/src/resources/Presets.sql")
# The file name makes the identifier: "Presets.db" becomes Presets_db.
set(STILLWAVE_FACTORY_DATABASE "${PROJECT_BINARY_DIR}/factory/Presets.db")

add_custom_command(
    OUTPUT "${STILLWAVE_FACTORY_DATABASE}"
    COMMAND stillwave-factorydb "${STILLWAVE_FACTORY_DATABASE_SOURCE}" "${STILLWAVE_FACTORY_DATABASE}"
    DEPENDS stillwave-factorydb "$<TARGET_FILE:stillwave-factorydb>" "${STILLWAVE_FACTORY_DATABASE_SOURCE}"
    COMMENT "Building the factory preset database"
    VERBATIM)

add_custom_target(stillwave_factory_database DEPENDS "${STILLWAVE_FACTORY_DATABASE}")

# juce_add_binary_data insists at configure time that every source exists, and regenerates its
# sources only when its list of inputs changes. An empty stand-in satisfies the first check (the
# build replaces it before the binary data is generated); the deferred call below ties the
# generated sources to the database's contents.
#
# A cross build's generator was built before this configuration, so a stand-in written now would
# be newer than everything the rule compares it with and never be replaced: there the generator
# runs right away instead.
set(stillwave_factory_database_size 0)
if(EXISTS "${STILLWAVE_FACTORY_DATABASE}")
    file(SIZE "${STILLWAVE_FACTORY_DATABASE}" stillwave_factory_database_size)
endif()

if(CMAKE_CROSSCOMPILING AND stillwave_factory_database_size EQUAL 0)
    get_target_property(stillwave_factorydb_tool stillwave-factorydb LOCATION)
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/factory")
    execute_process(
        COMMAND "${stillwave_factorydb_tool}" "${STILLWAVE_FACTORY_DATABASE_SOURCE}" "${STILLWAVE_FACTORY_DATABASE}"
        RESULT_VARIABLE stillwave_factorydb_result)
    if(NOT stillwave_factorydb_result EQUAL 0)
        message(FATAL_ERROR "The native build's stillwave-factorydb failed (${stillwave_factorydb_result})")
    endif()
elseif(NOT EXISTS "${STILLWAVE_FACTORY_DATABASE}")
    file(WRITE "${STILLWAVE_FACTORY_DATABASE}" "")
endif()

list(APPEND STILLWAVE_RESOURCE_FILES "${STILLWAVE_FACTORY_DATABASE}")

function(stillwave_bind_factory_database_to_resources)
    if(NOT TARGET stillwave_resources)
        message(FATAL_ERROR "The factory database needs the stillwave_resources binary-data target")
    endif()

    add_dependencies(stillwave_resources stillwave_factory_database)

    # The framework writes BinaryData1.cpp ... BinaryDataN.cpp and BinaryData.h from one command.
    # Appending to that command makes a changed database regenerate the embedded copy; the
    # framework's tool leaves unchanged files untouched, so the outputs are touched afterwards,
    # or the command would run again on every build.
    set(binary_data_folder "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_stillwave_resources/JuceLibraryCode")

    if(NOT IS_DIRECTORY "${binary_data_folder}")
        message(FATAL_ERROR "Unexpected binary-data layout: ${binary_data_folder} is missing")
    endif()

    list(LENGTH STILLWAVE_RESOURCE_FILES resource_count)
    set(binary_data_outputs)

    foreach(index RANGE 1 ${resource_count})
        list(APPEND binary_data_outputs "${binary_data_folder}/BinaryData${index}.cpp")
    endforeach()

    list(APPEND binary_data_outputs "${binary_data_folder}/BinaryData.h")
    list(GET binary_data_outputs 0 first_output)

    add_custom_command(OUTPUT "${first_output}"
        APPEND
        COMMAND "${CMAKE_COMMAND}" -E touch ${binary_data_outputs}
        DEPENDS "${STILLWAVE_FACTORY_DATABASE}")
endfunction()

# Runs once this directory is complete, when Resources.cmake has made the binary-data target.
cmake_language(DEFER CALL stillwave_bind_factory_database_to_resources)
