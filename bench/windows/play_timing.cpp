// Measures how punctually playback sends: plays the first two minutes of a
// MIDI file with the real play timer into a sink that stamps every message
// with a steady clock, then prints how long after the start the first tick
// came, the lateness of every message against its nominal time (median,
// 99th percentile, maximum) and the drift: how the median lateness of the
// last tenth of the played time differs from that of the first tenth
// (single messages are too noisy to show it). A timed command, not a test
// (see scripts/bench_play_timing.sh):
//
//   cmake/wine-run.sh build/windows-release/bench/windows/qvwin32_play_timing.exe FILE.mid [intervalMs] [seconds]
//       [multimedia]
//
// The nominal time of a message due at play time m is origin + m, where the
// origin is one timer interval before the first tick, as the play clock has
// it: the first tick plays the first interval, so a punctual tick sends each
// message at most one interval after its nominal time.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "bench/midi_song_context.h"
#include "file/midifilereader.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/song/eventgrabber.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvwin32/midi/mididevicemanager.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/player.h"
#include "qvwin32/midi/playtimer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stamps what is sent; the ticks run one at a time, so no lock is needed
// for the stamps. The end of playback fulfils a promise.
class StampingSink final : public qv::play::IMidiEventPlayer {
 public:
  struct Stamp {
    Clock::time_point sent;
    int time;
  };
  explicit StampingSink(std::size_t expected) { m_stamps.reserve(expected); }

  void PublishRecordStart() override {}
  void PublishStatus(int status, int) override {
    if (status != 11 && !m_ended.exchange(true)) m_end.set_value();
  }
  int SendShortMessage(int time, HMIDIOUT, std::uint32_t, const std::string&) override {
    m_stamps.push_back({Clock::now(), time});
    return 0;
  }
  int SendLongMessage(int time, HMIDIOUT, MIDIHDR*) override {
    m_stamps.push_back({Clock::now(), time});
    return 0;
  }
  MIDIHDR* PrepareLongMessage(HMIDIOUT, const std::uint8_t*, std::uint32_t) override { return nullptr; }
  void UnprepareLongMessage(HMIDIOUT, MIDIHDR*) override {}
  void PublishTick(int, int) override {}
  void PublishEvent4() override {}

  std::future<void> Ended() { return m_end.get_future(); }
  const std::vector<Stamp>& Stamps() const { return m_stamps; }

 private:
  std::vector<Stamp> m_stamps;
  std::promise<void> m_end;
  std::atomic<bool> m_ended = false;
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qvwin32_play_timing FILE.mid [intervalMs] [seconds] [multimedia]\n");
    return 2;
  }
  const std::filesystem::path file = argv[1];
  const int intervalMs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 120;
  const bool multimedia = argc > 4 && std::string(argv[4]) == "multimedia";

  qv::bench::MidiSongContext loaded;
  qv::MidiFileReader reader(&loaded.context, qv::kProgramTitle);
  if (!loaded.Take(reader.LoadFile(file, 0, 0, false, nullptr))) {
    std::fprintf(stderr, "%s did not load\n", file.string().c_str());
    return 1;
  }
  const std::shared_ptr<qv::ISong>& song = loaded.song;
  auto& context = loaded.context;
  qv::TimeBeatConverter converter(&context, &song->GetGlobalsList(), 0);
  const qv::Tick endTick = converter.GetTick(seconds * 1000, false);

  auto sink = std::make_shared<StampingSink>(200000);
  auto ended = sink->Ended();
  auto player = std::make_shared<qv::play::Player>(sink);
  auto out = std::make_shared<qv::play::SharedMidiOutHandle>(nullptr);
  player->Start(&context, std::make_shared<qv::TrackListEventGrabber>(&song->GetNoteList()), out, out, intervalMs, 0,
                endTick, nullptr, true, false, nullptr);
  auto& records = player->GetEventBuffer()->records;
  std::printf("%s: %zu messages in the first %d s (to tick %d), interval %d ms, %s\n",
              file.filename().string().c_str(), records.size(), seconds, static_cast<int>(endTick), intervalMs,
              multimedia ? "multimedia timer" : "timer queue");
  // A mark at play time 0, which the first tick sends first: its stamp is
  // when the play clock started.
  records.insert(records.begin(), qv::play::PlayEventRecord{0xFE, nullptr, 0, nullptr, nullptr});

  qv::play::PlayTimerSettings settings;
  settings.intervalMs = intervalMs;
  settings.backEnd = multimedia ? 1 : 0;
  qv::play::PlayState state;
  state.timer = std::make_shared<qv::play::PlayTimer>(settings);
  state.player = player;
  state.sink = sink;
  const auto started = Clock::now();
  if (!state.timer->Start(&state)) {
    std::fprintf(stderr, "the timer did not start\n");
    return 1;
  }
  if (ended.wait_for(std::chrono::seconds(seconds + 60)) != std::future_status::ready) {
    std::fprintf(stderr, "playback did not end\n");
  }
  state.timer->Stop();
  player->Shutdown();

  if (sink->Stamps().size() < 2) {
    std::printf("nothing was sent\n");
    return 1;
  }
  // Play time 0 is one interval before the first tick began, which is a
  // little before it sent the mark when its thread was held up in between:
  // as no message goes out before its time, the origin is no later than any
  // message's time allows.
  const auto firstTick = sink->Stamps().front().sent;
  std::printf("first tick %.2f ms after the start\n",
              std::chrono::duration<double, std::milli>(firstTick - started).count());
  const std::vector<StampingSink::Stamp> stamps(sink->Stamps().begin() + 1, sink->Stamps().end());
  auto origin = firstTick - std::chrono::milliseconds(intervalMs);
  for (const auto& stamp : stamps) origin = std::min(origin, stamp.sent - std::chrono::milliseconds(stamp.time));
  std::vector<double> lateness;
  for (const auto& stamp : stamps) {
    const std::chrono::duration<double, std::milli> late =
        stamp.sent - (origin + std::chrono::milliseconds(stamp.time));
    lateness.push_back(late.count());
  }
  std::printf("lateness over %zu messages: median %.2f ms, p99 %.2f ms, max %.2f ms, min %.2f ms\n", lateness.size(),
              Percentile(lateness, 0.5), Percentile(lateness, 0.99),
              *std::max_element(lateness.begin(), lateness.end()), *std::min_element(lateness.begin(), lateness.end()));
  // The median lateness of each tenth of the played time: a clock that
  // drifts makes them climb (or fall) from window to window.
  constexpr int kWindows = 10;
  const int firstMs = stamps.front().time;
  const int windowMs = std::max(1, (stamps.back().time - firstMs) / kWindows + 1);
  std::vector<std::vector<double>> windows(kWindows);
  for (std::size_t i = 0; i < lateness.size(); ++i) {
    const auto index = static_cast<std::size_t>(std::max(0, stamps[i].time - firstMs) / windowMs);
    windows[std::min<std::size_t>(index, kWindows - 1)].push_back(lateness[i]);
  }
  std::vector<double> medians;
  std::string listed;
  for (const auto& window : windows) {
    if (window.empty()) continue;
    medians.push_back(Percentile(window, 0.5));
    char text[32];
    std::snprintf(text, sizeof text, " %.2f", medians.back());
    listed += text;
  }
  std::printf("drift (median lateness, last tenth of the time minus first, %d ms each): %.2f ms; medians:%s\n",
              windowMs, medians.back() - medians.front(), listed.c_str());
  return 0;
}
