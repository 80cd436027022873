#pragma once

// The few operating-system facts that portable code needs, behind plain
// functions: the Windows build asks Win32, the host build asks POSIX.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace qv::os {

// The calling thread's id as the operating system gives it (GetCurrentThreadId
// on Windows).
std::uint32_t CurrentThreadId();

// A path as narrow text in the file system's code page (the ANSI or OEM code
// page that the file functions use on Windows; UTF-8 elsewhere).
std::string PathToNarrow(const std::filesystem::path& path);

// A narrow text in the file system's code page as a path.
std::filesystem::path NarrowToPath(const std::string& text);

// A path as UTF-8, the form every text takes inside the program (settings,
// documents); and back. The Windows build converts from and to the wide
// path; elsewhere paths are bytes already taken as UTF-8.
std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path Utf8ToPath(std::string_view text);

// Text from a store that older versions wrote in the ANSI code page, as
// UTF-8: text that is already well-formed UTF-8 (ASCII included) is kept;
// other text is read in the ANSI code page (Windows) or as Latin-1 (elsewhere,
// where there is no ANSI code page).
std::string LegacyTextToUtf8(std::string_view text);

// Makes a new, empty file; fails with std::errc::file_exists (whatever the
// system's own code) when anything of that name exists, never opening it.
std::error_code CreateNewFile(const std::filesystem::path& path);

// Writes the file's data from the system's cache to the disk
// (FlushFileBuffers on Windows, fsync elsewhere).
std::error_code FlushFileToDisk(const std::filesystem::path& path);

// Moves a file over another, replacing an existing target and copying where a
// rename is impossible (across volumes); the move is written through to the
// disk before it returns. Returns the system error, or an empty error code on
// success.
std::error_code MoveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The system's message text for an error code, without trailing line breaks.
std::string SystemErrorMessage(const std::error_code& error);

// The environment variable's text; false when it is not set (a variable set
// to the empty text is set).
bool ReadEnvironment(const char* name, std::string& value);

// Sets the environment variable for the rest of the process, in the
// operating system's environment and the C runtime's copy alike; false when
// the system refused. On Windows an empty value sets the variable to the
// empty text in the system's environment only (the C runtime's copy cannot
// hold one).
bool SetEnvironment(const char* name, const std::string& value);

}  // namespace qv::os
