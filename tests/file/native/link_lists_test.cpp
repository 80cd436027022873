/*
 * Checks how the link words of note records become ties, slurs, triplets and beams in the loaded
 * song. A document here is a list of connector records with ids, an end mark, then note records
 * whose link words name those ids, with 255 for no link. The bytes come either from saving a built
 * song or from Records(), and Load() fills m_loaded, m_counts and m_errors. The tests then look at
 * the song, the counts and the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "file/native/link_lists.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/triplet.h"
#include "tests/file/native/object_record_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using native::kNoLink;

class LinkListsTest : public ObjectRecordFixture {
 protected:
  // The slur is the right link of the note it starts from and the left link of the note it ends
  // on. It must also be in the song's list, from which connector records are saved.
  std::shared_ptr<Slur> SlurNotes(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    auto slur = Slur::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, a, b, 0,
                             30, 40, 50);
    m_env.song->AddToList(slur);
    a->SetSlurRight(slur);
    b->SetSlurLeft(slur);
    return slur;
  }
  // The attributes come back from GetAccidental() on the triplet; 1, 11, 12 and 13 are its
  // orientation, start gap, end gap and mid offset.
  std::shared_ptr<Triplet> TripletOver(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b,
                                       ObjectAttributes attributes, int numberToShow) {
    auto triplet = Triplet::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, a,
                                   b, attributes, 1, 11, 12, 13, numberToShow);
    m_env.song->AddToList(triplet);
    a->SetTripletRight(triplet);
    b->SetTripletLeft(triplet);
    return triplet;
  }
  // Looks in the extras list, where connectors are filed, so one that was read but never filed
  // does not show up here.
  template <typename T>
  std::vector<std::shared_ptr<T>> Loaded() const {
    return ObjectsOf<T>(m_loaded.song->GetExtrasList());
  }
  // Word order is tie left, tie right, slur left, slur right, two triplet words, beam. Links7(1,
  // kNoLink) makes a note that ends tie 1 and has no other link.
  static std::vector<std::uint16_t> Links7(std::uint16_t tieLeft, std::uint16_t tieRight, std::uint16_t beam = 255) {
    return {tieLeft, tieRight, 255, 255, 255, 255, beam};
  }
  // Connectors go first so that their ids are known when the notes are read. In a connector record
  // the first number is the kind, 7 for a tie, 8 for a slur, 9 for a beam, and the second is the
  // id.
  std::vector<std::uint8_t> Records(const std::vector<std::vector<std::uint8_t>>& connectors,
                                    const std::vector<std::vector<std::uint8_t>>& notes) {
    Bytes bytes;
    for (const auto& record : connectors) {
      bytes.Append(record);
    }
    bytes.U16(native::kEndMark);
    for (const auto& record : notes) {
      bytes.Append(record);
    }
    bytes.U16(native::kEndMark);
    return bytes.Get();
  }
};

// Values differ from field to field, such as 7, 8 and 9 on the tie, so two fields swapped in a
// record would show up.
TEST_F(LinkListsTest, BeamTieSlurAndHiddenTripletRoundTripFieldForField) {
  std::vector<std::shared_ptr<Note>> notes;
  for (Tick tick = 0; tick < 9 * 240; tick += 240) {
    notes.push_back(AddNote(tick, 40 + static_cast<int>(tick / 240), 240));
  }
  auto beam = BeamNotes({notes[0], notes[1], notes[2], notes[3]});
  beam->SetLeftPitch(47);
  beam->SetRightPitch(49);
  auto tie = TieNotes(notes[4], notes[5]);
  tie->SetStartGap(7);
  tie->SetEndGap(8);
  tie->SetMidOffset(9);
  tie->SetStartHorizOffset(-12);
  tie->SetEndHorizOffset(14);
  auto slur = SlurNotes(notes[0], notes[3]);
  ObjectAttributes hidden;
  hidden.isVisible = false;
  auto triplet = TripletOver(notes[6], notes[8], hidden, 5);

  ASSERT_TRUE(Load(Save()));

  // Loaded notes come in tick order, so index i is the same note as on the saving side.
  const auto loadedNotes = LoadedNotes();
  ASSERT_EQ(loadedNotes.size(), 9u);
  const auto beams = Loaded<Beam>();
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_EQ(beams[0]->GetNoteCount(), 4u);
  EXPECT_EQ(beams[0]->GetLeftPitch(), 47);
  EXPECT_EQ(beams[0]->GetRightPitch(), 49);
  // The test never chose this orientation, so it is compared with the saved beam and not with a
  // literal.
  EXPECT_EQ(beams[0]->GetOrientation(), beam->GetOrientation());
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(loadedNotes[i]->GetBeam(), beams[0]) << i;
  }

  const auto ties = Loaded<Tie>();
  ASSERT_EQ(ties.size(), 1u);
  EXPECT_EQ(ties[0]->GetTieFrom(), loadedNotes[4]);
  EXPECT_EQ(ties[0]->GetTieTo(), loadedNotes[5]);
  EXPECT_EQ(loadedNotes[4]->GetTieRight(), ties[0]);
  EXPECT_EQ(loadedNotes[5]->GetTieLeft(), ties[0]);
  EXPECT_EQ(ties[0]->GetOrientation(), tie->GetOrientation());
  EXPECT_EQ(ties[0]->GetStartGap(), 7);
  EXPECT_EQ(ties[0]->GetEndGap(), 8);
  EXPECT_EQ(ties[0]->GetMidOffset(), 9);
  EXPECT_EQ(ties[0]->GetStartHorizOffset(), -12);
  EXPECT_EQ(ties[0]->GetEndHorizOffset(), 14);

  const auto slurs = Loaded<Slur>();
  ASSERT_EQ(slurs.size(), 1u);
  EXPECT_EQ(slurs[0]->GetTieFrom(), loadedNotes[0]);
  EXPECT_EQ(slurs[0]->GetTieTo(), loadedNotes[3]);
  EXPECT_EQ(slurs[0]->GetOrientation(), 0);
  EXPECT_EQ(slurs[0]->GetStartGap(), 30);
  EXPECT_EQ(slurs[0]->GetEndGap(), 40);
  EXPECT_EQ(slurs[0]->GetMidOffset(), 50);

  const auto triplets = Loaded<Triplet>();
  ASSERT_EQ(triplets.size(), 1u);
  EXPECT_EQ(triplets[0]->GetTieFrom(), loadedNotes[6]);
  EXPECT_EQ(triplets[0]->GetTieTo(), loadedNotes[8]);
  EXPECT_EQ(loadedNotes[6]->GetTripletRight(), triplets[0]);
  EXPECT_EQ(loadedNotes[8]->GetTripletLeft(), triplets[0]);
  EXPECT_EQ(triplets[0]->GetNumberToShow(), 5);
  EXPECT_FALSE(triplets[0]->GetAccidental().isVisible);
  EXPECT_EQ(triplets[0]->GetOrientation(), 1);
  EXPECT_EQ(triplets[0]->GetStartGap(), 11);
  EXPECT_EQ(triplets[0]->GetEndGap(), 12);
  EXPECT_EQ(triplets[0]->GetMidOffset(), 13);

  // A connector counts once, although two notes name the tie and four name the beam.
  EXPECT_EQ(m_counts["Note"], 9u);
  EXPECT_EQ(m_counts["Beam"], 1u);
  EXPECT_EQ(m_counts["Ties"], 1u);
  EXPECT_EQ(m_counts["Slurs"], 1u);
  EXPECT_EQ(m_counts["Triplets"], 1u);
  EXPECT_TRUE(m_errors.empty());
  EXPECT_EQ(triplet->GetNumberToShow(), 5);
  EXPECT_NE(slur, nullptr);
}

// The note at 480 is read first and takes the tie as its end, before the start is known. The
// second note must find the same tie and not file it again.
TEST_F(LinkListsTest, ATieWhoseEndNoteComesFirstIsAddedOnceAndJoinsBothNotes) {
  const auto bytes = Records({ConnectorRecord(7, 1)}, {NoteRecord({.tick = 480, .links = Links7(1, kNoLink)}),
                                                       NoteRecord({.tick = 0, .links = Links7(kNoLink, 1)})});
  ASSERT_TRUE(Load(bytes));
  const auto ties = Loaded<Tie>();
  ASSERT_EQ(ties.size(), 1u);
  EXPECT_EQ(m_counts["Ties"], 1u);
  const auto notes = LoadedNotes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(ties[0]->GetTieFrom(), notes[0]);
  EXPECT_EQ(ties[0]->GetTieTo(), notes[1]);
}

// As stored, the tie runs from 960 to 480. Turning it round also moves the links: the note at 480
// trades its left link for a right one, and the note at 960 the reverse. Swapping only the tie's
// ends would leave it disagreeing with its notes.
TEST_F(LinkListsTest, ATieStoredBackwardsIsTurnedRoundWithTheLinksOfBothNotes) {
  // The note at 960 claims the start, the note at 480 the end.
  const auto bytes = Records({ConnectorRecord(7, 1)}, {NoteRecord({.tick = 960, .links = Links7(kNoLink, 1)}),
                                                       NoteRecord({.tick = 480, .links = Links7(1, kNoLink)})});
  ASSERT_TRUE(Load(bytes));
  const auto ties = Loaded<Tie>();
  ASSERT_EQ(ties.size(), 1u);
  const auto notes = LoadedNotes();
  ASSERT_EQ(notes.size(), 2u);
  const auto& early = notes[0];
  const auto& late = notes[1];
  ASSERT_EQ(early->GetTick(), 480);
  EXPECT_EQ(ties[0]->GetTieFrom(), early);
  EXPECT_EQ(ties[0]->GetTieTo(), late);
  EXPECT_EQ(early->GetTieRight(), ties[0]);
  EXPECT_EQ(early->GetTieLeft(), nullptr);
  EXPECT_EQ(late->GetTieLeft(), ties[0]);
  EXPECT_EQ(late->GetTieRight(), nullptr);
}

// The turning round is for ties. A slur from 960 to 480 keeps that direction, so code that walks
// slurs cannot assume that the first end has the lower tick.
TEST_F(LinkListsTest, ASlurStoredBackwardsIsNotTurnedRound) {
  const std::vector<std::uint16_t> slurRight = {255, 255, 255, 1, 255, 255, 255};
  const std::vector<std::uint16_t> slurLeft = {255, 255, 1, 255, 255, 255, 255};
  const auto bytes = Records({ConnectorRecord(8, 1)}, {NoteRecord({.tick = 960, .links = slurRight}),
                                                       NoteRecord({.tick = 480, .links = slurLeft})});
  ASSERT_TRUE(Load(bytes));
  const auto slurs = Loaded<Slur>();
  ASSERT_EQ(slurs.size(), 1u);
  EXPECT_EQ(slurs[0]->GetTieFrom()->GetTick(), 960);
  EXPECT_EQ(slurs[0]->GetTieTo()->GetTick(), 480);
}

TEST_F(LinkListsTest, LinkWordsThatNameNothingOrTheWrongKindLeaveNoLink) {
  LogCapture log;
  // Tie-left 2 names the beam (no message); tie-right 9 names nothing; the
  // beam word 77 names nothing.
  const auto bytes = Records({ConnectorRecord(9, 2, {40, 40, 0})}, {NoteRecord({.links = Links7(2, 9, 77)})});
  ASSERT_TRUE(Load(bytes));
  const auto notes = LoadedNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->GetTieLeft(), nullptr);
  EXPECT_EQ(notes[0]->GetTieRight(), nullptr);
  EXPECT_EQ(notes[0]->GetBeam(), nullptr);
  EXPECT_EQ(CountErrors("Note Tie Left Not Stored."), 1);
  EXPECT_EQ(m_errors.size(), 1u);
  // The missing beam goes to the log alone; m_errors stays at the one entry checked above.
  EXPECT_TRUE(log.Contains(spdlog::level::err, "missing beam id 77 while loading file"));
  // Named ties that none resolved still show in the counts.
  ASSERT_TRUE(m_counts.contains("Ties"));
  // This read comes after contains because operator[] would itself create a zero entry.
  EXPECT_EQ(m_counts["Ties"], 0u);
  EXPECT_TRUE(Loaded<Tie>().empty());
}

// Claims are settled in record order: the note at 240 takes the end, and the note at 480 loads
// without a link and without an error.
TEST_F(LinkListsTest, OnlyTheFirstOfTwoNotesClaimingOneEndGetsTheLink) {
  const auto bytes = Records({ConnectorRecord(7, 1)}, {NoteRecord({.tick = 0, .links = Links7(kNoLink, 1)}),
                                                       NoteRecord({.tick = 240, .links = Links7(1, kNoLink)}),
                                                       NoteRecord({.tick = 480, .links = Links7(1, kNoLink)})});
  ASSERT_TRUE(Load(bytes));
  const auto notes = LoadedNotes();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_NE(notes[1]->GetTieLeft(), nullptr);
  EXPECT_EQ(notes[2]->GetTieLeft(), nullptr);
  EXPECT_TRUE(m_errors.empty());
}

// Both words name tie 1. The left link is kept and the right one refused, so the tie stays in the
// song with an end but a null start.
TEST_F(LinkListsTest, ATieCannotStartAndEndAtTheSameNote) {
  const auto bytes = Records({ConnectorRecord(7, 1)}, {NoteRecord({.links = Links7(1, 1)})});
  ASSERT_TRUE(Load(bytes));
  const auto notes = LoadedNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0]->GetTieLeft(), nullptr);
  EXPECT_EQ(notes[0]->GetTieRight(), nullptr);
  const auto ties = Loaded<Tie>();
  ASSERT_EQ(ties.size(), 1u);
  EXPECT_EQ(ties[0]->GetTieFrom(), nullptr);
}

// A beam needs at least two notes. Taking it out of the song also has to clear the note's pointer,
// or the note would refer to a beam the song no longer lists.
TEST_F(LinkListsTest, ABeamLeftWithOneNoteIsRemovedWithAWarning) {
  LogCapture log;
  const auto bytes = Records({ConnectorRecord(9, 1, {40, 40, 0})}, {NoteRecord({.links = Links7(255, 255, 1)})});
  ASSERT_TRUE(Load(bytes));
  EXPECT_TRUE(Loaded<Beam>().empty());
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "1 unused beams found in list"));
  const auto notes = LoadedNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->GetBeam(), nullptr);
}

// Two notes are enough to keep a beam. The check then reports at info level, not as a warning.
TEST_F(LinkListsTest, AWholeBeamLeavesNoUnusedBeamsMessage) {
  LogCapture log;
  const auto bytes = Records({ConnectorRecord(9, 1, {40, 40, 0})}, {NoteRecord({.links = Links7(255, 255, 1)}),
                                                                    NoteRecord({.tick = 120, .links = Links7(255, 255, 1)})});
  ASSERT_TRUE(Load(bytes));
  ASSERT_EQ(Loaded<Beam>().size(), 1u);
  EXPECT_EQ(Loaded<Beam>()[0]->GetTrack(), m_loadTrack);
  EXPECT_TRUE(log.Contains(spdlog::level::info, "no unused beams found in list"));
  EXPECT_EQ(m_counts["Beam"], 1u);
}

TEST_F(LinkListsTest, ABeamWhoseFirstNoteIsRefusedIsFiledOnce) {
  // The first note lies above the pitch limit and is refused after its
  // links were read: the beam is still empty when the next note claims it.
  const auto bytes = Records({ConnectorRecord(9, 1, {40, 40, 0})},
                             {NoteRecord({.pitch = 200, .links = Links7(255, 255, 1)}),
                              NoteRecord({.tick = 120, .links = Links7(255, 255, 1)}),
                              NoteRecord({.tick = 240, .links = Links7(255, 255, 1)})});
  ASSERT_TRUE(Load(bytes));
  ASSERT_EQ(LoadedNotes().size(), 2u);
  ASSERT_EQ(Loaded<Beam>().size(), 1u);
  EXPECT_EQ(m_counts["Beam"], 1u);
}

TEST_F(LinkListsTest, ARevision44NoteHasThreeLinkWords) {
  // Revision 44 bodies are 30 bytes: tick, six words, stave word, tie left,
  // tie right, beam, orientation, flipped, after-touch count.
  Bytes bytes;
  // A record is the two-byte type word and a 30-byte body. PadTo counts from the start of the
  // buffer, hence 32 after the first record and 64 after the second.
  bytes.U16(7).U16(1).PadTo(32);
  bytes.U16(8).U16(2).PadTo(64);
  bytes.U16(native::kEndMark);
  // Pitches of revisions before 61 are stored 65 higher.
  bytes.U16(15).I32(0).U16(40 + 65).U16(240).U16(100).U16(0).U16(255).U16(0).U16(0);
  // Tie left is none, tie right is 1 and beam is none. Tie left starts at body byte 18, so reading
  // seven link words would end at 32, past the 30-byte body.
  bytes.U16(255).U16(1).U16(255).U16(0).U16(0).U16(0);
  bytes.U16(native::kEndMark);
  ASSERT_TRUE(Load(bytes.Get(), 44));
  const auto notes = LoadedNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0]->GetTieRight(), nullptr);
  EXPECT_EQ(notes[0]->GetSlurLeft(), nullptr);
  EXPECT_EQ(notes[0]->GetSlurRight(), nullptr);
  EXPECT_EQ(notes[0]->GetTripletLeft(), nullptr);
  EXPECT_EQ(notes[0]->GetTripletRight(), nullptr);
}

// Unlike a beam with one note, a tie with one end is logged and kept, so code that follows a
// loaded tie must allow for a null end.
TEST_F(LinkListsTest, ATieWithOneEndIsReportedAfterTheLastTrack) {
  LogCapture log;
  const auto bytes = Records({ConnectorRecord(7, 1)}, {NoteRecord({.links = Links7(kNoLink, 1)})});
  ASSERT_TRUE(Load(bytes));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "that is not connected properly while loading file"));
  // It keeps its one end and stays in the song.
  ASSERT_EQ(Loaded<Tie>().size(), 1u);
  EXPECT_EQ(Loaded<Tie>()[0]->GetTieFrom(), LoadedNotes()[0]);
}

// Connectors enter the song when a note claims them. This note names neither id, so both records
// are read and then left out.
TEST_F(LinkListsTest, AConnectorNoNoteClaimsNeverJoinsTheSong) {
  const auto bytes = Records({ConnectorRecord(8, 1), ConnectorRecord(22, 2)}, {NoteRecord({})});
  ASSERT_TRUE(Load(bytes));
  EXPECT_TRUE(m_loaded.song->GetExtrasList().empty());
}

}  // namespace
}  // namespace qv::test
