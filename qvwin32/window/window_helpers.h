#pragma once

// Small pieces windows, dialogs and controls share: reading a window's text
// and the one tooltip window each of them keeps.

#include <windows.h>

#include <string>

namespace qv::win {

// The window's text as UTF-16, and as UTF-8; empty for no window.
std::wstring GetWindowTextWide(HWND window);
std::string GetWindowTextUtf8(HWND window);

// True while the window's text holds the first half of a surrogate pair
// without its second: a character beyond the basic plane is typed as two
// WM_CHARs, and a change reported between them would hand on half a
// character.
bool IsTypingPair(HWND window);

// Group box captions. A themed group box leaves a gap in its frame exactly as
// wide as its caption measures and draws the caption clipped to that gap;
// Wine's text comes out a pixel or two wider than measured, which cut the
// caption's last letter ("Lowest" showed as "Lowes!"). One trailing blank
// gives the last letter room without showing; an empty caption stays empty,
// with no gap.
bool IsGroupBox(HWND window);
// The caption as the group box holds it, and back.
std::wstring WithGroupCaptionRoom(std::wstring caption);
std::string WithoutGroupCaptionRoom(std::string text);
// Gives every group box among the window's children its caption's room.
void GiveGroupCaptionsRoom(HWND dialog);

// A tooltip window owned by the owner (no prefix handling, shown whether or
// not the owner is active); null when it cannot be made.
HWND CreateToolTipWindow(HWND owner);

// Adds a tool for the control (identified by its handle, subclassing it)
// with the text.
void AddControlToolTip(HWND toolTip, HWND owner, HWND control, std::wstring text);

}  // namespace qv::win
