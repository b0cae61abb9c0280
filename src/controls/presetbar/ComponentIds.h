#pragma once

/** Component IDs of the preset controls. Click handlers dispatch on these, so a control keeps
    its meaning whatever object happens to stand for it. */
inline constexpr const char* ID_DROPDOWN_PRESET = "ID_DROPDOWN_PRESET";
inline constexpr const char* ID_BTN_PRESET_PREVIOUS = "ID_BTN_PRESET_PREVIOUS";
inline constexpr const char* ID_BTN_PRESET_NEXT = "ID_BTN_PRESET_NEXT";
inline constexpr const char* ID_BTN_PRESET_SAVE = "ID_BTN_PRESET_SAVE";
inline constexpr const char* ID_BTN_PRESET_SAVE_AS = "ID_BTN_PRESET_SAVE_AS";
inline constexpr const char* ID_BTN_PRESET_DELETE = "ID_BTN_PRESET_DELETE";
inline constexpr const char* ID_BTN_PRESET_SAVE_AS_OK = "ID_BTN_PRESET_SAVE_AS_OK";
inline constexpr const char* ID_BTN_PRESET_SAVE_AS_CANCEL = "ID_BTN_PRESET_SAVE_AS_CANCEL";
