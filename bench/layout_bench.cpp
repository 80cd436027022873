// Laying out every page of an orchestral song: the 19,000-note score of the
// MIDI benchmark (34 instruments, 3/4 and 4/4, key changes), imported and
// laid out on A4 from page 1 to the page of its last tick, as after an edit
// at its start. The counters give the pages and the time per page.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/midi_bytes.h"
#include "file/midifilereader.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
#include "tests/support/fake_context.h"

namespace {

using qv::graphics::OutputDeviceType;

struct OrchestralLayout {
  explicit OrchestralLayout(int widthFactor)
      : undoManager([](qv::IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }) {
    context.notifier = &notifier;
    context.undoManager = &undoManager;
    context.crotchetDuration = 240;
    qv::MidiFileReader reader(&context, "Quillotone Solivane 5");
    const qv::LoadResult result = reader.LoadBytes(qv::bench::MakeOrchestralFile(20), "bench.mid", 0, nullptr);
    if (!std::get<2>(result)) {
      throw std::runtime_error("the generated file did not load");
    }
    song = std::get<0>(result);
    context.song = song;
    context.crotchetDuration = song->GetCrotchetDuration();
    context.ticksPerDivision = song->GetCrotchetDuration();
    context.lineGap = 100;
    context.headWidth = 130;
    context.widthFactor = widthFactor;
    pageSize.SetSize(qv::kA4PageSize);
    pageSize.SetMargins({qv::kDefaultPageMargin, qv::kDefaultPageMargin, qv::kDefaultPageMargin,
                         qv::kDefaultPageMargin});
    context.pageSize = &pageSize;
    context.layout = &layout;
    context.pageDetails = &pages;
  }

  qv::Notifier notifier;
  qv::UndoManager undoManager;
  qv::test::FakeContext context;
  std::shared_ptr<qv::ISong> song;
  qv::PageSize pageSize;
  qv::Layout layout{&context, &notifier};
  qv::PageDetails pages{&context, &notifier};
};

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
