/*
 * Stacks the muted-input bar, the processor's editor and the status line in one component sized to
 * fit them. It resizes again whenever the host's mute value changes. The editor comes from the
 * processor and is handed back to it before it is destroyed.
 */
#include "standalone/StandaloneContent.h"

StandaloneContent::StandaloneContent (StandaloneHost& hostToShow)
    : host (hostToShow),
      editor (host.getProcessor().createEditorIfNeeded()),
      statusLine (host.getDeviceKeeper())
{
    mutedBar.onSettingsRequested = [this] {
        if (onSettingsRequested)
            onSettingsRequested();
    };

    // Added hidden; updateSize shows it only while the input is muted.
    addChildComponent (mutedBar);

    if (editor != nullptr)
        addAndMakeVisible (*editor);

    addAndMakeVisible (statusLine);

    // Refers to the host's own value, so a change made through either one fires valueChanged here.
    inputMuted.referTo (host.getMuteInputValue());
    inputMuted.addListener (this);
    updateSize();
}

StandaloneContent::~StandaloneContent()
{
    inputMuted.removeListener (this);

    // As a host's wrapper does: the processor hears of it before the editor goes.
    if (editor != nullptr)
    {
        host.getProcessor().editorBeingDeleted (editor.get());
        editor = nullptr;
    }
}

void StandaloneContent::valueChanged (juce::Value&)
{
    updateSize();
}

void StandaloneContent::updateSize()
{
    const bool muted = static_cast<bool> (inputMuted.getValue());
    mutedBar.setVisible (muted);

    const auto editorBounds = editor != nullptr ? editor->getBounds() : juce::Rectangle<int>();
    // Example: a 400 by 300 editor with the input muted gives 400 by 30 + 300 + 22 = 352.
    setSize (editorBounds.getWidth(), (muted ? MutedInputBar::height : 0) + editorBounds.getHeight() + StatusLine::height);
    // Called directly because setSize does nothing when the size is unchanged, yet the bar may
    // still need to be laid out.
    resized();
}

void StandaloneContent::resized()
{
    auto area = getLocalBounds();

    if (mutedBar.isVisible())
        mutedBar.setBounds (area.removeFromTop (MutedInputBar::height));

    statusLine.setBounds (area.removeFromBottom (StatusLine::height));

    if (editor != nullptr)
        editor->setTopLeftPosition (area.getTopLeft());
}
