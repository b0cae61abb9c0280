#include "standalone/StandaloneApplication.h"

StandaloneApplication::StandaloneApplication()
{
    // Where the framework's own standalone wrapper kept its settings, so they carry over.
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    properties.setStorageParameters (options);
}

const juce::String StandaloneApplication::getApplicationName()
{
    return JucePlugin_Name;
}

const juce::String StandaloneApplication::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void StandaloneApplication::initialise (const juce::String&)
{
    window = std::make_unique<StandaloneWindow> (getApplicationName(), *properties.getUserSettings());
    window->setVisible (true);
    pendingWindowEvents = std::make_unique<PendingWindowEvents>();
}

void StandaloneApplication::shutdown()
{
    pendingWindowEvents = nullptr;
    window = nullptr;
    properties.saveIfNeeded();
}

void StandaloneApplication::systemRequestedQuit()
{
    if (window != nullptr)
        window->getHost().saveState();

    // A menu or dialog that is open is closed first; the quit comes once it has gone.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, [] {
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

// The framework's standalone entry point creates the application through this.
juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApplication();
}
