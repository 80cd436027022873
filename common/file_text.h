#pragma once

// Reading a whole file into memory.

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>

namespace qv {

// The file's bytes exactly as stored (binary: no line-end translation, NUL
// bytes kept); the empty text for an empty file. Throws
// std::filesystem::filesystem_error naming the path when the file cannot be
// opened (missing, access denied), is a folder, or a read fails part-way.
std::string ReadFileToString(const std::filesystem::path& path);

// The rest of an open stream, read in blocks. Throws std::ios_base::failure
// when a read fails part-way (the stream's bad state), and passes on what the
// stream itself throws: a stream that fails to read is never taken for one
// that ended. `expectedSize` (the file's size, when known) is room made at
// once, so a large file is read without copying it to ever larger blocks.
std::string ReadStreamToString(std::istream& in, std::size_t expectedSize = 0);

}  // namespace qv
