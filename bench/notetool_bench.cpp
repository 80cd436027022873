// The note tool on the densest page of the orchestral score (about 19,000
// notes): one crotchet placed with a click, and that placement undone, each
// with the song's and the display list's upkeep (the page window's repaint
// is not counted; the page-paint scripts measure it). Counters give the
// notes in the song and the display objects on the page.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "bench/dense_page.h"
#include "bench/note_song.h"
#include "qvcleancore/notes/note.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/notetool.h"
#include "tests/support/fake_window.h"
#include "tests/support/recording_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A page that stays the same from one iteration to the next: each Place is paired with an Undo, so
// the song is back to its own number of notes before the next click.
struct NoteToolPage : qv::bench::DensePage {
  NoteToolPage() {
    context.windowFactory = &factory;
    context.stateFactory = &states;
    auto made = std::make_unique<qv::PageWindow>();
    made->SetContext(&context, &notifier, &states.GetState());
    window = made.get();
    // The plain pointer is taken first because release() empties made without destroying the
    // window; the lines below go on using it.
    factory.CreateTopLevelWindow(*made.release(), {0, 0, 1200, 900});
    factory.PeerOf(*window)->drawNowRenderer = &renderer;
    context.SetPageWindow(window);
    // The program's display bridge for what an undo takes away.
    bridge = notifier.SubscribeAction([this](qv::ActionType type, const qv::IPersistable* object) {
      if (type == qv::ActionType::Remove && object != nullptr) list.ClearObjectFromDisplay(object->GetId());
    });
    tool = std::make_shared<qv::NoteTool>(&context, &notifier, nullptr);
    tool->PrepareNewObject(qv::Note::Create(&context, song, &notifier, &undoManager, song->GetCrotchetDuration(),
                                            qv::Orientation::Up, false, qv::HeadType::Normal, qv::Accent::None,
                                            qv::Accidental::None, 0));
    const std::shared_ptr<qv::Ruler> ruler = layout.GetRulers().front();
    // Halfway between the ruler's edges: with edges at 100 and 1100, x is 600. The height is that
    // of pitch 37 on the ruler's first stave.
    at = {(ruler->GetLeftXPos() + ruler->GetRightXPos()) / 2,
          layout.GetYFromDisplayPitch(ruler, qv::StavePitch{ruler->GetFirstStave(), 37})};
    // The move gives the tool a last position, which must name a stave; Place later clicks at this
    // same point.
    tool->MouseMove(renderer, at, qv::MouseModifier::None);
    qv::bench::Check(tool->GetLastPosition().GetStave() != nullptr, "the pointer is over no stave");
  }
  // The bridge goes first, since its handler uses this object's display list and a plain
  // connection does not disconnect itself when destroyed. The tool is let go while the context and
  // notifier it was given still exist.
  ~NoteToolPage() {
    bridge.disconnect();
    tool.reset();
    context.SetPageWindow(nullptr);
  }

  std::size_t Notes() const { return song->GetNoteList().size(); }
  void Place() {
    const std::size_t before = Notes();
    tool->LButtonDown(renderer, at, qv::MouseModifier::None);
    qv::bench::Check(Notes() == before + 1, "the click placed no note");
  }
  // One is added to the new count rather than taken from the old, because an unsigned zero less
  // one would wrap. From 19,001 notes the undo must leave 19,000.
  void Undo() {
    const std::size_t before = Notes();
    song->Undo();
    qv::bench::Check(Notes() + 1 == before, "the undo took no note away");
  }

  qv::test::FakeWindowFactory factory;
  qv::test::RecordingRenderer renderer;
  qv::StateFactory states;
  qv::PageWindow* window = nullptr;
  boost::signals2::connection bridge;
  std::shared_ptr<qv::NoteTool> tool;
  geom::Point<int> at;
};

NoteToolPage& Page() {
  // Built on the first call and shared by both benchmarks, which fetch it before their loops, so
  // building it is not timed.
  static NoteToolPage page;
  return page;
}

void Counters(benchmark::State& state, const NoteToolPage& page) {
  state.counters["notes"] = static_cast<double>(page.Notes());
  state.counters["objects"] = static_cast<double>(page.list.size());
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void PlaceOneNote(benchmark::State& state) {
  NoteToolPage& page = Page();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    page.Place();
    // The time is set before the undo, which therefore stays out of the figure.
    state.SetIterationTime(Seconds(start));
    page.Undo();
    page.renderer.Clear();
  }
  Counters(state, page);
}

void UndoOnePlacement(benchmark::State& state) {
  NoteToolPage& page = Page();
  for (auto _ : state) {
    page.Place();
    // The clock starts after the placement, so the undo alone is timed.
    const Clock::time_point start = Clock::now();
    page.Undo();
    state.SetIterationTime(Seconds(start));
    page.renderer.Clear();
  }
  Counters(state, page);
}

}  // namespace

// Manual time makes the library report the seconds handed to SetIterationTime instead of the whole
// loop body.
BENCHMARK(PlaceOneNote)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(UndoOnePlacement)->UseManualTime()->Unit(benchmark::kMicrosecond);
