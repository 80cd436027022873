// Automatic beaming of many notes: n quavers (up to 20,000) beamed in groups
// of four, every beam re-beamed (the end heights from the notes); and one
// long beam of n notes re-beamed (building it note by note re-sorts at each
// note, so its sizes stay smaller). Both report their growth with n
// (Complexity); re-beaming must stay linear in the number of notes.

#include <benchmark/benchmark.h>


#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "bench/note_song.h"
#include "qvcleancore/notes/note.h"

namespace {

using qv::Beam;
using qv::Note;
using qv::Tick;
using qv::bench::Check;
using qv::bench::NoteSong;

constexpr Tick kLength = 240;
constexpr std::int64_t kGroup = 4;

// n quavers in a rising and falling line, filed.
std::vector<std::shared_ptr<Note>> Fill(NoteSong& song, std::int64_t n) {
  std::vector<std::shared_ptr<Note>> notes;
  notes.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const auto pitch = static_cast<qv::NotePitch>(28 + (i % 14 < 7 ? i % 7 : 7 - i % 7));
    notes.push_back(song.AddNote(static_cast<Tick>(i * kLength), pitch, kLength));
  }
  return notes;
}

std::shared_ptr<Beam> AddBeam(NoteSong& song) {
  auto beam = Beam::Create(&song.context, song.env.song, &song.env.notifier, &song.env.undoManager, song.track,
                           song.stave, 0, 0, Beam::kOrientationUp);
  song.env.song->AddToList(beam);
  return beam;
}

void AutoBeamGroups(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto song = std::make_unique<NoteSong>();
    const auto notes = Fill(*song, n);
    std::vector<std::shared_ptr<Beam>> beams;
    for (std::int64_t i = 0; i < n; ++i) {
      if (i % kGroup == 0) {
        beams.push_back(AddBeam(*song));
      }
      Beam::AttachNote(notes[static_cast<std::size_t>(i)], beams.back());
    }
    song->env.song->StartNewOperation("Beam", 1);
    state.ResumeTiming();
    for (const auto& beam : beams) {
      beam->AutoBeam();
    }
    state.PauseTiming();
    Check(beams.front()->GetLeftPitch() > 0, "the first beam was not set");
    song.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void AutoBeamOneLongBeam(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto song = std::make_unique<NoteSong>();
    const auto notes = Fill(*song, n);
    const auto beam = AddBeam(*song);
    for (const auto& note : notes) {
      Beam::AttachNote(note, beam);
    }
    song->env.song->StartNewOperation("Beam", 1);
    state.ResumeTiming();
    beam->AutoBeam();
    state.PauseTiming();
    Check(beam->GetNoteCount() == static_cast<std::size_t>(n) && beam->GetLeftPitch() > 0, "the beam was not set");
    song.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t n : {5'000, 10'000, 20'000}) {
    benchmark->Arg(n);
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(AutoBeamGroups)->Apply(Sizes)->Complexity(benchmark::oN)->Iterations(3);
void LongBeamSizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t n : {1'000, 2'000, 4'000}) {
    benchmark->Arg(n);
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(AutoBeamOneLongBeam)->Apply(LongBeamSizes)->Complexity(benchmark::oN)->Iterations(3);

}  // namespace
