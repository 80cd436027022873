/*
 * Checks how a display list maps points and rectangles on the page to displayed objects, and what
 * mouse presses and rectangle selection do with the result. Boxes are placed by hand at known
 * coordinates, so the expected winner follows from stacking, borders, area or distance alone. The
 * fixture installs a platform whose editing callback records its calls and returns a value the
 * test sets, which lets the mouse tests tell an opened editor from the fallback to the box itself.
 * Selections are made through the song's select list and read back from it as plain pointers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "qvcleancore/song/iselectlist.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/fake_window.h"

namespace qv::test {
namespace {

using Kind = DisplayObjectType;

class DisplayListHitTest : public DisplayListFixture {
 protected:
  DisplayListHitTest() {
    DisplayListPlatform platform;
    // The lambda reads `editorResult` when it is called, so a test can change the answer between
    // clicks without setting the platform again.
    platform.editObject = [this](IMusicObjectBase& object, DisplayObjectType part) {
      edits.push_back({&object, part});
      return editorResult;
    };
    list.SetPlatform(std::move(platform));
  }
  ISelectList& Selection() { return *env.song->GetSelectList(); }
  // Returns borrowed pointers in selection order. An entry that is not a music object comes out as
  // null instead of being skipped, so a comparison with the expected list fails on it.
  std::vector<const IMusicObjectBase*> Selected() {
    std::vector<const IMusicObjectBase*> out;
    for (const auto& entry : Selection().GetObjects()) out.push_back(dynamic_cast<const IMusicObjectBase*>(entry.get()));
    return out;
  }

  std::vector<std::pair<IMusicObjectBase*, DisplayObjectType>> edits;
  int editorResult = 0;
};

TEST_F(DisplayListHitTest, TheLatestObjectUnderThePointWinsAndExtrasOrLockedTracksAreNeverHit) {
  auto a = AddNote(0);
  auto b = AddNote(960);
  // Both boxes carry the same point, (1100, 1100), inside the searched square, so only their order
  // in the list can decide between them.
  auto lower = Place(a, Kind::Note, {1000, 1000, 1200, 1200}, {1100, 1100});
  auto upper = Place(b, Kind::Note, {1050, 1050, 1150, 1150}, {1100, 1100});
  const geom::Rect<int> around{1095, 1095, 1105, 1105};
  std::vector<DisplayObjectType> types;
  const auto record = [&](const DisplayablePtr&, DisplayObjectType type) { types.push_back(type); };
  EXPECT_EQ(list.HitTest(around, record), upper);

  // Refreshing the lower one (removed, appended again) brings it to the top.
  list.ClearObjectFromDisplay(std::shared_ptr<IMusicObjectBase>(a));
  // The local pointer kept the box after the list dropped it, so the very same box can be appended
  // again and compared by identity.
  list.AddObjects({lower});
  EXPECT_EQ(list.HitTest(around, record), lower);
  EXPECT_EQ(types, (std::vector<DisplayObjectType>{Kind::Note, Kind::Note}));

  // A point on the border of the rectangle is a hit.
  EXPECT_EQ(list.HitTest({1100, 1100, 1200, 1200}, nullptr), lower);

  list.flush();
  // These two have the geometry of a hit, so a null result can come only from the extra kind of
  // the one and the missing music object of the other.
  auto extra = Place(a, Kind::TieExtra, {1000, 1000, 1200, 1200}, {1100, 1100});
  auto nobody = Place(nullptr, Kind::Note, {1000, 1000, 1200, 1200}, {1100, 1100});
  EXPECT_EQ(list.HitTest(around, record), nullptr);
  (void)extra;
  (void)nobody;
  Place(a, Kind::Note, {1000, 1000, 1200, 1200}, {1100, 1100});
  // The box just placed would be hit on an editable track; locking the track is the one thing that
  // rules it out.
  track->SetEditable(false);
  EXPECT_EQ(list.HitTest(around, record), nullptr);
  // The two entries come from the first two searches. The border search passed no action, and the
  // two misses must not have called theirs.
  EXPECT_EQ(types.size(), 2u) << "no action without a hit";
}

TEST_F(DisplayListHitTest, DoubleClickFallsBackToTheObjectOnlyWhenNoEditorApplies) {
  auto note = AddNote(0);
  auto box = Place(note, Kind::Note, {1000, 1000, 1200, 1200}, {1100, 1100});
  const geom::Rect<int> around{1090, 1090, 1110, 1110};
  // The editor is asked once whatever it answers. Only the answer 0 hands the click on to the box,
  // with the exact click point and not the search square; 1 and 2 both count as handled. The box
  // is returned in all three cases.
  for (const int result : {0, 1, 2}) {
    SCOPED_TRACE(result);
    editorResult = result;
    edits.clear();
    box->doubleClicks.clear();
    EXPECT_EQ(list.LButtonDblClk(around, {1101, 1102}), box);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].first, note.get());
    EXPECT_EQ(edits[0].second, Kind::Note);
    EXPECT_EQ(box->doubleClicks.size(), result == 0 ? 1u : 0u);
    if (result == 0) {
      EXPECT_EQ(box->doubleClicks[0].first, (geom::Point<int>{1101, 1102}));
    }
  }
  EXPECT_EQ(list.DoubleClickObject(nullptr, {0, 0}), nullptr);
}

TEST_F(DisplayListHitTest, ARightPressOnOneOfSeveralSelectedPostsEditSelectedElseEditsTheObject) {
  FakeWindowFactory windows;
  // The peer takes the window over.
  auto frame = std::make_unique<PlainWindow>();
  // Taken before release() below, after which the unique_ptr would give null.
  context.frameWindow = frame.get();
  windows.CreateTopLevelWindow(*frame.release(), {0, 0, 800, 600});
  auto a = AddNote(0);
  auto b = AddNote(960);
  Place(a, Kind::Note, {1000, 1000, 1200, 1200}, {1100, 1100});
  // The point of b, (1400, 1100), lies outside the pressed square, so the presses below hit a
  // whichever notes are selected.
  Place(b, Kind::Note, {1300, 1000, 1500, 1200}, {1400, 1100});
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<Note>> selected;
    bool posts;
  };
  // In the first case the pressed note is not part of the selection; in the second it is, but
  // alone. Only a press on a member of a larger selection posts.
  const Case cases[] = {
      {"unselected", {b}, false}, {"the only one selected", {a}, false}, {"one of two selected", {a, b}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Selection().DeselectAll();
    for (const auto& n : c.selected) Selection().AddObject(n);
    edits.clear();
    // Both records are emptied for each case, or a message or edit left from the case before would
    // be counted again.
    windows.queue.clear();
    list.RButtonDown({1090, 1090, 1110, 1110}, {1100, 1100});
    EXPECT_EQ(edits.size(), c.posts ? 0u : 1u);
    ASSERT_EQ(windows.queue.size(), c.posts ? 1u : 0u);
    if (c.posts) {
      EXPECT_EQ(windows.queue[0].wParam, 216u);
    }
  }
  // The double right click always edits.
  edits.clear();
  // The last case left a and b both selected, the very state in which a single press posted a
  // message instead of editing.
  list.RButtonDblClk({1090, 1090, 1110, 1110}, {1100, 1100});
  EXPECT_EQ(edits.size(), 1u);
}

TEST_F(DisplayListHitTest, SelectInRectTakesWholeEditableObjectsStrictlyInsideByMode) {
  auto a = AddNote(0);
  auto b = AddNote(960);
  auto c = AddNote(1920);
  Place(a, Kind::Note, {1000, 1000, 1200, 1200}, {1100, 1100});
  Place(b, Kind::Note, {1300, 1000, 1500, 1200}, {1400, 1100});
  Place(c, Kind::NoteStem, {1600, 1000, 1800, 1200}, {1700, 1100});  // a part never selects
  Place(stave, Kind::Stave, {0, 0, 2000, 2000}, {1500, 1100});
  Place(c, Kind::Note, {1600, 1000, 1800, 1200}, {1401, 1500});  // one unit inside the bottom border
  Place(c, Kind::Note, {1600, 1000, 1800, 1200}, {1000, 1300});  // on the left border

  // A drag from the bottom right to the top left. The call puts the sides in order in the caller's
  // own rectangle, which is why it needs a variable here.
  geom::Rect<int> reversed{1800, 1501, 1000, 1000};
  list.SelectInRect(reversed, DisplayList::kReplace);
  EXPECT_EQ(reversed, (geom::Rect<int>{1000, 1000, 1800, 1501}));
  EXPECT_EQ(Selected(), (std::vector<const IMusicObjectBase*>{a.get(), b.get()}));

  // Holds the point of b, (1400, 1100), but not that of a, (1100, 1100), so removing and adding
  // touch b alone.
  geom::Rect<int> onlyB{1300, 1000, 1500, 1200};
  list.SelectInRect(onlyB, DisplayList::kRemove);
  EXPECT_EQ(Selected(), (std::vector<const IMusicObjectBase*>{a.get()}));
  list.SelectInRect(onlyB, DisplayList::kAdd);
  // The second add finds b already selected and must not list it twice.
  list.SelectInRect(onlyB, DisplayList::kAdd);
  EXPECT_EQ(Selected(), (std::vector<const IMusicObjectBase*>{a.get(), b.get()}));

  track->SetEditable(false);
  // Large enough to hold the points of all the boxes placed. Replacing drops the old selection
  // first, and the locked track then gives nothing to fill it again.
  geom::Rect<int> all{0, 0, 3000, 3000};
  list.SelectInRect(all, DisplayList::kReplace);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(DisplayListHitTest, ObjectsInARectComeOncePerObjectEndsFirstThenSmallestThenNearest) {
  auto beamed = AddNote(0);
  auto near = AddNote(960);
  auto far = AddNote(1920);
  auto beam = BeamNotes({beamed, near});
  auto big = Place(far, Kind::Note, {1000, 1000, 1400, 1400});
  auto whole = Place(beam, Kind::Beam, {1000, 1000, 1200, 1100});
  auto left = Place(beam, Kind::BeamLeft, {1000, 1000, 1010, 1010});
  // The centre of this end is about 95 units from (1100, 1100), that of the left end about 134.
  // The two ends are listed in their own right beside the whole beam.
  auto right = Place(beam, Kind::BeamRight, {1190, 1090, 1200, 1100});
  auto head = Place(near, Kind::Note, {1090, 1090, 1110, 1110});
  // The head covers 20 x 20 = 400 and the stem 5 x 100 = 500, so the smaller box does not win
  // within one object: the one added later stands for the note.
  auto headAgain = Place(near, Kind::NoteStem, {1100, 1000, 1105, 1100});  // the topmost of `near`
  auto point = Place(beamed, Kind::Note, {0, 0, 0, 0}, {1150, 1150});      // no area: sorts last
  const auto found = list.GetObjectsInRect({1000, 1000, 1200, 1200});
  // Ends by distance to the centre (1100, 1100): right (1195, 1095) is
  // nearer than left (1005, 1005). Then by area: the stem 500, the beam
  // 20000, the big note 160000; the point object last.
  EXPECT_EQ(found, (DisplayList::Objects{right, left, headAgain, whole, big, point}));
  (void)head;
}

}  // namespace
}  // namespace qv::test
