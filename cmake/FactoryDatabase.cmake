# The factory preset database: generated at build time from its readable SQL source by a small
# tool linked against SQLite, then embedded as BinaryData::Presets_db. Included from
# Resources.cmake before the binary-data target is made.
find_package(SQLite3 REQUIRED)

# The preset store talks to SQLite directly.
target_link_libraries(Stillwave PRIVATE SQLite::SQLite3)

add_subdirectory("${PROJECT_SOURCE_DIR}/tools/factorydb" "${PROJECT_BINARY_DIR}/tools/factorydb")

set(STILLWAVE_FACTORY_DATABASE_SOURCE "${PROJECT_SOURCE_DIR}/src/resources/Presets.sql")
# The file name makes the identifier: "Presets.db" becomes Presets_db.
set(STILLWAVE_FACTORY_DATABASE "${PROJECT_BINARY_DIR}/factory/Presets.db")

add_custom_command(
    OUTPUT "${STILLWAVE_FACTORY_DATABASE}"
    COMMAND stillwave-factorydb "${STILLWAVE_FACTORY_DATABASE_SOURCE}" "${STILLWAVE_FACTORY_DATABASE}"
    DEPENDS stillwave-factorydb "${STILLWAVE_FACTORY_DATABASE_SOURCE}"
    COMMENT "Building the factory preset database"
    VERBATIM)

add_custom_target(stillwave_factory_database DEPENDS "${STILLWAVE_FACTORY_DATABASE}")

# juce_add_binary_data insists at configure time that every source exists, and regenerates its
# sources only when its list of inputs changes. An empty stand-in satisfies the first check (the
# build replaces it before the binary data is generated); the deferred call below ties the
# generated sources to the database's contents.
if(NOT EXISTS "${STILLWAVE_FACTORY_DATABASE}")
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
