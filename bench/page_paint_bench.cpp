// Painting the page window: the orchestral score of the MIDI benchmark
// (about 20,000 notes, 34 instruments) on a page window of 1280 by 1024
// pixels at page width, painted onto a recording renderer. The figures are
// the program's side of a paint (layout, display list, drawing calls); the
// platform's drawing comes on top under Wine.
//   FirstPaint: the page laid out from nothing and painted (open to paint).
//   Repaint:    the whole window painted again, page already built.
//   PageTurn:   the next page laid out and painted.
//   Scroll:     the view moved 40 pixels and the uncovered strip painted.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "bench/orchestral_layout.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "tests/support/fake_window.h"
#include "tests/support/recording_renderer.h"

namespace {

using qv::graphics::OutputDeviceType;

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

struct OrchestralPage : qv::bench::OrchestralLayout {
  OrchestralPage() {
    context.displayList = &list;
    context.windowFactory = &factory;
    auto made = std::make_unique<qv::PageWindow>();
    made->SetContext(&context, &notifier, &state);
    window = made.get();
    factory.CreateTopLevelWindow(*made.release(), {0, 0, kWidth, kHeight});
    factory.PeerOf(*window)->drawNowRenderer = &immediate;
    window->ZoomPageWidth();
  }

  // Lays out from nothing up to the page, as after opening the file.
  void StartAt(int page) {
    layout.ClearRulers();
    pages.ResetPagesAfter(0);
    pages.GotoPage(OutputDeviceType::Screen, page);
    list.SetRelayout(true);
  }

  void Paint(const geom::Rect<int>& area) {
    screen.Clear();
    window->Paint(screen, area);
  }

  qv::DisplayList list{&context, &notifier};
  qv::PositionState state;
  qv::test::FakeWindowFactory factory;
  qv::test::RecordingRenderer immediate;
  qv::test::RecordingRenderer screen;
  qv::PageWindow* window = nullptr;
};

void FirstPaint(benchmark::State& state) {
  OrchestralPage env;
  for (auto _ : state) {
    env.StartAt(1);
    env.Paint({0, 0, kWidth, kHeight});
  }
  state.counters["objects"] = static_cast<double>(env.list.size());
  state.counters["drawing_calls"] = static_cast<double>(env.screen.Calls().size());
}
BENCHMARK(FirstPaint)->Unit(benchmark::kMillisecond);

void Repaint(benchmark::State& state) {
  OrchestralPage env;
  env.StartAt(1);
  env.Paint({0, 0, kWidth, kHeight});
  for (auto _ : state) env.Paint({0, 0, kWidth, kHeight});
  state.counters["objects"] = static_cast<double>(env.list.size());
}
BENCHMARK(Repaint)->Unit(benchmark::kMillisecond);

void PageTurn(benchmark::State& state) {
  OrchestralPage env;
  env.StartAt(1);
  const int lastPage = env.pages.GetPageOfTick(OutputDeviceType::Screen, env.song->GetEndTick());
  if (lastPage < 3) throw std::runtime_error("the song has too few pages");
  int page = 1;
  for (auto _ : state) {
    page = page % (lastPage - 1) + 1;
    env.pages.GotoPage(OutputDeviceType::Screen, page + 1);
    env.list.SetRelayout(true);
    env.Paint({0, 0, kWidth, kHeight});
  }
  state.counters["pages"] = lastPage;
}
BENCHMARK(PageTurn)->Unit(benchmark::kMillisecond);

void Scroll(benchmark::State& state) {
  OrchestralPage env;
  env.StartAt(1);
  env.Paint({0, 0, kWidth, kHeight});
  int direction = 40;
  for (auto _ : state) {
    const int before = env.window->GetPeer()->GetScroller()->GetYPos();
    env.window->ScrollBy(0, direction);
    if (env.window->GetPeer()->GetScroller()->GetYPos() == before) direction = -direction;
    env.Paint({0, kHeight - 40, kWidth, kHeight});
  }
}
BENCHMARK(Scroll)->Unit(benchmark::kMillisecond);

}  // namespace
