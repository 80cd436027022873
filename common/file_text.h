#pragma once

// Reading a whole file into memory.

#include <filesystem>
#include <string>

namespace qv {

// The file's bytes exactly as stored (binary: no line-end translation, NUL
// bytes kept); the empty text for an empty file. Throws
// std::filesystem::filesystem_error naming the path when the file cannot be
// opened (missing, access denied), is a folder, or a read fails part-way.
std::string ReadFileToString(const std::filesystem::path& path);

}  // namespace qv
