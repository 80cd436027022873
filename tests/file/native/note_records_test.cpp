/*
 * Checks how notes become native records and how records become notes again, at the present
 * revision and at older ones. A saved record has 60 bytes, counted from its type word, and six
 * more for each after-touch entry; the byte offsets in the tests count from that word too. Reading
 * takes two lists in turn, one without a track and then one for the loading track, which is why an
 * end mark usually stands before the record. Older layouts are mostly made by cutting or patching
 * a present-day record, and the revision given to the reader decides what the same bytes mean.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "file/native/note_records.h"
#include "tests/file/native/object_record_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using native::AccentFromFileValue;
using native::AccentToFileValue;

// Two sets of objects are in play: m_env, m_track and m_stave belong to the saving side, while
// m_loaded, m_loadTrack and m_loadStave receive what is read. Loaded notes gather in one song for
// the length of a test.
class NoteRecordsTest : public ObjectRecordFixture {
 protected:
  // A note with every field away from its default.
  std::shared_ptr<Note> AddRichNote(const AfterTouchList& afterTouch) {
    ObjectAttributes attributes;
    attributes.accidental = Accidental::DoubleFlat;
    attributes.isEditable = false;
    auto note = Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, 1234, 52,
                             700, 90, 33, 4, 2, Orientation::Down, true, HeadType::Moon, Accent::Tenuto, true,
                             attributes, AfterTouchList{}, 1, -15, 25, -7, Links{}, -3, true);
    note->SetAfterTouch(afterTouch);
    m_env.song->AddToList(note);
    return note;
  }
  // The bytes of the note records alone (after the connector end mark).
  static std::vector<std::uint8_t> NotePart(const std::vector<std::uint8_t>& saved) {
    // Cuts the two-byte mark off each end, so the input needs at least four bytes. A save without
    // any notes is just the two marks and gives an empty part.
    return {saved.begin() + 2, saved.end() - 2};
  }
  // One note record read at the revision from a body built by hand (type
  // word first).
  std::vector<std::shared_ptr<Note>> LoadRecord(const std::vector<std::uint8_t>& record, std::int32_t revision) {
    Bytes bytes;
    // The first mark closes the list without a track at once, so the record falls into the track's
    // list. The outcome of the load is not passed on; callers judge by the notes they get.
    bytes.U16(native::kEndMark).Append(record).U16(native::kEndMark);
    Load(bytes.Get(), revision);
    return LoadedNotes();
  }
};

TEST_F(NoteRecordsTest, ANoteWithAfterTouchRoundTripsFieldForField) {
  const AfterTouchList afterTouch = {AfterTouch(0, 10), AfterTouch(120, -20), AfterTouch(480, 127)};
  auto note = AddRichNote(afterTouch);
  ASSERT_TRUE(Load(Save()));
  const auto notes = LoadedNotes();
  ASSERT_EQ(notes.size(), 1u);
  const Note& loaded = *notes[0];
  EXPECT_EQ(loaded.GetTick(), 1234);
  EXPECT_EQ(loaded.GetPitch(), 52);
  EXPECT_EQ(loaded.GetDuration(), 700);
  EXPECT_EQ(loaded.GetVelocity(), 90);
  EXPECT_EQ(loaded.GetPatch(), 33);
  EXPECT_EQ(loaded.GetChannel(), 4);
  EXPECT_EQ(loaded.GetTripletFlag(), 2);
  EXPECT_EQ(loaded.GetOrientation(), static_cast<int>(Orientation::Down));
  EXPECT_TRUE(loaded.IsHeadFlipped());
  EXPECT_EQ(loaded.GetHeadType(), HeadType::Moon);
  EXPECT_EQ(loaded.GetAccent(), Accent::Tenuto);
  EXPECT_TRUE(loaded.GetShowAccidental());
  EXPECT_EQ(loaded.GetAccidental(), note->GetAccidental());
  EXPECT_EQ(loaded.GetGraceType(), 1);
  EXPECT_EQ(loaded.GetPlayTickOffset(), -15);
  EXPECT_EQ(loaded.GetPlayDurationTickOffset(), 25);
  EXPECT_EQ(loaded.GetXAdjust(), -7);
  EXPECT_EQ(loaded.GetAccidentalOffset(), -3);
  EXPECT_TRUE(loaded.IsTailHidden());
  // Stave and track must be the loading side's own objects, not those the note was saved from.
  EXPECT_EQ(loaded.GetStave(), m_loadStave);
  EXPECT_EQ(loaded.GetTrack(), m_loadTrack);
  ASSERT_EQ(loaded.GetAfterTouchCount(), 3u);
  for (std::size_t i = 0; i < afterTouch.size(); ++i) {
    EXPECT_EQ(loaded.GetAfterTouch()[i].GetTick(), afterTouch[i].GetTick()) << i;
    EXPECT_EQ(loaded.GetAfterTouch()[i].GetPressure(), afterTouch[i].GetPressure()) << i;
  }
  EXPECT_EQ(m_counts["Note"], 1u);
}

TEST_F(NoteRecordsTest, ARecordIsSixtyBytesPlusSixPerAfterTouchEntry) {
  AddNote(0, 40, 240);
  EXPECT_EQ(NotePart(Save()).size(), 60u);
  AddRichNote({AfterTouch(0, 1), AfterTouch(1, 2), AfterTouch(2, 3)});
  // The second save holds both notes: 60 bytes for the plain one and 60 + 3 * 6 = 78 for the one
  // with three entries.
  EXPECT_EQ(NotePart(Save()).size(), 60u + 78u);
}

TEST_F(NoteRecordsTest, AFilterWithoutAfterTouchWritesTheCountZero) {
  AddRichNote({AfterTouch(0, 1), AfterTouch(1, 2)});
  Filter::Flags flags;
  // These flags let the note through but not its after-touch. The count word at offset 58 must
  // then be 0 and no entries may follow; a count of 2 without entries would make a reader take the
  // next bytes for after-touch.
  flags.set(2).set(3).set(25);
  const Filter filter(flags, Filter::ControlChanges().set());
  const auto part = NotePart(Save(&filter));
  ASSERT_EQ(part.size(), 60u);
  EXPECT_EQ(part[58] | (part[59] << 8), 0);
}

TEST_F(NoteRecordsTest, WritingDropsNotesWithoutStaveTwiceOfferedOrFilteredOut) {
  LogCapture log;
  auto loose = Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                            std::weak_ptr<IStave>(), 0, 40, 240, 100, Note::kTrackPatch, 255, 0, Orientation::Up,
                            false, HeadType::Normal, Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0,
                            0, 0, Links{}, 0, false);
  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  native::SaveNote(context, loose, 0);
  // Nothing at all is written for a note without a stave, not even the type word, so the records
  // around it stay readable.
  EXPECT_EQ(out.Size(), 0u);
  EXPECT_TRUE(log.Contains(spdlog::level::info, "cannot save note with no stave"));

  auto note = AddNote(0, 40, 240);
  native::SaveNote(context, note, 0);
  // The second call with the same context adds nothing, so the output stays at one record of 60
  // bytes.
  native::SaveNote(context, note, 0);
  EXPECT_EQ(out.Size(), 60u);

  Filter::Flags noNotes;
  noNotes.set(2).set(3);
  const Filter filter(noNotes, Filter::ControlChanges());
  // This save has its own output, and the note is in the song, so the empty part comes from the
  // filter and not from the repeat check.
  EXPECT_EQ(NotePart(Save(&filter)).size(), 0u);
}

TEST_F(NoteRecordsTest, ATickBeforeTheOffsetIsWrittenAsZero) {
  AddNote(100, 40, 240);
  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  // Tick 100 less the offset 500 would be -400. The four tick bytes after the type word must hold
  // 0 instead.
  context.tickOffset = 500;
  const auto part = NotePart(Save(context));
  ASSERT_EQ(part.size(), 60u);
  EXPECT_EQ(part[2] | (part[3] << 8) | (part[4] << 16) | (part[5] << 24), 0);
}

TEST_F(NoteRecordsTest, ValuesTooLargeForTheirWordsAreHeldAtTheRangeWithAWarning) {
  LogCapture log;
  auto note = AddNote(0, 40, 70000);
  const auto part = NotePart(Save());
  ASSERT_EQ(part.size(), 60u);
  // Not 70,000 - 65,536 = 4,464: a long note must not come back short.
  EXPECT_EQ(part[14] | (part[15] << 8), 0xFFFF);
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "cannot store duration 70000 of object id"));

  // Values are held at the nearer end of the range: -1 becomes 0 in an unsigned word and -40000
  // becomes -32768 in a signed one. 65535 is the largest unsigned word and passes unchanged.
  const std::uint16_t stored = native::FitU16(-1, "pitch", note->GetId());
  EXPECT_EQ(stored, 0);
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "cannot store pitch -1 of object id"));
  EXPECT_EQ(native::FitI16(-40000, "xAdjust", 1), -32768);
  EXPECT_EQ(native::FitU16(65535, "pitch", 1), 65535);
}

TEST_F(NoteRecordsTest, AccentsTravelThroughTheirFileValues) {
  struct Case {
    Accent accent;
    int fileValue;
  };
  const Case cases[] = {{Accent::None, 0},         {Accent::Staccato, 1}, {Accent::Staccatissimo, 2},
                        {Accent::Martelato, 3},    {Accent::Tenuto, 4},   {Accent::Marcato, 5},
                        {Accent::Invalid, 0xFFFF}};
  for (const Case& c : cases) {
    EXPECT_EQ(AccentToFileValue(static_cast<int>(c.accent)), c.fileValue) << static_cast<int>(c.accent);
    // Invalid is the one value that does not survive the trip: it is stored as 0xFFFF and read
    // back as 0. The unknown file value 6 also reads as 0.
    const int back = c.accent == Accent::Invalid ? 0 : static_cast<int>(c.accent);
    EXPECT_EQ(AccentFromFileValue(c.fileValue), back) << c.fileValue;
  }
  EXPECT_EQ(AccentFromFileValue(6), 0);
  EXPECT_EQ(native::AllAccents(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(NoteRecordsTest, HeadSymbolsAndHeadTypesShareTheHeadWord) {
  auto note = AddNote(0, 40, 240);
  note->SetHeadSymbol(300);
  // A symbol is stored with 0x4000 added: 300 is 0x12C, which gives 0x412C. A head type is stored
  // as its small plain number, so the two can share one word.
  EXPECT_EQ(native::HeadWordOf(*note), 0x412C);
  note->SetHeadType(HeadType::Moon);
  EXPECT_EQ(native::HeadWordOf(*note), 10);
  // Whichever is set last wins. Setting the symbol again replaces the Moon head, so after loading
  // the symbol is 300 and the type is Normal.
  note->SetHeadSymbol(300);
  ASSERT_TRUE(Load(Save()));
  ASSERT_EQ(LoadedNotes().size(), 1u);
  EXPECT_EQ(LoadedNotes()[0]->GetHeadSymbol(), 300);
  EXPECT_EQ(LoadedNotes()[0]->GetHeadType(), HeadType::Normal);
}

TEST_F(NoteRecordsTest, OldRevisionsReadTheirOwnLayouts) {
  struct Case {
    std::int32_t revision;
    std::uint16_t headWord;
    HeadType head;
  };
  // The same number means different heads on either side of revision 77: 5 is Normal at 76 but
  // Slash at 77, and Drum moves from 2 to 12.
  const Case heads[] = {{76, 5, HeadType::Normal}, {76, 2, HeadType::Drum}, {77, 5, HeadType::Slash},
                        {77, 12, HeadType::Drum}};
  for (const Case& c : heads) {
    auto record = NoteRecord({});
    record[54] = static_cast<std::uint8_t>(c.headWord);
    record[55] = 0;
    const auto notes = LoadRecord(record, c.revision);
    ASSERT_EQ(notes.size(), 1u) << c.revision;
    EXPECT_EQ(notes[0]->GetHeadType(), c.head) << c.revision << " " << c.headWord;
    // The next case loads into the same song; without clearing it the count would be 2.
    m_loaded.song->GetNoteList().clear();
  }
}

TEST_F(NoteRecordsTest, PitchesBeforeRevision61AreStored65Higher) {
  // Revision 60 and 61 bodies: 54 bytes after the type word.
  for (const auto& [revision, pitch] : {std::pair{60, 35}, std::pair{61, 100}}) {
    // The limit is raised so that the unshifted pitch 100 of revision 61 is accepted; otherwise
    // the range check could drop the note before its pitch is compared.
    HighestPitchLimit = 127;
    auto record = NoteRecord({.pitch = 100});
    // Keeps the type word and the 54 bytes of the older body, cutting the last four bytes of the
    // 60. The stored pitch is 100 both times: revision 60 reads 100 - 65 = 35, revision 61 reads
    // 100.
    record.resize(2 + 54);
    const auto notes = LoadRecord(record, revision);
    ASSERT_EQ(notes.size(), 1u) << revision;
    EXPECT_EQ(notes[0]->GetPitch(), pitch) << revision;
    m_loaded.song->GetNoteList().clear();
  }
}

TEST_F(NoteRecordsTest, ARevision58AccidentalWordHoldsShowAndOffset) {
  // Revision 58: tick, three signed words, six words, stave, seven links,
  // orientation, flipped, tripletFlag, grace, accidental word at 48; the
  // pitch is stored 65 higher.
  auto record = NoteRecord({.pitch = 40 + 65});
  record.resize(2 + 54);
  // The low byte is the show flag and the high byte a signed offset, so 0xFE reads as -2.
  record[48] = 0x01;
  record[49] = 0xFE;
  const auto notes = LoadRecord(record, 58);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0]->GetShowAccidental());
  EXPECT_EQ(notes[0]->GetAccidentalOffset(), -2);
}

TEST_F(NoteRecordsTest, TheStatusWordKeepsTheFirstAccidentalBit) {
  auto record = NoteRecord({});
  record[22] = 0x20;
  // 0x1820 is 0x1000 for hidden plus the accidental bits 0x0800 and 0x0020. The higher accidental
  // bit wins and gives 7; 0x2000 is clear, so the note stays editable.
  record[23] = 0x18;  // 0x1820
  const auto notes = LoadRecord(record, 78);
  ASSERT_EQ(notes.size(), 1u);
  const ObjectAttributes attributes = notes[0]->GetAccidental();
  EXPECT_EQ(static_cast<int>(attributes.accidental), 7);
  EXPECT_FALSE(attributes.isVisible);
  EXPECT_TRUE(attributes.isEditable);
  EXPECT_TRUE(attributes.isPrintable);
}

TEST_F(NoteRecordsTest, ANoteAboveTheHighestPitchIsReportedOnceAndNotAdded) {
  const auto notes = LoadRecord(NoteRecord({.pitch = 76}), 78);
  EXPECT_TRUE(notes.empty());
  // The exact count matters: a pitch checked at two stages of loading must not produce two
  // messages.
  ASSERT_EQ(m_errors.size(), 1u);
  EXPECT_EQ(m_errors[0].first, "Load File");
  EXPECT_EQ(m_errors[0].second, "Note out of range.");
}

TEST_F(NoteRecordsTest, ANoteOnAnEmptyStaveEntryIsReported) {
  // The record is sound except that its stave index leads to an entry with no stave. The note is
  // dropped with the same message as a pitch out of range.
  const auto notes = LoadRecord(NoteRecord({.stave = 7}), 78);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(CountErrors("Note out of range."), 1);
}

TEST_F(NoteRecordsTest, ANoteWithoutTrackIsReadWithoutTouchingATrack) {
  Bytes bytes;
  // No end mark comes first here, so the record itself lies in the list that is read without a
  // track. The note is still made, with a null track.
  bytes.Append(NoteRecord({})).U16(native::kEndMark);
  native::NativeInput in(bytes.Get());
  in.SetRevision(78);
  native::NativeReadContext context = ReadContext();
  ReadList(in, context, nullptr);
  EXPECT_TRUE(in.Good());
  ASSERT_EQ(LoadedNotes().size(), 1u);
  EXPECT_EQ(LoadedNotes()[0]->GetTrack(), nullptr);
}

TEST_F(NoteRecordsTest, ATrackThatRefusesChangesStillGetsItsNotesAndStaysSo) {
  m_loadTrack->SetEditable(false);
  ASSERT_TRUE(Load(Bytes().U16(native::kEndMark).Append(NoteRecord({})).U16(native::kEndMark).Get()));
  EXPECT_EQ(LoadedNotes().size(), 1u);
  // Loading has to get past the track's refusal and then leave it in force. Undo must be enabled
  // once the load is over as well.
  EXPECT_FALSE(m_loadTrack->IsEditable());
  EXPECT_TRUE(m_loaded.undoManager.IsUndoEnabled());
}

TEST_F(NoteRecordsTest, AfterTouchEntriesPastTheEndOfTheFileFailTheInputAndMakeNoNote) {
  Bytes bytes;
  // The count promises three entries, 18 bytes, but only one of six bytes follows and there is no
  // end mark. The load must fail as a whole rather than make a note with the one entry it could
  // read.
  bytes.U16(native::kEndMark).Append(NoteRecord({.afterTouchCount = 3})).I32(0).U16(5);
  EXPECT_FALSE(Load(bytes.Get()));
  EXPECT_TRUE(LoadedNotes().empty());
  // Undo has to be enabled after a failed load too, so the early way out needs the same clean-up
  // as the normal one.
  EXPECT_TRUE(m_loaded.undoManager.IsUndoEnabled());
}

TEST_F(NoteRecordsTest, OldRecordsWithoutTypeWordsAreNotesAtTheirTick) {
  // Revision 25: the tick word, then pitch, duration, velocity, patch,
  // channel, status and the stave word (14 bytes).
  Bytes bytes;
  bytes.U16(native::kEndMark);
  // The first word is the tick, where newer records have a type word; the other seven are the
  // 14-byte body. The pitch is stored 65 higher, as in other revisions before 61.
  bytes.U16(100).U16(40 + 65).U16(48).U16(90).U16(0).U16(255).U16(0).U16(0);
  bytes.U16(native::kEndMark);
  native::NativeInput in(bytes.Get());
  in.SetRevision(25);
  native::NativeReadContext context = ReadContext();
  // Ticks and durations are scaled by 960 / 48 = 20, so tick 100 becomes 2000 and duration 48
  // becomes 960. The pitch is not scaled, only lowered from 105 to 40.
  context.division = 48;  // 48 per crotchet read at 960
  context.crotchet = 960;
  ReadList(in, context, nullptr);
  ReadList(in, context, m_loadTrack);
  ASSERT_EQ(LoadedNotes().size(), 1u);
  EXPECT_EQ(LoadedNotes()[0]->GetTick(), 2000);
  EXPECT_EQ(LoadedNotes()[0]->GetDuration(), 960);
  EXPECT_EQ(LoadedNotes()[0]->GetPitch(), 40);
}

TEST_F(NoteRecordsTest, ALongDurationOfACoarseDivisionIsNotCutTo16Bits) {
  const auto record = NoteRecord({.duration = 10000});
  Bytes bytes;
  bytes.U16(native::kEndMark).Append(record).U16(native::kEndMark);
  native::NativeInput in(bytes.Get());
  in.SetRevision(78);
  native::NativeReadContext context = ReadContext();
  // The factor is 480 / 60 = 8, so the stored 10000 becomes 80000. The stored value fits a 16-bit
  // word but the result does not: scaling inside 16 bits would leave 80000 - 65536 = 14464.
  context.division = 60;  // 60 per crotchet read at 480
  context.crotchet = 480;
  ReadList(in, context, nullptr);
  ReadList(in, context, m_loadTrack);
  ASSERT_EQ(LoadedNotes().size(), 1u);
  EXPECT_EQ(LoadedNotes()[0]->GetDuration(), 80000);
}

}  // namespace
}  // namespace qv::test
