/*
 * Checks which note-ons, note-offs, key pressures and program changes reach a track chunk when a
 * song is saved as MIDI. The saving tests add notes through the fixture, call Save and compare
 * what is read back with literal expectations. Chunk 0 is the conductor track, so the default
 * track is chunk 1 and added tracks start at 2. Without a key signature or accidental, the staff
 * positions 35, 36 and 37 sound as keys 60, 62 and 64. The last test saves nothing and examines
 * pending note ends and pressures directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "file/midifilewriter.h"
#include "file/pendingnoteends.h"
#include "tests/file/midifilewriter_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using Messages = std::vector<WrittenEvent>;

// Adds only a suite name to the fixture and serves as the base of the tie tests.
class MidiFileWriterNotesTest : public MidiWriterFixture {};

// Compares raw bytes, because Events would hide how deltas are encoded, that each status byte is
// spelled out, and the end of track.
TEST_F(MidiFileWriterNotesTest, ALoneNoteWritesItsProgramChangeNoteOnAndLaterItsNoteOff) {
  AddNote(0, 35, 480);
  ASSERT_TRUE(Save());
  // The note-off's delta is a variable-length number: 0x83 gives 3 * 128 = 384 and 0x60 adds 96,
  // which makes 480. The FF 04 event has length 0 because the default track has an empty
  // instrument name. The program comes twice, once among the track's opening events and once for
  // the first note.
  const MidiBytes expected = Concat({{0x00, 0xFF, 0x03, 0x05}, AsBytes("Piano"),
                                     {0x00, 0xFF, 0x04, 0x00},
                                     {0x00, 0xC0, 0x05},        // the track's program
                                     {0x00, 0xB0, 0x07, 0x64},  // its volume
                                     {0x00, 0xC0, 0x05},        // the first note's program change
                                     {0x00, 0x90, 0x3C, 0x64},
                                     {0x83, 0x60, 0x80, 0x3C, 0x64},
                                     {0x00, 0xFF, 0x2F, 0x00}});
  // Fatal, since indexing chunk 1 of a shorter list would be undefined.
  ASSERT_EQ(Chunks().size(), 2u);
  EXPECT_EQ(Chunks()[1], expected);
}

struct TieCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Takes the base fixture, so the functions in the table need not know the test class; it runs
  // before the save.
  std::function<void(MidiWriterFixture&)> setUp;
  Messages notes;
};

// Adds only the parameter interface, because the fixture already brings GoogleTest's Test base and
// TestWithParam would bring a second one.
class MidiFileWriterTieTest : public MidiFileWriterNotesTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(MidiFileWriterTieTest, TiedNotesSoundAsOne) {
  GetParam().setUp(*this);
  ASSERT_TRUE(Save());
  EXPECT_EQ(NoteMessages(1), GetParam().notes);
}

// The first note ends at 480, so secondTick - 480 is the gap between the two: 482 leaves 2 ticks
// and 483 leaves 3.
void TiePair(MidiWriterFixture& f, Tick secondTick, NotePitch secondPitch) {
  auto first = f.AddNote(0, 35, 480);
  auto second = f.AddNote(secondTick, secondPitch, 240);
  f.Tie(first, second);
}

// With the default setting a gap of 2 ticks keeps the tie and one of 3 breaks it. A joined note
// lasts as long as its parts together, 480 + 240 = 720, so the gap of 2 does not move its end to
// 722. A broken tie gives two separate notes, the second from 483 to 723.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiFileWriterTieTest,
    ::testing::Values(
        TieCase{"AdjacentNotesOfOnePosition", [](MidiWriterFixture& f) { TiePair(f, 480, 35); },
                {{0, {0x90, 60, 100}}, {720, {0x80, 60, 100}}}},
        TieCase{"AGapWithinTheToleranceAddsOnlyTheDurations", [](MidiWriterFixture& f) { TiePair(f, 482, 35); },
                {{0, {0x90, 60, 100}}, {720, {0x80, 60, 100}}}},
        TieCase{"AChainOfThree",
                [](MidiWriterFixture& f) {
                  auto a = f.AddNote(0, 35, 240);
                  auto b = f.AddNote(240, 35, 240);
                  auto c = f.AddNote(480, 35, 240);
                  // The middle note ends up tied on both sides, and the writer has to follow the
                  // chain through it: 3 * 240 = 720.
                  f.Tie(a, b);
                  f.Tie(b, c);
                },
                {{0, {0x90, 60, 100}}, {720, {0x80, 60, 100}}}},
        TieCase{"AWiderToleranceFromTheSettings",
                [](MidiWriterFixture& f) {
                  // Raises the tolerance above the gap of 3 ticks, which breaks the tie under the
                  // default setting.
                  f.SetSetting("Midi.TieTolerance", 5);
                  TiePair(f, 483, 35);
                },
                {{0, {0x90, 60, 100}}, {720, {0x80, 60, 100}}}},
        // A broken chain must not silence the note after it.
        TieCase{"AGapBeyondTheToleranceBreaksTheTieAndBothNotesSound",
                [](MidiWriterFixture& f) { TiePair(f, 483, 35); },
                {{0, {0x90, 60, 100}}, {480, {0x80, 60, 100}}, {483, {0x90, 60, 100}}, {723, {0x80, 60, 100}}}},
        TieCase{"AnotherPositionBreaksTheTieAndBothNotesSound",
                [](MidiWriterFixture& f) { TiePair(f, 480, 36); },
                {{0, {0x90, 60, 100}}, {480, {0x80, 60, 100}}, {480, {0x90, 62, 100}}, {720, {0x80, 62, 100}}}}),
    [](const ::testing::TestParamInfo<TieCase>& info) { return std::string(info.param.name); });

// Two notes end at 480 and a third starts there. Key 62 was added and started before key 60, yet
// its note-off must come second, so the order cannot come from insertion or start time.
TEST_F(MidiFileWriterNotesTest, NoteOffsComeBeforeNoteOnsAtTheSameTimeAndByAscendingKey) {
  AddNote(0, 36, 480);   // D, ends at 480
  AddNote(240, 35, 240); // C, ends at 480 too
  AddNote(480, 37, 240); // E starts at 480
  ASSERT_TRUE(Save());
  const Messages expected = {{0, {0x90, 62, 100}},   {240, {0x90, 60, 100}}, {480, {0x80, 60, 100}},
                             {480, {0x80, 62, 100}}, {480, {0x90, 64, 100}}, {720, {0x80, 64, 100}}};
  EXPECT_EQ(NoteMessages(1), expected);
}

TEST_F(MidiFileWriterNotesTest, AccidentalsLastUntilTheEndOfTheBar) {
  // G major: F is sharp unless marked. A bar of 4/4 at crotchet 240 is 960.
  AddKeySig(m_stave, 0, KeySigType::GMajor, KeySigMode::Major);
  AddNote(0, 38, 120);                                         // F sharp by the key
  AddNote(240, 38, 120, WithAccidental(Accidental::Natural));
  AddNote(480, 38, 120);                                       // still natural
  // Position 39 is key 67, so the sharp gives 68. It must leave position 38 alone.
  AddNote(720, 39, 120, WithAccidental(Accidental::Sharp));  // another position
  AddNote(960, 38, 120);                                       // next bar: the key again
  AddNote(1200, 38, 120);
  ASSERT_TRUE(Save());
  // Only note-ons are collected, since the note-offs would list each key a second time.
  std::vector<int> keys;
  for (const WrittenEvent& message : NoteMessages(1)) {
    if ((message.bytes[0] & 0xF0) == 0x90) {
      keys.push_back(message.bytes[1]);
    }
  }
  // The key signature raises 65 to 66, the natural brings 65 and holds for the note at 480, and
  // from tick 960 the key signature applies again.
  EXPECT_EQ(keys, (std::vector<int>{66, 65, 65, 68, 66, 66}));
}

TEST_F(MidiFileWriterNotesTest, AnAccidentalDoesNotCarryToTheOtherNotesOfItsChord) {
  // A D sharp and a D struck together (a drum chord): two keys, whichever
  // the list holds first; a D later in the bar takes the sharp.
  AddNote(0, 36, 120, WithAccidental(Accidental::Sharp));
  AddNote(0, 36, 120);
  AddNote(240, 36, 120);
  ASSERT_TRUE(Save());
  std::vector<int> keys;
  for (const WrittenEvent& message : NoteMessages(1)) {
    if ((message.bytes[0] & 0xF0) == 0x90) {
      keys.push_back(message.bytes[1]);
    }
  }
  // Both notes of the chord start at tick 0 and may come in either order, so only those two are
  // sorted; the later note must stay third and carry the sharp, 63.
  std::sort(keys.begin(), keys.begin() + 2);
  EXPECT_EQ(keys, (std::vector<int>{62, 63, 63}));
}

TEST_F(MidiFileWriterNotesTest, KeysAndVelocitiesOutsideMidiAreClampedWithAWarning) {
  struct Case {
    std::int16_t pitchOffset;
    std::uint16_t velocity;
    Messages notes;
    const char* warning;
  };
  // Position 35 is key 60, so the offsets give 60 + 70 = 130, clamped to 127, and 60 - 62 = -2,
  // clamped to 0. Velocity 0 is within range and stays 0 in the note-on, while its note-off gets
  // 1.
  const std::vector<Case> cases = {
      {70, 100, {{0, {0x90, 127, 100}}, {240, {0x80, 127, 100}}},
       "Note pitch out of MIDI range: 130, clamping to 0-127"},
      {-62, 100, {{0, {0x90, 0, 100}}, {240, {0x80, 0, 100}}}, "Note pitch out of MIDI range: -2, clamping to 0-127"},
      {0, 200, {{0, {0x90, 60, 127}}, {240, {0x80, 60, 127}}},
       "Note velocity out of MIDI range: 200, clamping to 0-127"},
      {0, 0, {{0, {0x90, 60, 0}}, {240, {0x80, 60, 1}}}, nullptr},
  };
  std::vector<std::shared_ptr<Track>> tracks;
  for (const Case& c : cases) {
    // The offset belongs to the track, so each case needs its own; this also keeps the notes, all
    // at tick 0, in separate chunks.
    tracks.push_back(AddTrack("T", 0, 0, 100, c.pitchOffset));
    AddNote(0, 35, 240, WithVelocity(c.velocity), tracks.back());
  }
  // Has to exist before the save, because the warnings are logged while the writer runs.
  LogCapture log;
  ASSERT_TRUE(Save());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Chunks 0 and 1 are the conductor and the default track, so case 0 is found in chunk 2. The
    // index is printed to identify a failing case.
    EXPECT_EQ(NoteMessages(static_cast<std::uint16_t>(i + 2)), cases[i].notes) << i;
    if (cases[i].warning != nullptr) {
      EXPECT_TRUE(log.Contains(spdlog::level::warn, cases[i].warning)) << cases[i].warning;
    }
  }
}

TEST_F(MidiFileWriterNotesTest, AChangeOfPatchWritesAProgramChangeJustBeforeTheNoteOn) {
  AddNote(0, 35, 480);  // the track's patch, 5
  AddNote(480, 35, 480, WithPatch(7));
  AddNote(960, 35, 240, WithPatch(7));
  ASSERT_TRUE(Save());
  // At 480 the patch goes from 5 to 7, and the program change falls between the old note's end and
  // the new note's start. At 960 the patch is still 7, so none is written.
  const Messages expected = {{0, {0xC0, 5}},          {0, {0xB0, 7, 100}},     {0, {0xC0, 5}},
                             {0, {0x90, 60, 100}},    {480, {0x80, 60, 100}},  {480, {0xC0, 7}},
                             {480, {0x90, 60, 100}},  {960, {0x80, 60, 100}},  {960, {0x90, 60, 100}},
                             {1200, {0x80, 60, 100}}};
  EXPECT_EQ(ChannelMessages(1), expected);
}

TEST_F(MidiFileWriterNotesTest, NotesPlayOnTheTracksChannelOrTheirOwnHeldTo15) {
  auto track = AddTrack("Channel 3", 3, 0, 100);
  AddNote(0, 35, 240, NoteOptions{}, track);
  // Channel 20 is held to 15, which gives 0x90 + 15 = 0x9F, and the note-off 0x8F uses the same
  // channel.
  AddNote(240, 35, 240, WithChannel(20), track);
  ASSERT_TRUE(Save());
  const Messages expected = {{0, {0x93, 60, 100}}, {240, {0x83, 60, 100}}, {240, {0x9F, 60, 100}},
                             {480, {0x8F, 60, 100}}};
  EXPECT_EQ(NoteMessages(2), expected);
}

TEST_F(MidiFileWriterNotesTest, AfterTouchIsInterleavedInTimeWithTheTracksOtherMessages) {
  // The last pressure lies at 600, after the note's end at 480, and is still written.
  AddNote(0, 35, 480, WithAfterTouch({AfterTouch(100, 10), AfterTouch(200, 20), AfterTouch(600, 30)}));
  AddNote(150, 36, 100);
  ASSERT_TRUE(Save());
  const Messages expected = {{0, {0x90, 60, 100}},  {100, {0xA0, 60, 10}}, {150, {0x90, 62, 100}},
                             {200, {0xA0, 60, 20}}, {250, {0x80, 62, 100}}, {480, {0x80, 60, 100}},
                             {600, {0xA0, 60, 30}}};
  EXPECT_EQ(NoteMessages(1), expected);

  Filter::Flags flags;
  flags.set();
  // With only this flag cleared, the key pressures disappear while the notes keep their times.
  flags.reset(28);
  const Filter noAfterTouch(flags, Filter::ControlChanges().set());
  ASSERT_TRUE(Save(&noAfterTouch));
  const Messages withoutAfterTouch = {{0, {0x90, 60, 100}},  {150, {0x90, 62, 100}}, {250, {0x80, 62, 100}},
                                      {480, {0x80, 60, 100}}};
  EXPECT_EQ(NoteMessages(1), withoutAfterTouch);
}

TEST_F(MidiFileWriterNotesTest, ANoteBeforeTickZeroStartsAtZeroAndItsEndCountsFromItsPlayTick) {
  AddNote(0, 35, 100, WithPlayTickOffset(-10));
  // The play tick is 240 - 250 = -10 and the end -10 + 5 = -5, so both messages land at 0. The
  // first note likewise ends at -10 + 100 = 90, not at 100.
  AddNote(240, 36, 5, WithPlayTickOffset(-250));  // ends before the last message: delta 0
  AddNote(480, 37, 240);
  ASSERT_TRUE(Save());
  const Messages expected = {{0, {0x90, 60, 100}},  {0, {0x90, 62, 100}},   {0, {0x80, 62, 100}},
                             {90, {0x80, 60, 100}}, {480, {0x90, 64, 100}}, {720, {0x80, 64, 100}}};
  EXPECT_EQ(NoteMessages(1), expected);
}

TEST(PendingEndNoteTest, PendingMessagesAnswerThePersistableFace) {
  PendingEndNote::Values values;
  values.time = 10;
  values.pitch = 60;
  values.staveNumber = 2;
  NoteEnd end(values);
  // Built from the same values as the note end, so the two differ in kind and pressure only.
  TempAfterTouch pressure(values, 40);
  EXPECT_EQ(end.GetClassId(), 260);
  EXPECT_EQ(end.GetObjectType(), ObjectType::EndNote);
  EXPECT_EQ(pressure.GetObjectType(), ObjectType::AfterTouch);
  EXPECT_EQ(end.GetTypeName(), "BaseEndNote");
  EXPECT_EQ(end.GetDisplayName(), "Note End");
  EXPECT_EQ(pressure.GetDisplayName(), "Temp AfterTouch");
  EXPECT_EQ(end.GetListType(), ListType::None);
  // The expected sum is 60 + 2000 + 100 = 2160, in which the time of 10 is multiplied by 200.
  EXPECT_EQ(end.hashValue(), 60u + 10u * 200u + 100u);
  EXPECT_TRUE(end.GetProperties().empty());
  EXPECT_TRUE(end.IsSameObject(pressure)) << "both have id 0";
  // Identity rests on the id, not on the kind of message: two different kinds match while both ids
  // are 0 and stop matching once one is 5.
  end.SetId(5);
  EXPECT_FALSE(end.IsSameObject(pressure));
  EXPECT_TRUE(end.IsLastOpCount(0));
  EXPECT_EQ(end.GetStaveNumber(), 2);
  EXPECT_EQ(pressure.GetPressure(), 40);
}

}  // namespace
}  // namespace qv::test
