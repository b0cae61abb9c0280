#include "presets/PresetsManager.h"

#include "presets/SqliteResultset.h"
#include "state/PluginState.h"

#include <BinaryData.h>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <unistd.h>
#endif

namespace
{
    constexpr const char* databaseFileName = "Presets.db";
    constexpr const char* presetFolderVariable = "STILLWAVE_PRESETS_DIR";
    constexpr const char* defaultPresetName = "Default";

    /** Gives the finished file its final name unless something already has that name: another
        process may have seeded the folder in the meantime, and its file must win. */
    bool moveWithoutReplacing (const juce::File& source, const juce::File& target)
    {
#if JUCE_WINDOWS
        // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
        const auto moved = MoveFileExW (source.getFullPathName().toWideCharPointer(),
                                        target.getFullPathName().toWideCharPointer(),
                                        MOVEFILE_WRITE_THROUGH);
        return moved != 0;
#else
        // A hard link is made whole or not at all, and never over an existing name.
        if (::link (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        if (errno == EEXIST)
            return false;

        // File systems without hard links: a plain rename, checked just before.
        return ! target.exists()
            && std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
#endif
    }

    /** Writes the factory database to a temporary file beside the target, commits it to disk,
        then gives it the target's name, so that no reader ever meets a half-written file. */
    bool seedFactoryDatabase (const juce::File& databaseFile)
    {
        // Removes whatever is left of the temporary file on every way out.
        const juce::TemporaryFile temporary (databaseFile);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (out.failedToOpen()
                || ! out.write (BinaryData::Presets_db, static_cast<size_t> (BinaryData::Presets_dbSize)))
                return false;

            // Asks the system to put the bytes on disk before the file gets its real name.
            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        return moveWithoutReplacing (temporary.getFile(), databaseFile);
    }

    juce::ValueTree readStateTree (const juce::MemoryBlock& stateData)
    {
        if (const auto xml = PluginState::readEnvelope (stateData.getData(), static_cast<int> (stateData.getSize())))
            return juce::ValueTree::fromXml (*xml);

        return {};
    }

    juce::ValueTree readStateTree (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock stateData;
        processor.getStateInformation (stateData);
        return readStateTree (stateData);
    }
}

PresetsManager* PresetsManager::instance = nullptr;

PresetsManager::PresetsManager (const juce::File& presetFolder)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    openDatabase (presetFolder);
}

PresetsManager::~PresetsManager()
{
    // Cleared first, so nothing reaches a store that is half destroyed; the connection then
    // compacts and closes the file.
    if (instance == this)
        instance = nullptr;
}

PresetsManager& PresetsManager::getInstance()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (instance == nullptr)
    {
        // Owned from here on by the framework's list of objects deleted at shutdown. The pointer
        // is set only once construction has finished.
        auto* created = new PresetsManager();
        instance = created;
    }

    return *instance;
}

juce::File PresetsManager::getDefaultPresetFolder()
{
    const auto chosen = juce::SystemStats::getEnvironmentVariable (presetFolderVariable, {});

    if (chosen.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (chosen);

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Orvane")
        .getChildFile ("Stillwave")
        .getChildFile ("Presets");
}

void PresetsManager::openDatabase (const juce::File& presetFolder)
{
    // A folder that cannot be made shows up below, as a file that cannot be written.
    if (! presetFolder.isDirectory())
        presetFolder.createDirectory();

    const auto databaseFile = presetFolder.getChildFile (databaseFileName);

    // A failed seed leaves the store closed rather than letting the engine create an empty file,
    // which would keep the factory presets out for good; the next session tries again.
    if (! databaseFile.existsAsFile() && ! seedFactoryDatabase (databaseFile) && ! databaseFile.existsAsFile())
        return;

    if (connection.open (databaseFile.getFullPathName()).isEmpty())
        createTables();
}

void PresetsManager::createTables()
{
    // Statement failures leave a store that answers nothing and writes nothing.
    if (! connection.tableExists ("db_info"))
        connection.execute ("CREATE TABLE db_info(db_version INT NOT NULL);");

    if (! connection.tableExists ("presets"))
        connection.execute ("CREATE TABLE presets(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                            "content TEXT NOT NULL, catalog TEXT NOT NULL);");
}

//==============================================================================
// The listings carry no ORDER BY: a scan of the presets table runs in id order, which gives
// categories by first use and presets oldest first.

juce::StringArray PresetsManager::getCatalogs()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    juce::StringArray catalogs;
    const auto rows = connection.query ("SELECT DISTINCT catalog FROM presets");

    if (rows->isValid())
        while (rows->next())
            catalogs.add (rows->getColumnText (0));

    return catalogs;
}

juce::Array<PresetInfo> PresetsManager::getPresetsInCatalog (const juce::String& category)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    juce::Array<PresetInfo> presets;
    const auto rows = connection.query ("SELECT id, name FROM presets WHERE catalog = ?", { category });

    if (rows->isValid())
        while (rows->next())
            presets.add ({ rows->getColumnInt (0), rows->getColumnText (1) });

    return presets;
}

PresetInfo PresetsManager::getPresetInfo (int id)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto rows = connection.query ("SELECT id, name FROM presets WHERE id = ?", { id });

    if (rows->isValid() && rows->next())
        return { rows->getColumnInt (0), rows->getColumnText (1) };

    return { 0, defaultPresetName };
}

juce::String PresetsManager::getPresetContent (int id)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto rows = connection.query ("SELECT content FROM presets WHERE id = ?", { id });

    if (rows->isValid() && rows->next())
        return rows->getColumnText (0);

    return {};
}

bool PresetsManager::insertPreset (const juce::String& name, const juce::String& category, const juce::String& content)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    return executeWrite ("INSERT INTO presets(name, content, catalog) VALUES (?, ?, ?)", { name, content, category });
}

bool PresetsManager::updatePresetContent (int id, const juce::String& content)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    return executeWrite ("UPDATE presets SET content = ? WHERE id = ?", { content, id });
}

bool PresetsManager::deletePreset (int id)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    return executeWrite ("DELETE FROM presets WHERE id = ?", { id });
}

bool PresetsManager::executeWrite (const juce::String& sql, const SqliteValues& values)
{
    // A closed store runs nothing, and an UPDATE or DELETE of a missing id runs fine but
    // touches nothing: neither wrote the row.
    return connection.isOpen()
        && connection.execute (sql, values).isEmpty()
        && connection.getNumRowsChanged() == 1;
}

//==============================================================================
juce::ValueTree PresetsManager::createPresetTree (const juce::MemoryBlock& stateData)
{
    auto tree = readStateTree (stateData);

    if (tree.isValid())
        PluginState::removePresetBookkeeping (tree);

    return tree;
}

int PresetsManager::getCurrentPresetId (juce::AudioProcessor& processor)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto tree = readStateTree (processor);
    return PluginState::readInteger (tree.getProperty (PluginState::currentPresetProperty).toString());
}

bool PresetsManager::isPresetEdited (juce::AudioProcessor& processor)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto tree = readStateTree (processor);
    return PluginState::readFlag (tree.getProperty (PluginState::editedProperty).toString());
}

juce::String PresetsManager::capturePresetContent (juce::AudioProcessor& processor)
{
    juce::MemoryBlock stateData;
    processor.getStateInformation (stateData);
    return PluginState::toSingleLineText (createPresetTree (stateData));
}

bool PresetsManager::savePresetAs (const juce::String& name, const juce::String& category, juce::AudioProcessor& processor)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto content = capturePresetContent (processor);

    // A processor that gave no state would leave a preset that loads as nothing.
    return content.isNotEmpty() && insertPreset (name, category, content);
}

bool PresetsManager::savePreset (juce::AudioProcessor& processor)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto content = capturePresetContent (processor);

    return content.isNotEmpty() && updatePresetContent (getCurrentPresetId (processor), content);
}

int PresetsManager::getAdjacentPresetId (int currentId, bool forward)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    juce::Array<int> browsingOrder;

    for (const auto& category : getCatalogs())
        for (const auto& preset : getPresetsInCatalog (category))
            browsingOrder.add (preset.id);

    const int position = browsingOrder.indexOf (currentId) + (forward ? 1 : -1);

    return juce::isPositiveAndBelow (position, browsingOrder.size()) ? browsingOrder[position] : -1;
}

void PresetsManager::loadPreset (juce::AudioProcessor& processor, int id)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto xml = PluginState::parseDocument (getPresetContent (id));

    // Gone or unreadable: the processor keeps what it has, as it does for any state without XML.
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    tree.setProperty (PluginState::editedProperty, false, nullptr);
    tree.setProperty (PluginState::currentPresetProperty, id, nullptr);

    juce::MemoryBlock stateData;
    PluginState::writeEnvelope (tree, stateData);
    processor.setStateInformation (stateData.getData(), static_cast<int> (stateData.getSize()));
}

void PresetsManager::clearCurrentPreset (juce::AudioProcessor& processor)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto tree = readStateTree (processor);

    if (! tree.isValid())
        return;

    // Handed back whole, so the processor takes it the way it takes any state: its editor hears
    // of the change, and the unchanged parameter values mark nothing edited.
    tree.setProperty (PluginState::currentPresetProperty, 0, nullptr);

    juce::MemoryBlock stateData;
    PluginState::writeEnvelope (tree, stateData);
    processor.setStateInformation (stateData.getData(), static_cast<int> (stateData.getSize()));
}
