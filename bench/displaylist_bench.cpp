// The display list on a dense page: the orchestral score of the MIDI
// benchmark (34 instruments, about 19,000 notes) laid out on A4, its densest
// screen page rebuilt into the list. Measured: the page rebuild, the paint of
// the whole page on the recording renderer, a hit test at one point, a
// rubber-band selection over half the page, and the upkeep of one note edit
// (the refresh of that note's display objects, as the frame window asks for
// it when the note changes). Counters give the display objects on the page
// and the notes in the song.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/dense_page.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displaylistrebuild.h"
#include "qvcore/layout/pagesize.h"
#include "qvcore/layout/rulerconstructor.h"
#include "tests/support/recording_renderer.h"

namespace {

using qv::bench::DensePage;

DensePage& Page() {
  static DensePage page;
  return page;
}

void Counters(benchmark::State& state, const DensePage& page) {
  state.counters["objects"] = static_cast<double>(page.list.size());
  state.counters["notes"] = static_cast<double>(page.song->GetNoteList().size());
}

void RebuildPage(benchmark::State& state) {
  DensePage& page = Page();
  for (auto _ : state) page.Rebuild();
  Counters(state, page);
}

void DrawPage(benchmark::State& state) {
  DensePage& page = Page();
  qv::test::RecordingRenderer renderer;
  const geom::Rect<int> area{0, 0, qv::kA4PageSize.width, qv::kA4PageSize.height};
  for (auto _ : state) {
    renderer.Clear();
    page.list.ShowObjects(renderer, area);
  }
  Counters(state, page);
}

void HitTestPoint(benchmark::State& state) {
  DensePage& page = Page();
  // Under the first object, so that the scan from the top runs the length
  // of the list.
  const geom::Point<int> at = page.list.GetObjects().front()->GetPosition();
  const geom::Rect<int> around{at.x - 20, at.y - 20, at.x + 20, at.y + 20};
  for (auto _ : state) benchmark::DoNotOptimize(page.list.HitTest(around, nullptr));
  Counters(state, page);
}

void SelectInRect(benchmark::State& state) {
  DensePage& page = Page();
  for (auto _ : state) {
    geom::Rect<int> rect{0, 0, qv::kA4PageSize.width / 2, qv::kA4PageSize.height};
    page.list.SelectInRect(rect, qv::DisplayList::kReplace);
  }
  state.counters["selected"] = static_cast<double>(page.song->GetSelectList()->size());
  page.song->GetSelectList()->DeselectAll();
  Counters(state, page);
}

void UpkeepOfOneNoteEdit(benchmark::State& state) {
  DensePage& page = Page();
  const auto note = page.NoteOnPage();
  const std::uint64_t id = qv::ScoreObjectId(*note);
  const std::size_t before = page.list.size();
  for (auto _ : state) page.list.RefreshObject(id);
  if (page.list.size() != before) throw std::runtime_error("the refresh changed the number of display objects");
  Counters(state, page);
}

}  // namespace

BENCHMARK(RebuildPage)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawPage)->Unit(benchmark::kMillisecond);
BENCHMARK(HitTestPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectInRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(UpkeepOfOneNoteEdit)->Unit(benchmark::kMicrosecond);
