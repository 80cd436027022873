// The two steps of the automatic layout that change how notes are cut, over
// n selected notes of one stave and track inside one open operation:
// joining n/2 pairs of tied crotchets that meet exactly, and splitting n/2
// chords of a quaver and a crotchet each, a crotchet apart, so that every
// crotchet is cut once. Both report their growth with n (Complexity); they
// must stay within n log n.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/note_song.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/dialogdata/auto_layout_args.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/values/note_duration_names.h"

namespace {

using qv::AutoLayout;
using qv::Tick;
using qv::bench::Check;
using qv::bench::NoteSong;

struct NotesStepSong {
  std::unique_ptr<NoteSong> song = std::make_unique<NoteSong>();
  qv::dlg::AutoLayoutArgs args;
  std::shared_ptr<AutoLayout> run;

  NotesStepSong() {
    song->env.undoManager.GetUndo()->SetLimit(-1);
    song->context.noteNames = qv::NoteDurationNames(song->env.song->GetCrotchetDuration(), "");
  }
  void SelectAndOpen() {
    for (const auto& [key, object] : song->env.song->GetNoteList()) {
      if (auto selectable = std::dynamic_pointer_cast<qv::ISelectable>(object)) {
        song->env.song->GetSelectList()->push_back(selectable);
      }
    }
    song->env.song->StartNewOperation("Auto Layout", 1);
    run = AutoLayout::Create(song->env.song, &song->env.notifier, song->env.song->GetCrotchetDuration(), 4, 4,
                             &song->context.noteNames, &args, 0, nullptr, nullptr);
  }
};

// Times `step` over a song that `fill` makes with n notes, untimed, for
// every iteration; `check` tells whether the step did its work.
template <typename Fill, typename Step, typename Checked>
void TimeNotesStep(benchmark::State& state, Fill fill, Step step, Checked check) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    NotesStepSong made;
    fill(*made.song, made.song->env.song->GetCrotchetDuration(), n);
    made.SelectAndOpen();
    state.ResumeTiming();
    step(*made.run);
    state.PauseTiming();
    Check(check(made.run->Stats(), n), "the step did not do all its work");
    made.song.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void JoinTiedPairs(benchmark::State& state) {
  TimeNotesStep(
      state,
      [](NoteSong& song, Tick crotchet, std::int64_t n) {
        for (std::int64_t i = 0; i + 1 < n; i += 2) {
          const auto first = song.AddNote(static_cast<Tick>(i * crotchet), 35, crotchet);
          const auto second = song.AddNote(static_cast<Tick>((i + 1) * crotchet), 35, crotchet);
          auto tie = qv::Tie::Create(&song.context, song.env.song, &song.env.notifier, &song.env.undoManager,
                                     song.track, song.stave, first, second, 1, 0, 0, 0);
          song.env.song->AddToList(tie);
          first->SetTieRight(tie);
          second->SetTieLeft(tie);
        }
      },
      [](AutoLayout& run) { run.CollapseConsecutiveNotes(0); },
      [](const qv::AutoLayoutStats& stats, std::int64_t n) { return stats.notesJoined == n / 2; });
}

void SplitChords(benchmark::State& state) {
  TimeNotesStep(
      state,
      [](NoteSong& song, Tick crotchet, std::int64_t n) {
        for (std::int64_t i = 0; i + 1 < n; i += 2) {
          const Tick tick = static_cast<Tick>(i / 2 * crotchet);
          song.AddNote(tick, 35, crotchet / 2);
          song.AddNote(tick, 37, crotchet);
        }
      },
      [](AutoLayout& run) { run.SplitOverlaps(); },
      // The last chord is left as it is.
      [](const qv::AutoLayoutStats& stats, std::int64_t n) { return stats.notesSplit == n / 2 - 1; });
}

void NotesStepSizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t n : {10'000, 50'000, 100'000}) {
    benchmark->Arg(n);
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(JoinTiedPairs)->Apply(NotesStepSizes)->Complexity(benchmark::oNLogN)->Iterations(2);
BENCHMARK(SplitChords)->Apply(NotesStepSizes)->Complexity(benchmark::oNLogN)->Iterations(2);

}  // namespace
