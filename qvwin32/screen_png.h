#pragma once

// Saves what the screen shows inside a rectangle as a PNG file, for people
// to look at: the run script's screenshot of the main window and the tests'
// pictures of windows and dialogs.

#include <windows.h>

#include <string>

namespace qv::win {

// The screen's pixels inside `area` (screen coordinates) written as a PNG
// to `path` (encoded with the Windows Imaging Component); false when it
// could not be written.
bool SaveScreenAreaPng(const RECT& area, const std::wstring& path);

}  // namespace qv::win
