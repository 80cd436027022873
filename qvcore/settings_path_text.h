#pragma once

// Paths as the settings store holds them. The store's texts are UTF-8, so a
// folder named with characters outside the system's ANSI code page ("é",
// CJK) survives a save and the next start. A text that is not valid UTF-8
// was written by an older version in the ANSI code page and is read that way.

#include <filesystem>
#include <string>

namespace qv {

std::string PathToSettingText(const std::filesystem::path& path);
std::filesystem::path SettingTextToPath(const std::string& text);

}  // namespace qv
