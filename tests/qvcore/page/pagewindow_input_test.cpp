// The page window's mouse, keys, in-place text box and invalidation.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/controlflags.h"
#include "tests/qvcore/page/page_window_fixture.h"

namespace qv::test {
namespace {

// The frame window as the page window sees it: its commands and its peer's
// accelerator table.
class CommandWindow final : public IWindow {
 public:
  void OnCommand(int commandId) override { commands.push_back(commandId); }
  void Paint(graphics::IRenderer&, const Rect&) override {}
  std::vector<int> commands;
};

class PageWindowInputTest : public PageWindowFixture {
 protected:
  PageWindowInputTest() {
    auto made = std::make_unique<CommandWindow>();
    frame = made.get();
    factory.CreateTopLevelWindow(*made.release(), {0, 0, 1000, 800});
    context.frameWindow = frame;
    factory.makeEditControls = true;
    connections.push_back(env.notifier.SubscribeProperty(
        PropertyId::StatusWindowMousePosition, false, [this](const std::string& v) { mousePositions.push_back(v); }));
    connections.push_back(env.notifier.SubscribeProperty(PropertyId::StatusEditChar, false,
                                                         [this](const std::string& v) { editChars.push_back(v); }));
    connections.push_back(env.notifier.SubscribeProperty(
        PropertyId::LyricToolBackspace, false, [this](const std::string& v) { backspaces.push_back(v); }));
    connections.push_back(env.notifier.SubscribeCursorLocation(
        MessageType::Cursor, false, [this](const CursorLocation& l) { cursorLocations.push_back(l); }));
  }
  ~PageWindowInputTest() override {
    for (auto& connection : connections) connection.disconnect();
  }

  int FrameAccelerators() const { return factory.PeerOf(*frame)->acceleratorId; }
  std::shared_ptr<RecordingTool> Current() const {
    return std::static_pointer_cast<RecordingTool>(context.GetCurrentMusicTool());
  }

  CommandWindow* frame = nullptr;
  std::vector<boost::signals2::connection> connections;
  std::vector<std::string> mousePositions;
  std::vector<std::string> editChars;
  std::vector<std::string> backspaces;
  std::vector<CursorLocation> cursorLocations;
};

TEST_F(PageWindowInputTest, NoMouseEventReachesTheToolWhileASongRunIsInFlight) {
  if (!ReadRunGateSetting(std::getenv("QV_NO_RUN_GATE")).gateOn) GTEST_SKIP() << "the run gate is switched off";
  PageWindow& page = Make(800, 600);
  std::shared_ptr<RecordingTool> pointer = Current();
  ASSERT_TRUE(pointer);
  PageWindow::SetSongRunInFlight(true);
  page.MouseDown({100, 50}, MouseModifier::None);
  page.MouseMove({110, 50}, MouseModifier::None);
  page.MouseUp({120, 50}, MouseModifier::None);
  page.MouseDoubleClick({120, 50}, MouseModifier::None);
  page.RightMouseDoubleClick({120, 50}, MouseModifier::None);
  page.DropObject();
  PageWindow::SetSongRunInFlight(false);
  peer->PumpMessages();
  EXPECT_TRUE(pointer->calls.empty());
  page.MouseMove({110, 50}, MouseModifier::None);
  EXPECT_EQ(pointer->calls.size(), 1u);
}

TEST_F(PageWindowInputTest, MouseEventsReachTheCurrentToolInPageUnits) {
  PageWindow& page = Make(800, 600);
  page.ApplyZoom(0.5);
  page.UpdateScrollRanges();
  peer->scroller.ScrollTo(100, 200);
  std::shared_ptr<RecordingTool> pointer = Current();
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->GetToolType(), MusicToolType::Pointer);

  page.MouseDown({100, 50}, MouseModifier::Shift);
  EXPECT_EQ(peer->focusCalls, 1);
  page.MouseUp({100, 50}, MouseModifier::None);
  page.MouseDoubleClick({0, 0}, MouseModifier::ShiftControl);
  EXPECT_EQ(cursorLocations.size(), 1u);
  page.RightMouseDoubleClick({2, 4}, MouseModifier::ExtraButton);
  EXPECT_EQ(pointer->calls, (std::vector<std::string>{"LButtonDown 400,500 1", "LButtonUp 400,500 0",
                                                      "LButtonDblClk 200,400 3", "RButtonDblClk 204,408 4"}));

  // Space drops at the insertion marker as a press there.
  state.m_markerDisplay.point = {1234, 5678};
  pointer->calls.clear();
  page.DropObject();
  EXPECT_EQ(pointer->calls, (std::vector<std::string>{"LButtonDown 1234,5678 0"}));
}

TEST_F(PageWindowInputTest, RightClickActsOnlyWhenTheSettingAllowsAndThenSelectsThePointer) {
  PageWindow& page = Make(800, 600);
  context.SetCurrentMusicTool(MusicToolType::Note);
  std::shared_ptr<RecordingTool> note = Current();

  context.config->SetBool("Preferences.RightButtonSetPointer", false);
  context.ReloadControlFlags();
  page.RightMouseDown({10, 20}, MouseModifier::None);
  EXPECT_TRUE(note->calls.empty());
  EXPECT_EQ(Current()->GetToolType(), MusicToolType::Note);

  context.config->SetBool("Preferences.RightButtonSetPointer", true);
  context.ReloadControlFlags();
  page.RightMouseDown({10, 20}, MouseModifier::None);
  EXPECT_EQ(note->calls, (std::vector<std::string>{"RButtonDown 10,20 0"}));
  EXPECT_EQ(Current()->GetToolType(), MusicToolType::Pointer);
}

TEST_F(PageWindowInputTest, EscapeCancelsAnEditOrElseSelectsThePointer) {
  PageWindow& page = Make(800, 600);
  page.CancelToolEdit();
  EXPECT_EQ(Current()->GetToolType(), MusicToolType::Pointer);
  EXPECT_TRUE(Current()->calls.empty());

  context.SetCurrentMusicTool(MusicToolType::Lyric);
  Current()->editing = true;
  page.CancelToolEdit();
  EXPECT_EQ(Current()->GetToolType(), MusicToolType::Lyric);
  EXPECT_EQ(Current()->calls, (std::vector<std::string>{"CancelEdit"}));

  // The other keys go to the tool as they are.
  Current()->calls.clear();
  page.OnNextKey();
  page.OnPreviousKey();
  page.OnCtrlTabKey();
  page.OnCtrlShiftTabKey();
  page.EndToolEdit();
  EXPECT_EQ(Current()->calls, (std::vector<std::string>{"OnTabKey", "OnShiftTabKey", "OnCtrlTabKey",
                                                        "OnCtrlShiftTabKey", "OnEnterKey"}));
  // Commands go on to the frame window.
  page.OnCommand(528);
  EXPECT_EQ(frame->commands, (std::vector<int>{528}));
}

TEST_F(PageWindowInputTest, PointerMovesSnapToTheScoreAndPublishOnlyWhenThePositionChanges) {
  PageWindow& page = Make(800, 600);
  page.UpdateScrollRanges();
  peer->scroller.ScrollTo(1000, 1200);
  std::shared_ptr<RecordingTool> pointer = Current();

  page.MouseMove({500, 400}, MouseModifier::None);  // page (1500, 1600): the middle line
  EXPECT_EQ(peer->cursor, kCursorCross);
  ASSERT_TRUE(state.m_cursor.IsValid());
  EXPECT_EQ(state.m_cursor.GetStave(), stave);
  EXPECT_EQ(state.m_cursor.GetRuler(), ruler);
  EXPECT_EQ(mousePositions, (std::vector<std::string>{"500,400;1500,1600"}));
  ASSERT_EQ(cursorLocations.size(), 1u);
  EXPECT_EQ(cursorLocations[0].staveName, "Piano");
  EXPECT_EQ(cursorLocations[0].tick, state.m_cursor.GetTick());

  // The same snapped position again: nothing for the status line, but the
  // tool still hears of the move.
  page.MouseMove({500, 400}, MouseModifier::None);
  EXPECT_EQ(mousePositions.size(), 1u);
  EXPECT_EQ(pointer->calls, (std::vector<std::string>{"MouseMove 1500,1600 0", "MouseMove 1500,1600 0"}));

  // Without rulers the tool is still called and nothing is published.
  layout.ClearRulers();
  page.MouseMove({10, 10}, MouseModifier::None);
  EXPECT_EQ(mousePositions.size(), 1u);
  EXPECT_EQ(cursorLocations.size(), 1u);
  EXPECT_EQ(pointer->calls.size(), 3u);

  // While the context redraws, the pointer is ignored.
  context.redrawing = true;
  page.MouseMove({20, 20}, MouseModifier::None);
  EXPECT_EQ(pointer->calls.size(), 3u);
}

TEST_F(PageWindowInputTest, TheRulerShowsTheSystemUnderAStillPointerAndAlwaysOneInViewAsTheViewMoves) {
  // A second system below the first.
  const auto lower = MakeRuler(2400, 3600, stave, stave,
                               {RuleMark(1000, 3840, RuleMarkType::Bar), RuleMark(1900, 7680, RuleMarkType::Bar)},
                               3840, 7680);
  layout.AddRuler(lower);
  PageWindow& page = Make(800, 600);
  page.UpdateScrollRanges();
  peer->scroller.ScrollTo(1000, 1200);
  peer->cursorScreenPos = {500, 400};
  page.MouseMove({500, 400}, MouseModifier::None);  // page (1500, 1600)
  ASSERT_EQ(layout.GetCurrentRuler(), ruler);

  // The wheel and the scroll bar move the view under the pointer, which
  // stays: the system now under it is the ruler's, as a move would make it.
  page.MouseWheel({500, 400}, MouseModifier::None, 1400);  // page (1500, 3000)
  EXPECT_EQ(layout.GetCurrentRuler(), lower);
  EXPECT_EQ(state.m_cursor.GetRuler(), lower);
  ASSERT_FALSE(cursorLocations.empty());
  EXPECT_GE(cursorLocations.back().tick, 3840);
  peer->scroller.ScrollTo(1000, 1200);
  page.OnVScroll(ScrollCode::ThumbPosition, 1200);
  EXPECT_EQ(layout.GetCurrentRuler(), ruler);
  EXPECT_LT(cursorLocations.back().tick, 3840);

  // With the pointer off the page, a system in view keeps the ruler; one
  // scrolled out of view gives way to the first system in view.
  peer->cursorScreenPos = {900, 700};
  const std::size_t published = cursorLocations.size();
  struct Step {
    int y;
    std::shared_ptr<Ruler> shown;
  };
  for (const Step& step : {Step{1900, ruler}, Step{2700, lower}, Step{2000, lower}, Step{1000, ruler}}) {
    SCOPED_TRACE(step.y);
    peer->scroller.ScrollTo(1000, step.y);
    page.OnVScroll(ScrollCode::ThumbPosition, static_cast<unsigned>(step.y));
    EXPECT_EQ(layout.GetCurrentRuler(), step.shown);
  }
  EXPECT_EQ(cursorLocations.size(), published) << "the pointer's position is not the cursor's";
}

TEST(PageWindowEditRectTest, TextBoxFollowsTheMarkerAndStaysInsideTheWindow) {
  const EditFontInfo none;
  EditFontInfo font;
  font.size = 200;
  font.lineHeight = 240;
  font.ascent = 180;
  struct Case {
    const char* name;
    geom::Point<int> marker;
    double zoom;
    geom::Rect<int> client;
    EditFontInfo font;
    int alignment;
    bool visible;
    geom::Rect<int> rect;
  };
  const Case cases[] = {
      // Without a font: line 20, ascent 10, text 13 units at zoom 1.
      {"left", {400, 300}, 1.0, {0, 0, 800, 600}, none, 0, true, {400, 288, 580, 312}},
      {"centred", {400, 300}, 1.0, {0, 0, 800, 600}, none, 1, true, {310, 288, 490, 312}},
      {"right", {400, 300}, 1.0, {0, 0, 800, 600}, none, 2, true, {220, 288, 400, 312}},
      {"right edge", {799, 300}, 1.0, {0, 0, 800, 600}, none, 0, true, {620, 288, 800, 312}},
      {"narrow client", {100, 300}, 1.0, {0, 0, 120, 600}, none, 0, true, {0, 288, 120, 312}},
      {"bottom edge", {400, 599}, 1.0, {0, 0, 800, 600}, none, 0, true, {400, 576, 580, 600}},
      {"font at 0.1", {4000, 3000}, 0.1, {0, 0, 800, 600}, font, 0, true, {400, 280, 580, 308}},
      {"outside", {800, 300}, 1.0, {0, 0, 800, 600}, none, 0, false, {}},
      {"empty client", {0, 0}, 1.0, {0, 0, 0, 0}, none, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EditRect rect = ComputeEditRect(c.marker, c.zoom, {0, 0}, {0, 0}, c.client, c.font, c.alignment);
    EXPECT_EQ(rect.visible, c.visible);
    if (c.visible) {
      EXPECT_EQ(rect.rect, c.rect);
    }
  }
}

TEST(PageWindowEditRectTest, BackspaceRemovesOneWholeUtf8Character) {
  EXPECT_EQ(RemoveLastUtf8Character("la\xC3\xB1"), "la");
  EXPECT_EQ(RemoveLastUtf8Character("a\xE2\x82\xAC"), "a");
  EXPECT_EQ(RemoveLastUtf8Character("ab"), "a");
  EXPECT_EQ(RemoveLastUtf8Character("\xC3\xB1"), "");
  EXPECT_EQ(RemoveLastUtf8Character(""), "");
}

TEST_F(PageWindowInputTest, TextBoxTakesTheKeysWhileShownAndGivesThemBackAtTheEnd) {
  PageWindow& page = Make(800, 600);
  page.UpdateScrollRanges();
  state.m_markerDisplay.point = {400, 300};
  EXPECT_FALSE(page.OnBackspace());  // no box yet: the status line's key

  page.BeginEditText();
  ASSERT_EQ(factory.editControls.size(), 1u);
  FakeEditControl& box = *factory.editControls[0];
  EXPECT_EQ(box.id, PageWindow::kEditControlId);
  EXPECT_TRUE(box.visible);
  EXPECT_EQ(box.rect, (geom::Rect<int>{400, 288, 580, 312}));
  EXPECT_EQ(box.pixelHeight, 13);
  EXPECT_EQ(box.focusCalls, 1);
  EXPECT_EQ(FrameAccelerators(), 133);
  EXPECT_TRUE(editChars.empty());  // clearing it was the program's doing

  page.SetEditText("la\xC3\xB1");
  EXPECT_EQ(box.selectAllCalls, 1);
  EXPECT_TRUE(editChars.empty());
  box.Type("la\xC3\xB1o");  // the user types
  EXPECT_EQ(editChars, (std::vector<std::string>{"la\xC3\xB1o"}));

  editChars.clear();
  box.Type("la\xC3\xB1");
  editChars.clear();
  EXPECT_TRUE(page.OnBackspace());
  EXPECT_EQ(box.text, "la");
  EXPECT_EQ(editChars, (std::vector<std::string>{"la"}));
  box.Type("");
  editChars.clear();
  EXPECT_TRUE(page.OnBackspace());
  EXPECT_TRUE(editChars.empty());
  EXPECT_EQ(backspaces, (std::vector<std::string>{""}));

  // Scrolled out of view the box hides; back in view it shows in place.
  peer->scroller.ScrollTo(0, 1000);
  page.UpdateEditControl();
  EXPECT_FALSE(box.visible);
  peer->scroller.ScrollTo(0, 0);
  page.UpdateEditControl();
  EXPECT_TRUE(box.visible);
  EXPECT_EQ(box.rect, (geom::Rect<int>{400, 288, 580, 312}));

  const int focusBefore = peer->focusCalls;
  peer->invalidated.clear();
  page.EndEditText();
  EXPECT_FALSE(box.visible);
  EXPECT_EQ(FrameAccelerators(), 1000);
  EXPECT_EQ(peer->focusCalls, focusBefore + 1);
  EXPECT_EQ(peer->invalidated, (std::vector<geom::Rect<int>>{{400, 288, 580, 312}}));
  EXPECT_FALSE(page.OnBackspace());
}

TEST_F(PageWindowInputTest, TextBoxRequestsDoNothingWhenLyricsAreNotEditedOnThePage) {
  PageWindow& page = Make(800, 600);
  context.config->SetBool("Editor.LyricOnPage", false);
  context.ReloadControlFlags();
  page.BeginEditText();
  page.SetEditText("x");
  EXPECT_TRUE(factory.editControls.empty());
  EXPECT_FALSE(page.IsEditActive());
}

TEST_F(PageWindowInputTest, InvalidationsCoverTheAffectedRectanglesWidened) {
  PageWindow& page = Make(800, 600);
  page.UpdateScrollRanges();
  BoxDisplay display(&context, {100, 100}, {100, 100, 200, 150}, nullptr, DisplayObjectType::Note, nullptr, -1);
  display.SetHitRect({90, 90, 120, 120});
  peer->invalidated.clear();
  page.InvalidateSelection(display);
  page.SetSelectionBounds({10, 20, 30, 40}, true);
  page.InvalidateSelectionBounds();
  page.SetSelectionBounds({10, 20, 10, 40}, true);  // empty: nothing
  page.InvalidateSelectionBounds();
  EXPECT_EQ(peer->invalidated, (std::vector<geom::Rect<int>>{{87, 87, 203, 153}, {8, 18, 32, 42}}));

  // A tool's overlays: the old ones and the new ones are repainted.
  context.SetCurrentMusicTool(MusicToolType::Note);
  Current()->overlays = {{{5, 5, 50, 50}, Colour(0x40FF0000u)}};
  page.RefreshToolOverlay();
  Current()->overlays = {{{60, 60, 70, 70}, Colour(0x40FF0000u)}};
  peer->invalidated.clear();
  page.RefreshToolOverlay();
  EXPECT_EQ(peer->invalidated, (std::vector<geom::Rect<int>>{{5, 5, 50, 50}, {60, 60, 70, 70}}));
  EXPECT_EQ(page.GetToolOverlays().size(), 1u);
}

}  // namespace
}  // namespace qv::test
