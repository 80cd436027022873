/*
 * Checks how the debug flag list is filled from a setting text or the environment, how a flag is
 * looked up, and what a debug warning puts in the log. The flag list belongs to the whole process
 * and SetFlags swaps it with its argument; the fixture and its helper both rely on that swap to
 * save, read and restore the list. Log output is caught in memory and compared record by record.
 */
#include "common/debug.h"

#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include "common/logger.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"

namespace {

using qv::test::LogCapture;
using qv::test::ScopedEnv;

// Each test starts with an empty flag list and a capture on both the default
// and the debug logger; everything is put back afterwards.
class DebugFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // m_savedFlags is empty here, so the swap installs an empty list and leaves the previous one
    // in m_savedFlags; the same call in TearDown swaps it back.
    qv::debug::SetFlags(m_savedFlags);
    m_savedDebugLogger = logger::GetDebugLogger();
    logger::SetDebugLogger(m_capture.Logger());
  }
  void TearDown() override {
    logger::SetDebugLogger(m_savedDebugLogger);
    qv::debug::SetFlags(m_savedFlags);
  }

  // Reads the list by swapping an empty one in, copying what came out and swapping that back. The
  // list is empty between the two calls, so nothing else may test a flag meanwhile.
  static std::vector<std::string> InstalledFlags() {
    std::vector<std::string> flags;
    qv::debug::SetFlags(flags);
    std::vector<std::string> copy = flags;
    qv::debug::SetFlags(flags);
    return copy;
  }

  std::vector<std::string> m_savedFlags;
  std::shared_ptr<spdlog::logger> m_savedDebugLogger;
  LogCapture m_capture;
};

TEST_F(DebugFlagsTest, SettingTextIsSplitAtEverySeparatorAndLogged) {
  struct Case {
    const char* setting;
    std::vector<std::string> flags;
    const char* logged;
  };
  const Case cases[] = {
      {"drag, stave", {"drag", "stave"}, "debug flags: drag, stave"},
      {" ,\t\r\n,, ", {}, "debug flags: (none)"},
      {"", {}, "debug flags: (none)"},
      {"Paint\tmarker\r\nstave,stave", {"Paint", "marker", "stave", "stave"}, "debug flags: Paint, marker, stave, stave"},
  };
  // A value set in the developer's own environment would replace the setting under test, so the
  // variable is unset for all the cases.
  const ScopedEnv env("QV_DEBUG_FLAGS", std::nullopt);
  for (const auto& c : cases) {
    m_capture.Clear();
    qv::debug::InstallFlags(c.setting);
    EXPECT_EQ(InstalledFlags(), c.flags) << c.setting;
    const auto records = m_capture.Find(spdlog::level::info, "debug flags: ");
    ASSERT_EQ(records.size(), 1u) << c.setting;
    EXPECT_EQ(records[0].message, c.logged);
    EXPECT_EQ(records[0].loggerName, m_capture.Logger()->name());
  }
}

TEST_F(DebugFlagsTest, EnvironmentReplacesTheSettingOnlyWhenNotEmpty) {
  {
    const ScopedEnv env("QV_DEBUG_FLAGS", "paint");
    qv::debug::InstallFlags("drag, stave");
    EXPECT_EQ(InstalledFlags(), std::vector<std::string>{"paint"});
  }
  {
    // The environment text is split by the same rules as the setting: blanks are trimmed and the
    // empty piece between the two commas is dropped.
    const ScopedEnv env("QV_DEBUG_FLAGS", " bitblt ,, drag ");
    qv::debug::InstallFlags("stave");
    EXPECT_EQ(InstalledFlags(), (std::vector<std::string>{"bitblt", "drag"}));
  }
  {
    const ScopedEnv env("QV_DEBUG_FLAGS", "");
    qv::debug::InstallFlags("drag, stave");
    EXPECT_EQ(InstalledFlags(), (std::vector<std::string>{"drag", "stave"}));
  }
}

TEST_F(DebugFlagsTest, FlagsMatchWholeNamesCaseSensitively) {
  EXPECT_FALSE(qv::debug::IsFlagSet("paint"));
  std::vector<std::string> flags{"paint", "drag"};
  qv::debug::SetFlags(flags);
  EXPECT_TRUE(flags.empty());  // the argument now holds the previous list
  EXPECT_TRUE(qv::debug::IsFlagSet("paint"));
  EXPECT_TRUE(qv::debug::IsFlagSet("drag"));
  EXPECT_FALSE(qv::debug::IsFlagSet("Paint"));
  EXPECT_FALSE(qv::debug::IsFlagSet("pain"));
  EXPECT_FALSE(qv::debug::IsFlagSet("paints"));
  EXPECT_FALSE(qv::debug::IsFlagSet(""));

  std::vector<std::string> replacement{"stave"};
  qv::debug::SetFlags(replacement);
  EXPECT_EQ(replacement, (std::vector<std::string>{"paint", "drag"}));
  EXPECT_FALSE(qv::debug::IsFlagSet("paint"));
  EXPECT_TRUE(qv::debug::IsFlagSet("stave"));
}

TEST_F(DebugFlagsTest, WarnLogsTheMessageUnformattedWithTheGivenSourceLocation) {
  const std::string file = "page.cpp and more";
  const std::string function = "qv::Page::Paint trailing";
  // The views stop inside longer strings, after 8 and 15 characters, so code that took them for
  // NUL-terminated text would log " and more" as well. The braces in the message must come through
  // as they are, not be read as format fields.
  qv::debug::Warn(std::string_view(file).substr(0, 8), 12, std::string_view(function).substr(0, 15), "50% {} done {:x}");
  const auto records = m_capture.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, spdlog::level::warn);
  EXPECT_EQ(records[0].message, "50% {} done {:x}");
  EXPECT_EQ(records[0].file, "page.cpp");
  EXPECT_EQ(records[0].function, "qv::Page::Paint");
}

TEST(DebugWarnTest, WarnWritesNothingWhenWarningsAreFilteredOutOrThereIsNoLogger) {
  {
    LogCapture capture(spdlog::level::err);
    qv::debug::Warn("a.cpp", 1, "f", "quiet");
    EXPECT_EQ(capture.Count(), 0u);
  }
  const auto previous = spdlog::default_logger();
  // With no default logger at all the call has to return quietly; reaching the next line is the
  // whole check.
  spdlog::set_default_logger(nullptr);
  qv::debug::Warn("a.cpp", 1, "f", "nobody hears this");
  spdlog::set_default_logger(previous);
}

}  // namespace
