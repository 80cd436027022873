/*
 * Translates the program's arguments into CommandLineOptions and applies checks the parser does
 * not make. Some options are bound directly to their fields, others go through local variables and
 * are copied only when given. Help, bad syntax and a missing configuration file all leave
 * ParseCommandLine by an exception, so the caller must catch. The services allow output, the
 * missing-file message and the quit request to be redirected.
 */
#include "qvcore/util/command_line.h"

#include <cctype>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "common/os.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcore/util/file_utils.h"

namespace qv {

namespace command_line_detail {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string LowerBytes(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

void ShowMissingConfig(const CommandLineServices& services, const std::string& text) {
  if (services.showMissingConfig) {
    services.showMissingConfig(text);
    return;
  }
  ResourceInterface().ShowMessage(nullptr, text, "Missing Config", message_box::kButtonsOk,
                                  message_box::kIconError);
}

// Only a request: without a callback nothing happens, and callers throw afterwards in either case.
void PostQuit(const CommandLineServices& services, int exitCode) {
  if (services.postQuit) {
    services.postQuit(exitCode);
  }
}

}  // namespace command_line_detail

// Makes the path independent of later changes of directory: from /home/a, "../b/song" becomes
// /home/b/song. Empty text stays empty, and if the absolute path cannot be formed the path is
// returned as given. The file need not exist.
std::filesystem::path CommandLinePath(std::string_view text) {
  const std::filesystem::path path = os::Utf8ToPath(text);
  if (path.empty()) {
    return path;
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal();
}

void ParseCommandLine(int argc, const char* const* argv, CommandLineOptions& options,
                      const CommandLineServices& services) {
  std::ostream& out = services.out != nullptr ? *services.out : std::cout;
  std::ostream& err = services.err != nullptr ? *services.err : std::cerr;

  CLI::App app{kProgramTitle, ""};
  app.set_help_flag("-h,--help", "Print this help message and exit");

  std::string configFile;
  int listenPort = 0;
  std::string logOutput;
  std::vector<std::string> files;
  app.add_option("--config", configFile, "Configuration file")->type_name("TEXT");
  app.add_flag("--hidesplash", options.hideSplash, "Hide splash screen");
  app.add_flag("--testvisualstyles", options.testVisualStyles, "`Test visual styles are enabled");
  app.add_flag("--crash-test", options.crashTest, "Crash deliberately, to test the crash handler");
  app.add_option("--listenPort", listenPort, "Port to listen on")->type_name("INT");
  app.add_option("-d,--debug", options.debugLevel, "Debug level")->type_name("INT");
  app.add_option("--log-output", logOutput, "Log to console or file")->type_name("TEXT");
  app.add_option("--log-file", options.logFile, "File to log to")->type_name("TEXT");
  app.add_option("-l,--log-level", options.logLevel, "Log level")->type_name("TEXT");
  app.add_option("--debuglog-level", options.debugLogLevel, "Debug log level")->type_name("TEXT");
  app.add_option("--debug-flags", options.debugFlags,
                 "Comma-separated debug flags (bitblt, drag, ledgerlines, stave)")
      ->type_name("TEXT");
  app.add_option("file", files, "Input files")->type_name("TEXT");

  // CLI::Success derives from CLI::ParseError, so its handler must come first; otherwise asking
  // for help would be reported as an error and post exit code 1.
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& help) {
    app.exit(help, out, err);
    throw;
  } catch (const CLI::ParseError& error) {
    err << "Command line error: " << error.what() << "\n" << app.help() << "\n";
    err.flush();
    command_line_detail::PostQuit(services, 1);
    throw;
  }

  // Zero stands for "not given", so the port already in the options survives; an explicit 0 has
  // the same effect.
  if (listenPort != 0) {
    options.listenPort = listenPort;
  }
  if (!logOutput.empty()) {
    // Case is ignored, so "File" and "FILE" both select the file. Any other word leaves the
    // setting unchanged.
    const std::string lowered = command_line_detail::LowerBytes(logOutput);
    if (lowered == "file") {
      options.logToConsole = false;
    } else if (lowered == "console") {
      options.logToConsole = true;
    }
  }
  if (!options.debugFlags.empty()) {
    // Passed on through the environment, so code that reads the variable must do so after parsing.
    os::SetEnvironment("QV_DEBUG_FLAGS", options.debugFlags);
  }
  if (!files.empty()) {
    // Further file names are accepted by the parser but not used.
    options.inputFile = CommandLinePath(files.front());
  }
  if (!configFile.empty()) {
    // Stored before the check, so the options hold the path even when the exception below is
    // thrown.
    options.configFile = os::Utf8ToPath(configFile);
    const bool exists = CheckFileExists(configFile, [&services](const std::string& pathText) {
      // The current directory is included because a relative path is looked up from there.
      const std::string text = fmt::format("Configuration file not found: {}\nCurrent directory: {}", pathText,
                                           os::PathToUtf8(std::filesystem::current_path()));
      command_line_detail::ShowMissingConfig(services, text);
    });
    if (!exists) {
      command_line_detail::PostQuit(services, 1);
      throw std::runtime_error("Invalid configuration file");
    }
  }
}

}  // namespace qv
