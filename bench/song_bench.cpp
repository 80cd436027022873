// Whole-song work on large songs: filling a song with n objects across 16
// tracks and undoing it, finding an object by id, selecting everything,
// moving every selected object inside one operation and undoing the move, and
// filing n tempo marks one by one (each looked up for an equivalent first).
// Each benchmark reports its growth with n (Complexity); the edits must stay
// within n log n.

#include <benchmark/benchmark.h>


#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/song/iselectlist.h"
#include "tests/support/test_score_object.h"

namespace {

using qv::test::TestScoreObject;
using qv::test::TestSongEnvironment;

constexpr int kTracks = 16;
constexpr qv::Tick kStep = 120;

// A song with its 16 tracks; undo keeps the whole history.
std::unique_ptr<TestSongEnvironment> MakeSong() {
  auto env = std::make_unique<TestSongEnvironment>();
  env->undoManager.GetUndo()->SetLimit(-1);
  for (int i = 0; i < kTracks; ++i) {
    env->AddTrack("Track " + std::to_string(i));
  }
  return env;
}

// Adds n objects in the note list, spread over the tracks and over time, in
// one operation; returns the last one.
std::shared_ptr<TestScoreObject> Fill(TestSongEnvironment& env, std::int64_t n) {
  env.song->StartNewOperation("Fill", 1);
  const auto& tracks = env.song->GetTracks();
  std::shared_ptr<TestScoreObject> last;
  for (std::int64_t i = 0; i < n; ++i) {
    TestScoreObject::Placement placement;
    placement.tick = static_cast<qv::Tick>((i / kTracks) * kStep);
    placement.pitch = static_cast<qv::NotePitch>(28 + i % 21);
    placement.track = tracks[static_cast<std::size_t>(i % kTracks)];
    last = env.MakeObject(placement);
    env.song->AddToList(last);
  }
  return last;
}

void Check(bool condition, const char* what) {
  if (!condition) {
    throw std::runtime_error(what);
  }
}

void AddAndUndo(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto env = MakeSong();
    state.ResumeTiming();
    Fill(*env, n);
    env->song->Undo();
    state.PauseTiming();
    Check(env->song->GetNoteList().empty(), "the fill was not undone");
    env.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void LookUpById(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  auto env = MakeSong();
  const auto last = Fill(*env, n);
  // The last object added sits at the end of the note list: the longest walk.
  for (auto _ : state) {
    benchmark::DoNotOptimize(env->song->GetObjectById(last->GetId()));
  }
  state.SetComplexityN(n);
}

void SelectAll(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  auto env = MakeSong();
  Fill(*env, n);
  for (auto _ : state) {
    env->song->SelectAll();
    benchmark::DoNotOptimize(env->song->CountSelected());
    state.PauseTiming();
    env->song->DeselectAll();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

// Moves every selected object by a crotchet in one named operation (each
// object takes its undo copy and is re-filed under its new key), then undoes
// the move. The selection must survive the move.
void ShiftSelectedAndUndo(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  auto env = MakeSong();
  Fill(*env, n);
  for (auto _ : state) {
    state.PauseTiming();
    env->song->SelectAll();
    const qv::ISelectList::Entries snapshot = env->song->GetSelectList()->GetObjects();
    state.ResumeTiming();
    env->song->StartNewOperation("Shift", 1);
    for (const auto& entry : snapshot) {
      auto* object = const_cast<TestScoreObject*>(dynamic_cast<const TestScoreObject*>(entry.get()));
      object->SetTick(object->GetTick() + 960);
    }
    state.PauseTiming();
    Check(env->song->CountSelected() == static_cast<std::size_t>(n), "the move lost the selection");
    state.ResumeTiming();
    env->song->Undo();
    state.PauseTiming();
    Check(env->song->GetNoteList().begin()->second->GetProperties().at("tick") == "0", "the move was not undone");
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void AddTempos(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto env = MakeSong();
    env->song->StartNewOperation("Tempos", 1);
    state.ResumeTiming();
    for (std::int64_t i = 0; i < n; ++i) {
      env->song->AddToList(std::make_shared<qv::Tempo>(nullptr, env->song, &env->notifier, &env->undoManager,
                                                       static_cast<qv::Tick>(i * kStep), 60 + static_cast<int>(i % 120)));
    }
    state.PauseTiming();
    Check(env->song->GetGlobalsList().size() == static_cast<std::size_t>(n), "tempo marks were lost");
    env.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t n : {25'000, 50'000, 100'000}) {
    benchmark->Arg(n);
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(AddAndUndo)->Apply(Sizes)->Complexity(benchmark::oNLogN)->Iterations(3);
BENCHMARK(LookUpById)->Apply(Sizes)->Complexity(benchmark::oN);
BENCHMARK(SelectAll)->Apply(Sizes)->Complexity(benchmark::oN);
BENCHMARK(ShiftSelectedAndUndo)->Apply(Sizes)->Complexity(benchmark::oNLogN)->Iterations(3);
BENCHMARK(AddTempos)->Arg(5'000)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace
