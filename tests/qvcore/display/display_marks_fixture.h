#pragma once

// One stave in one system, laid out for the display classes of texts, marks
// and layout marks: the system runs from y 1000 to 2600 and x 1000 to 9000
// (a bar line at 1000 for tick 0 and at 5000 for tick 1920, the system's
// end at 9000 for tick 3840); the stave's middle line lies at y 1600 (line
// gap 100). A text measurer, a recording renderer and the step names of the
// string table are at hand, and helpers make a display object of a score
// object and drops at a page point.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/fake_text_measurer.h"
#include "tests/support/fake_window.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {

class DisplayMarksFixture : public LayoutFixture {
 protected:
  DisplayMarksFixture()
      : m_previousLoader(SetResourceStringLoader([](int id) {
          static const std::map<int, std::string> texts{{307, "Move Marker"},
                                                        {366, "Move Guitar Chord"},
                                                        {368, "Move Ornament"},
                                                        {371, "Move Lyric"},
                                                        {373, "Move Text"}};
          const auto found = texts.find(id);
          return found == texts.end() ? std::string() : found->second;
        })) {
    stave = AddStave("Melody");
    other = AddStave("Bass");
    other->SetScreenOffset(800);
    track = env.AddTrack("Guitar");
    ruler = MakeRuler(1000, 2600, stave, other,
                      {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(5000, 1920, RuleMarkType::Bar),
                       RuleMark(9000, 3840, RuleMarkType::Bar)},
                      0, 3840);
    layout.AddRuler(ruler);
    layout.SetCurrentRuler(ruler);
    context.textMeasurer = &measurer;
  }
  ~DisplayMarksFixture() override { SetResourceStringLoader(m_previousLoader); }

  template <typename Class>
  std::shared_ptr<Class> Display(const std::shared_ptr<IMusicObjectBase>& object, DisplayObjectType type,
                                 geom::Point<int> at = {2000, 1600}) {
    return std::dynamic_pointer_cast<Class>(
        DisplayObjectFactory::CreateDisplayObject(&context, at, {at.x, at.y, at.x, at.y}, object, type, ruler, -1));
  }

  // A drop (or drag position) from the mouse-down point to `to`, over the
  // stave at the tick.
  CursorPos Drop(geom::Point<int> from, geom::Point<int> to, Tick tick, const std::shared_ptr<Stave>& onStave) {
    return CursorPos(from, to, to, ScorePos(tick, ruler, onStave, 35));
  }
  CursorPos DropOffStaves(geom::Point<int> from, geom::Point<int> to, Tick tick) {
    return CursorPos(from, to, to, ScorePos().WithTick(tick));
  }

  // A page window on the fake window system, whose peer collects the drag
  // feedback.
  FakeWindowPeer& MakePageWindow() {
    context.windowFactory = &factory;
    auto made = std::make_unique<PageWindow>();
    made->SetContext(&context, &env.notifier, &positions);
    PageWindow* window = made.get();
    factory.CreateTopLevelWindow(*made.release(), {0, 0, 800, 600});
    context.SetPageWindow(window);
    return *factory.PeerOf(*window);
  }

  std::string UndoName() { return env.undoManager.GetUndo()->UndoName(); }
  std::uint64_t UndoCount() { return env.undoManager.GetUndo()->GetUndoCount(); }

  // Undo gives back the song as it was before the drop, redo as after it.
  void ExpectUndoAndRedo(const std::vector<std::string>& before) {
    const auto after = DumpSong(*env.song);
    EXPECT_NE(after, before);
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before);
    env.song->Redo();
    EXPECT_EQ(DumpSong(*env.song), after);
  }

  FakeTextMeasurer measurer;
  RecordingRenderer renderer;
  PositionState positions;
  FakeWindowFactory factory;
  std::shared_ptr<Stave> stave;
  std::shared_ptr<Stave> other;
  std::shared_ptr<Track> track;
  std::shared_ptr<Ruler> ruler;

 private:
  ResourceStringLoader m_previousLoader;
};

}  // namespace qv::test
