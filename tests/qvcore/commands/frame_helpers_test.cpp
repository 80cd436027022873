// The frame window's small helpers: the beam refusal texts, the background
// run's scope and the large clear's scope.

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/connectors/large_clear.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcore/commands/background_run_guard.h"
#include "qvcore/commands/beam_warning_text.h"

namespace qv {
namespace {

// -1 has no text of its own and gets the same answer as 6.
TEST(BeamWarningText, EveryReasonHasItsTextAndUnknownValuesAGeneralOne) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "Notes are already beamed."},
      {1, "All objects must be on the same track."},
      {2, "All objects must be on the same stave."},
      {3, "Cannot beam note to itself."},
      {4, "Cannot beam notes without tails."},
      {5, "Cannot beam a grace note to an ordinary note."},
      {6, "Those notes cannot be beamed."},
      {-1, "Those notes cannot be beamed."},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(BeamWarningText(static_cast<BeamWarning>(value)), text) << value;
  }
}

// Whether a publication from another thread reaches the subscribers.
bool WorkerPublicationArrives(Notifier& notifier) {
  // A plain int is enough: the worker's write happens before join returns, and the count is read
  // only after that.
  int heard = 0;
  // The scoped connection unsubscribes on return, so repeated calls on one notifier do not add up.
  const boost::signals2::scoped_connection connection =
      notifier.SubscribeEvent([&heard](EventType, int, int) { ++heard; });
  std::thread worker([&notifier] { notifier.Notify(EventType::PlayTick, 2, 3); });
  worker.join();
  return heard == 1;
}

TEST(BackgroundRunGuard, RaisesTheGateTheBusFlagAndTheRunFlagForItsScopeOnly) {
  Notifier notifier;
  // Keeps the history of gate calls, so raising or lowering it twice would show as an extra
  // element.
  std::vector<bool> gate;
  std::atomic<bool> running{false};
  {
    const BackgroundRunGuard guard(notifier, [&gate](bool on) { gate.push_back(on); }, &running);
    EXPECT_EQ(gate, std::vector<bool>{true});
    EXPECT_TRUE(running.load());
    // The guard still stands here, so a publication from a worker thread must not reach the
    // subscriber.
    EXPECT_FALSE(WorkerPublicationArrives(notifier));
  }
  EXPECT_EQ(gate, (std::vector<bool>{true, false}));
  EXPECT_FALSE(running.load());
  EXPECT_TRUE(WorkerPublicationArrives(notifier));
}

TEST(BackgroundRunGuard, EverythingIsLoweredWhenTheRunThrows) {
  Notifier notifier;
  std::atomic<bool> running{false};
  bool gateUp = false;
  // Unwinding destroys the guard before the exception is caught, so the checks below see the state
  // its destructor left.
  EXPECT_THROW(
      {
        const BackgroundRunGuard guard(notifier, [&gateUp](bool on) { gateUp = on; }, &running);
        throw std::runtime_error("the run failed");
      },
      std::runtime_error);
  EXPECT_FALSE(gateUp);
  EXPECT_FALSE(running.load());
  EXPECT_TRUE(WorkerPublicationArrives(notifier));

  // Without a page window or a run flag.
  { const BackgroundRunGuard guard(notifier, {}); }
  // The guard accepts an empty gate and no run flag, and the bus delivers again once its block
  // ends.
  EXPECT_TRUE(WorkerPublicationArrives(notifier));
}

TEST(LargeClearScope, RaisesTheFlagOnlyForALargeClearAndAlwaysLowersIt) {
  // The flag is read through a free function and belongs to no object here, so one left raised by
  // earlier code would spoil the checks below.
  ASSERT_FALSE(LargeClearInProgress());
  {
    const LargeClearScope small(false);
    EXPECT_FALSE(LargeClearInProgress());
  }
  EXPECT_THROW(
      {
        const LargeClearScope large(true);
        EXPECT_TRUE(LargeClearInProgress());
        throw std::runtime_error("deleting failed");
      },
      std::runtime_error);
  // The scope was left by an exception, so only its destructor can have lowered the flag.
  EXPECT_FALSE(LargeClearInProgress());
}

}  // namespace
}  // namespace qv
