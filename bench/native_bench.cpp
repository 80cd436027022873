// Saving and loading a native document of 100,000 notes on one track and
// one stave, in memory (no disk time in the figures).

#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "bench/note_song.h"
#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"

namespace {

constexpr int kNotes = 100000;

// A song of n notes, a quaver apart, over two octaves.
void Fill(qv::bench::NoteSong& song, int n) {
  const qv::Tick step = song.context.crotchetDuration / 2;
  for (int i = 0; i < n; ++i) {
    song.AddNote(static_cast<qv::Tick>(i) * step, static_cast<qv::NotePitch>(28 + i % 14), step);
  }
}

void SaveNotes(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  qv::bench::NoteSong song;
  Fill(song, kNotes);
  qv::QV2FileWriter writer(&song.context, "Quillotone Solivane 5");
  std::size_t size = 0;
  for (auto _ : state) {
    const auto bytes = writer.SaveBytes(*song.env.song, 0, 78, true, nullptr);
    qv::bench::Check(bytes.has_value(), "the song was not saved");
    size = bytes->size();
    benchmark::DoNotOptimize(size);
  }
  qv::bench::Check(size > static_cast<std::size_t>(kNotes) * 60, "the notes were not written");
  state.SetItemsProcessed(state.iterations() * kNotes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(SaveNotes)->Unit(benchmark::kMillisecond);

void LoadNotes(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  qv::bench::NoteSong song;
  Fill(song, kNotes);
  qv::QV2FileWriter writer(&song.context, "Quillotone Solivane 5");
  const auto bytes = writer.SaveBytes(*song.env.song, 0, 78, true, nullptr);
  qv::bench::Check(bytes.has_value(), "the song was not saved");
  for (auto _ : state) {
    qv::QV2FileReader reader(&song.context, "Quillotone Solivane 5");
    const auto result = reader.LoadBytes(*bytes, "bench.duz", 0, 0, false, nullptr);
    qv::bench::Check(std::get<2>(result), "the song was not loaded");
    qv::bench::Check(std::get<1>(result).at("Note") == static_cast<std::uint64_t>(kNotes), "notes were lost");
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes->size()));
}
BENCHMARK(LoadNotes)->Unit(benchmark::kMillisecond);

}  // namespace

