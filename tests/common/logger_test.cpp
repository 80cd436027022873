/*
 * Checks the logging set-up from end to end: how a call site's signature becomes a function name,
 * how options turn into a main and a debug logger, and which records the word filter lets through.
 * Most set-up tests run InitLogger on a file in a temporary folder, log through the macros, flush
 * and read the file back. Loggers, filter and log path are process-wide, so the fixture restores
 * them after each test, and tests that change them outside it put them back themselves.
 */
#include "common/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>

#include <spdlog/spdlog.h>

#include "common/log.h"
#include "common/os.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using qv::test::LogCapture;
using qv::test::ScopedEnv;
using qv::test::TempFolder;

struct QualifiedNameCase {
  const char* pretty;
  const char* expected;
};

TEST(LogCallTest, FunctionSignaturesReduceToTheirQualifiedNames) {
  // The parameter list cannot be found by looking for the first parenthesis or the last space:
  // template arguments such as std::function<void(int)> hold both kinds, and the first pair in
  // operator() belongs to the name.
  const QualifiedNameCase cases[] = {
      {"void qv::Notifier::Notify(qv::PropertyId, const std::string&)", "qv::Notifier::Notify"},
      {"int main()", "main"},
      {"qv::Notifier::Notifier()", "qv::Notifier::Notifier"},
      {"bool qv::A<int>::Get(std::map<int, int>) const", "qv::A<int>::Get"},
      {"void qv::f(T) [with T = int]", "qv::f"},
      {"std::vector<int> qv::Make(std::function<void(int)>)", "qv::Make"},
      {"void qv::X::operator()(int)", "qv::X::operator()"},
      {"noparens", "noparens"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::log::QualifiedFunctionName(c.pretty), c.expected) << c.pretty;
  }
}

TEST(LogCallTest, RecordsCarryFileLineAndQualifiedFunction) {
  LogCapture capture;
  QV_LOG_WARN("hello {}", 42);
  const auto records = capture.Find(spdlog::level::warn, "hello 42");
  ASSERT_EQ(records.size(), 1u);
  // The file is searched for its name because the compiler may record it with a path in front.
  EXPECT_NE(records[0].file.find("logger_test.cpp"), std::string::npos);
  EXPECT_NE(records[0].function.find("RecordsCarryFileLineAndQualifiedFunction"), std::string::npos);
  EXPECT_EQ(records[0].function.find('('), std::string::npos);
}

TEST(LogCallTest, LoggingWithoutADefaultLoggerDoesNothing) {
  const auto previous = spdlog::default_logger();
  spdlog::set_default_logger(nullptr);
  QV_LOG_ERROR("nobody hears this");
  spdlog::set_default_logger(previous);
}

}  // namespace

namespace {

// Puts the process-wide logging state back after each set-up test; the
// loggers are dropped before the temporary folder goes, so no file stays open.
class LoggerSetupTest : public qv::test::TempFolderTest {
 protected:
  void SetUp() override { m_previousDefault = spdlog::default_logger(); }
  void TearDown() override {
    // Dropping a name that is not registered does nothing in spdlog, so the three names can be
    // dropped whichever loggers the test made.
    spdlog::drop("app");
    spdlog::drop("console");
    spdlog::drop("debug");
    logger::SetDebugLogger(nullptr);
    logger::SetLogFilter({});
    logger::SetLogFilePath({});
    spdlog::set_default_logger(m_previousDefault);
  }

  // The main and the debug logger write to the same file here; by default there is no debug
  // logger, so the file holds main records alone.
  logger::LoggerOptions FileOptions(const std::string& level = "info", const std::string& debugLevel = "none") const {
    logger::LoggerOptions options;
    options.fileName = qv::os::PathToNarrow(m_temp / "Quillotone.log");
    options.level = level;
    options.debugLevel = debugLevel;
    return options;
  }

  // Both loggers may still hold records in their buffers, so each one that exists is flushed
  // before the file is read. Tests about flushing or about another file must read the file
  // directly instead.
  std::string LogText() const {
    if (auto main = spdlog::default_logger()) main->flush();
    if (auto debug = logger::GetDebugLogger()) debug->flush();
    return TempFolder::ReadFile(m_temp / "Quillotone.log");
  }

  std::shared_ptr<spdlog::logger> m_previousDefault;
};

// Splits at line feeds and drops a carriage return before them, so both kinds of line end give the
// same result. Text after the last line feed is left out: "a\r\nb" gives just "a".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

TEST_F(LoggerSetupTest, FileLinesFollowThePatternWithSourceFunctionAndLoggerName) {
  logger::InitLogger(FileOptions("info", "debug"));
  QV_LOG_INFO("opened {}", "song.duz");
  QV_DEBUG_LOG(spdlog::level::info, "debug detail");
  const auto lines = Lines(LogText());
  // Two lines come from InitLogger, one for each logger, and two from the calls above.
  ASSERT_EQ(lines.size(), 4u);
  // The groups are 1 source file, 2 line, 3 level, 4 logger name, 5 function and 6 message. The
  // first group is greedy, so a path that itself has a colon still matches.
  const std::regex pattern(
      R"(^(.*):(\d+):\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[(\w+)\] \[(\w+)\] \[([^\]]*)\] (.*)$)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[0], match, pattern)) << lines[0];
  EXPECT_EQ(match[3], "info");
  EXPECT_EQ(match[4], "app");
  EXPECT_EQ(match[5], "logger::InitLogger");
  EXPECT_EQ(match[6], "logging initialised");

  ASSERT_TRUE(std::regex_match(lines[1], match, pattern)) << lines[1];
  EXPECT_EQ(match[4], "debug");
  EXPECT_EQ(match[6], "debug logging initialised, writing to " + FileOptions().fileName + " (marked [debug])");

  ASSERT_TRUE(std::regex_match(lines[2], match, pattern)) << lines[2];
  EXPECT_NE(match[1].str().find("logger_test.cpp"), std::string::npos);
  EXPECT_NE(match[5].str().find("FileLinesFollowThePatternWithSourceFunctionAndLoggerName"), std::string::npos);
  EXPECT_EQ(match[6], "opened song.duz");
  ASSERT_TRUE(std::regex_match(lines[3], match, pattern)) << lines[3];
  EXPECT_EQ(match[4], "debug");
  EXPECT_EQ(logger::GetLogFilePath(), FileOptions().fileName);
}

TEST_F(LoggerSetupTest, LevelNamesOfAnyCaseAreAccepted) {
  struct Case {
    const char* text;
    spdlog::level::level_enum level;
  };
  const Case cases[] = {{"trace", spdlog::level::trace},   {"DEBUG", spdlog::level::debug},
                        {"Info", spdlog::level::info},     {"warn", spdlog::level::warn},
                        {"WARNING", spdlog::level::warn},  {"err", spdlog::level::err},
                        {"error", spdlog::level::err},     {"Critical", spdlog::level::critical},
                        {"FATAL", spdlog::level::critical}, {"off", spdlog::level::off},
                        {"verbose", spdlog::level::err},   {"", spdlog::level::err}};
  for (const auto& c : cases) {
    // ParseLevel is given lower-case text, while InitLogger below gets the text as written and
    // must lower it itself. The last two cases show that an unknown or empty name falls back to
    // err. Each round also sets the loggers up again over those of the round before.
    EXPECT_EQ(logger::ParseLevel(logger::ToLower(c.text)), c.level) << c.text;
    logger::InitLogger(FileOptions(c.text));
    EXPECT_EQ(spdlog::default_logger()->level(), c.level) << c.text;
  }
}

TEST_F(LoggerSetupTest, LevelNoneMakesNoMainLoggerButStillTheDebugLogger) {
  const auto before = spdlog::default_logger();
  logger::InitLogger(FileOptions("NONE", "info"));
  // No main logger was made, so the default logger must be the very object from before the call.
  EXPECT_EQ(spdlog::default_logger(), before);
  ASSERT_NE(logger::GetDebugLogger(), nullptr);
  EXPECT_EQ(LogText().find("logging initialised\n"), std::string::npos);
  EXPECT_NE(LogText().find("debug logging initialised"), std::string::npos);
}

TEST_F(LoggerSetupTest, ASecondRunWithLevelNoneLeavesNothingWritingTheOldFile) {
  logger::InitLogger(FileOptions("info"));
  auto second = FileOptions("none", "info");
  second.fileName = qv::os::PathToNarrow(m_temp / "Second.log");
  logger::InitLogger(second);
  EXPECT_EQ(logger::GetLogFilePath(), second.fileName);
  QV_LOG_ERROR("after the second run");
  QV_DEBUG_LOG(spdlog::level::info, "debug after the second run");
  spdlog::default_logger()->flush();
  logger::GetDebugLogger()->flush();
  // LogText reads the first run's file. The debug message contains the error message's words, so
  // this one search proves that neither record went there.
  EXPECT_EQ(LogText().find("after the second run"), std::string::npos);
  EXPECT_NE(TempFolder::ReadFile(m_temp / "Second.log").find("debug after the second run"), std::string::npos);
}

TEST_F(LoggerSetupTest, DebugLevelNoneLeavesNoDebugLogger) {
  logger::InitLogger(FileOptions("info", "None"));
  EXPECT_EQ(logger::GetDebugLogger(), nullptr);
  // Even the highest level is dropped when there is no debug logger; the macro must cope with the
  // null pointer.
  QV_DEBUG_LOG(spdlog::level::critical, "never written");
  EXPECT_EQ(LogText().find("never written"), std::string::npos);
}

TEST_F(LoggerSetupTest, ConsoleLoggingHasNoLogFilePath) {
  // A run with a file comes first, so that the console run has a path to clear.
  logger::InitLogger(FileOptions());
  ASSERT_FALSE(logger::GetLogFilePath().empty());
  auto options = FileOptions();
  options.console = true;
  logger::InitLogger(options);
  EXPECT_EQ(logger::GetLogFilePath(), "");
  EXPECT_EQ(spdlog::default_logger()->name(), "console");
}

TEST_F(LoggerSetupTest, AutoFlushWritesEachRecordAtOnce) {
  auto options = FileOptions();
  options.autoFlush = true;
  logger::InitLogger(options);
  QV_LOG_INFO("flushed at once");
  // The file is read directly, since LogText would flush first and so hide a record that was still
  // in the buffer.
  EXPECT_NE(TempFolder::ReadFile(m_temp / "Quillotone.log").find("flushed at once"), std::string::npos);
}

TEST_F(LoggerSetupTest, RotationKeepsTheGivenNumberOfOlderFiles) {
  auto options = FileOptions();
  // 200 messages of at least 50 characters make 10,000 bytes or more, well past the 4,000 that fit
  // in the current file and three older ones. The limit is thus reached and the oldest records are
  // thrown away.
  options.maxFileSize = 1000;
  options.maxFiles = 3;
  logger::InitLogger(options);
  for (int i = 0; i < 200; ++i) {
    QV_LOG_INFO("record number {} with some padding to fill the file", i);
  }
  spdlog::default_logger()->flush();
  for (const char* name : {"Quillotone.log", "Quillotone.1.log", "Quillotone.2.log", "Quillotone.3.log"}) {
    EXPECT_TRUE(std::filesystem::exists(m_temp / name)) << name;
    EXPECT_LE(std::filesystem::file_size(m_temp / name), 1000u) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(m_temp / "Quillotone.4.log"));
  EXPECT_NE(LogText().find("record number 199"), std::string::npos);
}

TEST_F(LoggerSetupTest, ALogFileThatCannotBeOpenedKeepsTheProgramLogging) {
  logger::InitLogger(FileOptions());
  const auto goodPath = logger::GetLogFilePath();
  // A folder cannot be made under a plain file, so the log file cannot open.
  const auto blocker = m_temp.WriteFile("blocker", "x");
  auto bad = FileOptions();
  bad.fileName = qv::os::PathToNarrow(blocker / "sub" / "Quillotone.log");
  logger::InitLogger(bad);
  ASSERT_NE(spdlog::default_logger_raw(), nullptr);
  // The failed run must not report its own path, because the records still go to the good file.
  EXPECT_EQ(logger::GetLogFilePath(), goodPath);
  QV_LOG_WARN("still logging");
  EXPECT_NE(LogText().find("still logging"), std::string::npos);

  // The debug logger of the good run stays too.
  logger::InitLogger(FileOptions("info", "debug"));
  const auto debug = logger::GetDebugLogger();
  ASSERT_NE(debug, nullptr);
  logger::InitLogger(bad);
  // The same object is expected, not a new logger with equal settings.
  EXPECT_EQ(logger::GetDebugLogger(), debug);

  // With no logger at all before the failed run, a console logger takes over.
  spdlog::drop("app");
  spdlog::set_default_logger(nullptr);
  logger::InitLogger(bad);
  ASSERT_NE(spdlog::default_logger_raw(), nullptr);
  EXPECT_EQ(spdlog::default_logger()->name(), "console");
}

TEST(LogFilterTest, FilterValuesSplitIntoTrimmedWords) {
  struct Case {
    const char* value;
    std::vector<std::string> words;
  };
  // Commas alone separate words here; blanks are trimmed from the ends and kept inside, so "a b"
  // stays one word.
  const Case cases[] = {
      {"", {}},
      {" , ,\t,", {}},
      {" \tpage \t, song ,", {"page", "song"}},
      {"displaylist,Song::", {"displaylist", "Song::"}},
      {"a b,c", {"a b", "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logger::SplitFilterWords(c.value), c.words) << c.value;
  }
}

// Builds a record as a sink would receive it. spdlog's log_msg keeps pointers and views, not
// copies, so the file and function texts must outlive the result; string literals do.
spdlog::details::log_msg Record(const char* file, const char* function) {
  return spdlog::details::log_msg(spdlog::source_loc{file, 1, function}, "x", spdlog::level::info, "text");
}

TEST(LogFilterTest, OnlyRecordsWhoseFileOrFunctionHoldsAWordPass) {
  struct Case {
    std::optional<std::string> env;
    const char* file;
    const char* function;
    bool passes;
  };
  // An unset variable, an empty one, "*" and separators alone all switch the filter off. Words
  // match with case: "song" is not found in track.cpp with qv::Song::AddToList, but it is in
  // song.cpp with the same function. A record with no location cannot hold a word, so it fails
  // once a word is set.
  const Case cases[] = {
      {std::nullopt, "/src/a.cpp", "qv::A::B", true},
      {"", "/src/a.cpp", "qv::A::B", true},
      {"*", "/src/a.cpp", "qv::A::B", true},
      {" , ,", "/src/a.cpp", "qv::A::B", true},
      {" page\t, song ,", "/src/qvcore/pagewindow.cpp", "qv::PageWindow::Paint", true},
      {" page\t, song ,", "/src/qvcleancore/track.cpp", "qv::Song::AddToList", false},
      {" page\t, song ,", "/src/qvcleancore/song.cpp", "qv::Song::AddToList", true},
      {"displaylist,Song::", "/src/qvcleancore/x.cpp", "qv::Song::GetObjectById", true},
      {"displaylist,Song::", "/src/qvcore/displaylist.cpp", "qv::DisplayList::ShowObjects", true},
      {"displaylist,Song::", "/src/qvcore/tool.cpp", "qv::NoteTool::Click", false},
      {"page", nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    ScopedEnv env("qv_log_filter", c.env);
    logger::ApplyLogFilterFromEnv();
    EXPECT_EQ(logger::PassesLogFilter(Record(c.file, c.function)), c.passes)
        << (c.env ? *c.env : "(unset)") << " " << (c.function ? c.function : "(no location)");
  }
  // The last case leaves its word in the process-wide filter, where it would drop the records of
  // later tests.
  logger::SetLogFilter({});
}

TEST_F(LoggerSetupTest, TheFilterFromTheEnvironmentDropsRecordsAtEverySink) {
  // This has to be set before InitLogger, which takes the filter from the environment.
  ScopedEnv env("qv_log_filter", "ThisFunctionNameIsNowhere");
  logger::InitLogger(FileOptions());
  QV_LOG_ERROR("dropped by the filter");
  EXPECT_EQ(LogText().find("dropped by the filter"), std::string::npos);
  // The filter is cleared without a new InitLogger, so the change must reach loggers that already
  // exist.
  logger::SetLogFilter({});
  QV_LOG_ERROR("passes without a filter");
  EXPECT_NE(LogText().find("passes without a filter"), std::string::npos);
}

}  // namespace
