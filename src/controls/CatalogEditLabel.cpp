/*
 * Gives the combo-box label its own type, using the stock label editor.
 */
#include "controls/CatalogEditLabel.h"

CatalogEditLabel::CatalogEditLabel()
    : juce::Label ({}, {})
{
}

juce::TextEditor* CatalogEditLabel::createEditorComponent()
{
    return juce::Label::createEditorComponent();
}
