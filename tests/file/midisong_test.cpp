// The score shape of a MIDI import: tracks and staves per chunk, the tidying
// of format 0 files, key signatures on every stave, the removal of empty
// tracks and staves, names, and bass clefs for low staves.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "file/midisongbuilder.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keysig.h"
#include "tests/file/midifilereader_fixture.h"

namespace qv::test {
namespace {

using MidiSongTest = MidiReaderTest;

// Builds one track chunk with a note of key 60 for each channel. The notes follow one another in
// the order of the list, so the order of the channels is also the order in time.
MidiBytes NotesOnChannels(std::initializer_list<std::uint8_t> channels) {
  std::vector<MidiBytes> events;
  for (const std::uint8_t channel : channels) {
    events.push_back(NoteEvents(channel, 60));
  }
  return TrackChunk(events);
}

TEST_F(MidiSongTest, AFormat0FileGetsSixteenTracksTidiedByChannel) {
  const MidiBytes bytes = SmfBytes(0, {NotesOnChannels({0, 9})});
  const LoadResult result = Load(bytes);
  ASSERT_TRUE(Succeeded(result));
  // The result counts the sixteen tracks and staves made for a format 0 file, one for each
  // channel, although the song keeps only the two with notes.
  EXPECT_EQ(Count(result, "Track"), 16u);
  EXPECT_EQ(Count(result, "Stave"), 16u);
  const std::shared_ptr<ISong> song = SongOf(result);
  EXPECT_EQ(TrackNames(*song), (std::vector<std::string>{"track_0_0", "track_0_9"}));
  EXPECT_EQ(StaveNames(*song), (std::vector<std::string>{"stave_0_0", "stave_0_9"}));
  EXPECT_EQ(song->GetTracks()[1]->GetChannel(), 9);
  // Opaque: a colour of alpha 0 draws nothing.
  EXPECT_EQ(song->GetTracks()[1]->GetColour(), Colour(0xFF000009u));
  // Staves are numbered after the removal: "stave_0_9" now stands second and so has number 1.
  EXPECT_EQ(song->GetStaves()[1]->GetStaveNumber(), 1);

  // The same bytes are loaded again with both removals off, which makes all sixteen tracks
  // visible. The low byte of each colour is then the channel, so track 9 has FF000009.
  Set("MidiFile.DeleteEmptyTracks", false);
  Set("MidiFile.DeleteEmptyStaves", false);
  const std::shared_ptr<ISong> all = SongOf(Load(bytes));
  ASSERT_EQ(all->GetTracks().size(), 16u);
  ASSERT_EQ(all->GetStaves().size(), 16u);
  for (std::size_t j = 0; j < 16; ++j) {
    EXPECT_EQ(all->GetTracks()[j]->GetColour(), Colour(0xFF000000u | static_cast<std::uint32_t>(j)));
    EXPECT_EQ(all->GetTracks()[j]->GetChannel(), static_cast<int>(j));
  }

  // Fewer than two tracks with playable objects: every track gets colour 0
  // (opaque black).
  const std::shared_ptr<ISong> one = SongOf(Load(SmfBytes(0, {NotesOnChannels({0})})));
  for (const auto& track : one->GetTracks()) {
    EXPECT_EQ(track->GetColour(), Colour(0xFF000000u));
  }
}

TEST_F(MidiSongTest, ImportedStavesKeepTheOrderOfTheFilesTracks) {
  const LoadResult format0 = Load(SmfBytes(0, {NotesOnChannels({0, 1, 2})}));
  EXPECT_EQ(StaveNames(*SongOf(format0)), (std::vector<std::string>{"stave_0_0", "stave_0_1", "stave_0_2"}));

  // Only a tempo and a time signature, so this chunk's track and stave are removed. The names keep
  // the chunk's index in the file, which is why they start at 1 and not at 0.
  const MidiBytes conductor = TrackChunk({Meta(0x51, {0x07, 0xA1, 0x20}), Meta(0x58, {4, 2, 24, 8})});
  const LoadResult format1 =
      Load(SmfBytes(1, {conductor, NotesOnChannels({0}), NotesOnChannels({1}), NotesOnChannels({2})}));
  EXPECT_EQ(StaveNames(*SongOf(format1)), (std::vector<std::string>{"stave_1_0", "stave_2_0", "stave_3_0"}));
  EXPECT_EQ(TrackNames(*SongOf(format1)), (std::vector<std::string>{"track_1_0", "track_2_0", "track_3_0"}));
}

TEST_F(MidiSongTest, OneSharedStavePerChunkWhenStavesPerTrackAreOff) {
  Set("MidiFile.CreateStavePerTrack", false);
  const LoadResult format0 = Load(SmfBytes(0, {NotesOnChannels({0, 3})}));
  ASSERT_TRUE(Succeeded(format0));
  const std::shared_ptr<ISong> song = SongOf(format0);
  ASSERT_EQ(song->GetStaves().size(), 1u);
  // Sixteen staves are still counted although the song holds a single one, so this count cannot be
  // used as the number of staves in the song.
  EXPECT_EQ(Count(format0, "Stave"), 16u);
  // The sixteen channels share the stave, but it must get one clef, not one for each channel.
  EXPECT_EQ(ObjectsOf<Clef>(song->GetKeySigList()).size(), 1u);
  EXPECT_EQ(song->GetTracks().size(), 2u);

  const LoadResult format1 =
      Load(SmfBytes(1, {NotesOnChannels({0}), NotesOnChannels({0}), NotesOnChannels({0})}));
  EXPECT_EQ(StaveNames(*SongOf(format1)), (std::vector<std::string>{"stave 0", "stave 0", "stave 0"}));
}

TEST_F(MidiSongTest, TheFirstStavesKeySignaturesAreCopiedOntoEveryOtherStave) {
  // G major at 0 and D major at 96 in the first chunk.
  // Besides two chunks of notes, one of a controller only (its stave is
  // kept) and an empty one (kept only when empty staves are).
  const MidiBytes first = TrackChunk({Meta(0x59, {1, 0}), NoteEvents(0, 60), Meta(0x59, {2, 0})});
  const MidiBytes controller = TrackChunk({Message(0, 0xB0, 10, 20)});
  for (const bool deleteEmpty : {true, false}) {
    SCOPED_TRACE(deleteEmpty);
    Set("MidiFile.DeleteEmptyStaves", deleteEmpty);
    const LoadResult result =
        Load(SmfBytes(1, {first, NotesOnChannels({0}), controller, TrackChunk({}), NotesOnChannels({0})}));
    ASSERT_TRUE(Succeeded(result));
    const std::shared_ptr<ISong> song = SongOf(result);
    // The four are the first chunk, the two chunks of notes and the controller chunk; the fifth is
    // the empty chunk.
    ASSERT_EQ(song->GetStaves().size(), deleteEmpty ? 4u : 5u);
    for (const auto& stave : song->GetStaves()) {
      SCOPED_TRACE(stave->GetStaveName());
      std::vector<std::pair<Tick, KeySigType>> keys;
      for (const auto& keySig : ObjectsOf<KeySig>(song->GetKeySigList())) {
        // The song keeps the key signatures of all staves in one list, so they are picked out by
        // comparing stave pointers.
        if (keySig->GetStave().get() == stave.get()) {
          keys.emplace_back(keySig->GetTick(), keySig->GetKeySigDetails().GetType());
        }
      }
      EXPECT_EQ(keys, (std::vector<std::pair<Tick, KeySigType>>{{0, KeySigType::GMajor}, {96, KeySigType::DMajor}}));
    }
    // Counts the two signatures read from the file, not the copies made for the other staves.
    EXPECT_EQ(Count(result, "Key"), 2u);
  }
}

TEST_F(MidiSongTest, EmptyTracksAreRemovedOnlyWhenTheSettingIsOn) {
  // A tempo and a key signature are not playable objects, so this track counts as empty despite
  // its contents.
  const MidiBytes conductor = TrackChunk({Meta(0x51, {0x07, 0xA1, 0x20}), Meta(0x59, {0, 0})});
  const MidiBytes bytes = SmfBytes(1, {conductor, NotesOnChannels({0})});
  // No setting is changed before this load, so it also shows that removal is on by default.
  EXPECT_EQ(TrackNames(*SongOf(Load(bytes))), (std::vector<std::string>{"track_1_0"}));

  Set("MidiFile.DeleteEmptyTracks", false);
  EXPECT_EQ(TrackNames(*SongOf(Load(bytes))), (std::vector<std::string>{"track_0_0", "track_1_0"}));
}

TEST_F(MidiSongTest, AStaveWhoseNotesAverageBelowMiddleCBecomesABassStave) {
  // Needed because low staves otherwise keep the treble clef.
  Set("MidiFile.ChangeClefIfMoreLowNotesThanHigh", true);
  struct Case {
    std::vector<MidiBytes> notes;
    ClefType clef;
  };
  // MIDI 59 is step 34: (1 + 34) / 1 = 35 stays treble, (1 + 68) / 2 = 34
  // does not.
  const std::vector<Case> cases = {
      {{NoteEvents(0, 59)}, ClefType::Treble},
      {{NoteEvents(0, 59), NoteEvents(0, 59)}, ClefType::Bass},
      {{MetaText(0x05, "la"), Message(0, 0xB0, 1, 1)}, ClefType::Treble},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // The third case has a lyric and a controller but no note. Its stave has to be kept for there
    // to be a clef to check, and with no notes to average it stays treble.
    Set("MidiFile.DeleteEmptyStaves", i != 2);
    const LoadResult result = Load(SmfBytes(1, {TrackChunk(cases[i].notes)}));
    ASSERT_TRUE(Succeeded(result));
    const auto clefs = ObjectsOf<Clef>(SongOf(result)->GetKeySigList());
    // Exactly one clef is expected, so a change to bass must replace the treble clef instead of
    // adding another.
    ASSERT_EQ(clefs.size(), 1u);
    EXPECT_EQ(clefs[0]->GetClef(), cases[i].clef);
  }
}

// A drum kit's notes (bass drum, snare, toms) lie low: on a treble stave
// they would hang many ledger lines below it. Other low staves keep the
// treble clef unless the low-notes setting is on.
TEST_F(MidiSongTest, ADrumKitStaveTakesTheBassClefWhileOtherLowStavesKeepTheTreble) {
  // The settings, the channels that play and the clefs expected on the staves that remain. Channel
  // 9 is the drum channel.
  struct Case {
    const char* what;
    bool lowNotesSetting;
    bool stavePerTrack;
    std::vector<std::uint8_t> channels;
    std::uint8_t key;
    std::vector<ClefType> clefs;  // in stave order
  };
  // Format 0: one stave per channel, or one stave for all of them.
  const std::vector<Case> cases = {
      {"drums and a low bass part", false, true, {0, 9}, 38, {ClefType::Treble, ClefType::Bass}},
      {"high percussion", false, true, {0, 9}, 76, {ClefType::Treble, ClefType::Treble}},
      {"drums sharing a stave with a low part", false, false, {0, 9}, 38, {ClefType::Treble}},
      {"only drums on a shared stave", false, false, {9}, 38, {ClefType::Bass}},
      {"the low-notes setting on", true, true, {0, 9}, 38, {ClefType::Bass, ClefType::Bass}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set("MidiFile.ChangeClefIfMoreLowNotesThanHigh", c.lowNotesSetting);
    Set("MidiFile.CreateStavePerTrack", c.stavePerTrack);
    std::vector<MidiBytes> events;
    for (const std::uint8_t channel : c.channels) {
      // Two notes for each channel, a third apart. Keys 38 and 42 lie well below middle C (60), 76
      // and 80 above it, so the same channels cover both low and high percussion.
      events.push_back(NoteEvents(channel, c.key));
      events.push_back(NoteEvents(channel, static_cast<std::uint8_t>(c.key + 4)));
    }
    const std::shared_ptr<ISong> song = SongOf(Load(SmfBytes(0, {TrackChunk(events)})));
    ASSERT_NE(song, nullptr);
    std::vector<ClefType> clefs;
    // Walking the staves on the outside puts the clefs in stave order, whatever order the song's
    // shared list has.
    for (const auto& stave : song->GetStaves()) {
      for (const auto& clef : ObjectsOf<Clef>(song->GetKeySigList())) {
        if (clef->GetStave().get() == stave.get()) {
          clefs.push_back(clef->GetClef());
        }
      }
    }
    EXPECT_EQ(clefs, c.clefs);
  }
}

// The MIDI File Preferences' number, once stored, decides the staves over
// the keys of each choice; until then the keys do.
TEST_F(MidiSongTest, TheStoredStaveChoicesDecideTheStavesAndTheirClefs) {
  // Two chunks of two low notes each (MIDI 59, step 34): they average below
  // middle C.
  const MidiBytes low = TrackChunk({NoteEvents(0, 59), NoteEvents(0, 59)});
  const MidiBytes bytes = SmfBytes(1, {low, low});
  // An empty fixStaves means that the number is not stored at all, which differs from a stored 0:
  // the last case stores 0 and overrules both keys.
  struct Case {
    std::optional<std::int32_t> fixStaves;
    bool perTrackKey;
    bool lowNotesKey;
    std::vector<std::string> staves;
    ClefType clef;
  };
  // The number is a set of bits: 1 gives a stave per track, 2 chooses the bass clef by track name
  // and 4 by average pitch. So 5 (4 + 1) is a stave per track with bass by pitch, while 4 alone
  // shares one stave per chunk.
  const Case cases[] = {
      {std::nullopt, true, false, {"stave_0_0", "stave_1_0"}, ClefType::Treble},
      {std::nullopt, false, true, {"stave 0", "stave 0"}, ClefType::Bass},
      {1, false, true, {"stave_0_0", "stave_1_0"}, ClefType::Treble},  // leave alone
      {5, false, false, {"stave_0_0", "stave_1_0"}, ClefType::Bass},   // by average pitch
      {4, true, false, {"stave 0", "stave 0"}, ClefType::Bass},        // and no stave per track
      {3, false, true, {"stave_0_0", "stave_1_0"}, ClefType::Treble},  // by track name: no step reads one
      {0, true, true, {"stave 0", "stave 0"}, ClefType::Treble},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixStaves.value_or(-1));
    std::istringstream none;
    // Loading an empty stream clears the configuration, so a number stored by one case cannot
    // decide the next one.
    ASSERT_TRUE(m_context.config->Load(none).has_value());
    Set("MidiFile.CreateStavePerTrack", c.perTrackKey);
    Set("MidiFile.ChangeClefIfMoreLowNotesThanHigh", c.lowNotesKey);
    // Stored only if the case has a value; otherwise the key must stay absent, so that the two
    // separate settings decide.
    if (c.fixStaves) {
      m_context.config->SetInt(kFixStavesKey, *c.fixStaves);
    }
    const LoadResult result = Load(bytes);
    ASSERT_TRUE(Succeeded(result));
    const std::shared_ptr<ISong> song = SongOf(result);
    EXPECT_EQ(StaveNames(*song), c.staves);
    for (const auto& clef : ObjectsOf<Clef>(song->GetKeySigList())) {
      EXPECT_EQ(clef->GetClef(), c.clef);
    }
  }
}

TEST(StaveShapeTest, TheStoredNumberReadsBackAsTheShapeItWasWrittenFor) {
  for (const bool perTrack : {true, false}) {
    for (const auto bass :
         {StaveShape::Bass::ByTrackName, StaveShape::Bass::ByAveragePitch, StaveShape::Bass::LeaveAlone}) {
      // Runs all six combinations through both conversions, so the writing and the reading side
      // have to change together.
      const StaveShape read = StaveShapeOf(FixStavesOf({perTrack, bass}));
      EXPECT_EQ(read.stavePerTrack, perTrack);
      EXPECT_EQ(read.bass, bass);
    }
  }
  // Both bass bits: the track name comes first.
  EXPECT_EQ(StaveShapeOf(6).bass, StaveShape::Bass::ByTrackName);
  // 6 is 4 + 2 and lacks the bit 1, hence no stave per track.
  EXPECT_FALSE(StaveShapeOf(6).stavePerTrack);
}

TEST_F(MidiSongTest, ATextAmongTheFirstEventsNamesTheTracksUniquely) {
  // With removal on, the fifteen tracks without notes would vanish and there would be no numbered
  // names to check.
  Set("MidiFile.DeleteEmptyTracks", false);
  Set("MidiFile.DeleteEmptyStaves", false);
  const std::vector<std::string> piano = TrackNames(*SongOf(Load(SmfBytes(0, {TrackChunk({MetaText(0x01, "Piano\r\n"),
                                                                                        NoteEvents(0, 60)})}))));
  ASSERT_EQ(piano.size(), 16u);
  // The line break at the end of the text is dropped. The first track takes the plain name and the
  // others count up from 0, so the sixteenth is "Piano 14".
  EXPECT_EQ(piano[0], "Piano");
  EXPECT_EQ(piano[1], "Piano 0");
  EXPECT_EQ(piano[15], "Piano 14");

  const std::shared_ptr<ISong> blank =
      SongOf(Load(SmfBytes(0, {TrackChunk({Meta(0x01, {' ', '\t', 0xE9}), NoteEvents(0, 60)})})));
  EXPECT_EQ(blank->GetTracks()[0]->GetTrackName(), "Track 0C0");
  EXPECT_EQ(blank->GetStaves()[0]->GetStaveName(), "Stave 0C0");
  EXPECT_EQ(blank->GetTracks()[1]->GetTrackName(), "Untitled Track 0");
}

TEST(KeepPrintableCharactersTest, KeepsTheBytesFromSpaceTo0x7FOnly) {
  const std::uint8_t text[] = {'A', 0x09, ' ', 0x7F, 0x80, 0xE9, 'z', 0x1F};
  // 7F is the upper end of the range and is kept, while 80 and 1F fall just outside it on either
  // side.
  EXPECT_EQ(KeepPrintableCharacters(text, sizeof(text)), std::string("A \x7Fz"));
  // A null pointer gives an empty string even when the length is not 0.
  EXPECT_EQ(KeepPrintableCharacters(nullptr, 4), "");
}

}  // namespace
}  // namespace qv::test
