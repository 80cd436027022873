/*
 * Checks the conversion of tick durations to note values and the step from one ruler division to
 * the next. Lengths are measured on a scale where a crotchet is 64, so a duration becomes ticks *
 * 64 / crotchet before the nearest entry is sought in a table. One table goes up to single dots,
 * the other up to double dots. RulerDivision works in ticks: it holds a crotchet, a triplet flag
 * and a scale factor, and adds the step derived from them to a given tick.
 */
#include "qvcleancore/objects/notelength.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

using NoteLength::LengthTable;

// Each type is twice as long as the one before it, from 4 for type 0 to 512 for type 7. Eight
// types with a plain and a dotted form make 16 entries, and a double-dotted form brings them to
// 24. The extremes are 4 * 1.75 = 7 and 512 * 1.75 = 896.
TEST(NoteLength, TheTablesHoldThePlainAndDottedLengthsOfEveryType) {
  const LengthTable single = NoteLength::GetSingleDotLengthTable();
  const LengthTable dotted = NoteLength::GetDottedLengthTable();
  ASSERT_EQ(single.size(), 16u);
  ASSERT_EQ(dotted.size(), 24u);
  EXPECT_EQ(single.at(64), (NoteLengthEntry{0, NoteType::Crotchet}));
  EXPECT_EQ(single.at(768), (NoteLengthEntry{1, NoteType::Breve}));
  EXPECT_EQ(dotted.at(7), (NoteLengthEntry{2, NoteType::HemiDemiSemiQuaver}));
  EXPECT_EQ(dotted.at(896), (NoteLengthEntry{2, NoteType::Breve}));
  // 112 is 64 * 1.75, a double-dotted crotchet, so the single-dot table must not hold it.
  EXPECT_EQ(single.count(112), 0u);
  const int lengths[] = {4, 8, 16, 32, 64, 128, 256, 512, 0, 0, 0};
  const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, std::numeric_limits<int>::max()};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(NoteLength::GetLengthOfType(types[i]), lengths[i]) << types[i];
  }
  EXPECT_EQ(NoteLength::GetNoteTypesLongestFirst(), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
}

// 420 ticks become 420 * 64 / 240 = 112. With double dots that is an exact entry; with single dots
// it lies 16 from both 96 and 128, and the tie goes to the minim. Durations beyond either end of a
// table take its end entry, even the largest int, whose product with 64 does not fit in an int.
TEST(NoteLength, ADurationFindsTheNearestNoteValueAndATieGoesToTheLonger) {
  const LengthTable single = NoteLength::GetSingleDotLengthTable();
  const LengthTable dotted = NoteLength::GetDottedLengthTable();
  const struct {
    int ticks;
    NoteLengthEntry inDotted;
    NoteLengthEntry inSingle;
  } cases[] = {
      {240, {0, NoteType::Crotchet}, {0, NoteType::Crotchet}},
      {360, {1, NoteType::Crotchet}, {1, NoteType::Crotchet}},
      {420, {2, NoteType::Crotchet}, {0, NoteType::Minim}},
      {1, {0, NoteType::HemiDemiSemiQuaver}, {0, NoteType::HemiDemiSemiQuaver}},
      {0, {0, NoteType::HemiDemiSemiQuaver}, {0, NoteType::HemiDemiSemiQuaver}},
      {-500, {0, NoteType::HemiDemiSemiQuaver}, {0, NoteType::HemiDemiSemiQuaver}},
      {100000, {2, NoteType::Breve}, {1, NoteType::Breve}},
      {std::numeric_limits<int>::max(), {2, NoteType::Breve}, {1, NoteType::Breve}},
      // Length 26: halfway between 24 and 28, nearer 24 than 32.
      {100, {2, NoteType::SemiQuaver}, {1, NoteType::SemiQuaver}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NoteLength::LookupNoteType(dotted, 240, c.ticks), c.inDotted) << c.ticks;
    EXPECT_EQ(NoteLength::LookupNoteType(single, 240, c.ticks), c.inSingle) << c.ticks;
  }
  // A crotchet of no ticks cannot be divided by: the shortest value.
  EXPECT_EQ(NoteLength::LookupNoteType(dotted, 0, 240), (NoteLengthEntry{0, NoteType::HemiDemiSemiQuaver}));
  // An empty table has no nearest entry: the lookup gives a default entry, and SnapLength further
  // down gives the length back unchanged.
  EXPECT_EQ(NoteLength::LookupNoteType(LengthTable{}, 240, 240), NoteLengthEntry{});

  EXPECT_EQ(NoteLength::SnapLength(dotted, 112), 112);
  EXPECT_EQ(NoteLength::SnapLength(single, 112), 128);
  EXPECT_EQ(NoteLength::SnapLength(single, 100), 96);
  EXPECT_EQ(NoteLength::SnapLength(single, 5000), 768);
  EXPECT_EQ(NoteLength::SnapLength(LengthTable{}, 5000), 5000);
}

TEST(RulerDivision, NoteValuesAndDivisionsAreCountedInTicks) {
  const RulerDivision ruler(240, false, 1.0);
  EXPECT_EQ(ruler.GetTicksOfType(4, 0), 240);
  EXPECT_EQ(ruler.GetTicksOfType(4, 2), 240) << "dots are ignored";
  EXPECT_EQ(ruler.GetTicksOfType(3, 0), 120);
  EXPECT_EQ(ruler.GetTicksOfType(0, 0), 15);
  EXPECT_EQ(ruler.GetTicksOfType(7, 0), 1920);
  EXPECT_EQ(ruler.GetTicksOfType(8, 0), 0);

  EXPECT_EQ(ruler.GetDivisionTicks(240, 60), 60);
  EXPECT_EQ(ruler.GetDivisionTicks(240, 0), 240);
  EXPECT_EQ(ruler.GetDivisionTicks(240, 90), 60) << "a dotted semiquaver's plain value";
  // The smallest int divided by -1 does not fit in an int, and C++ leaves both the quotient and
  // the remainder undefined, so this pair needs an answer that avoids the division.
  EXPECT_EQ(ruler.GetDivisionTicks(std::numeric_limits<int>::min(), -1), -1);
  // An eighth of the crotchet in whole ticks: 240 / 8 = 30, while 7 / 8 leaves 0.
  EXPECT_EQ(RulerDivision::GetSmallestDivision(240), 30);
  EXPECT_EQ(RulerDivision::GetSmallestDivision(7), 0);
}

// For a beat of 240 and a division of 90 the step is 240 % 90 = 60; when nothing remains, the
// division itself is the step. The factor scales it, 30 ticks is the floor, and triplets then take
// two thirds, so the triplet row with factor 0.1 gives 20 and not 30.
TEST(RulerDivision, TheNextDivisionStepsByTheRemainderButNeverBelowA32ndNote) {
  const struct {
    bool triplets;
    double factor;
    int beatLength;
    int division;
    int next;
  } cases[] = {
      {false, 1.0, 240, 60, 60},
      {true, 1.0, 240, 60, 40},
      {false, 0.1, 240, 60, 30},
      {true, 0.1, 240, 60, 20},
      {false, 1.0, 240, 90, 60},    // the remainder of the beat
      {false, 1.0, 160, 480, 160},  // a beat shorter than the division
      {false, 0.25, 240, 90, 30},   // 15 is held at the 32nd note
      {false, 1.5, 240, 60, 90},
      {false, 1.0, 240, 0, 30},  // no division: the 32nd note
      {false, std::numeric_limits<double>::quiet_NaN(), 240, 60, 30},
      {false, std::numeric_limits<double>::infinity(), 240, 60, 30},
  };
  for (const auto& c : cases) {
    const RulerDivision ruler(240, c.triplets, c.factor);
    EXPECT_EQ(ruler.NextDivisionTick(480, 12345, c.beatLength, c.division), 480 + c.next)
        << c.triplets << " " << c.factor << " " << c.beatLength << "/" << c.division;
  }
  // Rounds half away from zero: 60 * 0.625 = 37.5.
  EXPECT_EQ(RulerDivision(240, false, 0.625).NextDivisionTick(0, 0, 240, 60), 38);
}

TEST(RulerDivisionTest, TheNextDivisionAlwaysLiesAhead) {
  // Tiny crotchets, triplets, a division of 0 and factors that scale the
  // step to nothing would otherwise give back the tick itself, and the ruler
  // built by stepping would never end.
  for (const int crotchet : {0, 1, 7, 15, 16, 240}) {
    for (const bool triplets : {false, true}) {
      for (const double factor : {0.0, -2.0, 0.01, 1.0}) {
        for (const int division : {0, 1, 3, 60}) {
          const RulerDivision ruler(crotchet, triplets, factor);
          EXPECT_GT(ruler.NextDivisionTick(100, 0, crotchet, division), 100)
              << crotchet << " " << triplets << " " << factor << " " << division;
        }
      }
    }
  }
  // Adding 60 here would pass the largest int, so the result stops there instead of overflowing.
  EXPECT_EQ(RulerDivision(240, false, 1.0).NextDivisionTick(std::numeric_limits<int>::max() - 5, 0, 240, 60),
            std::numeric_limits<int>::max())
      << "held at the largest tick";
}

}  // namespace
}  // namespace qv
