/*
 * Checks how bar marks are drawn as filled bars and dots, and how dragging one moves it in time.
 * Each test files a mark in the song, has the factory make a display object for it, then shows
 * that object on a recording renderer or drags it. The drawing tests compare the recorded shapes
 * as text. The drag tests compare dumps of the song taken around the drop, its undo and its redo,
 * or read the log when the song is gone.
 */
#include "qvcore/display/displayjump.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/undo/undo.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/drawn_shapes.h"
#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/test_score_object.h"

namespace qv::test {
namespace jump_display_test {

using Shapes = std::vector<std::string>;
constexpr Colour kInkBlue{0xFF0000C0u};

// Line gap 40; every mark at x 1000 with its dots about y 600, its bars from
// 400 to 800.
class JumpDisplayTest : public ::testing::Test {
 protected:
  // The context shares the environment's song, notifier and undo manager, so a step opened through
  // a display object lands in the manager that the tests read.
  JumpDisplayTest() {
    context.song = env.song;
    context.notifier = &env.notifier;
    context.undoManager = &env.undoManager;
    context.lineGap = 40;
  }

  template <typename Mark>
  std::shared_ptr<JumpImpl> Add(Tick tick = 1920) {
    auto mark = std::make_shared<Mark>(&context, env.song, &env.notifier, &env.undoManager, tick);
    env.song->AddToList(mark);
    return mark;
  }
  // The extra flag chooses only the display type; point and rectangle stay the same, so both types
  // can be held to the same expected shapes. No ruler is given, so the marks have to draw from the
  // point and the rectangle alone.
  DisplayablePtr Display(const std::shared_ptr<JumpImpl>& mark, bool extra = false) {
    return DisplayObjectFactory::CreateDisplayObject(&context, {1000, 600}, {940, 400, 1060, 800}, mark,
                                                     extra ? mark->GetExtraDisplayType() : mark->GetDisplayType(),
                                                     nullptr, -1);
  }

  // Declared before the context, so it is destroyed after it: the context keeps plain pointers to
  // the notifier and the undo manager in here.
  TestSongEnvironment env;
  FakeContext context;
};

TEST_F(JumpDisplayTest, BarsAndDotsOfEachMarkOnEveryStave) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<JumpImpl>()> make;
    Shapes expected;
  };
  // Thin bars are 4 wide and thick ones 20. The double bar's second line is centred at 987, 13
  // left of the anchor, while the thin line beside a thick one is centred 20 away, at 980 or 1020.
  // Dots are 20 square, half a line gap, centred 20 above and below y 600; the repeat end mirrors
  // the repeat start about x 1000.
  const Case cases[] = {
      {"double bar", [&] { return Add<DoubleBar>(); }, {"fill (998,400,1002,800)", "fill (985,400,989,800)"}},
      {"end of song", [&] { return Add<EndOfSong>(); }, {"fill (990,400,1010,800)", "fill (978,400,982,800)"}},
      {"repeat start",
       [&] { return Add<RepeatStart>(); },
       {"fill (990,400,1010,800)", "fill (1018,400,1022,800)", "fill (1030,570,1050,590)", "fill (1030,610,1050,630)"}},
      {"repeat end",
       [&] { return Add<RepeatEnd>(); },
       {"fill (990,400,1010,800)", "fill (978,400,982,800)", "fill (950,570,970,590)", "fill (950,610,970,630)"}},
  };
  // With the fix on, each bar would add a line call and the exact comparison would fail.
  context.controlFlags->verticalLineFix = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mark = c.make();
    // The first stave's object and each further stave's draw alike.
    for (const bool extra : {false, true}) {
      RecordingRenderer renderer;
      renderer.SetInkColour(kInkBlue);
      Display(mark, extra)->Show(renderer);
      EXPECT_EQ(DrawnShapes(renderer), c.expected) << "extra " << extra;
      for (const RenderCall& call : renderer.Drawn()) EXPECT_EQ(call.colour, kInkBlue);
    }
  }
}

TEST_F(JumpDisplayTest, TheVerticalLineFixAddsACentreStrokeToEachBarAndHiddenMarksDrawNothing) {
  context.controlFlags->verticalLineFix = true;
  RecordingRenderer renderer;
  renderer.SetInkColour(kInkBlue);
  Display(Add<DoubleBar>())->Show(renderer);
  EXPECT_EQ(DrawnShapes(renderer), (Shapes{"fill (998,400,1002,800)", "line (1000,400)-(1000,800) w1",
                                           "fill (985,400,989,800)", "line (987,400)-(987,800) w1"}));
  for (const RenderCall& call : renderer.CallsOf(RenderOp::Line)) EXPECT_EQ(call.pen.colour, kInkBlue);

  // Show and Draw are both tried, on a renderer of their own because the first one already holds
  // the double bar's shapes.
  auto hidden = Add<RepeatEnd>();
  hidden->SetHidden(true);
  RecordingRenderer none;
  Display(hidden)->Show(none);
  Display(hidden)->Draw(none, {0, 0}, -1);
  EXPECT_TRUE(none.Drawn().empty());
}

TEST_F(JumpDisplayTest, DroppingMovesTheMarkInTimeOnlyUnderItsUndoStep) {
  auto mark = Add<RepeatStart>(1920);
  const auto display = Display(mark, true);
  env.song->StartNewOperation("Setup", 1);
  const auto before = DumpSong(*env.song);
  // The drop also carries pitch 30, which the mark must not take over: its pitch still reads -1
  // afterwards.
  const CursorPos drop({0, 0}, {0, 0}, {0, 0}, ScorePos(3840, nullptr, nullptr, 30));

  // The same drop is tried first during playback, so its lack of effect can only come from the
  // player status.
  context.playerStatus = PlayerStatus::Playing;
  display->StartDrag({0, 0}, display->GetType());
  display->FinishDrag(graphics::OutputDeviceType::Screen, drop, 30, display);
  EXPECT_EQ(DumpSong(*env.song), before);
  context.playerStatus = PlayerStatus::Stopped;

  display->StartDrag({0, 0}, display->GetType());
  // Read before the drop, which shows that StartDrag is what opens the step.
  EXPECT_EQ(static_cast<::Undo&>(*env.undoManager.GetUndo()).UndoName(), "Move Repeat Start");
  display->FinishDrag(graphics::OutputDeviceType::Screen, drop, 30, display);
  EXPECT_EQ(mark->GetTick(), 3840);
  EXPECT_EQ(mark->GetPitch(), -1);
  EXPECT_EQ(mark->GetStave(), nullptr);
  const auto after = DumpSong(*env.song);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
  env.song->Redo();
  EXPECT_EQ(DumpSong(*env.song), after);
}

TEST_F(JumpDisplayTest, StartingADragWithoutTheSongLogsAndOpensNoStep) {
  auto mark = Add<DoubleBar>();
  const auto display = Display(mark);
  const std::string open = static_cast<::Undo&>(*env.undoManager.GetUndo()).UndoName();
  // The mark leaves the list and both references to the song are dropped, so the display object
  // can no longer reach a song. The local pointer keeps the mark itself alive for the drag.
  env.song->DetachFromList(mark, ShouldDelete::Delete);
  env.song.reset();
  context.song.reset();
  LogCapture log;
  display->StartDrag({0, 0}, display->GetType());
  EXPECT_EQ(log.Find(spdlog::level::err, "attempting to lock song").size(), 1u);
  EXPECT_EQ(static_cast<::Undo&>(*env.undoManager.GetUndo()).UndoName(), open);
}

}  // namespace jump_display_test
}  // namespace qv::test
