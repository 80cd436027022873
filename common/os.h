#pragma once

// The few operating-system facts that portable code needs, behind plain
// functions: the Windows build asks Win32, the host build asks POSIX.

#include <cstdint>
#include <filesystem>
#include <string>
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

// Moves a file over another, replacing an existing target and copying where a
// rename is impossible (across volumes). Returns the system error, or an empty
// error code on success.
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
