// Standard MIDI files built in memory: importing one of up to 100,000 notes
// (16 or 64 format 1 chunks) into a new song and writing that song back; an
// orchestral score (35 chunks, 19,000 notes, doubled note-offs, key and
// tempo changes, with and without controller messages); a file of 1,086
// tempo changes; and files of 8,000 empty and 4,000 one-note chunks.

#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/midi_bytes.h"
#include "file/midifilereader.h"
#include "file/midifilewriter.h"
#include "file/midinumbers.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "tests/support/fake_context.h"
#include "tests/support/temp_folder.h"

namespace {

using qv::bench::Header;
using qv::bench::kDivision;
using qv::bench::MakeOrchestralFile;
using qv::bench::PutChunk;
using qv::bench::PutU32;
using qv::bench::PutVarLen;


void Check(bool condition, const char* what) {
  if (!condition) {
    throw std::runtime_error(what);
  }
}


// A format 1 file of `notes` quavers spread over `chunks` chunks (16 unless
// given), each on a MIDI channel of its own (of 16, in turn), climbing and
// falling through three octaves; the first chunk opens with a tempo, a time
// signature and a key signature.
std::vector<std::uint8_t> MakeFile(std::int64_t notes, std::int64_t chunks = 16) {
  std::vector<std::uint8_t> file = Header(static_cast<std::uint16_t>(chunks));
  const std::int64_t perChunk = notes / chunks;
  for (std::int64_t chunk = 0; chunk < chunks; ++chunk) {
    std::vector<std::uint8_t> events;
    if (chunk == 0) {
      events.insert(events.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18,
                                   0x08, 0x00, 0xFF, 0x59, 0x02, 0x01, 0x00});
    }
    const auto channel = static_cast<std::uint8_t>(chunk % 16);
    for (std::int64_t i = 0; i < perChunk; ++i) {
      const auto key = static_cast<std::uint8_t>(48 + (i % 36 < 18 ? i % 36 : 36 - i % 36));
      PutVarLen(events, i == 0 ? 0 : 20);
      events.insert(events.end(), {static_cast<std::uint8_t>(0x90 | channel), key, 90});
      PutVarLen(events, kDivision / 2 - 20);
      events.insert(events.end(), {key, 0x00});  // running status, velocity 0
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutU32(file, static_cast<std::uint32_t>(events.size()));
    file.insert(file.end(), events.begin(), events.end());
  }
  return file;
}


// `chunks` chunks, each empty (kind 0), holding one note (1), or one note
// after a text that names its track alike in every chunk (2); or (3) a first
// chunk of 2,000 key changes followed by empty ones.
std::vector<std::uint8_t> MakeManyChunksFile(int chunks, std::int64_t kind) {
  std::vector<std::uint8_t> file = Header(static_cast<std::uint16_t>(chunks));
  for (int chunk = 0; chunk < chunks; ++chunk) {
    std::vector<std::uint8_t> events;
    if (kind == 3) {
      for (int key = 0; chunk == 0 && key < 2000; ++key) {
        events.insert(events.end(), {0x60, 0xFF, 0x59, 0x02, static_cast<std::uint8_t>(key % 7), 0x00});
      }
      PutChunk(file, events);
      continue;
    }
    if (kind == 2) {
      events = {0x00, 0xFF, 0x01, 0x05, 'H', 'o', 'r', 'n', 's'};
    }
    if (kind != 0) {
      events.insert(events.end(), {0x00, 0x90, static_cast<std::uint8_t>(40 + chunk % 40), 90, 0x60, 0x80,
                                   static_cast<std::uint8_t>(40 + chunk % 40), 0});
    }
    PutChunk(file, events);
  }
  return file;
}

struct Environment {
  Environment() : undoManager([](qv::IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }) {
    context.notifier = &notifier;
    context.undoManager = &undoManager;
    context.crotchetDuration = 240;
  }
  qv::Notifier notifier;
  qv::UndoManager undoManager;
  qv::test::FakeContext context;
};

std::shared_ptr<qv::ISong> Import(Environment& env, const std::vector<std::uint8_t>& bytes) {
  qv::MidiFileReader reader(&env.context, qv::kProgramTitle);
  const qv::LoadResult result = reader.LoadBytes(bytes, "bench.mid", 0, nullptr);
  Check(std::get<2>(result), "the generated file did not load");
  return std::get<0>(result);
}

void ImportMidiFile(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = MakeFile(state.range(0), state.range(1));
  for (auto _ : state) {
    Environment env;
    std::shared_ptr<qv::ISong> song = Import(env, bytes);
    benchmark::DoNotOptimize(song);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetComplexityN(state.range(0));
}

void ImportOrchestralFile(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes =
      MakeOrchestralFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t notes = 0;
  for (auto _ : state) {
    auto env = std::make_unique<Environment>();
    std::shared_ptr<qv::ISong> song = Import(*env, bytes);
    notes = song->GetNoteList().size();
    benchmark::DoNotOptimize(song);
    // Opening is what is timed; freeing the song is the next open's or the
    // program's end's.
    state.PauseTiming();
    song.reset();
    env.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(notes);
}

void ImportManyChunks(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = MakeManyChunksFile(static_cast<int>(state.range(0)), state.range(1));
  for (auto _ : state) {
    Environment env;
    std::shared_ptr<qv::ISong> song = Import(env, bytes);
    benchmark::DoNotOptimize(song);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void WriteMidiFile(benchmark::State& state) {
  Environment env;
  std::shared_ptr<qv::ISong> song = Import(env, MakeFile(state.range(0)));
  qv::test::TempFolder folder;
  for (auto _ : state) {
    qv::MidiFileWriter writer(&env.context, qv::kProgramTitle);
    Check(writer.SaveFile(*song, folder.Path() / "bench.mid", 0, 0, true, nullptr), "the song was not written");
  }
  state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
}

}  // namespace

// Notes in 16 and in 64 chunks; and in 9, none of them on the percussion
// channel (10), which leaves no stave to look at for a drum kit's clef.
BENCHMARK(ImportMidiFile)
    ->Args({10'000, 16})
    ->Args({100'000, 16})
    ->Args({10'000, 64})
    ->Args({100'000, 64})
    ->Args({100'000, 9})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(WriteMidiFile)->Apply(Sizes)->Complexity(benchmark::oNLogN)->Iterations(2);
// Tempo changes: a few, and the 1,086 of a tempo-heavy score; then four
// controller messages to a note, as a played score has.
BENCHMARK(ImportOrchestralFile)
    ->Args({20, 0})
    ->Args({1086, 0})
    ->Args({20, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// Empty chunks, chunks of one note, chunks that all name their track alike,
// and empty chunks after a conductor chunk of many key changes.
BENCHMARK(ImportManyChunks)
    ->Args({8000, 0})
    ->Args({4000, 1})
    ->Args({16000, 1})
    ->Args({16000, 2})
    ->Args({8000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
