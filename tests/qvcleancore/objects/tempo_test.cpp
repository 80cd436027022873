/*
 * Checks tempo marks, which carry no track, stave or pitch and are filed in the song's globals
 * list under a key made from their tick. A mark is made either directly, where any number is
 * stored, or from a MIDI set-tempo event, where microseconds per crotchet are turned into
 * crotchets per minute and zero is refused with an error. The last check files a mark in the song
 * and undoes a move, which needs the value and the list key to return together.
 */
#include "qvcleancore/objects/tempo.h"

#include <gtest/gtest.h>

#include "tests/support/test_score_object.h"

namespace qv {
namespace {

class TempoTest : public ::testing::Test {
 protected:
  Expected<std::shared_ptr<Tempo>> FromMidi(std::uint32_t microseconds) {
    return Tempo::CreateFromMidiEvent(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 960, microseconds);
  }

  test::TestSongEnvironment m_env;
};

TEST_F(TempoTest, AMarkHasItsConstantsAndListsItsTempo) {
  const auto tempo = std::make_shared<Tempo>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 480, 96);
  EXPECT_EQ(tempo->GetListType(), ListType::GlobalsList);
  EXPECT_EQ(tempo->GetClassId(), 335);
  EXPECT_EQ(tempo->GetObjectType(), ObjectType::Tempo);
  EXPECT_EQ(tempo->GetTypeName(), "Tempo");
  EXPECT_EQ(tempo->GetDisplayName(), "Tempo");
  EXPECT_EQ(tempo->GetCategory(), 0);
  EXPECT_EQ(tempo->GetDisplayObjectType(), DisplayObjectType::Tempo);
  EXPECT_FALSE(tempo->OccupiesSpace());
  EXPECT_EQ(tempo->GetSpace(), 1);
  EXPECT_EQ(tempo->GetEditFields(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_FALSE(tempo->IsTieable());
  EXPECT_EQ(tempo->hashValue(), 480u * 200u + 299u);
  EXPECT_EQ(Tempo::ExtentsForLineGap(10), (geom::Rect<int>{-20, -20, 20, 20}));

  const PropertyMap properties = tempo->GetProperties();
  // The 18 common entries plus tempo.
  EXPECT_EQ(properties.size(), 19u);
  EXPECT_EQ(properties.at("tick"), "480");
  EXPECT_EQ(properties.at("tempo"), "96");
  EXPECT_EQ(properties.at("pitch"), "-1");
  EXPECT_EQ(properties.at("objectType"), "Tempo");
  EXPECT_EQ(properties.at("track"), "<unknown>");
  EXPECT_EQ(properties.at("stave"), "<unknown>");
}

TEST_F(TempoTest, AnyTempoIsStoredAsItComes) {
  // The constructor and the setter check no range, so zero and negative tempos stay as given. Code
  // that divides by a tempo cannot rely on it being positive.
  const auto tempo = std::make_shared<Tempo>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 0);
  EXPECT_EQ(tempo->GetTempo(), 0);
  tempo->SetTempo(-40);
  EXPECT_EQ(tempo->GetTempo(), -40);
  EXPECT_EQ(tempo->GetProperties().at("tempo"), "-40");
}

TEST_F(TempoTest, AMidiSetTempoEventGivesTheNearestCrotchetsPerMinuteAndZeroMicrosecondsIsRefused) {
  // The tempo is 60000000 divided by the microseconds, rounded to nearest. 3529412 gives
  // 16.999999, which truncation would turn into 16 instead of 17, and 120000001 falls just under
  // one half and becomes 0.
  const struct {
    std::uint32_t microseconds;
    int tempo;
  } cases[] = {{500000, 120}, {600000, 100},        {1, 60000000},       {0xFFFFFF, 4},
               {3529412, 17}, {3529411, 17},        {60000001, 1},       {0xFFFFFFFF, 0},
               {500001, 120}, {120000001, 0}};
  for (const auto& c : cases) {
    const auto tempo = FromMidi(c.microseconds);
    ASSERT_TRUE(tempo) << c.microseconds;
    EXPECT_EQ(tempo.value()->GetTempo(), c.tempo) << c.microseconds;
    EXPECT_EQ(tempo.value()->GetTick(), 960);
  }
  // Zero would be a division by zero, so the result carries an error naming the tick instead of a
  // mark.
  const auto refused = FromMidi(0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "tempo at tick 960 refused: 0 microseconds per crotchet");
}

TEST_F(TempoTest, UndoingATickChangeFilesTheMarkUnderItsOldTick) {
  const auto tempo = std::make_shared<Tempo>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 480, 120);
  m_env.song->AddToList(tempo);
  m_env.song->StartNewOperation("Move tempo", 1);
  tempo->SetTick(1920);
  tempo->SetTempo(90);
  m_env.song->Undo();
  EXPECT_EQ(tempo->GetTick(), 480);
  EXPECT_EQ(tempo->GetTempo(), 120);
  bool found = false;
  // The list is searched by object, not by key, so an entry left under the key for 1920 (384299)
  // would still be met and fail the comparison with 480 * 200 + 299 = 96299. The flag catches the
  // case where the mark is not in the list at all.
  for (const auto& [key, object] : m_env.song->GetGlobalsList()) {
    if (object == tempo) {
      found = true;
      EXPECT_EQ(key, tempo->hashValue());
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace qv
