#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text box of every combo box the plug-in draws: a plain label whose in-place editor is
    the label's own, kept as a class of its own so combo-box editing has one place to change. */
class CatalogEditLabel : public juce::Label
{
public:
    CatalogEditLabel();

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatalogEditLabel)
};
