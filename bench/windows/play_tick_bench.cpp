// Times one play tick with nothing due: the player holds a record far in
// the future, so each tick only advances the clock, checks the positions,
// publishes the play position every tenth tick (to an empty publisher) and
// looks at the cursor. The sink is the device sink on a device that takes
// no call. A timed command, not a test:
//
//   cmake/wine-run.sh build/windows-release/bench/windows/qvwin32_play_tick_bench.exe [runs]
//
// Prints the median and shortest cost per tick over the runs.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "qvcleancore/song/eventgrabber.h"
#include "qvwin32/midi/mididevicemanager.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/player.h"
#include "qvwin32/midi/playtick.h"
#include "qvwin32/midi/playtimer.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTicks = 1000000;

class IdleTimer final : public qv::play::IPlayTimer {
 public:
  bool Start(void*) override { return true; }
  void Stop() override {}
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  qv::test::TestSongEnvironment env;
  qv::test::FakeContext context;
  context.song = env.song;
  context.notifier = &env.notifier;
  context.undoManager = &env.undoManager;

  auto sink = qv::play::MakeWindowsMidiEventPlayer({});
  auto out = std::make_shared<qv::play::SharedMidiOutHandle>(nullptr);
  IdleTimer timer;
  std::vector<double> perTick;
  for (int run = 0; run < runs; ++run) {
    auto player = std::make_shared<qv::play::Player>(sink);
    player->Start(&context, std::make_shared<qv::TrackListEventGrabber>(&env.song->GetNoteList()), out, out, 1, 0, 0,
                  nullptr, true, false, nullptr);
    player->GetEventBuffer()->records.push_back(
        qv::play::PlayEventRecord{0x403C90, nullptr, std::numeric_limits<std::int32_t>::max(), nullptr, nullptr});
    const auto start = Clock::now();
    for (int i = 0; i < kTicks; ++i) qv::play::PlayTick(*sink, player, timer);
    const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
    perTick.push_back(elapsed.count() / kTicks);
    player->Shutdown();
  }
  std::sort(perTick.begin(), perTick.end());
  std::printf("play tick with nothing due: median %.1f ns, shortest %.1f ns per tick (%d ticks, %d runs)\n",
              perTick[perTick.size() / 2], perTick.front(), kTicks, runs);
  return 0;
}
