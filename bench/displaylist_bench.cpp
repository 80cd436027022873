// The display list on a dense page: the orchestral score of the MIDI
// benchmark (34 instruments, about 19,000 notes) laid out on A4, its densest
// screen page rebuilt into the list. Measured: the page rebuild, the paint of
// the whole page on the recording renderer, a hit test at one point, a
// rubber-band selection over half the page, and the upkeep of one note edit
// (the refresh of that note's display objects, as the frame window asks for
// it when the note changes), and one note dragged with the pointer tool and
// the drag undone, each with that upkeep. Counters give the display
// objects on the page and the notes in the song.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/dense_page.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displaylistrebuild.h"
#include "qvcore/layout/pagesize.h"
#include "qvcore/layout/rulerconstructor.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/pointertool.h"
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

// The pointer tool's whole gesture on a note of the page (the press with its
// pick, two moves with their adjusted positions and drag image, the release
// that moves the note in the song as one undo step), the undo of it, and
// after each the refresh of that note's display objects.
void DragOneNoteAndUndo(benchmark::State& state) {
  DensePage& page = Page();
  qv::StateFactory states;
  page.context.stateFactory = &states;
  page.context.snap = qv::Snap::Off;
  page.context.controlFlags->pickArea = 5;
  page.context.controlFlags->mouseMoveTolerance = 3;
  page.list.SetRelayout(false);
  const auto note = page.NoteOnPage();
  const std::uint64_t id = qv::ScoreObjectId(*note);
  geom::Point<int> at{};
  for (const qv::DisplayablePtr& d : page.list.GetObjects()) {
    if (d->GetMusicObject() == note && d->GetType() == qv::DisplayObjectType::Note) at = d->GetPosition();
  }
  const int step = page.context.lineGap / 2;
  const geom::Point<int> to{at.x, at.y - step};
  qv::test::RecordingRenderer renderer;
  const auto tool = std::make_shared<qv::PointerTool>(&page.context, &page.notifier, nullptr);
  const auto drag = [&] {
    // The page window's hover before the press: the cursor on the note's
    // stave in its system.
    states.GetState().SetCursor(
        page.layout
            .GetAdjustedPosition(qv::graphics::OutputDeviceType::Screen, page.context.lineGap, page.context.snap,
                                 {qv::RuleMarkType::Division}, std::dynamic_pointer_cast<qv::Stave>(note->GetStave()), at)
            .first);
    tool->LButtonDown(renderer, at, qv::MouseModifier::None);
    tool->MouseMove(renderer, {at.x, at.y - step / 2}, qv::MouseModifier::None);
    tool->MouseMove(renderer, to, qv::MouseModifier::None);
    tool->LButtonUp(renderer, to, qv::MouseModifier::None);
    page.list.RefreshObject(id);
  };
  const auto undo = [&] {
    page.song->Undo();
    page.list.RefreshObject(id);
  };
  const qv::NotePitch pitch = note->GetPitch();
  const qv::Tick tick = note->GetTick();
  drag();
  if (note->GetPitch() == pitch && note->GetTick() == tick) throw std::runtime_error("the drag did not move the note");
  undo();
  if (note->GetPitch() != pitch || note->GetTick() != tick) throw std::runtime_error("the undo did not put the note back");
  for (auto _ : state) {
    drag();
    undo();
  }
  page.context.stateFactory = nullptr;
  Counters(state, page);
}

}  // namespace

BENCHMARK(RebuildPage)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawPage)->Unit(benchmark::kMillisecond);
BENCHMARK(HitTestPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectInRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(UpkeepOfOneNoteEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(DragOneNoteAndUndo)->Unit(benchmark::kMicrosecond);
