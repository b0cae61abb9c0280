#include "controls/widgets/CatalogEditLabel.h"

juce::TextEditor* CatalogEditLabel::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();

    // Escape belongs to the window around the box (a dialog closes on it); the label's own
    // editor would keep it. Return stays here, see keyPressed.
    textEditor->setEscapeAndReturnKeysConsumed (false);
    return textEditor;
}

bool CatalogEditLabel::keyPressed (const juce::KeyPress& key)
{
    // Return ends the typing (the label hears of it from its editor); the combo box around must
    // not take it as well, as a request to open its list.
    return isBeingEdited() && key == juce::KeyPress::returnKey;
}
