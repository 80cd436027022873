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
#include "qvcleancore/connectors/beam.h"

namespace {

constexpr int kNotes = 100000;

// A song of n notes, a quaver apart, over two octaves.
void Fill(qv::bench::NoteSong& song, int n) {
  const qv::Tick step = song.context.crotchetDuration / 2;
  for (int i = 0; i < n; ++i) {
    song.AddNote(static_cast<qv::Tick>(i) * step, static_cast<qv::NotePitch>(28 + i % 14), step);
  }
}

// The same notes beamed in pairs: 50,000 beams, so every note names a
// connector of the connector section.
void FillBeamed(qv::bench::NoteSong& song, int n) {
  const qv::Tick step = song.context.crotchetDuration / 2;
  std::shared_ptr<qv::Beam> beam;
  for (int i = 0; i < n; ++i) {
    auto note = song.AddNote(static_cast<qv::Tick>(i) * step, static_cast<qv::NotePitch>(28 + i % 14), step);
    if (i % 2 == 0) {
      beam = qv::Beam::Create(&song.context, song.env.song, &song.env.notifier, &song.env.undoManager, song.track,
                              song.stave, 40, 40, 1);
      song.env.song->AddToList(beam);
    }
    qv::Beam::AttachNote(note, beam);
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

// Loads the saved song over and over; `beams` is how many beams it holds.
void LoadSaved(benchmark::State& state, qv::bench::NoteSong& song, std::uint64_t beams) {
  spdlog::set_level(spdlog::level::off);
  qv::QV2FileWriter writer(&song.context, "Quillotone Solivane 5");
  const auto bytes = writer.SaveBytes(*song.env.song, 0, 78, true, nullptr);
  qv::bench::Check(bytes.has_value(), "the song was not saved");
  for (auto _ : state) {
    qv::QV2FileReader reader(&song.context, "Quillotone Solivane 5");
    const auto result = reader.LoadBytes(*bytes, "bench.duz", 0, 0, false, nullptr);
    qv::bench::Check(std::get<2>(result), "the song was not loaded");
    const auto& counts = std::get<1>(result);
    qv::bench::Check(counts.at("Note") == static_cast<std::uint64_t>(kNotes), "notes were lost");
    qv::bench::Check(beams == 0 || counts.at("Beam") == beams, "beams were lost");
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes->size()));
}

void LoadNotes(benchmark::State& state) {
  qv::bench::NoteSong song;
  Fill(song, kNotes);
  LoadSaved(state, song, 0);
}
BENCHMARK(LoadNotes)->Unit(benchmark::kMillisecond);

void LoadBeamedNotes(benchmark::State& state) {
  qv::bench::NoteSong song;
  FillBeamed(song, kNotes);
  LoadSaved(state, song, kNotes / 2);
}
BENCHMARK(LoadBeamedNotes)->Unit(benchmark::kMillisecond);

}  // namespace

