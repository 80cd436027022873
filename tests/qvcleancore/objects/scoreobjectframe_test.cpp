/*
 * Checks what score objects have in common whatever their class: the property map, the stored
 * links, the sort key and the box measured in line gaps. Most checks use a time signature, which
 * here has neither track nor stave; tempo, clef and key signature join in for the boxes. The
 * objects are built directly and not filed in the song, so the results depend on the object and
 * its context alone. An object keeps reading the fixture's context after construction, so a check
 * can change a setting and ask the same object again.
 */
#include "qvcleancore/objects/scoreobjectframe.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

class ScoreObjectFrameProperties : public ::testing::Test {
 protected:
  std::shared_ptr<TimeSig> MakeTimeSig(Tick tick, int numerator, int denominator) {
    return std::make_shared<TimeSig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, tick, numerator,
                                     denominator, false);
  }

  // Objects are handed the addresses of the context, the notifier and the undo manager, so these
  // members must outlive them. Shared pointers local to a test body are gone before the fixture is
  // destroyed.
  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
};

TEST_F(ScoreObjectFrameProperties, KeysComeOutInByteOrderWithTheClassKeysAmongThem) {
  const auto timeSig = MakeTimeSig(480, 6, 8);
  const PropertyMap properties = timeSig->GetProperties();
  std::vector<std::string> keys;
  for (const auto& [key, value] : properties) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "accidental",     "denominator",     "graceType",   "id",           "isAlternateDisplay",
                      "isEditable",     "isObjectChanged", "isPrintable", "isTailHidden", "isVisible",
                      "links",          "numerator",       "objectType",  "pitch",        "playDurationTickOffset",
                      "playTickOffset", "stave",           "tick",        "track",        "tripletFlag",
                      "xAdjust"}));
  // Values are texts even where the field is a number, and a missing track, stave or link is
  // written as <unknown> rather than left out, so the set of common keys does not depend on the
  // object's state.
  EXPECT_EQ(properties.at("numerator"), "6");
  EXPECT_EQ(properties.at("denominator"), "8");
  EXPECT_EQ(properties.at("objectType"), "TimeSig");
  EXPECT_EQ(properties.at("track"), "<unknown>");
  EXPECT_EQ(properties.at("stave"), "<unknown>");
  EXPECT_EQ(properties.at("links"),
            "tieLeft <unknown> tieRight <unknown> slurLeft <unknown> slurRight <unknown> tripletLeft <unknown> "
            "tripletRight <unknown> beam <unknown>");

  // A class entry never replaces a common one.
  EXPECT_EQ(MergeClassProperties(properties, PropertyMap{{"tick", "0"}, {"id", "9"}, {"tempo", "60"}}).at("tick"),
            "480");
  // The key tempo is not in the map yet, so it comes in and the size grows by one, while tick
  // above was already taken and kept 480 over 0.
  EXPECT_EQ(MergeClassProperties(properties, PropertyMap{{"tempo", "60"}}).size(), properties.size() + 1);
}

TEST_F(ScoreObjectFrameProperties, NumbersAreWrittenSignedOrUnsignedAsTheyAreStored) {
  const auto timeSig = MakeTimeSig(-5, 4, 4);
  // 2^63 does not fit a signed 64-bit integer, so a signed conversion would print a minus sign
  // here, while tick and xAdjust must keep theirs.
  timeSig->SetId(std::uint64_t{1} << 63);
  timeSig->SetXAdjust(-12.0);
  // Of the values tried, 1 alone has a name; 2 and -1 give an empty text, not a number.
  timeSig->SetGraceType(2);
  PropertyMap properties = timeSig->GetProperties();
  EXPECT_EQ(properties.at("id"), "9223372036854775808");
  EXPECT_EQ(properties.at("tick"), "-5");
  EXPECT_EQ(properties.at("xAdjust"), "-12");
  EXPECT_EQ(properties.at("pitch"), "-1");
  EXPECT_EQ(properties.at("graceType"), "");
  timeSig->SetGraceType(-1);
  EXPECT_EQ(timeSig->GetProperties().at("graceType"), "");
  timeSig->SetGraceType(1);
  EXPECT_EQ(timeSig->GetProperties().at("graceType"), "GraceNote");
}

TEST_F(ScoreObjectFrameProperties, StoredLinksShowInThePropertiesThoughTheGettersAnswerEmpty) {
  const auto timeSig = MakeTimeSig(0, 4, 4);
  const auto tie = m_env.MakeObject(0, 35);
  tie->SetId(17);
  const auto beam = m_env.MakeObject(0, 36);
  beam->SetId(23);
  timeSig->SetTieRight(tie);
  timeSig->SetBeam(beam);
  // For a time signature the tie getter answers null even with a tie stored, while the beam getter
  // hands back what was set. The links text reads the stored links, so it names 17 as well as 23.
  EXPECT_EQ(timeSig->GetTieRight(), nullptr);
  EXPECT_EQ(timeSig->GetBeam(), beam);
  EXPECT_EQ(timeSig->GetProperties().at("links"),
            "tieLeft <unknown> tieRight 17 slurLeft <unknown> slurRight <unknown> tripletLeft <unknown> "
            "tripletRight <unknown> beam 23");
}

TEST_F(ScoreObjectFrameProperties, AnObjectWithoutPitchIsKeyedAfterEveryPitchOfItsTick) {
  // Without a pitch the key is tick * 200 + 299, here 2000 + 299.
  EXPECT_EQ(MakeTimeSig(10, 4, 4)->hashValue(), 2299u);
  EXPECT_EQ(ScoreObjectKey(10, -1), 2299u);
  EXPECT_EQ(ScoreObjectKey(0, 35), 335u);
  // 64 bits hold the key of every tick, so the last tick files last; the
  // tick -1 still wraps to just before tick 0.
  EXPECT_EQ(ScoreObjectKey(std::numeric_limits<Tick>::max(), -1), std::uint64_t{2147483647} * 200u + 299u);
  // 21474837 * 200 is 4294967400, just past 2^32, so a 32-bit key would start to wrap around this
  // tick and file late objects among early ones.
  EXPECT_GT(ScoreObjectKey(std::numeric_limits<Tick>::max(), -1), ScoreObjectKey(21474837, 100));
  EXPECT_EQ(ScoreObjectKey(-1, -1), 99u);
}

TEST_F(ScoreObjectFrameProperties, ExtentsAreMeasuredInTheContextsLineGap) {
  m_context.lineGap = 10;
  const auto stave = m_env.AddStave("Upper");
  EXPECT_EQ(FrameLineGap(&m_context), 10);
  EXPECT_EQ(FrameLineGap(nullptr), 0);
  const auto tempo = std::make_shared<Tempo>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 120);
  EXPECT_EQ(tempo->GetExtents(), (geom::Rect<int>{-20, -20, 20, 20}));
  EXPECT_EQ(MakeTimeSig(0, 4, 4)->GetExtents(), (geom::Rect<int>{-10, -20, 10, 20}));
  // A numerator of two digits doubles the half width from one line gap to two; the height stays at
  // two gaps each way.
  EXPECT_EQ(MakeTimeSig(0, 12, 8)->GetExtents(), (geom::Rect<int>{-20, -20, 20, 20}));
  const auto clef = std::make_shared<Clef>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, stave, 0,
                                           ClefType::Treble, 100);
  EXPECT_EQ(clef->GetExtents(), (geom::Rect<int>{0, -40, 40, 40}));
  const auto keySig = std::make_shared<KeySig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, stave, 0,
                                               KeySigDetails(KeySigType::EFlatMajor, KeySigMode::Major), 0);
  EXPECT_EQ(keySig->GetExtents(), (geom::Rect<int>{-5, -40, 35, 40}));
  m_context.lineGap = 7;
  EXPECT_EQ(tempo->GetExtents(), (geom::Rect<int>{-14, -14, 14, 14})) << "read afresh each time";
  // With no context the line gap counts as 0, which collapses the box to nothing instead of
  // failing.
  const auto noContext = std::make_shared<Tempo>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 120);
  EXPECT_EQ(noContext->GetExtents(), (geom::Rect<int>{0, 0, 0, 0}));
}

TEST_F(ScoreObjectFrameProperties, KeyCancellationFollowsTheDisplaySetting) {
  EXPECT_FALSE(FrameCancelKeySignatures(nullptr));
  EXPECT_FALSE(FrameCancelKeySignatures(&m_context));
  m_context.displayIni.cancelKeySignatures = 1;
  EXPECT_TRUE(FrameCancelKeySignatures(&m_context));
}

}  // namespace
}  // namespace qv
