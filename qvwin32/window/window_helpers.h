#pragma once

// Small pieces windows, dialogs and controls share: reading a window's text
// and the one tooltip window each of them keeps.

#include <windows.h>

#include <string>

namespace qv::win {

// The window's text as UTF-8; empty for no window.
std::string GetWindowTextUtf8(HWND window);

// A tooltip window owned by the owner (no prefix handling, shown whether or
// not the owner is active); null when it cannot be made.
HWND CreateToolTipWindow(HWND owner);

// Adds a tool for the control (identified by its handle, subclassing it)
// with the text, given in the ANSI code page.
void AddControlToolTip(HWND toolTip, HWND owner, HWND control, std::string ansiText);

}  // namespace qv::win
