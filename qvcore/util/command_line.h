#pragma once

// The program's command line: the options, their help texts, and what a
// successful parse leaves behind (the application's settings, the
// QV_DEBUG_FLAGS environment variable). Help requests and errors leave as
// exceptions that the entry routine turns into exit codes: CLI::Success (the
// help request) ends with 0, every other exception with 1.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct CommandLineOptions {
  std::filesystem::path configFile;  // --config; empty when not given
  bool hideSplash = false;           // --hidesplash
  bool testVisualStyles = false;     // --testvisualstyles
  bool crashTest = false;            // --crash-test
  std::optional<int> listenPort;     // --listenPort when not 0 (negative numbers too)
  int debugLevel = 0;                // -d, --debug
  std::optional<bool> logToConsole;  // --log-output: true "console", false "file", any case
  std::string logFile;               // --log-file
  std::string logLevel;              // -l, --log-level
  std::string debugLogLevel;         // --debuglog-level
  std::string debugFlags;            // --debug-flags; also written to QV_DEBUG_FLAGS
  std::filesystem::path inputFile;   // the first positional file, made absolute; the others are ignored

  bool operator==(const CommandLineOptions&) const = default;
};

// What the parser needs of the world around it.
struct CommandLineServices {
  // Where the help text goes, and where errors go.
  std::ostream* out = nullptr;  // null: standard output
  std::ostream* err = nullptr;  // null: standard error
  // Shows the missing-settings-file text. Empty: the program's message box
  // with caption "Missing Config", the error icon and no owner.
  std::function<void(const std::string& text)> showMissingConfig;
  // Asks the message loop to end with the exit code (PostQuitMessage on
  // Windows); empty: nothing is posted.
  std::function<void(int exitCode)> postQuit;
};

// The file a command-line argument (UTF-8) names, made absolute against the
// current folder and normalised: the document keeps naming the same file
// wherever it is remembered (the recent-file list, the song folder) and
// whatever folder a later run starts in. As given when empty or when the
// current folder cannot be read.
std::filesystem::path CommandLinePath(std::string_view text);

// Parses the arguments as the process received them, in UTF-8 (argv[0] is
// the program), into `options`, whose fields keep their values where an option
// is absent. Throws:
//  - CLI::Success (CLI::CallForHelp) for -h/--help, after the help text was
//    written to `out`;
//  - CLI::ParseError for an unknown option, a missing value, a bad integer
//    and the like, after "Command line error: " + the message and then the
//    help text were written to `err`, and a quit with code 1 was posted;
//  - std::runtime_error "Invalid configuration file" when --config names
//    nothing that exists, after the missing-file text was shown and a quit
//    with code 1 was posted;
//  - std::filesystem::filesystem_error when the existence test itself fails.
void ParseCommandLine(int argc, const char* const* argv, CommandLineOptions& options,
                      const CommandLineServices& services);

}  // namespace qv
