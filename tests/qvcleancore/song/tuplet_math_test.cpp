/*
 * Checks the arithmetic that places notes under a tuplet and takes them out again. ScaledTieOffset
 * gives the shift of a note from its written tick to its place in the tuplet, and ScaledTickOffset
 * gives the shift back; both measure from the start of the tuplet. Zero ratios and null notes give
 * harmless results instead of a division or a crash.
 */
#include "qvcleancore/song/tuplet_math.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>

#include "tests/qvcleancore/song/song_ops_fixture.h"

namespace qv {
namespace {

class TupletMathTest : public test::SongOpsFixture {
 protected:
  std::shared_ptr<ITieable> At(Tick tick, int playDurationOffset = 0) {
    auto note = MakeNote(tick, 35, 160);
    note->SetPlayDurationTickOffset(playDurationOffset);
    return note;
  }
};

TEST_F(TupletMathTest, NoteCountsDivideTheDistanceByTheStep) {
  // Both ends count: 320 / 160 is 2 steps, hence 3 notes. At 319 only one whole step fits, hence
  // 2.
  EXPECT_EQ(TupletNoteCount(160, At(0), At(320)), 3u);
  EXPECT_EQ(TupletNoteCount(160, At(0), At(319)), 2u);
  EXPECT_EQ(TupletNoteCount(160, nullptr, At(320)), 0u);
  EXPECT_EQ(TupletNoteCount(160, At(0), nullptr), 0u);
  EXPECT_EQ(TupletNoteCount(0, At(0), At(320)), 0u) << "a zero step must not divide";
}

TEST_F(TupletMathTest, TupletLengthsRoundHalfAwayAndAvoidTheFullRatio) {
  // The expected values fit b * (a + offset) / a. For 480, 3 and -80 that is 2.5, which rounds to
  // 3; this equals b, so the result is 2. A null note counts as having no offset.
  EXPECT_EQ(ScaledTupletLength(3, 2, At(0)), 1u) << "round(2) equals b, so b - 1";
  EXPECT_EQ(ScaledTupletLength(2, 3, At(0, 1)), 5u) << "round(4.5)";
  EXPECT_EQ(ScaledTupletLength(480, 3, At(0, -80)), 2u) << "the timing a triplet of quavers leaves behind";
  EXPECT_EQ(ScaledTupletLength(0, 3, At(0)), 0u);
  EXPECT_EQ(ScaledTupletLength(3, 7, nullptr), 6u);
}

TEST_F(TupletMathTest, DeltasAndOffsetsFollowTheRatio) {
  // The result is the change, not the new length: 480 * 3 / 2 is 720, so 240 is added.
  EXPECT_EQ(ScaleDelta(2, 3, 480), 240);
  EXPECT_EQ(ScaleDelta(3, 2, 480), -160);
  EXPECT_EQ(ScaleDelta(720, 480, 240), -80);
  EXPECT_EQ(ScaleDelta(0, 3, 480), 0);
  EXPECT_EQ(ScaleDelta(2, 0, 480), 0);
  EXPECT_EQ(ScaleDelta(2, 3, 0), 0);

  EXPECT_EQ(ScaledTickOffset(2, 3, 0, 480), -160);
  EXPECT_EQ(ScaledTickOffset(3, 2, 0, 5), 3) << "round(7.5) - 5";
  EXPECT_EQ(ScaledTickOffset(1, 2, 0, -5), -3 + 5) << "round(-2.5) is -3";
  EXPECT_EQ(ScaledTickOffset(0, 2, 0, 480), 0);
  EXPECT_EQ(ScaledTickOffset(2, 0, 0, 480), 0) << "a zero ratio must not divide";
  EXPECT_EQ(ScaledTickOffset(std::numeric_limits<int>::min(), -1, 0, 1), std::numeric_limits<int>::max() - 1)
      << "2^31 is beyond the 32-bit range: held at its limit";

  // The ratio works the other way round than in ScaledTickOffset: 300 * 2 / 3 is 200, a shift of
  // -100.
  EXPECT_EQ(ScaledTieOffset(3, 2, 0, At(300)), -100);
  EXPECT_EQ(ScaledTieOffset(3, 2, 0, At(240)), -80);
  EXPECT_EQ(ScaledTieOffset(0, 2, 0, At(240)), 0);
  EXPECT_EQ(ScaledTieOffset(3, 2, 0, nullptr), 0);
}

TEST_F(TupletMathTest, TakingABracketAwayPutsEveryNoteBackWhereItWas) {
  // Putting notes under a tuplet rounds their distances from its start; a
  // ratio below 1 (7 in the time of 4) sends neighbouring distances to one
  // tick, and taking the bracket away must still find the note's own.
  const std::pair<int, int> ratios[] = {{3, 2}, {5, 4}, {7, 4}, {6, 4}, {7, 8}, {2, 3}, {9, 8}};
  for (const auto& [n, m] : ratios) {
    for (const int step : {60, 120, 160, 240, 480, 960}) {
      for (int k = 0; k <= 2 * n; ++k) {
        const Tick start = 3840;
        const Tick tick = start + k * step;
        const Tick placed = tick + ScaledTieOffset(n, m, start, At(tick));
        // Scaling back alone is not enough. With 7:4 and step 60, note 2 lies at distance 120, and
        // 120 * 4 / 7 = 68.57 is placed at 69. But 69 * 7 / 4 = 120.75 would round to 121, one
        // tick off.
        EXPECT_EQ(placed + ScaledTickOffset(n, m, start, placed), tick) << n << ":" << m << " step " << step << " note " << k;
      }
    }
  }
}

}  // namespace
}  // namespace qv
