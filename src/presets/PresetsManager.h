#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetInfo.h"
#include "presets/SqliteConnection.h"

/** The preset store: one SQLite file, "Presets.db", shared by every plug-in instance in the
    process.

    On creation it makes the preset folder, writes the built-in factory database there when no
    file exists yet (an existing file is never replaced, validated or repaired), opens the file and
    adds missing tables. A store whose file failed to open answers empty listings, "Default" and
    empty contents, and reports every write as failed.

    Presets move in and out of a processor only through its getStateInformation and
    setStateInformation; the current preset id and the edited flag live in the processor's state.

    Message thread only, like all its callers; there is no lock of its own, and every entry point
    asserts the thread instead. A plug-in's message thread on Linux is the framework's own, and the
    host's thread calls in holding that thread's lock, which the assertion counts as the same.
*/
class PresetsManager : public juce::DeletedAtShutdown
{
public:
    /** The store for the given folder: the one getInstance uses, or a private one (tests). */
    explicit PresetsManager (const juce::File& presetFolder = getDefaultPresetFolder());
    ~PresetsManager() override;

    /** The process-wide store on the default folder, created by the first call; the framework
        deletes it when its GUI support shuts down. */
    static PresetsManager& getInstance();

    /** The folder named by the environment variable STILLWAVE_PRESETS_DIR when it is set, else
        Orvane/Stillwave/Presets in the user's documents folder. */
    static juce::File getDefaultPresetFolder();

    //==============================================================================
    /** The distinct category names, in the order of their first use. */
    juce::StringArray getCatalogs();

    /** The presets of one category (matched exactly, letter case included), oldest first. */
    juce::Array<PresetInfo> getPresetsInCatalog (const juce::String& category);

    /** Id and name of a stored preset, or id 0 and "Default" when there is no such row. */
    PresetInfo getPresetInfo (int id);

    /** The stored state document of a preset, or an empty text when there is no such row. */
    juce::String getPresetContent (int id);

    /** Adds a row; true when it was written. */
    bool insertPreset (const juce::String& name, const juce::String& category, const juce::String& content);

    /** Replaces the content of one row; true when that row exists and was written. */
    bool updatePresetContent (int id, const juce::String& content);

    /** Removes one row; true when it existed and is gone. Its id is never given out again.
        Processors that had it current keep its number, which then names no preset: their
        name shows as "Default" and "next" starts again from the first preset. */
    bool deletePreset (int id);

    //==============================================================================
    /** The id of the stored preset last put into the processor; 0 when none. */
    int getCurrentPresetId (juce::AudioProcessor& processor);

    /** Whether the processor's parameters changed since its current preset was put in. */
    bool isPresetEdited (juce::AudioProcessor& processor);

    /** Stores the processor's present state as a new preset; true when the row was written.
        The processor's current preset and edited flag stay as they were. */
    bool savePresetAs (const juce::String& name, const juce::String& category, juce::AudioProcessor& processor);

    /** Overwrites the processor's current preset with its present state; true when the row was
        written (false when no stored preset is current). The edited flag stays as it was. */
    bool savePreset (juce::AudioProcessor& processor);

    /** The id after (forward) or before the given one in browsing order (categories in order of
        first use, each oldest first), or -1 at either end. An id that is not stored counts as
        standing before the first preset. */
    int getAdjacentPresetId (int currentId, bool forward);

    /** Puts a stored preset into the processor, as its current preset and not edited. A missing
        row or a content the processor does not accept leaves the processor unchanged. */
    void loadPreset (juce::AudioProcessor& processor, int id);

    /** Leaves the processor with no stored preset current (id 0), its parameters and edited flag
        as they are; used once its preset has been deleted. A processor without a state is left
        alone. */
    void clearCurrentPreset (juce::AudioProcessor& processor);

private:
    static juce::ValueTree createPresetTree (const juce::MemoryBlock& stateData);

    void openDatabase (const juce::File& presetFolder);
    void createTables();

    juce::String capturePresetContent (juce::AudioProcessor& processor);
    bool executeWrite (const juce::String& sql, const SqliteValues& values);

    // Message thread only, like every call of the store.
    SqliteConnection connection;
    static PresetsManager* instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsManager)
};
