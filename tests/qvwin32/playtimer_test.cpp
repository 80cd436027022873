// The play timer on scripted winmm: the exact calls of both back-ends, and
// that no tick reaches the play state once Stop has begun, while Stop from
// outside a tick waits for the ticks already running.

#include "qvwin32/midi/playtimer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"
#include "qvwin32/midi/midieventplayer.h"
#include "tests/support/scripted_winmm.h"

namespace qv::play {
namespace {

using test::ScriptedWinmm;
using test::WinmmCall;

// Names by which the tests pick the timer's own calls out of a recording, so that other recorded
// calls do not upset an exact comparison.
const std::vector<std::string> kTimerCalls = {"timeBeginPeriod",       "timeSetEvent",  "CreateTimerQueue",
                                              "CreateTimerQueueTimer", "timeKillEvent", "DeleteTimerQueueEx",
                                              "timeEndPeriod"};

// Statuses published by the ticks, from whatever thread they run on; a
// status can be made to hold its tick until the test lets it go.
class StatusSink final : public IMidiEventPlayer {
 public:
  void PublishRecordStart() override {}
  // The status is stored before the tick is held, so a test can see that a tick is inside this
  // call while it is still stuck there. The wait gives the mutex back, which lets Hold and
  // Statuses run meanwhile. All waiters are notified because one condition variable serves both
  // held ticks and WaitForStatuses.
  void PublishStatus(int status, int value) override {
    std::unique_lock lock(m_mutex);
    m_statuses.push_back({status, value});
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !m_holding; });
  }
  int SendShortMessage(int, HMIDIOUT, std::uint32_t, const std::string&) override { return 0; }
  int SendLongMessage(int, HMIDIOUT, MIDIHDR*) override { return 0; }
  MIDIHDR* PrepareLongMessage(HMIDIOUT, const std::uint8_t*, std::uint32_t) override { return nullptr; }
  void UnprepareLongMessage(HMIDIOUT, MIDIHDR*) override {}
  void PublishTick(int, int) override {}
  void PublishEvent4() override {}

  // Hold(true) stops only ticks that publish after it, so a test calls it before it starts the
  // tick. Hold(false) wakes whatever is held.
  void Hold(bool hold) {
    const std::lock_guard lock(m_mutex);
    m_holding = hold;
    m_changed.notify_all();
  }
  // Gives up with false after ten seconds, so a timer that never ticks fails the test instead of
  // hanging it. More statuses than asked for also count as success.
  bool WaitForStatuses(std::size_t count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_statuses.size() >= count; });
  }
  // Returns a copy taken under the lock, since ticks may still be adding to the list from other
  // threads.
  std::vector<std::pair<int, int>> Statuses() {
    const std::lock_guard lock(m_mutex);
    return m_statuses;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_holding = false;
  std::vector<std::pair<int, int>> m_statuses;
};

// One row of settings and the calls they must lead to. Keys a row leaves out keep their defaults,
// so the first row, with both lists empty, pins those down: period 0, first tick at once, then one
// every 20 ms.
struct TimerCallsCase {
  std::string name;
  std::vector<std::pair<std::string, bool>> settings;  // boolean settings
  std::vector<std::pair<std::string, int>> numbers;
  std::vector<WinmmCall> startCalls;  // the queue and gate arguments are left out
  std::vector<WinmmCall> stopCalls;
};

TEST(PlayTimerTest, EachBackEndMakesAndEndsItsTimerWithTheCallsOfItsSettings) {
  // The kill-synchronous flag keeps a callback from occurring after timeKillEvent has returned.
  const std::uint64_t periodic = TIME_PERIODIC | TIME_KILL_SYNCHRONOUS;
  // Passed as the completion event, this value makes DeleteTimerQueueEx wait until the running
  // callbacks have finished.
  const std::uint64_t wait = reinterpret_cast<std::uintptr_t>(INVALID_HANDLE_VALUE);
  // The rows also show which settings do not reach a call. The old timer drops the start delay of
  // 500, and without a period the resolution of 2 appears nowhere. A delay of -5 becomes 0, and an
  // interval of 0 becomes 20. With the old timer the resolution goes to both timeBeginPeriod and
  // timeSetEvent.
  const std::vector<TimerCallsCase> cases = {
      {"timer queue by default",
       {},
       {},
       {{"timeBeginPeriod", {0}}, {"CreateTimerQueue", {}}, {"CreateTimerQueueTimer", {0, 20, WT_EXECUTEDEFAULT}}},
       {{"DeleteTimerQueueEx", {wait}}, {"timeEndPeriod", {0}}}},
      {"old timer: one millisecond, no start delay",
       {{"Play.UseOldTimer", true}},
       {{"Play.TimerStartDelayMS", 500}},
       {{"timeBeginPeriod", {0}}, {"timeSetEvent", {1, 0, periodic}}},
       {{"timeKillEvent", {}}, {"timeEndPeriod", {0}}}},
      {"queue with delay, interval and resolution, no period",
       {{"Play.TimerCallBeginPeriod", false}},
       {{"Play.TimerStartDelayMS", 3600000}, {"Play.TimerIntervalMS", 5}, {"Play.TimerResolutionMS", 2}},
       {{"CreateTimerQueue", {}}, {"CreateTimerQueueTimer", {3600000, 5, WT_EXECUTEDEFAULT}}},
       {{"DeleteTimerQueueEx", {wait}}}},
      {"an interval below 1 ms plays at the default",
       {},
       {{"Play.TimerIntervalMS", 0}, {"Play.TimerStartDelayMS", -5}},
       {{"timeBeginPeriod", {0}}, {"CreateTimerQueue", {}}, {"CreateTimerQueueTimer", {0, 20, WT_EXECUTEDEFAULT}}},
       {{"DeleteTimerQueueEx", {wait}}, {"timeEndPeriod", {0}}}},
      {"old timer with its resolution",
       {{"Play.UseOldTimer", true}},
       {{"Play.TimerIntervalMS", 3}, {"Play.TimerResolutionMS", 1}},
       {{"timeBeginPeriod", {1}}, {"timeSetEvent", {3, 1, periodic}}},
       {{"timeKillEvent", {}}, {"timeEndPeriod", {1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the timer, so it is destroyed after it and still records whatever the
    // timer's destructor calls.
    ScriptedWinmm winmm;
    Config config;
    for (const auto& [key, value] : c.settings) config.SetBool(key, value);
    for (const auto& [key, value] : c.numbers) config.SetInt(key, value);
    auto sink = std::make_shared<StatusSink>();
    PlayState state{nullptr, nullptr, sink};
    PlayTimer timer(ReadPlayTimerSettings(config));

    ASSERT_TRUE(timer.Start(&state));
    // Leave out the handles and the gate pointer, which the system and the
    // timer choose; keep what the settings decide.
    auto strip = [](std::vector<WinmmCall> calls) {
      for (auto& call : calls) {
        // Recorded as queue, gate, delay, interval, flags; without the first two, the default row
        // leaves 0, 20 and the flags.
        if (call.name == "CreateTimerQueueTimer") call.args.erase(call.args.begin(), call.args.begin() + 2);
        // The gate sits third here, between the resolution and the flags.
        if (call.name == "timeSetEvent") call.args.erase(call.args.begin() + 2);
        if (call.name == "timeKillEvent") call.args.clear();
        if (call.name == "DeleteTimerQueueEx") call.args.erase(call.args.begin());
      }
      return calls;
    };
    std::vector<WinmmCall> started;
    // Only the start calls are filtered by name. The stop calls below are compared whole, so an
    // extra call there fails the row.
    for (const auto& call : winmm.Calls()) {
      if (std::find(kTimerCalls.begin(), kTimerCalls.end(), call.name) != kTimerCalls.end()) started.push_back(call);
    }
    EXPECT_EQ(strip(started), c.startCalls);
    winmm.ClearCalls();
    timer.Stop();
    EXPECT_EQ(strip(winmm.Calls()), c.stopCalls);
    winmm.ClearCalls();
    timer.Stop();
    EXPECT_TRUE(winmm.Calls().empty()) << "a second Stop finds nothing held";
  }
}

TEST(PlayTimerTest, StopBeforeStartCallsNothingAndAFailedStartStillEndsThePeriodAndTheQueue) {
  ScriptedWinmm winmm;
  {
    // The inner block ends before the check, so calls made by the destructor would be caught as
    // well.
    PlayTimer timer(PlayTimerSettings{});
    timer.Stop();
  }
  EXPECT_TRUE(winmm.Calls().empty());

  // This fails the last step of Start, when the period has begun and the queue exists. Start
  // leaves both for Stop to undo, as the expected calls show.
  winmm.Fail("CreateTimerQueueTimer", ERROR_NOT_ENOUGH_MEMORY);
  PlayState state;
  PlayTimer timer(PlayTimerSettings{});
  EXPECT_FALSE(timer.Start(&state));
  // Drops what Start called, so the names compared below are those of Stop alone.
  winmm.ClearCalls();
  timer.Stop();
  EXPECT_EQ(winmm.CallNames(kTimerCalls), (std::vector<std::string>{"DeleteTimerQueueEx", "timeEndPeriod"}));
}

TEST(PlayTimerTest, RealTicksWithoutAPlayerPublishStatusElevenUntilStopped) {
  for (const bool oldTimer : {false, true}) {
    SCOPED_TRACE(oldTimer ? "multimedia timer" : "timer queue");
    ScriptedWinmm winmm;
    auto sink = std::make_shared<StatusSink>();
    PlayState state{nullptr, nullptr, sink};
    PlayTimerSettings settings;
    settings.backEnd = oldTimer ? 1 : 0;
    settings.intervalMs = 5;
    PlayTimer timer(settings);
    ASSERT_TRUE(timer.Start(&state));
    // Three statuses prove that the timer repeats, and that the Each check below does not pass on
    // an empty list.
    ASSERT_TRUE(sink->WaitForStatuses(3));
    timer.Stop();
    const auto statuses = sink->Statuses();
    EXPECT_THAT(statuses, ::testing::Each(std::pair{11, 0}));
    // Six intervals of 5 ms, long enough for a tick that outlived Stop to lengthen the list.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sink->Statuses().size(), statuses.size()) << "no tick after Stop";
  }
}

// The callbacks are driven by hand (the queue timer's first tick is an hour
// away), as a worker thread of the system would run them.
TEST(PlayTimerTest, StopWaitsForARunningTickAndATickThatStartsAfterStopFindsNothing) {
  for (const bool oldTimer : {false, true}) {
    SCOPED_TRACE(oldTimer ? "multimedia timer" : "timer queue");
    ScriptedWinmm winmm;
    if (oldTimer) winmm.Fail("timeSetEvent", 1);  // no system timer: only the hand-driven ticks
    auto sink = std::make_shared<StatusSink>();
    PlayState state{nullptr, nullptr, sink};
    PlayTimerSettings settings;
    settings.backEnd = oldTimer ? 1 : 0;
    settings.startDelayMs = 3600000;
    PlayTimer timer(settings);
    // The result is not checked, because with the old timer this Start is made to fail. The failed
    // call is still recorded, and its arguments hold the gate.
    timer.Start(&state);
    const auto made = winmm.CallsOf(oldTimer ? "timeSetEvent" : "CreateTimerQueueTimer");
    ASSERT_EQ(made.size(), 1U);
    const auto gate = oldTimer ? made[0].args[2] : made[0].args[1];
    // Hands the gate to the callback as the system would, on whichever thread calls this.
    auto tick = [&] {
      if (oldTimer) {
        PlayTimer::MultimediaTimerCallback(7, 0, static_cast<DWORD_PTR>(gate), 0, 0);
      } else {
        PlayTimer::TimerQueueCallback(reinterpret_cast<void*>(static_cast<std::uintptr_t>(gate)), TRUE);
      }
    };

    sink->Hold(true);
    auto running = std::async(std::launch::async, tick);
    // Waits until the tick is inside PublishStatus, so that Stop surely begins while it runs.
    ASSERT_TRUE(sink->WaitForStatuses(1));
    auto stopping = std::async(std::launch::async, [&] { timer.Stop(); });
    // The system knows nothing of this hand-driven tick, so only the timer's own bookkeeping can
    // hold Stop back.
    EXPECT_EQ(stopping.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "Stop returned while a tick was still running";
    sink->Hold(false);
    running.get();
    stopping.get();

    // The same gate value is used again after Stop, as by a callback that was already on its way.
    tick();
    EXPECT_EQ(sink->Statuses().size(), 1U) << "a tick after Stop reached the play state";
  }
}

// The ring-out at the end of playback waits inside a tick, which a Stop from
// outside waits for: the Stop ends the wait rather than wait it out.
TEST(PlayTimerTest, AWaitInsideATickEndsWhenTheTimerIsStoppedFromOutside) {
  ScriptedWinmm winmm;
  auto sink = std::make_shared<StatusSink>();
  PlayState state{nullptr, nullptr, sink};
  PlayTimerSettings settings;
  settings.startDelayMs = 3600000;
  PlayTimer timer(settings);
  ASSERT_TRUE(timer.Start(&state));
  auto waiting = std::async(std::launch::async, [&] { timer.WaitUnlessStopped(std::chrono::hours(1)); });
  // Shows that the wait really blocks, so that its end below is due to Stop and not to an
  // immediate return.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  timer.Stop();
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Once stopped, a wait ends at once.
  timer.WaitUnlessStopped(std::chrono::hours(1));
}

}  // namespace
}  // namespace qv::play
