#pragma once

// Small file and path helpers: testing and creating files, temporary file
// names, and shortening a text (usually a path) for a window title.

#include <filesystem>
#include <functional>
#include <string>

namespace qv {

// True when something exists at the path. "Not found" is never an error,
// even where the library reports it with an error code (MinGW does when a
// parent folder is missing); any other failure throws
// std::filesystem::filesystem_error.
bool PathExists(const std::filesystem::path& path);

// True when the file's status grants its owner write permission. On Windows
// that is every file without the read-only attribute. A path where nothing
// exists has unknown permissions, which count as writable (true). Throws
// std::filesystem::filesystem_error for a status error other than "not
// found" (access denied on a parent folder, for instance).
bool IsFileWritable(const std::filesystem::path& path);

// Creates an empty file when nothing exists at the path; an existing file
// or folder is left untouched. A file that cannot be created is not
// reported. Throws std::filesystem::filesystem_error when the existence test
// fails for a reason other than "not found".
void CreateFileIfMissing(const std::filesystem::path& path);

// A new random name of the form xxxx-xxxx-xxxx-xxxx.qv (lower-case hex
// digits, 22 characters). Safe to call from any thread.
std::string MakeRandomFileName();

// The user's temporary folder joined with MakeRandomFileName(); no file is
// created. Throws std::filesystem::filesystem_error when the temporary folder
// cannot be obtained.
std::filesystem::path MakeUniqueTempPath();

// The text unchanged when it has at most `maximum` bytes. A longer text
// without "\\" or "/" becomes "..." and its last (maximum - 3) bytes. A
// longer path keeps what it has up to and including its first separator,
// then "...", then its last separator and the name after it, when that fits
// in `maximum`; otherwise it is shortened like a text without separators.
// The result never exceeds `maximum` bytes (for a maximum below 3 it is that
// many dots) and never begins its tail inside a UTF-8 character.
std::string ShortenText(const std::string& text, unsigned maximum);

// Receives the path text of a file that does not exist.
using MissingFileCallback = std::function<void(std::string pathText)>;

// True when something exists at the path given as UTF-8 text. Otherwise calls `onMissing` once with a copy of the
// text and returns false; an empty callback then throws
// std::bad_function_call. Throws std::filesystem::filesystem_error when the
// test fails for a reason other than "not found".
bool CheckFileExists(const std::string& pathText, const MissingFileCallback& onMissing);

}  // namespace qv
