// Arbitrary preset contents stored in the database and loaded into a processor: whatever a
// damaged or hand-edited preset file holds, loading it never crashes and no other preset is lost.

#include "FuzzSupport.h"
#include "presets/PresetsManager.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <cstdlib>
#include <filesystem>

namespace
{
    std::string& folderToRemoveAtExit()
    {
        static std::string path;
        return path;
    }

    // Plain C++ only: at exit the framework may already be gone.
    void removeFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folderToRemoveAtExit(), ignored);
    }

    struct Fixture
    {
        Fixture()
        {
            folder.createDirectory();
            folderToRemoveAtExit() = folder.getFullPathName().toStdString();
            std::atexit (removeFolder);
        }

        juce::File folder = juce::File::createTempFile ("stillwave-fuzz-presets");
        std::unique_ptr<PresetsManager> store = std::make_unique<PresetsManager> (folder);
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFrameworkOnce();
    static auto& fixture = *new Fixture();
    auto& store = *fixture.store;
    // Each input loads into a fresh instance, and leaves the store as it found it but for the
    // next id, so that a saved crash input reproduces on its own.
    HushlineAudioProcessor processor;

    fuzzCheck (store.insertPreset ("Fuzzed", "Fuzz", textFromBytes (data, size)));
    const auto presets = store.getPresetsInCatalog ("Fuzz");
    fuzzCheck (presets.size() == 1);
    const int id = presets.getFirst().id;

    store.loadPreset (processor, id);

    const float threshold = processor.getParameters().getRawParameterValue (ParameterIds::threshold)->load();
    fuzzCheck (threshold >= 0.0f && threshold <= 1.0f);
    fuzzCheck (store.deletePreset (id));

    // The factory presets are untouched by any of it.
    fuzzCheck (store.getPresetsInCatalog ("NR").size() == 4);
    return 0;
}
