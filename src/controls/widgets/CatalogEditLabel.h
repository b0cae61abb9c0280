#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text box of every combo box the plug-in draws: a label whose in-place editor is the
    label's own, except that escape typed into it goes on to the window around (a dialog closes
    on it) while return stays with the typing. */
class CatalogEditLabel : public juce::Label
{
public:
    CatalogEditLabel() = default;

    bool keyPressed (const juce::KeyPress& key) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatalogEditLabel)
};
