/*
 * Checks the conversion between a note's stored pitch and its place on the stave, the layout
 * queries that use it, and small predicates on display types and rectangles. Both kinds of pitch
 * count diatonic steps, with 35 as the middle line on the stave side; the clef sets the offset
 * between them, unless the category fixes or drops it. The first tests call the conversions
 * directly and through their log records, and the fixture test meets the same numbers again as y
 * positions on a ruler.
 */
#include "qvcore/display/pitchutils.h"

#include <gtest/gtest.h>

#include "qvcore/display/displayobjectfactory.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

constexpr int kTreble = 0;
constexpr int kBass = 1;

TEST(PitchUtilsTest, StoredPitchToStavePlaceAndBackByClefAndCategory) {
  struct Case {
    int clef;
    int category;
    int display;
    int note;
  };
  // A line gap is two steps, so the first ledger line below the stave is 35 - 6 = 29. In treble
  // that is note 29 + 6 = 35, the same middle C that bass finds at 41 - 6.
  const Case cases[] = {
      {kTreble, 0, 35, 41},  // the middle line is the B above middle C
      {kTreble, 0, 29, 35},  // middle C: one ledger line below
      {kBass, 0, 41, 35},    // middle C: one ledger line above
      {kBass, 0, 35, 29},
      {kBass, 3, 41, 35},    // clefs and signatures follow the clef too
      {kBass, 4, 41, 35},
      {2, 0, 35, 35},        // alto
      {3, 0, 35, 33},        // tenor
      {4, 0, 35, 35},        // drum
      {5, 0, 35, 34},        // treble 8vb
      {6, 0, 35, 36},        // bass 8va
      {99, 0, 35, 35},       // no clef type: no offset
      {kBass, 1, 35, 41},    // regions: always the default clef
      {kTreble, 1, 35, 41},
      {kBass, 2, 35, 35},    // lyrics, ornaments: the place itself
      {kTreble, 2, -1, -1},
      {kTreble, 7, 35, 41},  // any other category takes the clef
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clef " << c.clef << " category " << c.category << " pitch " << c.display);
    EXPECT_EQ(PitchUtils::DisplayPitchToNotePitch(c.clef, c.category, c.display), c.note);
    EXPECT_EQ(PitchUtils::NotePitchToDisplayPitch(c.clef, c.category, c.note), c.display);
  }
  // -1 is no pitch on the way to the stave only.
  for (int category = 0; category <= 4; ++category) {
    // With the offset applied, -1 would come out as 5 in bass, a real place on the way to the
    // stave.
    EXPECT_EQ(PitchUtils::NotePitchToDisplayPitch(kBass, category, -1), -1);
  }
  // In this direction -1 is an ordinary place and takes the treble offset: -1 + 6 = 5.
  EXPECT_EQ(PitchUtils::DisplayPitchToNotePitch(kTreble, 0, -1), 5);
}

TEST(PitchUtilsTest, ConversionsAreLoggedExceptForStavePlaces) {
  LogCapture log(spdlog::level::debug);
  PitchUtils::NotePitchToDisplayPitch(kTreble, 2, 40);
  PitchUtils::DisplayPitchToNotePitch(kTreble, 2, 40);
  EXPECT_EQ(log.Count(), 0u);
  PitchUtils::DisplayPitchToNotePitch(kTreble, 0, 35);
  // Category 1 ignores the bass clef passed here: 41 - 6 = 35, where bass would give 41 + 6 = 47.
  PitchUtils::NotePitchToDisplayPitch(kBass, 1, 41);
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "pitch 35 rval 41");
  EXPECT_EQ(records[0].level, spdlog::level::debug);
  EXPECT_EQ(records[0].function, "qv::PitchUtils::DisplayPitchToNotePitch");
  EXPECT_EQ(records[1].message, "pitch 41 rval 35");
  EXPECT_EQ(records[1].function, "qv::PitchUtils::NotePitchToDisplayPitch");
}

class PitchUtilsLayoutTest : public LayoutFixture {};

TEST_F(PitchUtilsLayoutTest, TheCategoryPicksTheLayoutQuery) {
  const auto stave = AddStave("Piano");
  // Middle line at 1000 + 6 line gaps.
  const auto ruler = MakeRuler(1000, 2200, stave, stave, {RuleMark(100, 0, RuleMarkType::Bar)}, 0, 960);
  layout.AddRuler(ruler);
  // GetStavePitchAtY takes no ruler, unlike GetYOfStavePitch, so the ruler has to reach it through
  // the layout.
  layout.SetCurrentRuler(ruler);
  constexpr int kMiddle = 1600;
  const auto device = graphics::OutputDeviceType::Screen;

  struct Case {
    int clef;
    int category;
    int pitchAtMiddle;
  };
  // Each value is stave place 35 converted: 35 + 6 for treble, 35 - 6 for bass, and 35 itself for
  // category 2.
  const Case cases[] = {{kTreble, 0, 41}, {kBass, 0, 29}, {kBass, 3, 29}, {kBass, 1, 41}, {kBass, 2, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clef " << c.clef << " category " << c.category);
    const StavePitch at = GetStavePitchAtY(layout, device, stave, c.clef, 0, c.category, kMiddle);
    EXPECT_EQ(at.stave.lock(), stave);
    EXPECT_EQ(at.pitch, c.pitchAtMiddle);
    EXPECT_EQ(GetYOfStavePitch(layout, ruler, c.category, StavePitch{stave, c.pitchAtMiddle}, c.clef, 0), kMiddle);
    // Two steps up are one line gap of 100, and y grows downwards.
    EXPECT_EQ(GetYOfStavePitch(layout, ruler, c.category, StavePitch{stave, c.pitchAtMiddle + 2}, c.clef, 0),
              kMiddle - 100);
  }
  // Null stands where the query above takes the stave. 200 above the middle line is four steps,
  // and the answer is the bare place 35 + 4 = 39 with no clef offset.
  EXPECT_EQ(GetDisplayPitchAtYForwarder(layout, device, nullptr, kMiddle - 200).pitch, 39);

  // Category 4 hangs below the ruler's top whatever the pitch; the others
  // stand at their place on the stave.
  EXPECT_EQ(GetAnchorY(layout, ruler, 4, StavePitch{stave, 50}, 40), 1040);
  // The last argument, 40, moves category 4 only: 1000 + 40 above, but here just the two steps
  // from 35 to 37 count.
  EXPECT_EQ(GetAnchorY(layout, ruler, 2, StavePitch{stave, 37}, 40), kMiddle - 100);
  EXPECT_EQ(GetAnchorY(layout, ruler, 0, StavePitch{stave, 35}, 40), kMiddle);
}

TEST(PitchUtilsTest, EndPartsNotePartsAndRectangles) {
  struct TypeCase {
    int type;
    bool beamOrTripletEnd;
    bool notePart;
  };
  // Note parts are not one range of numbers: 2032 lies between 2031 and 2035 and is not one.
  const TypeCase types[] = {
      {1020, true, false}, {1021, true, false}, {1140, true, false}, {1141, true, false}, {1010, false, false},
      {30, false, false},  {45, false, false},  {2030, false, true}, {2031, false, true}, {2035, false, true},
      {2032, false, false}, {2039, false, false}, {2040, false, false}, {1100, false, false}, {10, false, false},
  };
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.type);
    const auto type = static_cast<DisplayObjectType>(c.type);
    EXPECT_EQ(IsBeamOrTripletEndType(type), c.beamOrTripletEnd);
    EXPECT_EQ(IsBeamOrTripletEnd(*DisplayObjectFactory::CreateDisplayObject(nullptr, nullptr, type)),
              c.beamOrTripletEnd);
    EXPECT_EQ(IsNotePartType(c.type), c.notePart);
  }

  EXPECT_TRUE(IsNullRect({0, 0, 0, 0}));
  // A rectangle without width is not null as long as one of its sides is nonzero.
  EXPECT_FALSE(IsNullRect({0, 0, 0, 1}));
  struct RectCase {
    geom::Rect<int> a;
    geom::Rect<int> b;
    bool touch;
  };
  // Edges are inclusive: the first pair shares only the corner (10, 10) and touches, while a step
  // of one, from 10 to 11 or from 4 to 5, parts them.
  const RectCase rects[] = {
      {{0, 0, 10, 10}, {10, 10, 20, 20}, true},  {{0, 0, 10, 10}, {11, 0, 20, 10}, false},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, true},      {{0, 0, 10, 10}, {0, 11, 10, 20}, false},
      {{5, 5, 10, 10}, {0, 0, 4, 20}, false},    {{5, 5, 10, 10}, {0, 0, 20, 4}, false},
  };
  for (const RectCase& c : rects) {
    EXPECT_EQ(RectsTouch(c.a, c.b), c.touch);
    // Swapping the arguments must not change the answer, which also tests the inner rectangle
    // against the one around it.
    EXPECT_EQ(RectsTouch(c.b, c.a), c.touch);
  }
}

}  // namespace
}  // namespace qv::test
