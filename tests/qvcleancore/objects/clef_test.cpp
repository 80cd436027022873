/*
 * Checks clefs on a stave: the name and middle C offset of each clef type, the values a new clef
 * reports, and what undo and redo bring back. The fixture builds one song environment with a stave
 * named Upper, and Add puts each clef into the song, so the undo test can also read the key under
 * which the song files it.
 */
#include "qvcleancore/objects/clef.h"

#include <gtest/gtest.h>

#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

// Types 7, 9 and -1 fall outside the table and give an empty name and offset 0. Drum has offset 0
// as well, so only the name tells it from an unknown type. The octave clefs lie seven steps from
// their plain forms: 6 - 7 = -1 and -6 + 7 = 1.
TEST(ClefType, NamesAndMiddleCOffsetsCoverTheSevenClefs) {
  const struct {
    int type;
    const char* name;
    int midC;
  } cases[] = {{0, "Treble", 6},     {1, "Bass", -6},   {2, "Alto", 0}, {3, "Tenor", -2}, {4, "Drum", 0},
               {5, "Treble8vb", -1}, {6, "Bass8va", 1}, {7, "", 0},     {9, "", 0},       {-1, "", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ClefTypeName(ClefType{c.type}), c.name) << c.type;
    EXPECT_EQ(ClefMidCOffset(ClefType{c.type}), c.midC) << c.type;
  }
}

class ClefTest : public ::testing::Test {
 protected:
  ClefTest() { m_stave = m_env.AddStave("Upper"); }

  std::shared_ptr<Clef> Add(Tick tick, ClefType type, int scale) {
    auto clef =
        std::make_shared<Clef>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave, tick, type, scale);
    m_env.song->AddToList(clef);
    return clef;
  }

  test::TestSongEnvironment m_env;
  test::RecordingSubscriber m_recorder{m_env.notifier};
  std::shared_ptr<Stave> m_stave;
};

TEST_F(ClefTest, AStavesFirstClefIsKeyedAtTheStartOfTheList) {
  const auto clef = Add(0, ClefType::Treble, 100);
  EXPECT_EQ(clef->hashValue(), 299u);
  EXPECT_EQ(clef->GetProperties().at("scalePercent"), "100");
  EXPECT_EQ(Clef::ExtentsForLineGap(10), (geom::Rect<int>{0, -40, 40, 40}));
  clef->SetClef(ClefType{9});
  EXPECT_EQ(clef->GetProperties().at("clef"), "");
  EXPECT_EQ(clef->GetClef(), ClefType{9}) << "stored as it comes";
}

TEST_F(ClefTest, UndoingAMovePutsTheClefBackAtItsTickAndStave) {
  const auto clef = Add(960, ClefType::Bass, 80);
  const auto lower = m_env.AddStave("Lower");
  // The operation is opened before the setters run, so that a single Undo takes back all four
  // changes.
  m_env.song->StartNewOperation("Move clef", 1);
  clef->SetTick(1920);
  clef->SetStave(lower);
  clef->SetClef(ClefType::Tenor);
  clef->SetScalePercent(60);

  m_env.song->Undo();
  EXPECT_EQ(clef->GetTick(), 960);
  EXPECT_EQ(clef->GetStave(), m_stave);
  EXPECT_EQ(clef->GetClef(), ClefType::Bass);
  EXPECT_EQ(clef->GetScalePercent(), 80);
  ASSERT_EQ(m_env.song->GetKeySigList().size(), 1u);
  // The list is keyed by the hash, which depends on the tick. Putting the tick back without filing
  // the clef again would leave it under the key for 1920.
  EXPECT_EQ(m_env.song->GetKeySigList().begin()->first, clef->hashValue());

  m_env.song->Redo();
  EXPECT_EQ(clef->GetTick(), 1920);
  EXPECT_EQ(clef->GetStave(), lower);
  EXPECT_EQ(clef->GetClef(), ClefType::Tenor);
}

}  // namespace
}  // namespace qv
