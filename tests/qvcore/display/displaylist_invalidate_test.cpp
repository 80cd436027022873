/*
 * Checks which parts of the page window a display list asks to have repainted when objects are
 * added, refreshed, cleared or shown, or when the selection changes. The window's peer collects
 * the invalidated rectangles, and the tests empty that record before the step they examine, so
 * that older requests cannot satisfy a check. Notes and ties repaint only the rectangles involved,
 * while a key signature or an object with nothing to display repaints the whole page and sets the
 * relayout flag. Two more tests cover serving messages while printing during playback, and the
 * cursor's change of stave on a press.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "qvcore/display/displayobjectfactory.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace {

using Kind = DisplayObjectType;
constexpr auto kScreen = graphics::OutputDeviceType::Screen;

class DisplayListInvalidateTest : public DisplayListPageFixture {
 protected:
  // Returns copies, so a test can still check the old rectangles after the list has dropped or
  // replaced the objects they came from.
  std::vector<geom::Rect<int>> RectsOf(const std::shared_ptr<IMusicObjectBase>& object) const {
    std::vector<geom::Rect<int>> rects;
    for (const DisplayablePtr& d : list.GetObjects()) {
      if (d->GetMusicObject() == object) rects.push_back(d->GetRect());
    }
    return rects;
  }
  // Two notes at the ticks, shown at the rectangles and selected.
  std::pair<std::shared_ptr<Note>, std::shared_ptr<Note>> SelectTwoNotesAt(Tick tickA, const geom::Rect<int>& a,
                                                                            Tick tickB, const geom::Rect<int>& b) {
    const auto first = AddNote(tickA);
    const auto second = AddNote(tickB);
    Place(first, Kind::Note, a);
    Place(second, Kind::Note, b);
    env.song->GetSelectList()->AddObject(first);
    env.song->GetSelectList()->AddObject(second);
    return {first, second};
  }
};

TEST_F(DisplayListInvalidateTest, AddingInvalidatesTheNewRectanglesAndADuplicateNothing) {
  auto note = AddNote(0);
  list.AddObjectToDisplay(note->GetId());
  const auto rects = RectsOf(note);
  // Without this, an object with no displays would let the loop below pass without checking
  // anything.
  ASSERT_FALSE(rects.empty());
  for (const auto& rect : rects) EXPECT_TRUE(Invalidated(rect));
  EXPECT_FALSE(WholePageInvalidated());

  peer->invalidated.clear();
  // The id is already in the list, so nothing is added and there is no area to paint.
  list.AddObjectToDisplay(note->GetId());
  EXPECT_TRUE(peer->invalidated.empty());
}

TEST_F(DisplayListInvalidateTest, PaintingThePageInPartsHandsOverTheSameSelectionBoundsAndInvalidatesNothing) {
  // Two selected notes far apart: one in each half of the page.
  SelectTwoNotesAt(0, {1100, 1100, 1200, 1200}, 3840, {1800, 1100, 1900, 1200});
  RecordingRenderer screen{kScreen};
  // The whole page in one paint settles the selection bounds; the rounds below start from that
  // state.
  list.ShowObjects(screen, {1000, 1000, 2000, 2000});
  ASSERT_FALSE(peer->invalidated.empty()) << "the first bounds are painted";

  // Each paint of a part would otherwise repaint the bounds of what it
  // covered, which asks for the other part again, and so on without end.
  for (int round = 0; round < 2; ++round) {
    peer->invalidated.clear();
    // This half holds only the note at 1100 to 1200, the other only the one at 1800 to 1900.
    // Bounds taken from the painted part alone would change with each call and invalidate again.
    list.ShowObjects(screen, {1000, 1000, 1500, 2000});
    list.ShowObjects(screen, {1500, 1000, 2000, 2000});
    EXPECT_TRUE(peer->invalidated.empty()) << "round " << round;
  }
}

TEST_F(DisplayListInvalidateTest, EveryRefreshedObjectsOldAndNewRectanglesAreInvalidated) {
  auto note = AddNote(0);
  auto other = AddNote(960, 43);
  auto tie = TieNotes(note, other);
  list.AddObjectToDisplay(note->GetId());
  list.AddObjectToDisplay(other->GetId());
  // The connectors are among the kinds whose new area the list must paint
  // itself; placed by hand, since their placement is not tested here.
  Place(tie, Kind::Tie, {1200, 1300, 1500, 1400});
  for (const auto& object : std::vector<std::shared_ptr<IMusicObjectBase>>{note, tie}) {
    SCOPED_TRACE(ScoreObjectId(*object));
    // Read before the refresh, which replaces the display objects.
    const auto old = RectsOf(object);
    peer->invalidated.clear();
    list.RefreshObject(ScoreObjectId(*object));
    for (const auto& rect : old) EXPECT_TRUE(Invalidated(rect)) << "old";
    // Displays built afresh from the unchanged object give the rectangles that the refreshed ones
    // must have, without asking the list under test.
    for (const auto& d : DisplayObjectFactory::CreateDisplaysFor(&context, object, kScreen)) {
      EXPECT_TRUE(Invalidated(d->GetRect())) << "new";
    }
    // Equal counts show that the refresh replaced the old displays and did not add to them.
    EXPECT_EQ(RectsOf(object).size(), DisplayObjectFactory::CreateDisplaysFor(&context, object, kScreen).size());
  }
}

TEST_F(DisplayListInvalidateTest, SpaceTakersAndObjectsWithoutDisplaysRepaintTheWholePage) {
  auto key = AddKeySig(stave, 0, KeySigType::EFlatMajor);
  list.AddObjectToDisplay(key->GetId());
  EXPECT_TRUE(WholePageInvalidated()) << "a key signature moves what follows it";
  EXPECT_TRUE(list.GetRelayout());

  // Adding the key signature has set the flag already; left set, it would hide a refresh that
  // fails to set it.
  list.SetRelayout(false);
  peer->invalidated.clear();
  list.RefreshObject(key->GetId());
  EXPECT_TRUE(WholePageInvalidated());
  EXPECT_TRUE(list.GetRelayout());

  // A note beyond the laid-out page has no display objects.
  auto later = AddNote(3840 * 4);
  list.SetRelayout(false);
  peer->invalidated.clear();
  list.ShowObjectOnDisplay(later);
  EXPECT_TRUE(WholePageInvalidated());
  EXPECT_TRUE(list.GetRelayout());

  // A hidden one invalidates nothing.
  later->SetHidden(true);
  // The same note as above, still without displays: being hidden takes precedence, so neither the
  // page repaint nor the relayout follows, only a debug message.
  list.SetRelayout(false);
  peer->invalidated.clear();
  LogCapture log;
  list.ShowObjectOnDisplay(later);
  EXPECT_TRUE(peer->invalidated.empty());
  EXPECT_FALSE(list.GetRelayout());
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "object is hidden"));
}

TEST_F(DisplayListInvalidateTest, ShowSongObjectPassesOnOnlyTheKindsShownInPlace) {
  auto note = AddNote(0);
  auto pad = AddPad(0, 200);
  auto time = AddTimeSig(0, 3, 4);
  // Puts the note's displays in the list directly, so that the last step shows an object that is
  // already there.
  list.AddObjects(DisplayObjectFactory::CreateDisplaysFor(&context, note, kScreen));
  list.SetRelayout(false);
  // The pad and the time signature must leave no trace at all: no rectangle, and no relayout
  // either.
  for (const auto& passedOver : std::vector<std::shared_ptr<IMusicObjectBase>>{pad, time}) {
    peer->invalidated.clear();
    ShowSongObject(&context, passedOver);
    EXPECT_TRUE(peer->invalidated.empty());
    EXPECT_FALSE(list.GetRelayout());
  }
  // The record was last emptied before the time signature was shown, so the rectangles found below
  // come from this call.
  ShowSongObject(&context, note);
  for (const auto& rect : RectsOf(note)) EXPECT_TRUE(Invalidated(rect));
}

TEST_F(DisplayListInvalidateTest, ClearingInvalidatesWhatItRemoves) {
  auto note = AddNote(0);
  list.AddObjectToDisplay(note->GetId());
  const auto rects = RectsOf(note);
  peer->invalidated.clear();
  list.ClearObjectFromDisplay(note->GetId());
  for (const auto& rect : rects) EXPECT_TRUE(Invalidated(rect));
  // The note has not changed, so it gets the same rectangles again and `rects` also serves for the
  // second overload, which takes the object instead of its id.
  list.AddObjectToDisplay(note->GetId());
  peer->invalidated.clear();
  list.ClearObjectFromDisplay(std::shared_ptr<IMusicObjectBase>(note));
  for (const auto& rect : rects) EXPECT_TRUE(Invalidated(rect));
  EXPECT_TRUE(list.empty());
}

TEST_F(DisplayListInvalidateTest, TheSelectionBoundsGoToThePageWindowAndTheirOldAndNewAreasArePainted) {
  const auto [a, b] = SelectTwoNotesAt(0, {1100, 1100, 1200, 1200}, 960, {1250, 1100, 1350, 1200});
  RecordingRenderer screen;
  peer->invalidated.clear();
  // The two notes together span 1100, 1100, 1350, 1200 before any margin is added.
  list.ShowObjects(screen, {0, 0, 5000, 5000});
  // One box around both (1096, 1096, 1354, 1204: 4 device pixels out),
  // invalidated 2 pixels wider.
  EXPECT_EQ(peer->invalidated, (std::vector<geom::Rect<int>>{{1094, 1094, 1356, 1206}}));
  // Unchanged bounds invalidate nothing; one selected object has none, and
  // the old box is repainted.
  peer->invalidated.clear();
  list.ShowObjects(screen, {0, 0, 5000, 5000});
  EXPECT_TRUE(peer->invalidated.empty());
  // One note stays selected. A box needs at least two, so the next paint has only the old one to
  // wipe out.
  env.song->GetSelectList()->RemoveObject(static_cast<const ISelectable*>(b.get()));
  peer->invalidated.clear();  // the page window's own repaint of the selection
  list.ShowObjects(screen, {0, 0, 5000, 5000});
  EXPECT_EQ(peer->invalidated, (std::vector<geom::Rect<int>>{{1094, 1094, 1356, 1206}}));
}

TEST_F(DisplayListInvalidateTest, PrintingWhilePlayingLetsThePageWindowServeItsMessagesAfterEachObject) {
  auto note = AddNote(0);
  Place(note, Kind::Note, {1100, 1100, 1200, 1200});
  Place(note, Kind::NoteStem, {1200, 1100, 1210, 1300});
  RecordingRenderer printer(graphics::OutputDeviceType::Printer);
  // The player is not playing yet, so this first print serves no messages and sets the baseline
  // for the counts below.
  list.ShowObjects(printer);
  EXPECT_TRUE(peer->pumpedFor.empty());
  context.playerStatus = PlayerStatus::Playing;
  // A message served in the middle of the print may empty the list: the
  // print goes on over what it started with.
  peer->onPump = [this](IWindow*) { list.flush(); };
  list.ShowObjects(printer);
  // Two objects, two pumps, although the first pump has already emptied the list.
  EXPECT_EQ(peer->pumpedFor.size(), 2u);
  // Two boxes from the first print and two from the second. A print that walked the live list
  // would have lost the stem's box once the first pump flushed it.
  EXPECT_EQ(printer.CallsOf(RenderOp::Box).size(), 4u);
}

TEST_F(DisplayListInvalidateTest, APressOnAStaveMakesItTheCursorsStaveAndKeepsTickAndPitch) {
  auto second = AddStave("Second");
  // Gives tick, ruler, stave and pitch known values, so that the checks at the end can show that a
  // press changes the stave and nothing else.
  state.SetCursor(ScorePos(480, ruler, stave, 37));
  auto note = AddNote(0);
  auto onNote = Place(note, Kind::Note, {1000, 1000, 1100, 1100}, {1050, 1050});
  list.LButtonDown({1040, 1040, 1060, 1060}, {1050, 1050});
  EXPECT_EQ(state.m_cursor.GetStave(), stave) << "a note is not a stave";
  auto onStave = Place(second, Kind::Stave, {0, 2000, 3000, 2400}, {1500, 2200});
  // The square holds the stave's point, (1500, 2200), and is far from the note's, (1050, 1050), so
  // this press can hit only the stave.
  list.LButtonDown({1490, 2190, 1510, 2210}, {1500, 2200});
  EXPECT_EQ(state.m_cursor.GetStave(), second);
  EXPECT_EQ(state.m_cursor.GetTick(), 480);
  EXPECT_EQ(state.m_cursor.GetPitch(), 37);
  EXPECT_EQ(state.m_cursor.GetRuler(), ruler);
  (void)onNote;
  (void)onStave;
}

}  // namespace
}  // namespace qv::test
