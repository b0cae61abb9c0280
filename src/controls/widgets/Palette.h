#pragma once

#include <juce_core/juce_core.h>

/** Every colour the plug-in's window draws with, as ARGB values, named after what it paints.
    Roles that share a colour name the same value, so a change of one tone reaches every place
    that shows it. The pedal's artwork carries its own colours in its pictures.
*/
namespace Palette
{
    //==============================================================================
    // The amber of the pedal: the highlighted menu entry, a pressed browse arrow, the alert icon.
    inline constexpr juce::uint32 accent = 0xffe19f11;
    // The outline of the text field that has the keyboard: the amber, two-thirds opaque.
    inline constexpr juce::uint32 focusOutline = 0xaa000000 | (accent & 0x00ffffff);

    inline constexpr juce::uint32 black = 0xff000000;
    inline constexpr juce::uint32 white = 0xffffffff;
    inline constexpr juce::uint32 transparent = 0x00000000;

    //==============================================================================
    // The editor behind the pedal, the tool bar, the save dialog's window and the knob's value
    // bubble.
    inline constexpr juce::uint32 panel = black;

    // The tool bar's buttons: a dark face with light grey text; the alert boxes use them too.
    inline constexpr juce::uint32 toolBarButton = 0xff282828;
    inline constexpr juce::uint32 toolBarButtonText = 0xffbcbbb5;

    // The browse arrows' triangles.
    inline constexpr juce::uint32 arrow = 0xffd3d3d3;
    inline constexpr juce::uint32 arrowPressed = accent;
    inline constexpr juce::uint32 arrowDisabled = 0xff555555;

    // The preset name's menu button: a brass body, black text, a soft arrow.
    inline constexpr juce::uint32 dropdownBody = 0xff956d18;
    inline constexpr juce::uint32 dropdownBodyHighlighted = 0xffb3965a;
    inline constexpr juce::uint32 dropdownText = black;
    // Half-opaque white: the arrows of the preset button and of the category box.
    inline constexpr juce::uint32 softArrow = 0x7fffffff;

    //==============================================================================
    // Menus: the window's own background stays transparent so that the rounded face, drawn on a
    // hairline, shows its corners.
    inline constexpr juce::uint32 menuWindow = 0x000b0b0b;
    inline constexpr juce::uint32 menuFace = 0xff0e0e0e;
    inline constexpr juce::uint32 menuText = 0xff999999;
    inline constexpr juce::uint32 menuHighlight = 0xff333333;
    inline constexpr juce::uint32 menuHighlightedText = accent;
    // The grey line around menus and alert boxes.
    inline constexpr juce::uint32 hairline = 0xff515152;

    // What the look and feel gives every control unless the control says otherwise.
    inline constexpr juce::uint32 fieldBackground = 0xff0b0b0b;
    inline constexpr juce::uint32 textSelection = 0xff808080;
    inline constexpr juce::uint32 buttonText = 0xff777777;
    inline constexpr juce::uint32 buttonFace = transparent;
    inline constexpr juce::uint32 labelText = 0xffcccccc;

    //==============================================================================
    // Alert boxes and the save dialog's panel.
    inline constexpr juce::uint32 dialogPanel = 0xff2e2e31;
    inline constexpr juce::uint32 alertText = 0xffdddddd;

    // Inside the save dialog.
    inline constexpr juce::uint32 dialogFieldArea = 0xff202022;
    inline constexpr juce::uint32 dialogInput = 0xff0e0e0f;
    inline constexpr juce::uint32 dialogInputOutline = transparent;
    inline constexpr juce::uint32 dialogPlaceholder = 0xff333334;
    inline constexpr juce::uint32 dialogButtonText = 0xff696969;

    //==============================================================================
    // The standalone window's title bar; the save dialog's buttons share its dark grey.
    inline constexpr juce::uint32 titleBar = 0xff1b1b1f;
    inline constexpr juce::uint32 dialogButton = titleBar;
    inline constexpr juce::uint32 titleText = white;
    inline constexpr juce::uint32 closeButton = 0xff9a131d;
    inline constexpr juce::uint32 minimiseButton = 0xffaa8811;
    inline constexpr juce::uint32 maximiseButton = 0xff0a830a;
}
