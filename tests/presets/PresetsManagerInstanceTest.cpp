/*
 * Checks how the process-wide store finds its folder and how long it lives. getDefaultPresetFolder
 * takes STILLWAVE_PRESETS_DIR when it is set and not empty, and otherwise a path in the user's
 * documents. getInstance hands out the same object until that object is deleted.
 * ScopedEnvironmentVariable sets the variable for a test and then puts back the previous value.
 */
#include "presets/PresetsManager.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace PresetTestSupport;

namespace
{
    constexpr const char* folderVariable = "STILLWAVE_PRESETS_DIR";

    // Sets the variable for the life of the object, then puts back what was there.
    class ScopedEnvironmentVariable
    {
    public:
        // A null newValue removes the variable for the object's lifetime instead of setting it.
        ScopedEnvironmentVariable (const char* variableName, const char* newValue)
            : name (variableName)
        {
            // Copied, because the text getenv points at may change once setenv runs.
            if (const char* old = std::getenv (name))
                previous = std::make_unique<std::string> (old);

            if (newValue != nullptr)
                ::setenv (name, newValue, 1);
            else
                ::unsetenv (name);
        }

        // Restores the earlier value, or removes the variable if there was none.
        ~ScopedEnvironmentVariable()
        {
            if (previous != nullptr)
                ::setenv (name, previous->c_str(), 1);
            else
                ::unsetenv (name);
        }

    private:
        const char* name;
        std::unique_ptr<std::string> previous;
    };
}

TEST (PresetsManagerInstance, TheDefaultFolderIsInTheUsersDocuments)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto expected = documents.getChildFile ("Orvane").getChildFile ("Stillwave").getChildFile ("Presets");

    // Only the path is computed; nothing is created there.
    for (const char* setting : { static_cast<const char*> (nullptr), "" })
    {
        // An unset variable and an empty one both fall back to the documents path.
        const ScopedEnvironmentVariable variable (folderVariable, setting);
        EXPECT_EQ (PresetsManager::getDefaultPresetFolder(), expected);
    }
}

TEST (PresetsManagerInstance, TheEnvironmentCanPointTheStoreElsewhere)
{
    TemporaryFolder root;
    const auto folder = root.get().getChildFile ("elsewhere");
    const ScopedEnvironmentVariable chosen (folderVariable, folder.getFullPathName().toRawUTF8());

    EXPECT_EQ (PresetsManager::getDefaultPresetFolder(), folder);
}

TEST (PresetsManagerInstance, OneStoreServesTheProcessUntilItIsDeleted)
{
    TemporaryFolder root;
    const auto folder = root.get().getChildFile ("shared");
    const ScopedEnvironmentVariable chosen (folderVariable, folder.getFullPathName().toRawUTF8());

    // Made on first use in the folder from the variable, where it seeds the factory file.
    auto& first = PresetsManager::getInstance();
    EXPECT_EQ (&PresetsManager::getInstance(), &first);
    EXPECT_EQ (readBytes (folder.getChildFile ("Presets.db")), factoryDatabaseBytes());
    ASSERT_TRUE (first.insertPreset ("Kept", "Mine", "<Hushline/>"));

    // The framework deletes it at shutdown; deleting it sooner lets the next call make another,
    // which finds what the first one stored.
    delete &first;
    // A new store on the same folder, reading the row the first one stored.
    auto& second = PresetsManager::getInstance();
    EXPECT_EQ (second.getPresetInfo (5), (PresetInfo { 5, "Kept" }));
    delete &second;
}
