// Saving and loading a native document of 100,000 notes on one stave and on
// 1, 16 or 64 tracks (and saving or loading it once, as a fresh program
// does), saving documents of up to 20,000 staves, and loading documents of
// 20,000 staves or 20,000 key signatures, in memory (no disk time in the
// figures).

#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/note_song.h"
#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/song/stave.h"

namespace {

constexpr int kNotes = 100000;

constexpr int kStaves = 20000;

// A song of n notes, a quaver apart, over two octaves, dealt out in turn to
// `tracks` tracks.
void Fill(qv::bench::NoteSong& song, int n, int tracks = 1) {
  std::vector<std::shared_ptr<qv::Track>> all{song.track};
  for (int t = 1; t < tracks; ++t) {
    all.push_back(song.env.AddTrack("Track " + std::to_string(t + 1)));
  }
  const qv::Tick step = song.context.crotchetDuration / 2;
  for (int i = 0; i < n; ++i) {
    song.track = all[static_cast<std::size_t>(i % tracks)];
    song.AddNote(static_cast<qv::Tick>(i) * step, static_cast<qv::NotePitch>(28 + i % 14), step);
  }
  song.track = all.front();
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

// Saves the song over and over.
void TimeSaves(benchmark::State& state, qv::bench::NoteSong& song) {
  spdlog::set_level(spdlog::level::off);
  qv::QV2FileWriter writer(&song.context, qv::kProgramTitle);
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

// The argument is the number of tracks.
void SaveNotes(benchmark::State& state) {
  qv::bench::NoteSong song;
  Fill(song, kNotes, static_cast<int>(state.range(0)));
  TimeSaves(state, song);
}
BENCHMARK(SaveNotes)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// Every note names a connector: the connector section follows the notes.
void SaveBeamedNotes(benchmark::State& state) {
  qv::bench::NoteSong song;
  FillBeamed(song, kNotes);
  TimeSaves(state, song);
}
BENCHMARK(SaveBeamedNotes)->Unit(benchmark::kMillisecond);
// One save, as a program just started does it: run it alone
// (--benchmark_filter=SaveNotesOnce/16) so that its output buffer is memory
// the process has not touched before.
BENCHMARK(SaveNotes)->Name("SaveNotesOnce")->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

// Loads the saved song over and over; `beams` is how many beams it holds,
// `notes` how many notes.
void LoadSaved(benchmark::State& state, qv::bench::NoteSong& song, std::uint64_t beams,
               std::uint64_t notes = kNotes) {
  spdlog::set_level(spdlog::level::off);
  qv::QV2FileWriter writer(&song.context, qv::kProgramTitle);
  const auto bytes = writer.SaveBytes(*song.env.song, 0, 78, true, nullptr);
  qv::bench::Check(bytes.has_value(), "the song was not saved");
  double freeing = 0;
  for (auto _ : state) {
    qv::QV2FileReader reader(&song.context, qv::kProgramTitle);
    auto result = reader.LoadBytes(*bytes, "bench.duz", 0, 0, false, nullptr);
    qv::bench::Check(std::get<2>(result), "the song was not loaded");
    const auto& counts = std::get<1>(result);
    qv::bench::Check(notes == 0 || counts.at("Note") == notes, "notes were lost");
    qv::bench::Check(beams == 0 || counts.at("Beam") == beams, "beams were lost");
    // Freeing the loaded song is no part of opening it (a program frees a
    // document when it closes it): timed apart, as its own counter.
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    std::get<0>(result).reset();
    freeing += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes->size()));
  state.counters["free_ms"] = benchmark::Counter(freeing, benchmark::Counter::kAvgIterations);
}

// The argument is the number of tracks.
void LoadNotes(benchmark::State& state) {
  qv::bench::NoteSong song;
  Fill(song, kNotes, static_cast<int>(state.range(0)));
  LoadSaved(state, song, 0);
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(LoadNotes)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// One load, as a program just started does it: run it alone
// (--benchmark_filter=LoadNotesOnce/16) so that nothing before it has left
// freed memory for the loaded song to reuse.
void LoadNotesOnce(benchmark::State& state) {
  qv::bench::NoteSong song;
  Fill(song, kNotes, static_cast<int>(state.range(0)));
  LoadSaved(state, song, 0);
}
BENCHMARK(LoadNotesOnce)->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

void LoadBeamedNotes(benchmark::State& state) {
  qv::bench::NoteSong song;
  FillBeamed(song, kNotes);
  LoadSaved(state, song, kNotes / 2);
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(LoadBeamedNotes)->Unit(benchmark::kMillisecond);

// A song of `staves` staves, each with its clef and key signature, and one
// note.
void FillStaves(qv::bench::NoteSong& song, int staves) {
  for (int i = 1; i < staves; ++i) {
    const auto stave = song.env.AddStave("Stave " + std::to_string(i + 1));
    song.env.song->AddToList(std::make_shared<qv::Clef>(&song.context, song.env.song, &song.env.notifier,
                                                        &song.env.undoManager, stave, 0, qv::ClefType::Bass, 100));
  }
  song.AddNote(0, 35, song.context.crotchetDuration);
}

// Every stave of a document brings its clef and key signature, each of which
// is matched with the one its new stave starts with.
void LoadStaves(benchmark::State& state) {
  qv::bench::NoteSong song;
  FillStaves(song, kStaves);
  LoadSaved(state, song, 0, 1);
  state.SetItemsProcessed(state.iterations() * kStaves);
}
BENCHMARK(LoadStaves)->Unit(benchmark::kMillisecond);

// Each stave's record names the clef it starts with and holds its clefs and
// key signatures: the argument is the number of staves.
void SaveStaves(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  qv::bench::NoteSong song;
  FillStaves(song, static_cast<int>(state.range(0)));
  qv::QV2FileWriter writer(&song.context, qv::kProgramTitle);
  for (auto _ : state) {
    const auto bytes = writer.SaveBytes(*song.env.song, 0, 78, true, nullptr);
    qv::bench::Check(bytes.has_value(), "the song was not saved");
    benchmark::DoNotOptimize(bytes->size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(SaveStaves)->RangeMultiplier(2)->Range(2500, 20000)->Unit(benchmark::kMillisecond)->Complexity();

void LoadKeySignatures(benchmark::State& state) {
  qv::bench::NoteSong song;
  const qv::Tick bar = 4 * song.context.crotchetDuration;
  for (int i = 0; i < kStaves; ++i) {
    const auto type = i % 2 == 0 ? qv::KeySigType::DMajor : qv::KeySigType::EFlatMajor;
    song.env.song->AddToList(std::make_shared<qv::KeySig>(&song.context, song.env.song, &song.env.notifier,
                                                          &song.env.undoManager, song.stave, i * bar,
                                                          qv::KeySigDetails(type, qv::KeySigMode::Major), 0));
  }
  song.AddNote(0, 35, song.context.crotchetDuration);
  LoadSaved(state, song, 0, 1);
  state.SetItemsProcessed(state.iterations() * kStaves);
}
BENCHMARK(LoadKeySignatures)->Unit(benchmark::kMillisecond);

}  // namespace

