/*
 * Drives ParseCommandLine with made-up argument lists and checks the settings it fills, the text
 * it writes, the quits it posts and what it throws. The Parse helper holds the arguments and
 * collects all results; a test builds one, may change captureMissingConfig, calls Run once and
 * then reads the members. Those members outlive an exception from Run, so a failed parse can be
 * examined as well. Two tests also look at the QV_DEBUG_FLAGS environment variable, which the
 * parser sets from --debug-flags.
 */
#include "qvcore/util/command_line.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include "common/os.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

// Runs the parser on the arguments after the program name, recording what
// it writes and the quits it posts.
struct Parse {
  explicit Parse(std::vector<std::string> arguments) : arguments(std::move(arguments)) {}

  // The argv entries point into the strings of arguments, so that vector must not change while the
  // parser runs.
  void Run() {
    // The first entry stands in for the program name, so an empty argument list still gives an
    // argc of 1.
    std::vector<const char*> argv{"qvsolivane.exe"};
    for (const std::string& argument : arguments) {
      argv.push_back(argument.c_str());
    }
    CommandLineServices services;
    services.out = &out;
    services.err = &err;
    services.postQuit = [this](int code) { quits.push_back(code); };
    // When this is false, showMissingConfig stays unset and the notice goes to the message box
    // instead of missingConfigTexts.
    if (captureMissingConfig) {
      services.showMissingConfig = [this](const std::string& text) { missingConfigTexts.push_back(text); };
    }
    ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, services);
  }

  std::vector<std::string> arguments;
  CommandLineOptions options;
  std::ostringstream out;
  std::ostringstream err;
  std::vector<int> quits;
  // Set this before Run, which reads it while filling the services.
  bool captureMissingConfig = true;
  std::vector<std::string> missingConfigTexts;
};

TEST(CommandLine, HelpIsWrittenToStandardOutputAndLeavesAsSuccess) {
  Parse parse({"--help"});
  // CLI11 reports a help request by throwing, and its help exception derives from CLI::Success, so
  // asking for help ends the parse without counting as an error.
  EXPECT_THROW(parse.Run(), CLI::Success);
  const std::string help = parse.out.str();
  for (const char* expected :
       {"Quillotone Solivane 5", "-h,--help", "Print this help message and exit", "--config", "Configuration file",
        "--hidesplash", "`Test visual styles are enabled", "Crash deliberately, to test the crash handler",
        "--listenPort INT", "Port to listen on", "-d,--debug INT", "--log-output TEXT", "Log to console or file",
        "--log-file TEXT", "-l,--log-level TEXT", "--debuglog-level TEXT",
        "Comma-separated debug flags (bitblt, drag, ledgerlines, stave)", "Input files"}) {
    EXPECT_NE(help.find(expected), std::string::npos) << expected << "\n" << help;
  }
  // Options appear in the order they are declared.
  EXPECT_LT(help.find("--config"), help.find("--listenPort"));
  EXPECT_LT(help.find("--listenPort"), help.find("--debug-flags"));
  EXPECT_TRUE(parse.err.str().empty());
  EXPECT_TRUE(parse.quits.empty());

  Parse shortForm({"-h"});
  EXPECT_THROW(shortForm.Run(), CLI::Success);
}

TEST(CommandLine, ErrorsAreWrittenWithTheHelpToStandardErrorAndPostAQuitWithOne) {
  // The four cases are an unknown option, a word where a number belongs, an option without its
  // value, and a fraction for a whole number.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--no-such-option"}, {"--listenPort", "abc"}, {"--listenPort"}, {"-d", "1.5"}}) {
    Parse parse(arguments);
    // CLI::ParseError is the base of the library's different parse errors, so one check covers all
    // four cases.
    EXPECT_THROW(parse.Run(), CLI::ParseError) << arguments.front();
    const std::string err = parse.err.str();
    // Searching backwards from position 0 can match nowhere but at the start, so this tests the
    // prefix.
    EXPECT_EQ(err.rfind("Command line error: ", 0), 0U) << err;
    EXPECT_NE(err.find("Print this help message and exit"), std::string::npos) << err;
    EXPECT_TRUE(parse.out.str().empty());
    EXPECT_EQ(parse.quits, std::vector<int>{1});
  }
}

TEST(CommandLine, OptionsFillTheSettings) {
  // Parsing --debug-flags changes the environment of the whole process, so the variable is put
  // under a scoped guard first.
  const test::ScopedEnv flags("QV_DEBUG_FLAGS", std::nullopt);
  Parse parse({"--hidesplash", "--testvisualstyles", "--crash-test", "--listenPort", "5005", "-d", "3",
               "--log-output", "CONSOLE", "--log-file", "run.log", "-l", "warn", "--debuglog-level", "trace",
               "--debug-flags", "drag,stave", "app.duz", "other.mid"});
  parse.Run();
  // Fields not assigned here keep their defaults, configFile among them. CONSOLE in capitals still
  // turns logToConsole on.
  CommandLineOptions expected;
  expected.hideSplash = true;
  expected.testVisualStyles = true;
  expected.crashTest = true;
  expected.listenPort = 5005;
  expected.debugLevel = 3;
  expected.logToConsole = true;
  expected.logFile = "run.log";
  expected.logLevel = "warn";
  expected.debugLogLevel = "trace";
  expected.debugFlags = "drag,stave";
  // Two documents are given and the first becomes the input file; other.mid leaves no trace in the
  // expected settings.
  expected.inputFile = (std::filesystem::current_path() / "app.duz").lexically_normal();
  EXPECT_EQ(parse.options, expected);
  std::string variable;
  ASSERT_TRUE(os::ReadEnvironment("QV_DEBUG_FLAGS", variable));
  EXPECT_EQ(variable, "drag,stave");
  EXPECT_TRUE(parse.quits.empty());
}

// A document named relative to the folder the program was started in is
// remembered (recent files, song folder) by its whole path: a later run
// from another folder still finds it.
TEST(CommandLine, ADocumentIsTakenByItsWholePath) {
  namespace fs = std::filesystem;
  const fs::path here = fs::current_path();
  test::TempFolder temp;
  const fs::path absolute = temp / "song.mid";
  // Dot parts are resolved in the text of the path: sub/../song.mid becomes song.mid in the
  // current folder, and ./sub/song.mid loses its dot. The test creates none of these files or
  // folders, so a document need not exist to be accepted.
  const std::pair<std::string, fs::path> cases[] = {
      {"song.mid", here / "song.mid"},
      {os::PathToUtf8(fs::path("sub") / ".." / "song.mid"), here / "song.mid"},
      {os::PathToUtf8(fs::path(".") / "sub" / "song.mid"), here / "sub" / "song.mid"},
      {os::PathToUtf8(absolute), absolute},
  };
  for (const auto& [argument, expected] : cases) {
    Parse parse({argument});
    parse.Run();
    EXPECT_TRUE(parse.options.inputFile.is_absolute()) << argument;
    EXPECT_EQ(parse.options.inputFile, expected.lexically_normal()) << argument;
  }
  // An empty argument stays an empty path and does not turn into the current folder.
  EXPECT_EQ(CommandLinePath(""), fs::path());
}

TEST(CommandLine, LogOutputAndPortTakeOnlyTheirKnownValues) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<bool> logToConsole;
    std::optional<int> port;
  };
  // An empty optional means the setting was left unset. Letter case does not matter for the log
  // output, but an unknown word such as files is ignored without an error. Port 0 counts as no
  // port, while -1 is passed on as it is.
  const std::vector<Case> cases = {
      {{}, std::nullopt, std::nullopt},
      {{"--log-output", "file"}, false, std::nullopt},
      {{"--log-output", "File"}, false, std::nullopt},
      {{"--log-output", "Console"}, true, std::nullopt},
      {{"--log-output", "files"}, std::nullopt, std::nullopt},
      {{"--listenPort", "0"}, std::nullopt, std::nullopt},
      {{"--listenPort", "-1"}, std::nullopt, -1},
  };
  for (const Case& c : cases) {
    Parse parse(c.arguments);
    parse.Run();
    EXPECT_EQ(parse.options.logToConsole, c.logToConsole) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parse.options.listenPort, c.port) << ::testing::PrintToString(c.arguments);
  }
}

TEST(CommandLine, WithoutDebugFlagsTheVariableIsLeftAlone) {
  // The value set here must survive a parse without --debug-flags; clearing the variable or
  // writing an empty one would fail the test.
  const test::ScopedEnv flags("QV_DEBUG_FLAGS", "bitblt");
  Parse parse({});
  parse.Run();
  std::string variable;
  ASSERT_TRUE(os::ReadEnvironment("QV_DEBUG_FLAGS", variable));
  EXPECT_EQ(variable, "bitblt");
}

using CommandLineConfigTest = test::TempFolderTest;

TEST_F(CommandLineConfigTest, AnExistingSettingsFileIsTaken) {
  // An empty file is enough, since this test is about the file being found.
  const std::filesystem::path config = m_temp.WriteFile("settings.toml", "");
  Parse parse({"--config", config.string()});
  parse.Run();
  EXPECT_EQ(parse.options.configFile, config);
  EXPECT_TRUE(parse.missingConfigTexts.empty());
}

TEST_F(CommandLineConfigTest, NamesBeyondTheAnsiCodePageArriveWhole) {
  // The arguments come in UTF-8; a name in the ANSI code page would have
  // lost these letters to '?'.
  const std::filesystem::path config = m_temp.Path() / std::filesystem::path(u8"\u0422\u0435\u0441\u0442.toml");
  // Opening and closing the stream leaves an empty file behind; without it the parse would end
  // with the missing file error.
  std::ofstream(config, std::ios::binary).close();
  // The name mixes Hebrew, Katakana and an emoji that takes four bytes in UTF-8 and two units in
  // UTF-16. The document itself is not created.
  const std::filesystem::path document(u8"song \U0001F3B5 \u05E9\u05D9\u05E8 \u30D5\u30A1\u30A4\u30EB.duz");
  Parse parse({"--config", os::PathToUtf8(config), os::PathToUtf8(document)});
  parse.Run();
  EXPECT_EQ(parse.options.configFile, config);
  EXPECT_EQ(parse.options.inputFile, (std::filesystem::current_path() / document).lexically_normal());
  EXPECT_TRUE(parse.missingConfigTexts.empty());
}

TEST_F(CommandLineConfigTest, AMissingSettingsFileIsShownAndEndsWithAQuitAndAnError) {
  const std::string missing = (m_temp / "missing.toml").string();
  test::ScriptedMessageBox box({0});
  Parse parse({"--config", missing});
  // Without the capturing callback the parser falls back to the message box, which the scripted
  // box records.
  parse.captureMissingConfig = false;
  try {
    parse.Run();
    FAIL() << "a missing settings file was accepted";
  } catch (const std::runtime_error& error) {
    // CLI11's own errors derive from std::runtime_error too, so the text is what tells this
    // failure from an ordinary parse error.
    EXPECT_STREQ(error.what(), "Invalid configuration file");
  }
  EXPECT_EQ(parse.quits, std::vector<int>{1});
  // This has to stop the test on failure, because front() on an empty list is undefined.
  ASSERT_EQ(box.Calls().size(), 1U);
  const test::ScriptedMessageBox::Call& call = box.Calls().front();
  EXPECT_EQ(call.owner, nullptr);
  EXPECT_EQ(call.caption, "Missing Config");
  EXPECT_EQ(call.buttons, 0);
  EXPECT_EQ(call.icon, 3);
  // The message repeats the path as it was given and adds the current directory, against which a
  // relative path would be resolved.
  EXPECT_EQ(call.text, "Configuration file not found: " + missing +
                           "\nCurrent directory: " + std::filesystem::current_path().string());
}

}  // namespace
}  // namespace qv
