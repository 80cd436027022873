// The automatic layout's orientation, head-flip, accidental and beaming
// steps, each on its own, over songs of 10,000 to 100,000 selected notes on
// four staves (one track each): chords of two notes a second apart every
// quaver, a hidden sharp on every third note, ties across every bar line of the
// first stave.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "bench/note_song.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/values/note_duration_names.h"

namespace qv::bench {
namespace {

// Builds a four-stave song, selects its notes and times a single layout step on it. Each benchmark
// function hands its step to RunStep, which makes a fresh song for every iteration with the clock
// stopped, because a step changes the song it works on. The run is created last, once the notes
// are selected. Beam orientation needs beams to work on, so for that step the same run first
// places them, untimed, and they are added to the selection.
constexpr int kStaves = 4;

struct StepsSong {
  explicit StepsSong(int notes) {
    const Tick crotchet = song.env.song->GetCrotchetDuration();
    const Tick quaver = crotchet / 2;
    names = NoteDurationNames(crotchet, "");
    std::vector<std::shared_ptr<Track>> tracks{song.track};
    std::vector<std::shared_ptr<Stave>> staves{song.stave};
    for (int s = 1; s < kStaves; ++s) {
      tracks.push_back(song.env.AddTrack("Part"));
      staves.push_back(song.env.AddStave("Part"));
    }
    for (const auto& stave : staves) {
      song.env.song->AddToList(std::make_shared<Clef>(&song.context, song.env.song, &song.env.notifier,
                                                      &song.env.undoManager, stave, 0, ClefType::Treble, 100));
    }
    const int perStave = notes / kStaves;
    for (int s = 0; s < kStaves; ++s) {
      // AddNote takes no track or stave, so these two members are set before each stave's notes;
      // the ties below use them as well.
      song.track = tracks[static_cast<std::size_t>(s)];
      song.stave = staves[static_cast<std::size_t>(s)];
      std::shared_ptr<Note> previous;
      for (int n = 0; n < perStave; ++n) {
        // Notes n and n + 1 (n even) form one chord: n = 6 and 7 both start at 3 quavers, with
        // pitches 39 and 40. The pitches start again from 36 every ten chords.
        const Tick tick = (n / 2) * quaver;
        auto note = song.AddNote(tick, static_cast<NotePitch>(36 + (n / 2) % 10 + n % 2), quaver);
        // Three is odd, so the sharps alternate between the lower and upper note: n = 0 is the
        // lower one of its chord, n = 3 the upper, n = 6 the lower again.
        if (n % 3 == 0) {
          note->SetAccidental(Accidental::Sharp);
          note->SetShowAccidental(false);
        }
        // The first tie ends at n = 16 (8 quavers) and starts at n = 14, the lower note of the
        // chord before. The note at tick 0 has no predecessor and gets none. The tie is added to
        // the song and also set on both its notes.
        if (s == 0 && n % 2 == 0 && tick % (8 * quaver) == 0 && previous) {
          auto tie = Tie::Create(&song.context, song.env.song, &song.env.notifier, &song.env.undoManager, song.track,
                                 song.stave, previous, note, 0, 0, 0, 0);
          song.env.song->AddToList(tie);
          previous->SetTieRight(tie);
          note->SetTieLeft(tie);
        }
        if (n % 2 == 0) {
          previous = note;
        }
      }
    }
    for (const auto& [key, object] : song.env.song->GetNoteList()) {
      if (auto selectable = std::dynamic_pointer_cast<ISelectable>(object)) {
        song.env.song->GetSelectList()->AddObject(selectable);
      }
    }
    // No callback for making rests is given, as the steps timed here write none.
    run = AutoLayout::Create(song.env.song, &song.env.notifier, crotchet, 4, 4, &names, &args, 0, nullptr,
                             [](BeamWarning) { return true; });
  }

  // Beams are found in the extras list, not the note list, so the constructor's pass over the
  // notes cannot select them; call this after AutoBeams.
  void SelectBeams() {
    for (const auto& [key, object] : song.env.song->GetExtrasList()) {
      if (auto beam = std::dynamic_pointer_cast<Beam>(object)) {
        song.env.song->GetSelectList()->AddObject(beam);
      }
    }
  }

  NoteSong song;
  // The constructor replaces this value with names built from the song's own crotchet before the
  // run is given its address.
  NoteDurationNames names{960, ""};
  dlg::AutoLayoutArgs args;
  // Declared last so that it is released first, ahead of the song, names and arguments whose
  // addresses it was given.
  std::shared_ptr<AutoLayout> run;
};

void RunStep(benchmark::State& state, const std::function<void(StepsSong&)>& step, bool beamFirst = false) {
  for (auto _ : state) {
    state.PauseTiming();
    auto song = std::make_unique<StepsSong>(static_cast<int>(state.range(0)));
    if (beamFirst) {
      song->run->AutoBeams();
      song->SelectBeams();
    }
    state.ResumeTiming();
    step(*song);
    state.PauseTiming();
    Check(song->run->Stats().TotalChanges() > 0, "the step changed nothing");
    song.reset();
    state.ResumeTiming();
  }
  // Reports notes per second. The sizes used are multiples of four, so the division among the
  // staves drops no note.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AutoOrientation(benchmark::State& state) {
  RunStep(state, [](StepsSong& song) { song.run->AutoOrientation(); });
}
void BM_AutoHeadFlip(benchmark::State& state) {
  RunStep(state, [](StepsSong& song) { song.run->AutoHeadFlip(); });
}
void BM_AutoAccidentals(benchmark::State& state) {
  RunStep(state, [](StepsSong& song) { song.run->AutoAccidentals(); });
}
void BM_AutoBeams(benchmark::State& state) {
  RunStep(state, [](StepsSong& song) { song.run->AutoBeams(); });
}
void BM_AutoBeamOrientation(benchmark::State& state) {
  RunStep(state, [](StepsSong& song) { song.run->AutoBeamOrientation(); }, true);
}

#define QV_STEP_BENCH(name) \
  BENCHMARK(name)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond)
QV_STEP_BENCH(BM_AutoOrientation);
QV_STEP_BENCH(BM_AutoHeadFlip);
QV_STEP_BENCH(BM_AutoAccidentals);
QV_STEP_BENCH(BM_AutoBeams);
QV_STEP_BENCH(BM_AutoBeamOrientation);

}  // namespace
}  // namespace qv::bench
