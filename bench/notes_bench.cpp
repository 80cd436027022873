// Tying long runs of notes: n notes of one pitch, each starting where the one
// before stops, tied pairwise in one operation (each tie is checked, made,
// linked at both ends and filed), then the operation is undone. A second
// benchmark splits every note of a run in two inside one operation. Both
// report their growth with n (Complexity); they must stay within n log n.

#include <benchmark/benchmark.h>


#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/note_song.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/tieoperations.h"

namespace {

using qv::Note;
using qv::Tick;
using qv::bench::Check;
using qv::bench::NoteSong;

constexpr Tick kLength = 240;

// n notes back to back, filed in one operation.
std::vector<std::shared_ptr<Note>> Fill(NoteSong& song, std::int64_t n) {
  song.env.song->StartNewOperation("Fill", 1);
  std::vector<std::shared_ptr<Note>> notes;
  notes.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    notes.push_back(song.AddNote(static_cast<Tick>(i * kLength), 35, kLength));
  }
  return notes;
}

void TieAndUndo(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto song = std::make_unique<NoteSong>();
    song->env.undoManager.GetUndo()->SetLimit(-1);
    const auto notes = Fill(*song, n);
    state.ResumeTiming();
    song->env.song->StartNewOperation("Tie", 1);
    for (std::size_t i = 1; i < notes.size(); ++i) {
      qv::TieOperations::AddTie(notes[i - 1], notes[i], [](const qv::TieWarning&) { return false; });
    }
    state.PauseTiming();
    Check(song->env.song->GetExtrasList().size() == notes.size() - 1, "a tie was refused");
    state.ResumeTiming();
    song->env.song->Undo();
    state.PauseTiming();
    Check(song->env.song->GetExtrasList().empty() && !notes.front()->GetTieRight(), "the ties were not undone");
    song.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void SplitEveryNote(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto song = std::make_unique<NoteSong>();
    song->env.undoManager.GetUndo()->SetLimit(-1);
    const auto notes = Fill(*song, n);
    std::vector<std::uint64_t> ids;
    ids.reserve(static_cast<std::size_t>(2 * n));
    state.ResumeTiming();
    song->env.song->StartNewOperation("Split", 1);
    for (const auto& note : notes) {
      note->SplitAtBeat(note->GetTick() + kLength / 2, 0, ids);
    }
    state.PauseTiming();
    Check(ids.size() == static_cast<std::size_t>(2 * n), "a note was not split");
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

BENCHMARK(TieAndUndo)->Apply(Sizes)->Complexity(benchmark::oNLogN)->Iterations(3);
BENCHMARK(SplitEveryNote)->Apply(Sizes)->Complexity(benchmark::oNLogN)->Iterations(3);

}  // namespace
