// Laying out every page of an orchestral song: the 19,000-note score of the
// MIDI benchmark (34 instruments, 3/4 and 4/4, key changes), imported and
// laid out on A4 from page 1 to the page of its last tick, as after an edit
// at its start. The counters give the pages and the time per page.

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench/orchestral_layout.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"

namespace {

using qv::bench::OrchestralLayout;
using qv::graphics::OutputDeviceType;

// Argument: the width factor in percent (the spacing chosen by the user).
void LayOutEveryPage(benchmark::State& state) {
  OrchestralLayout env(static_cast<int>(state.range(0)));
  const int lastPage = env.pages.GetPageOfTick(OutputDeviceType::Screen, env.song->GetEndTick());
  if (lastPage < 1) {
    throw std::runtime_error("the song did not lay out");
  }
  std::size_t rulers = 0;
  for (auto _ : state) {
    env.layout.ClearRulers();
    env.pages.ResetPagesAfter(0);
    env.pages.GotoPage(OutputDeviceType::Screen, lastPage);
    rulers = env.layout.GetRulers().size();
  }
  state.counters["pages"] = lastPage;
  state.counters["systems"] = static_cast<double>(rulers);
  state.counters["notes"] = static_cast<double>(env.song->GetNoteList().size());
  state.counters["per_page"] =
      benchmark::Counter(lastPage, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(LayOutEveryPage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
