/*
 * Drives a registry that maps command ids to an action and an optional enabler. Run calls the
 * action, Update lets the enabler set an item through ICommandEnabler, and both answer whether
 * there was something to call. RunCommandReportingFailure runs a command so that an exception ends
 * in the log and a message box rather than in the caller.
 */
#include "qvcore/commands/command_registry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/window/icommand_enabler.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_message_box.h"

namespace qv {
namespace {

// Records what an enabler did to its item.
class RecordingEnabler : public ICommandEnabler {
 public:
  explicit RecordingEnabler(int id) : m_id(id) {}
  void Enable(bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
  void Check(bool checked) override { calls.push_back(checked ? "check" : "uncheck"); }
  void SetText(const std::string& text) override { calls.push_back("text " + text); }
  int GetCommandId() const override { return m_id; }

  // Holds the calls in the order they were made, so a test can check the sequence as well as the
  // values.
  std::vector<std::string> calls;

 private:
  int m_id;
};

TEST(CommandRegistry, RunsTheRegisteredActionAndReplacesItOnANewRegistration) {
  CommandRegistry registry;
  std::vector<std::string> ran;
  registry.Register(24331, [&ran] { ran.push_back("first"); });
  EXPECT_TRUE(registry.Contains(24331));
  EXPECT_TRUE(registry.Run(24331));
  registry.Register(24331, [&ran] { ran.push_back("second"); });
  EXPECT_TRUE(registry.Run(24331));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));

  EXPECT_FALSE(registry.Contains(24332));
  EXPECT_FALSE(registry.Run(24332));
  // Registering an empty action is accepted, but Run answers false as it does for an unknown id.
  registry.Register(24333, {});
  EXPECT_FALSE(registry.Run(24333));
}

TEST(CommandRegistry, AnActionMayReplaceItselfWhileItRuns) {
  CommandRegistry registry;
  int runs = 0;
  registry.Register(5, [&] {
    // Register replaces the action that is executing, yet the increment below still needs the old
    // lambda's captures. Run therefore has to keep that action alive until it returns. The first
    // run adds 1 and the second adds 10.
    registry.Register(5, [&runs] { runs += 10; });
    ++runs;
  });
  EXPECT_TRUE(registry.Run(5));
  EXPECT_TRUE(registry.Run(5));
  EXPECT_EQ(runs, 11);
}

TEST(CommandRegistry, TheEnablerSetsTheItemAndAnIdWithoutOneLeavesItAlone) {
  CommandRegistry registry;
  registry.Register(
      322, [] {},
      [](ICommandEnabler& item) {
        // Comparing the id here makes the recorded "enable" show that the enabler can read which
        // item it was given.
        item.Enable(item.GetCommandId() == 322);
        item.Check(true);
        item.SetText("&Stop\tCtrl+L");
      });
  registry.Register(323, [] {});

  RecordingEnabler play(322);
  EXPECT_TRUE(registry.Update(322, play));
  EXPECT_EQ(play.calls, (std::vector<std::string>{"enable", "check", "text &Stop\tCtrl+L"}));

  RecordingEnabler record(323);
  EXPECT_FALSE(registry.Update(323, record));
  RecordingEnabler unknown(9999);
  EXPECT_FALSE(registry.Update(9999, unknown));
  EXPECT_TRUE(record.calls.empty());
  EXPECT_TRUE(unknown.calls.empty());
}

TEST(CommandRegistry, AFailingCommandIsLoggedAndShownAndTheNextOneRuns) {
  CommandRegistry registry;
  registry.Register(4242, [] { throw std::runtime_error("boom"); });
  // An int is not a std::exception, so it has no message to show and gets the general text
  // instead.
  registry.Register(4243, [] { throw 7; });
  bool ranAfter = false;
  registry.Register(4244, [&ranAfter] { ranAfter = true; });

  test::LogCapture log;
  test::ScriptedMessageBox box({0, 0});
  // True means that an action was found and started, not that it succeeded.
  EXPECT_TRUE(RunCommandReportingFailure(registry, 4242, nullptr));
  EXPECT_TRUE(RunCommandReportingFailure(registry, 4243, nullptr));
  EXPECT_TRUE(RunCommandReportingFailure(registry, 4244, nullptr));
  EXPECT_TRUE(ranAfter);
  EXPECT_EQ(log.Find(spdlog::level::err, "command 4242 failed: boom").size(), 1U);
  EXPECT_EQ(log.Find(spdlog::level::err, "command 4243 failed: an unknown error").size(), 1U);
  ASSERT_EQ(box.Calls().size(), 2U);
  EXPECT_EQ(box.Calls()[0].text, "boom");
  EXPECT_EQ(box.Calls()[0].buttons, 0);
  EXPECT_EQ(box.Calls()[0].icon, 3);
  EXPECT_EQ(box.Calls()[1].text, "an unknown error");

  // An unknown id does nothing and shows nothing.
  EXPECT_FALSE(RunCommandReportingFailure(registry, 1, nullptr));
  EXPECT_EQ(box.Calls().size(), 2U);
}

}  // namespace
}  // namespace qv
