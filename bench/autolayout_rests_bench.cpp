// The automatic layout's rest and clef steps over n selected notes on one
// stave: each note a quaver followed by a quaver's silence, with a time
// signature every eight bars and an old rest in every bar that the clearing
// step removes first. Timed in one operation: clearing the rests, writing
// the new ones and choosing the clef. Reports the growth with n
// (Complexity); it must stay within n log n.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/note_song.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/dialogdata/auto_layout_args.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/iselectlist.h"

namespace {

using qv::Tick;
using qv::bench::Check;
using qv::bench::NoteSong;

// Fills one stave with notes and old rests, then times three layout steps run in order over it and
// checks their counters. The song and its run are made with the clock stopped, while opening the
// undo step is timed with the work. The old rests have to go first, since each stands in a silence
// that AddRests is expected to fill. The rest callback captures this object and the run is given
// the addresses of its members, so it stays in one place on the heap until the steps are done.
struct RestSong {
  explicit RestSong(std::int64_t n) {
    auto& env = song.env;
    env.undoManager.GetUndo()->SetLimit(-1);
    crotchet = env.song->GetCrotchetDuration();
    const Tick quaver = crotchet / 2;
    const Tick bar = 4 * crotchet;
    env.song->StartNewOperation("Fill", 1);
    env.song->AddToList(std::make_shared<qv::Clef>(&song.context, env.song, &env.notifier, &env.undoManager, song.stave,
                                                   0, qv::ClefType::Treble, 100));
    qv::ISelectList& selection = *env.song->GetSelectList();
    for (std::int64_t i = 0; i < n; ++i) {
      const Tick tick = static_cast<Tick>(i * crotchet);
      selection.AddObject(song.AddNote(tick, static_cast<qv::NotePitch>(27 + i % 4), quaver));
      // True for every fourth note (i = 0, 4, 8 and so on), so 10,000 notes give 2,500 old rests,
      // each in the silence right after the first note of its bar.
      if (tick % bar == 0) {
        auto rest = std::make_shared<qv::Ornament>(&song.context, env.song, &env.notifier, &env.undoManager, song.track,
                                                   song.stave, tick + quaver, 35, 117, 0, qv::Links{},
                                                   qv::ObjectType::Ornament);
        env.song->AddToList(rest);
        // Selected like the notes, because the clearing step works on the selection.
        selection.AddObject(rest);
        ++oldRests;
      }
      // Eight bars are 32 crotchets, so notes 0, 32, 64 and so on get a signature: 313 for 10,000
      // notes. The signatures and the clef stay out of the selection.
      if (tick % (8 * bar) == 0) {
        env.song->AddToList(
            std::make_shared<qv::TimeSig>(&song.context, env.song, &env.notifier, &env.undoManager, tick, 4, 4, false),
            0);
      }
    }
  }

  std::shared_ptr<qv::AutoLayout> MakeRun() {
    auto& env = song.env;
    return qv::AutoLayout::Create(
        env.song, &env.notifier, crotchet, 4, 4, &song.context.noteNames, &args, 0,
        [this](const std::shared_ptr<qv::Track>& track, const std::shared_ptr<qv::Stave>& stave, Tick tick,
               qv::NotePitch pitch, qv::SymbolIndex symbol) {
          auto& env = song.env;
          auto rest =
              std::make_shared<qv::Ornament>(&song.context, env.song, &env.notifier, &env.undoManager, track, stave,
                                             tick, pitch, symbol, 0, qv::Links{}, qv::ObjectType::Ornament);
          env.song->AddToList(rest);
          return rest;
        },
        [](qv::BeamWarning) { return true; });
  }

  NoteSong song;
  qv::dlg::AutoLayoutArgs args;
  Tick crotchet = 0;
  std::int32_t oldRests = 0;
};

void RestsAndClef(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto song = std::make_unique<RestSong>(n);
    const auto run = song->MakeRun();
    state.ResumeTiming();
    song->song.env.song->StartNewOperation("Auto Layout", 1);
    run->RemoveSelectedRests();
    run->AddRests();
    run->AutoClef();
    state.PauseTiming();
    Check(run->Stats().restsCleared == song->oldRests, "an old rest was not cleared");
    // Nothing follows the last note, so n notes leave n - 1 silences: 9,999 rests for 10,000
    // notes. The silences that held old rests are counted too, as those were cleared first.
    Check(run->Stats().restsAdded == n - 1, "a silence got no rest");
    Check(run->Stats().stavesReCleffed == 1, "the clef was not chosen");
    // Freed while the clock is stopped. The run was given addresses inside the song, so it must
    // not be used past this point.
    song.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t n : {10'000, 50'000, 100'000}) {
    benchmark->Arg(n);
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(RestsAndClef)->Apply(Sizes)->Complexity(benchmark::oNLogN)->Iterations(1);

}  // namespace
