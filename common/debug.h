#pragma once

// Debug flags: named switches that turn on extra diagnostics (mostly further
// log lines) in parts of the program, such as "paint", "drag",
// "ledgerlines", "marker", "constructruler", "gdihandle" and "stave". The
// process-wide list is empty until start-up installs it, so code that runs
// before that (static initialisation included) sees no flag set.
//
// The list is written once on the user-interface thread before any other
// thread exists and only read afterwards; it has no lock.

#include <string>
#include <string_view>
#include <vector>

namespace qv::debug {

// True when the name is in the list, compared case-sensitively; false for an
// empty list.
bool IsFlagSet(std::string_view name);

// Exchanges the list with the argument: afterwards the argument holds the
// previous list. Passing the list itself changes nothing.
void SetFlags(std::vector<std::string>& flags);

// Logs the message unchanged (it is not a format string) at warning level
// through the default logger, with the given file, line and function as the
// record's source location. Does nothing when there is no default logger or
// when it filters warnings out.
void Warn(std::string_view file, int line, std::string_view function, std::string_view message);

// Start-up step that fills the list: takes the text of the setting
// Debug.Flags, or the environment variable QV_DEBUG_FLAGS when that is set and
// not empty; splits it at commas, blanks, tabs, carriage returns and line
// feeds, dropping empty names (names keep their case); installs the names and
// logs "debug flags: {}" at info level on the debug logger, with the names
// joined by ", " or "(none)" when there is none.
void InstallFlags(std::string_view settingText);

}  // namespace qv::debug
