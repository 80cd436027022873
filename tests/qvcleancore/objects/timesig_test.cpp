/*
 * Checks how time signatures are classified, sized, built and found again in a song. The fixture
 * gives each test a fresh song environment and a helper that builds a signature at tick 0. A test
 * that depends on the song's own lookup must add the signature to the song itself. The checked
 * factories are judged by their result, which holds either a signature or an error.
 */
#include "qvcleancore/objects/timesig.h"

#include <gtest/gtest.h>

#include "qvcleancore/song/barbeat.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

class TimeSigTest : public ::testing::Test {
 protected:
  std::shared_ptr<TimeSig> Make(int numerator, int denominator, bool alternate = false) {
    return std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, numerator,
                                     denominator, alternate);
  }

  test::TestSongEnvironment m_env;
};

TEST_F(TimeSigTest, OnlyMultiplesOfThreeOverEightAreCompound) {
  const struct {
    int numerator;
    int denominator;
    // Both parts of the rule are covered: 6/4 fails on the denominator and 4/8 on the numerator,
    // while 0/8 passes because 0 is a multiple of three.
    bool compound;
  } cases[] = {{12, 8, true}, {6, 8, true}, {3, 8, true}, {0, 8, true}, {6, 4, false}, {3, 4, false}, {4, 8, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(Make(c.numerator, c.denominator)->IsCompound(), c.compound) << c.numerator << "/" << c.denominator;
  }
}

TEST_F(TimeSigTest, ATimeSignatureKeepsItsPitchSoItsBarLengthIsFound) {
  // The bar arithmetic finds globals by a list key that needs their pitch
  // below 200.
  const auto threeFour = Make(3, 4);
  m_env.song->AddToList(threeFour);
  // Either call would lift the pitch above the 200 limit if it took effect, and the lookup below
  // would then miss the signature.
  threeFour->SetPitch(250);
  threeFour->ShiftPitch(300, 1);
  EXPECT_EQ(threeFour->GetPitch(), -1);
  // Three quarters of 480 ticks make 1440; a 4/4 bar would give 1920, so the result proves that
  // the song's 3/4 was used.
  EXPECT_EQ(GetBarLengthAtTick(m_env.song->GetGlobalsList(), 0, 480, 4, 4), 1440);
}

TEST_F(TimeSigTest, TwoDigitNumbersDoubleTheWidth) {
  // With a line gap of 10, one-digit numbers reach 10 to each side. Two digits in either number
  // make that 20, while the height stays at two gaps up and down.
  EXPECT_EQ(TimeSig::ExtentsForLineGap(10, 4, 4), (geom::Rect<int>{-10, -20, 10, 20}));
  EXPECT_EQ(TimeSig::ExtentsForLineGap(10, 12, 8), (geom::Rect<int>{-20, -20, 20, 20}));
  EXPECT_EQ(TimeSig::ExtentsForLineGap(10, 3, 16), (geom::Rect<int>{-20, -20, 20, 20}));
}

TEST_F(TimeSigTest, ATimeSignatureNeverTakesAStave) {
  const auto timeSig = Make(4, 4, true);
  m_env.song->AddToList(timeSig);
  timeSig->SetStave(m_env.AddStave("Upper"));
  EXPECT_EQ(timeSig->GetStave(), nullptr);
  const PropertyMap properties = timeSig->GetProperties();
  EXPECT_EQ(properties.at("stave"), "<unknown>");
  EXPECT_EQ(properties.at("isAlternateDisplay"), "1");
  EXPECT_EQ(properties.at("objectType"), "TimeSig");
}

TEST_F(TimeSigTest, AMidiEventGivesItsMeterAndAnUnusableOneIsRefused) {
  const auto make = [this](std::uint8_t numerator, std::uint8_t power) {
    return TimeSig::CreateFromMidiEvent(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 960, numerator,
                                        power);
  };
  const auto sixEight = make(6, 3);
  ASSERT_TRUE(sixEight);
  EXPECT_EQ(sixEight.value()->GetNumerator(), 6);
  EXPECT_EQ(sixEight.value()->GetDenominator(), 8);
  EXPECT_TRUE(sixEight.value()->IsCompound());
  EXPECT_EQ(sixEight.value()->GetTick(), 960);
  ASSERT_TRUE(make(3, 2));
  EXPECT_FALSE(make(3, 2).value()->IsCompound());
  // The event carries the denominator as a power of two, and 2^7 = 128 is the largest that fits a
  // byte.
  EXPECT_EQ(make(3, 7).value()->GetDenominator(), 128);

  // 2^8 does not fit the event's byte: it would be a denominator of 0.
  const auto tooFine = make(4, 8);
  ASSERT_FALSE(tooFine);
  EXPECT_EQ(tooFine.error().Message(),
            "time signature 4/0 at tick 960 refused: numerator and denominator must be 1 or more");
  EXPECT_FALSE(make(4, 255));
  EXPECT_FALSE(make(0, 2));
  EXPECT_FALSE(TimeSig::CreateChecked(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 4, -4, false));
}

}  // namespace
}  // namespace qv
