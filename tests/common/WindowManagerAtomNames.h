#pragma once

/** The atoms that only a window manager creates, and that the framework names in its requests to
    the X server. On a bare virtual display a test creates them before any window appears: the
    server drops a client that names an atom it does not know, and keeps the atoms only while the
    connection that made them stays open. */
inline constexpr const char* windowManagerAtomNames[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
    "WM_STATE", "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO"
};
