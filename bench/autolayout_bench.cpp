// The automatic layout run with the default options over the whole song,
// everything selected, inside one open undo step and on a worker thread
// with the bus flagged for a background run, as the frame command runs it
// (so the run's notifications are dropped, not delivered): the 19,000-note orchestral score of the MIDI benchmark, and generated
// one-stave songs of 10k, 50k and 100k notes (quavers, semiquavers and
// crotchets a little off the grid, chords, and the odd overlap). The song
// is made again, untimed, for every iteration.
//
// StepBound measures how soon a stop request is honoured: the run checks
// for one between steps, so the longest step of a 20,000-note run is the
// longest a Cancel can wait.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "bench/note_song.h"
#include "bench/orchestral_layout.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/dialogdata/auto_layout_args.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/values/note_duration_names.h"

namespace {

using qv::AutoLayout;
using qv::AutoLayoutStats;
using qv::bench::Check;
using qv::bench::NoteSong;
using qv::bench::OrchestralLayout;

// What a run needs beside the song.
struct RunParts {
  qv::IQVContext* context;
  std::shared_ptr<qv::ISong> song;
  qv::INotifier* notifier;
  qv::IUndoManager* undoManager;
  const qv::NoteDurationNames* noteNames;
};

void SelectEverything(qv::ISong& song) {
  qv::ISelectList& selection = *song.GetSelectList();
  for (const auto& [key, object] : song.GetNoteList()) {
    if (auto selectable = std::dynamic_pointer_cast<qv::ISelectable>(object)) {
      selection.push_back(selectable);
    }
  }
}

std::shared_ptr<AutoLayout> MakeBenchRun(const RunParts& parts, const qv::dlg::AutoLayoutArgs& args) {
  return AutoLayout::Create(
      parts.song, parts.notifier, parts.song->GetCrotchetDuration(), 4, 4, parts.noteNames, &args, 0,
      [parts](const std::shared_ptr<qv::Track>& track, const std::shared_ptr<qv::Stave>& stave, qv::Tick tick,
              qv::NotePitch pitch, qv::SymbolIndex symbol) {
        auto rest =
            std::make_shared<qv::Ornament>(parts.context, parts.song, parts.notifier, parts.undoManager, track, stave,
                                           tick, pitch, symbol, 0, qv::Links{}, qv::ObjectType::Ornament);
        parts.song->AddToList(rest);
        return rest;
      },
      [](qv::BeamWarning) { return true; });
}

// A generated song of n notes on one stave.
std::unique_ptr<NoteSong> MakeNoteSong(std::int64_t n) {
  auto made = std::make_unique<NoteSong>();
  const qv::Tick crotchet = made->env.song->GetCrotchetDuration();
  made->context.noteNames = qv::NoteDurationNames(crotchet, "");
  const qv::Tick lengths[] = {crotchet / 2, crotchet / 2, crotchet / 4, crotchet / 4,
                              crotchet / 2, crotchet,     crotchet / 4, crotchet / 4};
  qv::Tick tick = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const qv::Tick length = lengths[i % 8];
    const qv::Tick jitter = static_cast<qv::Tick>(i % 5) - 2;
    const qv::NotePitch pitch = static_cast<qv::NotePitch>(24 + (i * 7) % 23);
    // Every eleventh note a chord note; every thirteenth one held too long.
    if (i % 11 == 10) {
      made->AddNote(std::max<qv::Tick>(tick - length, 0), static_cast<qv::NotePitch>(pitch + 2), length);
      continue;
    }
    made->AddNote(std::max<qv::Tick>(tick + jitter, 0), pitch, i % 13 == 12 ? length + crotchet / 3 : length);
    tick += length;
  }
  return made;
}

RunParts PartsOf(OrchestralLayout& env) {
  return {&env.context, env.song, &env.notifier, &env.undoManager, &env.context.noteNames};
}

RunParts PartsOf(NoteSong& made) {
  return {&made.context, made.env.song, &made.env.notifier, &made.env.undoManager, &made.context.noteNames};
}

// Everything selected and the undo step open, as the frame command leaves
// the song before it starts the run.
std::shared_ptr<AutoLayout> PrepareRun(const RunParts& parts, const qv::dlg::AutoLayoutArgs& args) {
  SelectEverything(*parts.song);
  parts.song->StartNewOperation("Auto Layout", 1);
  return MakeBenchRun(parts, args);
}

// The run on a worker thread while the bus drops what other threads
// publish, as the program runs it.
AutoLayoutStats ExecuteInBackground(const RunParts& parts, const std::shared_ptr<AutoLayout>& run) {
  parts.notifier->SetBackgroundRun(true);
  AutoLayoutStats stats = std::async(std::launch::async, [&run] { return run->Execute(); }).get();
  parts.notifier->SetBackgroundRun(false);
  return stats;
}

// Times whole runs, each over a song made afresh (untimed) by make().
template <typename MakeSong>
void TimeWholeRuns(benchmark::State& state, MakeSong make) {
  const qv::dlg::AutoLayoutArgs args;
  AutoLayoutStats stats;
  std::size_t notes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto made = make();
    const RunParts parts = PartsOf(*made);
    notes = parts.song->GetNoteList().size();
    const auto run = PrepareRun(parts, args);
    state.ResumeTiming();
    stats = ExecuteInBackground(parts, run);
    state.PauseTiming();
    Check(!stats.stopped, "the run stopped");
    made.reset();
    state.ResumeTiming();
  }
  state.counters["notes"] = static_cast<double>(notes);
  state.counters["changes"] = static_cast<double>(stats.TotalChanges());
}

void OrchestralScore(benchmark::State& state) {
  TimeWholeRuns(state, [] { return std::make_unique<OrchestralLayout>(); });
}

void GeneratedSong(benchmark::State& state) {
  TimeWholeRuns(state, [&state] { return MakeNoteSong(state.range(0)); });
  state.SetComplexityN(state.range(0));
}

void StepBound(benchmark::State& state) {
  const qv::dlg::AutoLayoutArgs args;
  double longest = 0;
  std::string longestText;
  for (auto _ : state) {
    state.PauseTiming();
    auto song = MakeNoteSong(state.range(0));
    const auto run = PrepareRun(PartsOf(*song), args);
    using Clock = std::chrono::steady_clock;
    Clock::time_point since = Clock::now();
    std::string current = "(before the first step)";
    const auto lap = [&](const std::string& next) {
      const Clock::time_point now = Clock::now();
      const double ms = std::chrono::duration<double, std::milli>(now - since).count();
      if (ms > longest) {
        longest = ms;
        longestText = current;
      }
      since = now;
      current = next;
    };
    run->SubscribeProgress(lap);
    state.ResumeTiming();
    ExecuteInBackground(PartsOf(*song), run);
    lap("");
    state.PauseTiming();
    song.reset();
    state.ResumeTiming();
  }
  state.counters["longest_step_ms"] = longest;
  state.SetLabel("longest: " + longestText);
}

}  // namespace

BENCHMARK(OrchestralScore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GeneratedSong)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(StepBound)->Arg(20'000)->Unit(benchmark::kMillisecond)->Iterations(3);
