// Transposing n selected notes (a quaver apart over two octaves, with a key
// signature every 64 bars) by a tone, then undoing and redoing it: each step is
// timed on its own and reports its growth with n (Complexity); all three must
// stay within n log n.

#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>

#include <cstdint>
#include <memory>

#include "bench/note_song.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/song/iselectlist.h"

namespace {

using qv::Tick;
using qv::bench::Check;
using qv::bench::NoteSong;

enum class Step { Transpose, Undo, Redo };

// The notes go into the selection as they are added, because Transpose works on the selected
// notes.
std::unique_ptr<NoteSong> SelectedNotes(std::int64_t n) {
  auto song = std::make_unique<NoteSong>();
  song->env.undoManager.GetUndo()->SetLimit(-1);
  const Tick step = song->context.crotchetDuration / 2;
  // Eight quavers make a bar, so the 512 notes between key signatures below are 64 bars: D major
  // at note 0, C major at note 512, D major again at 1024.
  const Tick bar = 8 * step;
  qv::ISelectList* selection = song->env.song->GetSelectList();
  for (std::int64_t i = 0; i < n; ++i) {
    const Tick tick = static_cast<Tick>(i) * step;
    if (i % 512 == 0) {
      const auto type = (i / 512) % 2 == 0 ? qv::KeySigType::DMajor : qv::KeySigType::CMajor;
      song->env.song->AddToList(std::make_shared<qv::KeySig>(&song->context, song->env.song, &song->env.notifier,
                                                             &song->env.undoManager, song->stave, tick / bar * bar,
                                                             qv::KeySigDetails(type, qv::KeySigMode::Major), 0));
    }
    selection->AddObject(song->AddNote(tick, static_cast<qv::NotePitch>(28 + i % 14), step));
  }
  return song;
}

// Each iteration builds a fresh song with the clock paused, since a transposition changes the
// notes. The clock runs only inside the step named by timed; the steps before it are untimed
// preparation.
void TransposeSteps(benchmark::State& state, Step timed) {
  spdlog::set_level(spdlog::level::off);
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto song = SelectedNotes(n);
    qv::Song& music = *song->env.song;
    // Leaves the clock paused on return whichever step ran, so the checks and later steps stay out
    // of the figure.
    const auto run = [&](Step step) {
      if (step == timed) {
        state.ResumeTiming();
      }
      switch (step) {
        case Step::Transpose:
          music.Transpose(qv::DeltaKeySig(2, qv::KeySigMode::Major, true), false, qv::TransposeType::Chromatic,
                          "Transpose");
          break;
        case Step::Undo:
          music.Undo();
          break;
        case Step::Redo:
          music.Redo();
          break;
      }
      if (step == timed) {
        state.PauseTiming();
      }
    };
    run(Step::Transpose);
    // Guards against timing a transposition that recorded nothing to undo.
    Check(song->env.undoManager.GetUndo()->UndoName() == "Transpose", "nothing was transposed");
    // Redo needs an undone operation, so timing it runs Transpose, Undo, Redo; timing Undo stops
    // after the second.
    if (timed != Step::Transpose) {
      run(Step::Undo);
      if (timed == Step::Redo) {
        run(Step::Redo);
      }
    }
    // The song is destroyed before the clock resumes, which keeps its teardown out of the figure.
    song.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void TransposeNotes(benchmark::State& state) { TransposeSteps(state, Step::Transpose); }
void UndoTranspose(benchmark::State& state) { TransposeSteps(state, Step::Undo); }
void RedoTranspose(benchmark::State& state) { TransposeSteps(state, Step::Redo); }

// The range gives both ends and the powers of 4 between them: 6250, 16384, 65536 and 100000 notes.
// Complexity without an argument fits the best matching curve.
BENCHMARK(TransposeNotes)->RangeMultiplier(4)->Range(6250, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(UndoTranspose)->RangeMultiplier(4)->Range(6250, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(RedoTranspose)->RangeMultiplier(4)->Range(6250, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
