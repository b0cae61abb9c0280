# Embedded resources, reached in code as BinaryData::<file name with '.' turned into '_'>:
# the artwork (src/resources/*.png) and the factory preset database, which
# cmake/FactoryDatabase.cmake generates at build time from its readable SQL source and appends
# to STILLWAVE_RESOURCE_FILES.
file(GLOB STILLWAVE_RESOURCE_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/resources/*.png")

include(FactoryDatabase)

if(STILLWAVE_RESOURCE_FILES)
    juce_add_binary_data(stillwave_resources
        NAMESPACE BinaryData
        HEADER_NAME BinaryData.h
        SOURCES ${STILLWAVE_RESOURCE_FILES})
    target_link_libraries(Stillwave PUBLIC stillwave_resources)
endif()
