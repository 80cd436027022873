/*
 * Checks aftertouch samples, each a tick with a pressure, as text, as single objects and as the
 * list a note holds. The parser turns hexadecimal text into a list, and the editor's text reads
 * back to the same samples. A note takes a new list whole: it compares the samples first, and
 * takes an undo copy and sends a notice just when one differs. The undo tests rely on
 * StartOperation to mark where one step ends and the next begins.
 */
#include "qvcleancore/notes/aftertouch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "qvcleancore/undo/iundo.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

using Samples = std::vector<std::pair<Tick, int>>;

// Plain pairs compare tick and pressure alone, and they keep the order and any repeated ticks of
// the list.
Samples ToPairs(const AfterTouchList& list) {
  Samples pairs;
  for (const AfterTouch& sample : list) {
    pairs.emplace_back(sample.GetTick(), sample.GetPressure());
  }
  return pairs;
}

TEST(AfterTouchText, TokensWithAColonBecomeSamplesInTextOrder) {
  // Both numbers are hexadecimal, with or without leading zeros or 0x: 1E0 is 480. The pressure
  // keeps its low eight bits, so 140 becomes 40, which is 64. Order and repeated ticks stay as
  // written.
  const struct {
    const char* text;
    Samples samples;
  } cases[] = {
      {"01E0:40 0000:7F", {{480, 64}, {0, 127}}},
      {"1E0:140", {{480, 64}}},
      // A hyphen separates tokens; a token without a colon makes no sample.
      {"0010:05,0020:06;0030-07", {{16, 5}, {32, 6}}},
      {"0:1FF", {{0, 255}}},
      {"0x10:5\t20:6", {{16, 5}, {32, 6}}},
      {"10:05 10:06", {{16, 5}, {16, 6}}},
      {"", {}},
      {" ,; -", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToPairs(ParseAfterTouchList(c.text)), c.samples) << c.text;
  }
}

TEST(AfterTouchText, ATokenThatIsNoNumberFailsTheWholeText) {
  EXPECT_THROW(ParseAfterTouchList("0010:05 zz:05"), std::invalid_argument);
  EXPECT_THROW(ParseAfterTouchList("0010:05 0020:"), std::invalid_argument);
  // A token without a colon makes no sample but must still be a number: 0030 is skipped above,
  // while zz fails here.
  EXPECT_THROW(ParseAfterTouchList("0010:05 zz"), std::invalid_argument);
  // Beyond the 32-bit tick, on every platform (long is 64-bit on Linux).
  EXPECT_THROW(ParseAfterTouchList("100000000:05"), std::out_of_range);
  // The pressure has to fit before it is cut to eight bits, so this does not turn into 0.
  EXPECT_THROW(ParseAfterTouchList("10:100000000"), std::out_of_range);

  AfterTouchList list{AfterTouch(1, 2)};
  EXPECT_THROW(AppendAfterTouchFromToken("q:1", list), std::invalid_argument);
  // The token that failed added nothing, and the earlier sample is still there.
  EXPECT_EQ(ToPairs(list), (Samples{{1, 2}}));
}

TEST(AfterTouchText, TheEditorsTextReadsBackToTheSameSamples) {
  const AfterTouchList list{AfterTouch(480, 64), AfterTouch(0, 127), AfterTouch(0x12345, 5)};
  const std::string text = AfterTouchListToText(list);
  // Ticks are padded to four digits and pressures to two, but a longer tick such as 12345 is
  // written in full. A space follows each sample, the last one included.
  EXPECT_EQ(text, "01E0:40 0000:7F 12345:05 ");
  EXPECT_EQ(ToPairs(ParseAfterTouchList(text)), ToPairs(list));
}

TEST(AfterTouchSample, IsAPersistableOutsideEverySongList) {
  AfterTouch sample(480, 64);
  EXPECT_EQ(sample.GetId(), 0u);
  EXPECT_EQ(sample.GetLastOpCount(), 0);
  sample.SetId(0x100000000ull + 12);
  // The hash is the low 32 bits of the id, so the part above them drops out and 12 remains.
  EXPECT_EQ(sample.hashValue(), 12u);
  EXPECT_EQ(sample.GetListType(), ListType::None);
  EXPECT_EQ(sample.GetClassId(), 257);
  EXPECT_EQ(sample.GetObjectType(), ObjectType::AfterTouch);
  EXPECT_EQ(sample.GetTypeName(), "aftertouch");
  EXPECT_EQ(sample.GetDisplayName(), "Aftertouch");
  EXPECT_TRUE(sample.IsLastOpCount(0));
  sample.SetId(12);
  EXPECT_EQ(sample.GetProperties(), (PropertyMap{{"id", "12"}, {"m_pressure", "64"}, {"m_tick", "480"}}));
  EXPECT_EQ(AfterTouch::ToProperty(sample), (std::pair<std::string, std::string>{"480", "64"}));
  AfterTouch other(0, 0);
  other.SetId(12);
  EXPECT_TRUE(sample.IsSameObject(other));
}

class NoteAfterTouchTest : public test::NoteFixture {
 protected:
  std::size_t UndoRecords() const { return m_env.undoManager.GetUndo()->GetUndoCount(); }
};

TEST_F(NoteAfterTouchTest, ReplacingTheListTakesOneUndoCopyAndOneNoticeOnlyWhenASampleDiffers) {
  const auto note = AddNote(960, 35, 480);
  // The count of undo records is read after the operation starts, so the later differences come
  // from changing the list alone.
  StartOperation();
  test::RecordingSubscriber recorder(m_env.notifier);
  const std::size_t before = UndoRecords();

  note->SetAfterTouch(ParseAfterTouchList(""));
  EXPECT_EQ(recorder.Count(), 0u) << "an empty text on an empty list changes nothing";
  EXPECT_EQ(UndoRecords(), before);

  note->SetAfterTouch(ParseAfterTouchList("0010:05 0020:06"));
  // Different spelling, same values: 10:5 and 0010:05 are both tick 16 with pressure 5.
  note->SetAfterTouch(ParseAfterTouchList("10:5,20:6"));
  ASSERT_EQ(recorder.Actions().size(), 1u) << "the same ticks and pressures publish nothing";
  EXPECT_EQ(note->GetAfterTouchCount(), 2u);
  EXPECT_EQ(UndoRecords(), before + 1);

  StartOperation();
  const std::size_t second = UndoRecords();
  note->SetAfterTouch(ParseAfterTouchList("0010:05 0020:07"));
  note->SetAfterTouch(ParseAfterTouchList("0010:05 0020:08"));
  EXPECT_EQ(recorder.Actions().size(), 3u);
  EXPECT_EQ(ToPairs(note->GetAfterTouch()), (Samples{{16, 5}, {32, 8}}));
  EXPECT_EQ(UndoRecords(), second + 1) << "one copy per operation";

  // One undo passes over both changes of the second operation: it goes from 8 straight back to 6
  // and never shows 7.
  m_env.song->Undo();
  EXPECT_EQ(ToPairs(note->GetAfterTouch()), (Samples{{16, 5}, {32, 6}}));
  m_env.song->Undo();
  EXPECT_EQ(note->GetAfterTouchCount(), 0u);
  m_env.song->Redo();
  EXPECT_EQ(ToPairs(note->GetAfterTouch()), (Samples{{16, 5}, {32, 6}}));
}

TEST_F(NoteAfterTouchTest, ALockedTrackKeepsTheList) {
  const auto note = AddNote(0, 35, 480);
  m_track->SetEditable(false);
  note->SetAfterTouch(ParseAfterTouchList("10:05"));
  EXPECT_EQ(note->GetAfterTouchCount(), 0u);
}

TEST_F(NoteAfterTouchTest, PropertiesListOneEntryPerTickTheFirstSampleWinning) {
  const auto note = AddNote(0, 35, 480);
  note->SetAfterTouch({AfterTouch(16, 5), AfterTouch(16, 9), AfterTouch(32, 6)});
  // The tick in decimal is the property key, so the second sample at tick 16 has no place of its
  // own.
  const PropertyMap properties = note->GetProperties();
  EXPECT_EQ(properties.at("16"), "5");
  EXPECT_EQ(properties.at("32"), "6");
  EXPECT_EQ(note->GetAfterTouchCount(), 3u) << "the list keeps both samples";
  // 18 common keys, 10 of the note, 2 distinct ticks.
  EXPECT_EQ(properties.size(), 30u);
}

}  // namespace
}  // namespace qv
