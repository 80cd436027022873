// Building the player's ordered message list of the orchestral score (about
// 19,000 notes on 34 tracks, key and tempo changes) from the whole song, as a
// start of playback does.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/orchestral_layout.h"
#include "qvcleancore/midi/eventproxyfactory.h"
#include "qvcleancore/song/eventgrabber.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/symbols/filter.h"

namespace {

void BM_OrderOrchestralScore(benchmark::State& state) {
  qv::bench::OrchestralLayout score;
  const qv::Filter filter;
  std::vector<qv::MidiEventRecord> records;
  for (auto _ : state) {
    qv::EventProxyFactory factory(&score.context, score.song, static_cast<std::int32_t>(score.song->GetStaves().size()),
                                  0, 0);
    qv::TrackListEventGrabber grabber(&score.song->GetNoteList());
    qv::TimeBeatConverter converter(&score.context, &score.song->GetGlobalsList(), 0);
    factory.WriteBlock(records, converter, 0,
                       [&](const std::shared_ptr<qv::IMusicObjectBase>&) { return grabber.NextEvent(filter, 0, 0); });
    benchmark::DoNotOptimize(records.data());
  }
  if (records.size() < 2 * 18000) {
    throw std::runtime_error("the score gave too few messages");
  }
  state.counters["messages"] = static_cast<double>(records.size());
}
BENCHMARK(BM_OrderOrchestralScore)->Unit(benchmark::kMillisecond);

}  // namespace
