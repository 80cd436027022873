/*
 * Exercises the base display object and the type filter used for its debug outlines. The fixture
 * builds objects with a chosen type, score object, anchor and bounds, and the tests ask them which
 * rectangles catch them, whether they can be selected and what they draw. Drawing goes to a
 * recording renderer, so the assertions read back calls instead of pixels. The last test checks
 * the filter text on its own.
 */
#include "qvcore/display/displayobject.h"

#include <gtest/gtest.h>

#include <memory>

#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/values/display_object_type_names.h"
#include "qvcore/display/objecttypefilter.h"
#include "qvcore/layout/scorepos.h"
#include "tests/support/fake_context.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/test_score_object.h"

namespace qv::test {
namespace {

class DisplayObjectTest : public ::testing::Test {
 protected:
  // The default anchor (100,200) lies inside the default bounds and on none of their edges, so a
  // test can tell which of the two a method uses. The object is given a raw pointer to the
  // fixture's context, so it must not outlive the fixture.
  std::shared_ptr<DisplayObject> Make(DisplayObjectType type, std::shared_ptr<IMusicObjectBase> object,
                                      geom::Point<int> position = {100, 200},
                                      geom::Rect<int> rect = {50, 150, 250, 300}) {
    return std::make_shared<DisplayObject>(&context, position, rect, std::move(object), type, nullptr, -1);
  }

  TestSongEnvironment env;
  FakeContext context;
};

TEST_F(DisplayObjectTest, PlainObjectDrawsNothingYetCanBeSelectedByItsAnchor) {
  auto object = Make(DisplayObjectType::Note, env.MakeObject(0, 35));
  RecordingRenderer renderer;
  object->Show(renderer);
  EXPECT_TRUE(renderer.Calls().empty());

  // The anchor on the right and bottom edges counts as inside; the bounds
  // play no part.
  EXPECT_TRUE(object->IsInRect({0, 0, 100, 200}));
  // Here the anchor is the top left corner, so those two edges are inclusive as well.
  EXPECT_TRUE(object->IsInRect({100, 200, 300, 300}));
  // The bounds run from x 50 to 250 and would overlap this rectangle, but the anchor at x 100 is
  // one unit past its right edge.
  EXPECT_FALSE(object->IsInRect({0, 0, 99, 400}));
  EXPECT_FALSE(object->IsInRect({0, 201, 400, 400}));
}

TEST_F(DisplayObjectTest, HitRectIsTheBoundsUntilSetThenTheLastSet) {
  auto object = Make(DisplayObjectType::Beam, nullptr);
  EXPECT_EQ(object->GetHitRect(), (geom::Rect<int>{50, 150, 250, 300}));
  object->SetHitRect({1, 2, 3, 4});
  object->SetHitRect({5, 6, 7, 8});
  EXPECT_EQ(object->GetHitRect(), (geom::Rect<int>{5, 6, 7, 8}));
  EXPECT_EQ(object->GetRect(), (geom::Rect<int>{50, 150, 250, 300}));
}

TEST_F(DisplayObjectTest, SelectabilityByTypeObjectAndTrack) {
  struct Case {
    DisplayObjectType type;
    bool selectable;
    bool selectableForEdit;
  };
  const Case cases[] = {
      {DisplayObjectType::Note, true, true},
      {DisplayObjectType::NoteStem, false, true},
      {DisplayObjectType::NoteLedgerLines, false, true},
      {DisplayObjectType::StaveBar, false, false},
      {DisplayObjectType::EndOfSongExtra, false, false},
      {DisplayObjectType::Stave, true, false},
      {DisplayObjectType::StaveObject, true, false},
      {DisplayObjectType::TieLeft, true, true},
      {DisplayObjectType::RegionEnd, true, true},
      {static_cast<DisplayObjectType>(2130), true, true},
  };
  auto track = env.AddTrack("Piano");
  TestScoreObject::Placement placement;
  placement.track = track;
  auto onTrack = env.MakeObject(placement);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The previous pass left the track locked, so it has to be unlocked before the first checks.
    track->SetEditable(true);
    auto object = Make(c.type, onTrack);
    EXPECT_EQ(object->IsSelectable(), c.selectable);
    EXPECT_EQ(object->IsSelectableForEdit(), c.selectableForEdit);
    // The rectangle contains the anchor, so only selectability decides. NoteStem shows that the
    // edit variant does not count here: it is selectable for edit, yet not caught.
    EXPECT_EQ(object->IsInRect({0, 0, 1000, 1000}), c.selectable);

    // The same object is asked again after the change, so the track's state must be read at each
    // call and not remembered.
    track->SetEditable(false);
    EXPECT_FALSE(object->IsSelectable());
    EXPECT_FALSE(object->IsSelectableForEdit());
    EXPECT_FALSE(object->IsInRect({0, 0, 1000, 1000}));

    auto withoutObject = Make(c.type, nullptr);
    EXPECT_FALSE(withoutObject->IsSelectable());
    EXPECT_FALSE(withoutObject->IsSelectableForEdit());
  }
  // A score object on no track can be selected.
  EXPECT_TRUE(Make(DisplayObjectType::Note, env.MakeObject(0, 35))->IsSelectable());
}

TEST_F(DisplayObjectTest, DebugOutlineByCategoryWithTypeNameAndFilter) {
  struct Case {
    DisplayObjectType type;
    int mask;
    bool drawn;
    std::uint32_t colour;
  };
  // The mask has one bit per category: 1 for Note, 2 for NoteStem, 4 for TieLeft and RegionTo.
  // Each undrawn row sets the two other bits, for example 6 = 2 + 4 for Note, so a type put in the
  // wrong category fails.
  const Case cases[] = {
      {DisplayObjectType::Note, 1, true, 0xFFCF6001},       {DisplayObjectType::Note, 6, false, 0},
      {DisplayObjectType::NoteStem, 2, true, 0xFF60CF01},   {DisplayObjectType::NoteStem, 5, false, 0},
      {DisplayObjectType::TieLeft, 4, true, 0xFF6001CF},    {DisplayObjectType::TieLeft, 3, false, 0},
      {DisplayObjectType::RegionTo, 4, true, 0xFF6001CF},   {static_cast<DisplayObjectType>(2130), 1, true, 0xFFCF6001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto object = Make(c.type, nullptr);
    object->SetHitRect({0, 0, 10, 10});
    RecordingRenderer renderer;
    object->DrawDebugInfo(renderer, c.mask, false);
    const auto rects = renderer.CallsOf(RenderOp::Rectangle);
    const auto texts = renderer.CallsOf(RenderOp::DrawText);
    if (!c.drawn) {
      EXPECT_TRUE(renderer.Calls().empty());
      continue;
    }
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (geom::Rect<int>{50, 150, 250, 300}));
    EXPECT_EQ(rects[0].pen.colour.GetArgb(), c.colour);
    EXPECT_FALSE(rects[0].pen.fill);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, DisplayObjectTypeName(c.type));
    EXPECT_EQ(texts[0].points.at(0), (geom::Point<int>{50, 150}));
    EXPECT_EQ(texts[0].font.face, "Arial");
    EXPECT_EQ(texts[0].font.size, 50.0f);
    EXPECT_EQ(texts[0].colour.GetArgb(), 0xFFCF6006u);
  }

  // The pick extents outline the hit rectangle; the filter applies only when
  // asked for.
  context.controlFlags->showPickExtents = true;
  context.controlFlags->objectExtentsFilter = "\"Note\"";
  auto stem = Make(DisplayObjectType::NoteStem, nullptr);
  stem->SetHitRect({0, 0, 10, 10});
  RecordingRenderer renderer;
  // Mask 3 includes the stem's bit 2, so the filter alone keeps it from drawing: the quoted "Note"
  // must match the whole name, and NoteStem does not. The next call differs only in the last
  // argument and does draw.
  stem->DrawDebugInfo(renderer, 3, true);
  EXPECT_TRUE(renderer.Calls().empty());
  stem->DrawDebugInfo(renderer, 3, false);
  ASSERT_EQ(renderer.CallsOf(RenderOp::Rectangle).size(), 1u);
  EXPECT_EQ(renderer.CallsOf(RenderOp::Rectangle)[0].rect, (geom::Rect<int>{0, 0, 10, 10}));
  renderer.Clear();
  Make(DisplayObjectType::Note, nullptr)->DrawDebugInfo(renderer, 3, true);
  EXPECT_EQ(renderer.CallsOf(RenderOp::Rectangle).size(), 1u);
}

TEST(ObjectTypeFilterTest, TokensTrimmedQuotedExactOtherwiseContainedIgnoringCase) {
  struct Case {
    const char* filter;
    const char* name;
    bool matches;
  };
  // A filter that is blank after trimming lets every name through, but ";;" is not blank: it holds
  // only empty tokens, and those match nothing. An unquoted token has to occur inside the name and
  // not the other way round, so NOTESTEMX does not match NoteStem.
  const Case cases[] = {
      {"", "Note", true},
      {" \t\r\n", "Anything", true},
      {"Note; Beam", "NoteStem", true},
      {"Note; Beam", "BeamLeft", true},
      {"Note; Beam", "TieLeft", false},
      {"; beam ", "BeamLeft", true},
      {"\"Note\"", "Note", true},
      {"\"note\"", "NoteStem", false},
      {"stem;;", "NoteStem", true},
      {";;", "Note", false},
      {"\"\"", "Note", false},
      {"\"", "Note", false},
      {"NOTESTEMX", "NoteStem", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(MatchesObjectTypeList(c.filter, c.name), c.matches);
  }
  EXPECT_EQ(TrimWhitespace(" \f\v a b\t\n"), "a b");
  EXPECT_EQ(TrimWhitespace(" \t "), "");
}

}  // namespace
}  // namespace qv::test
