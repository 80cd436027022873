#pragma once

// Texts of the program's string table, read from the program's own module.

#include <string>

namespace qv {

// The text with that number as UTF-8, read through a 1024-byte buffer, so at
// most its first 1023 characters. Empty when the number has no text. Never
// fails.
std::string LoadResourceString(int id);

// Installs the platform's services behind ResourceInterface (the string
// table reader and the program's message dialog). The program calls it once
// at start-up.
void InstallPlatformResourceServices();

}  // namespace qv
