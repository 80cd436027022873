// The automatic layout run with the default options over the whole song,
// everything selected, inside one open undo step and on a worker thread
// with the bus flagged for a background run, as the frame command runs it
// (so the run's notifications are dropped, not delivered): the 19,000-note
// orchestral score of the MIDI benchmark (even quavers), a score of the same
// size shaped as a played one (PlayedOrchestralScore: its tracks,
// controllers, semiquaver runs, triplets, rests, chords, accidentals and
// parts that enter late), a 40-note file whose notes lie millions of bars
// apart (SilentBarsFile), a file of 2,239 notes 999 bars apart
// (NineHundredNinetyNineBarGapsFile), and generated one-stave songs of 10k,
// 50k and 100k notes (quavers, semiquavers and crotchets a little off the
// grid, chords, and the odd overlap). The song is made again, untimed, for every
// iteration. run_cpu_ms is the processor time of the run's thread per run:
// on a shared machine the wall time also holds the waits for a core.
//
// With QV_AUTOLAYOUT_BENCH_SAVE naming a folder, each whole-run benchmark
// writes there what its first run left (the song's saved document, the
// counters and the selection's ids), so a change meant only to make the run
// faster can be checked to leave the same song: compare the files of a run
// before and after it.
//
// StepBound measures how soon a stop request is honoured: the run checks
// for one between steps, so the longest step of a 20,000-note run is the
// longest a Cancel can wait.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "bench/midi_bytes.h"
#include "bench/midi_song_context.h"
#include "bench/note_song.h"
#include "bench/orchestral_layout.h"
#include "file/native/qv2filewriter.h"
#include "file/midifilereader.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/dialogdata/auto_layout_args.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "qvcleancore/values/note_duration_names.h"
#include "tests/file/silent_bars_midi.h"
#include "tests/support/fake_context.h"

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

// A MIDI file shaped as a played orchestral score: a conductor chunk (4/4
// with a 3/4 bar every eighth, a key change every 16 bars) and 34
// instrument chunks of about 19,000 notes in all. Each part plays its own
// cycle of bars: legato semiquaver runs through accidentals, triplet
// quavers, crotchet chords with a rest, dotted rhythms; notes start up to
// a few ticks early or late and are held a little short or long, with
// expression, pedal and pitch-wheel messages among them. Some parts enter
// after a few bars' rest and some fall silent for a bar now and then.
std::vector<std::uint8_t> MakePlayedOrchestralFile() {
  using qv::bench::kDivision;
  constexpr int kInstruments = 34;
  constexpr int kBars = 58;
  constexpr std::uint32_t kBeat = kDivision;
  struct Timed {
    std::uint32_t tick;
    std::vector<std::uint8_t> bytes;
  };
  const auto encode = [](std::vector<Timed>& timed) {
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
    std::vector<std::uint8_t> events;
    std::uint32_t last = 0;
    for (const Timed& event : timed) {
      qv::bench::PutVarLen(events, event.tick - last);
      last = event.tick;
      events.insert(events.end(), event.bytes.begin(), event.bytes.end());
    }
    return events;
  };
  std::vector<std::uint32_t> barStarts;
  std::vector<int> barBeats;
  std::vector<Timed> conductor;
  std::uint32_t at = 0;
  for (int bar = 0; bar < kBars; ++bar) {
    const int beats = bar % 8 == 7 ? 3 : 4;
    if (bar == 0 || beats != barBeats.back()) {
      conductor.push_back({at, {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(beats), 0x02, 0x18, 0x08}});
    }
    if (bar % 16 == 0) {
      conductor.push_back({at, {0xFF, 0x59, 0x02, static_cast<std::uint8_t>(static_cast<std::int8_t>(bar / 16 % 7 - 3)),
                                0x00}});
    }
    barStarts.push_back(at);
    barBeats.push_back(beats);
    at += static_cast<std::uint32_t>(beats) * kBeat;
  }
  std::vector<std::uint8_t> file = qv::bench::Header(kInstruments + 1);
  qv::bench::PutChunk(file, encode(conductor));
  for (int instrument = 0; instrument < kInstruments; ++instrument) {
    const auto channel = static_cast<std::uint8_t>(instrument % 16);
    std::vector<Timed> timed = {{0, {static_cast<std::uint8_t>(0xC0 | channel),
                                     static_cast<std::uint8_t>(instrument * 3 % 128)}}};
    int played = 0;
    const auto note = [&](std::uint32_t tick, std::uint32_t length, int key) {
      // Early or late by up to 5 ticks, held up to 8 short or 4 long.
      const int shift = (played * 7 + instrument) % 11 - 5;
      const int hold = (played * 5 + instrument) % 13 - 8;
      const auto start = static_cast<std::uint32_t>(std::max<int>(0, static_cast<int>(tick) + shift));
      const auto end = start + static_cast<std::uint32_t>(std::max<int>(10, static_cast<int>(length) + hold));
      const auto k = static_cast<std::uint8_t>(std::clamp(key, 28, 100));
      if (played % 3 == 0) {
        const auto value = static_cast<std::uint8_t>((played * 13 + instrument) % 128);
        timed.push_back({start, {static_cast<std::uint8_t>(0xB0 | channel), 11, value}});
        timed.push_back({start, {static_cast<std::uint8_t>(0xE0 | channel), value, 0x40}});
      }
      if (played % 16 == 0) {
        timed.push_back({start, {static_cast<std::uint8_t>(0xB0 | channel), 64, 127}});
        timed.push_back({end, {static_cast<std::uint8_t>(0xB0 | channel), 64, 0}});
      }
      timed.push_back({start, {static_cast<std::uint8_t>(0x90 | channel), k, 80}});
      timed.push_back({end, {static_cast<std::uint8_t>(0x80 | channel), k, 64}});
      ++played;
    };
    const int base = 40 + instrument % 24;
    const int enters = instrument % 5 == 4 ? 2 + instrument % 7 : 0;
    for (int bar = enters; bar < kBars; ++bar) {
      if ((bar + instrument) % 23 == 0) {
        continue;  // a bar's rest
      }
      const std::uint32_t start = barStarts[static_cast<std::size_t>(bar)];
      const int beats = barBeats[static_cast<std::size_t>(bar)];
      for (int beat = 0; beat < beats; ++beat) {
        const std::uint32_t b = start + static_cast<std::uint32_t>(beat) * kBeat;
        const int pitch = base + (bar * 5 + beat * 3) % 12;
        switch ((bar + beat + instrument) % 5) {
          case 0:  // a chromatic semiquaver run
            for (int i = 0; i < 4; ++i) {
              note(b + static_cast<std::uint32_t>(i) * kBeat / 4, kBeat / 4 + 4, pitch + i);
            }
            break;
          case 1:  // triplet quavers
            for (int i = 0; i < 3; ++i) {
              note(b + static_cast<std::uint32_t>(i) * kBeat / 3, kBeat / 3, pitch + 2 * i);
            }
            break;
          case 2:  // a crotchet chord
            note(b, kBeat, pitch);
            note(b, kBeat, pitch + 4);
            note(b, kBeat, pitch + 7);
            break;
          case 3:  // a dotted quaver and a semiquaver
            note(b, 3 * kBeat / 4, pitch + 1);
            note(b + 3 * kBeat / 4, kBeat / 4, pitch - 1);
            break;
          default:  // a quaver, then a quaver rest
            note(b, kBeat / 2, pitch + 6);
            break;
        }
      }
    }
    qv::bench::PutChunk(file, encode(timed));
  }
  return file;
}

// A MIDI file read into a song, with what a run needs beside it.
struct MidiFileSong : qv::bench::MidiSongContext {
  explicit MidiFileSong(const std::vector<std::uint8_t>& file) {
    qv::MidiFileReader reader(&context, qv::kProgramTitle);
    Check(Take(reader.LoadBytes(file, "bench.mid", 0, nullptr)), "the MIDI file did not load");
    context.noteNames = qv::NoteDurationNames(song->GetCrotchetDuration(), "");
  }
};

RunParts PartsOf(MidiFileSong& env) {
  return {&env.context, env.song, &env.notifier, &env.undoManager, &env.context.noteNames};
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

// The processor time of the calling thread so far.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The run on a worker thread while the bus drops what other threads
// publish, as the program runs it.
// The processor time the run's thread used is added to cpuMs (on a shared
// machine the wall time also counts the waits for a core).
AutoLayoutStats ExecuteInBackground(const RunParts& parts, const std::shared_ptr<AutoLayout>& run,
                                    double* cpuMs = nullptr) {
  parts.notifier->SetBackgroundRun(true);
  AutoLayoutStats stats = std::async(std::launch::async, [&run, cpuMs] {
                            const double before = ThreadCpuMs();
                            AutoLayoutStats result = run->Execute();
                            if (cpuMs != nullptr) {
                              *cpuMs += ThreadCpuMs() - before;
                            }
                            return result;
                          }).get();
  parts.notifier->SetBackgroundRun(false);
  return stats;
}

// Writes what a run left into the folder QV_AUTOLAYOUT_BENCH_SAVE names, if
// any: <name>.qv, the song as saved, and <name>.txt, the counters and the
// ids of the selected objects in selection order.
void SaveRunResult(const std::string& name, const RunParts& parts, const AutoLayoutStats& stats) {
  const char* folder = std::getenv("QV_AUTOLAYOUT_BENCH_SAVE");
  if (folder == nullptr || *folder == '\0') {
    return;
  }
  const std::filesystem::path base = std::filesystem::path(folder) / name;
  qv::QV2FileWriter writer(parts.context, qv::kProgramTitle);
  const auto bytes = writer.SaveBytes(*parts.song, 0, 78, true, nullptr);
  std::ofstream text(base.string() + ".txt");
  if (bytes.has_value()) {
    std::ofstream song(base.string() + ".qv", std::ios::binary);
    song.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  } else {
    // Too many connectors for the document: the counters and the
    // selection are all there is to compare.
    text << "not saved: " << writer.GetLastError() << '\n';
  }
  text << "notesJoined " << stats.notesJoined << "\nnotesAudioQuantised " << stats.notesAudioQuantised
       << "\nnotesVisuallyQuantised " << stats.notesVisuallyQuantised << "\nnotesSplit " << stats.notesSplit
       << "\nrestsCleared " << stats.restsCleared << "\nrestsAdded " << stats.restsAdded << "\nstavesReCleffed "
       << stats.stavesReCleffed << "\nstemsSet " << stats.stemsSet << "\ntiesReOriented " << stats.tiesReOriented
       << "\nheadsFlipped " << stats.headsFlipped << "\naccidentalsShownOrHidden " << stats.accidentalsShownOrHidden
       << "\nbeamsPlaced " << stats.beamsPlaced << "\nbeamsReOriented " << stats.beamsReOriented << "\nwarnings";
  for (const std::int32_t warning : stats.beamWarnings) {
    text << ' ' << warning;
  }
  text << "\nselected";
  for (const auto& object : parts.song->GetSelectList()->GetObjects()) {
    text << ' ' << (object ? object->GetId() : 0);
  }
  text << '\n';
}

// Times whole runs, each over a song made afresh (untimed) by make(); the
// name is that of the files SaveRunResult writes.
template <typename MakeSong>
void TimeWholeRuns(benchmark::State& state, const std::string& name, MakeSong make) {
  const qv::dlg::AutoLayoutArgs args;
  AutoLayoutStats stats;
  std::size_t notes = 0;
  bool saved = false;
  double cpuMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto made = make();
    const RunParts parts = PartsOf(*made);
    notes = parts.song->GetNoteList().size();
    const auto run = PrepareRun(parts, args);
    state.ResumeTiming();
    stats = ExecuteInBackground(parts, run, &cpuMs);
    state.PauseTiming();
    Check(!stats.stopped, "the run stopped");
    if (!saved) {
      SaveRunResult(name, parts, stats);
      saved = true;
    }
    made.reset();
    state.ResumeTiming();
  }
  state.counters["notes"] = static_cast<double>(notes);
  state.counters["changes"] = static_cast<double>(stats.TotalChanges());
  state.counters["run_cpu_ms"] = state.iterations() > 0 ? cpuMs / static_cast<double>(state.iterations()) : 0;
}

void OrchestralScore(benchmark::State& state) {
  TimeWholeRuns(state, "OrchestralScore", [] { return std::make_unique<OrchestralLayout>(); });
}

void PlayedOrchestralScore(benchmark::State& state) {
  static const std::vector<std::uint8_t> file = MakePlayedOrchestralFile();
  TimeWholeRuns(state, "PlayedOrchestralScore", [] { return std::make_unique<MidiFileSong>(file); });
}

// 40 notes spread over the whole tick range, millions of bars apart.
void SilentBarsFile(benchmark::State& state) {
  static const std::vector<std::uint8_t> file = qv::test::SilentBarsMidiFile();
  TimeWholeRuns(state, "SilentBarsFile", [] { return std::make_unique<MidiFileSong>(file); });
}

// 2,239 minims 999 bars apart (about 24 KB): each silence just short of a
// thousand bars.
void NineHundredNinetyNineBarGapsFile(benchmark::State& state) {
  static const std::vector<std::uint8_t> file = qv::test::NotesNineHundredNinetyNineBarsApartMidiFile();
  TimeWholeRuns(state, "NineHundredNinetyNineBarGapsFile", [] { return std::make_unique<MidiFileSong>(file); });
}

void GeneratedSong(benchmark::State& state) {
  TimeWholeRuns(state, "GeneratedSong_" + std::to_string(state.range(0)),
                [&state] { return MakeNoteSong(state.range(0)); });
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
BENCHMARK(PlayedOrchestralScore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SilentBarsFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NineHundredNinetyNineBarGapsFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GeneratedSong)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(StepBound)->Arg(20'000)->Unit(benchmark::kMillisecond)->Iterations(3);
