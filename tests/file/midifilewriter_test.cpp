/*
 * Saves a small song as a MIDI file in a temporary folder and compares the resulting bytes with
 * hand-written ones. A test fills the fixture's song and context first, calls Save, and then reads
 * the file back, either as raw chunk bytes through Chunks or as decoded messages through Events.
 * Chunk 0 is the conductor track, chunk 1 the fixture's own "Piano" track, and chunk 2 a track
 * that the test adds. Settings and filters act during Save, so they have to be in place before it.
 * The failure tests occupy the target or its ".tmp" neighbour beforehand and check which file
 * survives.
 */
#include "file/midifilewriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/os.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/values/key_sig_names.h"
#include "tests/file/midifilewriter_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

const MidiBytes kEmptyCopyright = {0x00, 0xFF, 0x02, 0x01, 0x00};
const MidiBytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// The title and composer are fixed here so that the conductor chunk has a known start. Its length
// byte 0x0A is the nine characters of "Song ; Me" plus the closing zero.
class MidiFileWriterTest : public MidiWriterFixture {
 protected:
  MidiFileWriterTest() {
    m_context.songTitle = "Song";
    m_context.composer = "Me";
  }

  // The title event of "Song ; Me".
  static MidiBytes SongTitle() { return Concat({{0x00, 0xFF, 0x03, 0x0A}, AsBytes("Song ; Me"), {0x00}}); }

  // The lyric goes onto whatever m_track and m_stave hold at the time of the call, so a test that
  // wants it in another track's chunk must reassign m_track first.
  std::shared_ptr<Lyric> AddLyric(Tick tick, const std::string& text) {
    auto lyric = std::make_shared<Lyric>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                         m_stave, tick, 0, 0, text, SharedFont{}, TextAlignment::Left,
                                         Syllabic::Single, false, LyricKind::Lyric, 0);
    m_env.song->AddToList(lyric);
    return lyric;
  }

  // One of everything the object part of a track chunk writes, at tick 0.
  void AddOneOfEachTrackObject() {
    // Step 35 comes out as MIDI key 60. The duration of 240 is one crotchet here, which puts the
    // note-off after all the other messages.
    AddNote(0, 35, 240);
    // Channel 255 means "use the track's channel", so on the Piano track this becomes B0 64 127.
    AddEvent<Event>(0, 255, {64, 127});
    AddEvent<ChannelPressure>(0, 255, {50});
    AddEvent<PitchWheel>(0, 255, {0, 64});
    // Just the payload is given; the writer adds the leading F0 and the closing F7.
    AddEvent<SysEx>(0, 0, {0x43});
    AddLyric(0, "la");
  }
};

TEST_F(MidiFileWriterTest, TheHeaderCountsTheConductorAndEveryVisibleTrack) {
  // The last argument makes the track invisible. It must add neither a chunk nor a count, so the
  // header still says two.
  AddTrack("Hidden", 1, 0, 100, 0, false);
  ASSERT_TRUE(Save());

  const MidiBytes bytes = FileBytes();
  ASSERT_GE(bytes.size(), 14u);
  // The 14 bytes are the chunk type (4), its length (4) and three 16-bit numbers: format 1, two
  // tracks, 240 ticks per crotchet.
  EXPECT_EQ(MidiBytes(bytes.begin(), bytes.begin() + 14), MidiHeader(1, 2, 240));
  EXPECT_EQ(Chunks().size(), 2u);
  EXPECT_EQ(Events(1).front().bytes, Concat({{0xFF, 0x03}, AsBytes("Piano")})) << "the visible track's chunk";
}

TEST_F(MidiFileWriterTest, TheConductorTrackHoldsCopyrightTitleAndTheFirstStavesSignaturesMergedByTick) {
  auto lower = m_env.AddStave("Lower");
  // Three flats are stored as a signed byte, so -3 becomes FD; the 01 after it stands for minor.
  AddKeySig(m_stave, 0, KeySigTypeFromSharps(-3), KeySigMode::Minor);
  AddTempo(0, 120);
  AddTimeSig(480, 6, 8);
  AddKeySig(lower, 240, KeySigType::DMajor, KeySigMode::Major);  // not the first stave: left out
  AddKeySig(m_stave, 960, KeySigType::CMajor, KeySigMode::Major);
  ASSERT_TRUE(Save());

  // Each delta counts from the event written before it, so the events at 480 and 960 both carry
  // 480, which is 83 60 (3 * 128 + 96). The key left out at 240 must not shorten the first of
  // them. 120 crotchets per minute are 500,000 microseconds each, or 07 A1 20, and the 8 of 6/8 is
  // stored as its power of two, 3.
  const MidiBytes expected = Concat({kEmptyCopyright, SongTitle(),
                                     {0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01},               // key first at equal ticks
                                     {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},         // 120 per minute
                                     {0x83, 0x60, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08},  // 6/8 at 480
                                     {0x83, 0x60, 0xFF, 0x59, 0x02, 0x00, 0x00},         // C major at 960
                                     kEndOfTrack});
  ASSERT_FALSE(Chunks().empty());
  EXPECT_EQ(Chunks()[0], expected);
}

// One song set-up and the bytes it must produce, delta times included. The set-up functions are
// written outside the fixture class, so they can use its public members only.
struct ConductorCase {
  const char* name;
  std::function<void(MidiWriterFixture&)> setUp;
  MidiBytes events;  // between the title and the end of track
};

class MidiFileWriterConductorTest : public MidiFileWriterTest,
                                    public ::testing::WithParamInterface<ConductorCase> {};

// The whole chunk is compared, so an event too many fails as surely as a missing one. For the
// cases with no events, the end of track must directly follow the title.
TEST_P(MidiFileWriterConductorTest, WritesTheSignatureAndTempoMetaEvents) {
  GetParam().setUp(*this);
  ASSERT_TRUE(Save());
  ASSERT_FALSE(Chunks().empty());
  EXPECT_EQ(Chunks()[0], Concat({kEmptyCopyright, SongTitle(), GetParam().events, kEndOfTrack}));
}

// Tempos are microseconds per crotchet in three bytes: 60 per minute is 1,000,000 or 0F 42 40,
// while 2 per minute would be 30,000,000, above the limit of 16,777,215, and is held at FF FF FF.
// Tempo 0 has no such length and is skipped. The last argument turns the case names into test
// names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiFileWriterConductorTest,
    ::testing::Values(
        ConductorCase{"NothingWhenTheSongHasNoneNotEvenADefaultTempo", [](MidiWriterFixture&) {}, {}},
        ConductorCase{"Tempo60", [](MidiWriterFixture& f) { f.AddTempo(0, 60); },
                      {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}},
        ConductorCase{"TempoTooSlowForThreeBytesIsTheSlowestThatFits", [](MidiWriterFixture& f) { f.AddTempo(0, 2); },
                      {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}},
        ConductorCase{"TempoZeroWritesNothing", [](MidiWriterFixture& f) { f.AddTempo(0, 0); }, {}},
        ConductorCase{"ThreeFour", [](MidiWriterFixture& f) { f.AddTimeSig(0, 3, 4); },
                      {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}},
        ConductorCase{"TimeSignatureClocksFromTheSettings",
                      [](MidiWriterFixture& f) {
                        // The first setting fills the third data byte (36 is 0x24) and the second
                        // setting the fourth. Without them the other cases show 18 08.
                        f.SetSetting("MidiFile.WriteMidiTime1", 36);
                        f.SetSetting("MidiFile.WriteMidiTime2", 0x10);
                        f.AddTimeSig(0, 4, 4);
                      },
                      {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x24, 0x10}},
        ConductorCase{"CMajor",
                      [](MidiWriterFixture& f) {
                        f.AddKeySig(f.m_stave, 0, KeySigType::CMajor, KeySigMode::Major);
                      },
                      {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00}},
        ConductorCase{"SevenSharps",
                      [](MidiWriterFixture& f) {
                        f.AddKeySig(f.m_stave, 0, KeySigType::CSharpMajor, KeySigMode::Major);
                      },
                      {0x00, 0xFF, 0x59, 0x02, 0x07, 0x00}},
        ConductorCase{"KeySignaturesOnlyOnTheSecondStaveAreLeftOut",
                      [](MidiWriterFixture& f) {
                        // With this key left out, the tempo is the first event after the title and
                        // carries the full 480 ticks as its delta.
                        f.AddKeySig(f.m_env.AddStave("Lower"), 0, KeySigType::DMajor, KeySigMode::Major);
                        f.AddTempo(480, 120);
                      },
                      {0x83, 0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}}),
    [](const ::testing::TestParamInfo<ConductorCase>& info) { return std::string(info.param.name); });

TEST_F(MidiFileWriterTest, LongTextsAreWrittenWhole) {
  // With the closing zero the texts take 3005, 70001 and 5001 bytes, so their lengths need two or
  // three variable-length bytes. A 16-bit length would wrap 70001 round to 4465.
  m_context.songTitle = std::string(3000, 't');
  m_context.composer = "c";
  m_context.copyright = std::string(70000, 'r');  // past 65,535 too
  AddLyric(0, std::string(5000, 'l'));
  ASSERT_TRUE(Save());

  const std::vector<WrittenEvent> conductor = Events(0);
  ASSERT_EQ(conductor.size(), 2u);
  EXPECT_EQ(conductor[0].bytes, Concat({{0xFF, 0x02}, AsBytes(std::string(70000, 'r')), {0x00}}));
  EXPECT_EQ(conductor[1].bytes, Concat({{0xFF, 0x03}, AsBytes(std::string(3000, 't') + " ; c"), {0x00}}));
  // Without this flag a chunk lacking the lyric would pass, as the comparison inside the loop
  // would never run.
  bool lyricFound = false;
  for (const WrittenEvent& event : Events(1)) {
    if (event.bytes[0] == 0xFF && event.bytes[1] == 0x05) {
      EXPECT_EQ(event.bytes, Concat({{0xFF, 0x05}, AsBytes(std::string(5000, 'l')), {0x00}}));
      lyricFound = true;
    }
  }
  EXPECT_TRUE(lyricFound);
}

TEST_F(MidiFileWriterTest, ATrackChunkHoldsNamesProgramVolumeAndItsEventsInTimeOrder) {
  auto track = AddTrack("Strings", 2, 48, 90, 0, true, "Violins");
  // The events and the lyric added below belong to the new track, whose messages are then read
  // from chunk 2.
  m_track = track;
  AddEvent<Event>(0, 255, {64, 127});              // the track's channel
  AddEvent<ChannelPressure>(100, 9, {50, 7});      // its own channel; the second byte is never sent
  AddEvent<PitchWheel>(200, 255, {0, 64});
  AddEvent<SysEx>(300, 0, {0x43, 0x10, 0x4C});     // F7 appended
  AddEvent<SysEx>(400, 0, {0x43, 0x10, 0x4C, 0xF7});
  AddEvent<SysEx>(500, 0, {});                     // nothing
  AddLyric(600, "la");
  AddEvent<Event>(700, 20, {});                    // missing bytes are 0; channel keeps its low bits
  ASSERT_TRUE(Save());

  // Times are absolute ticks here, not deltas. The events on channel 255 take the track's channel
  // 2 (B2, E2), channel 9 stays 9 (D9), and channel 20 keeps its low four bits, 4 (B4). The empty
  // system-exclusive event at 500 leaves no entry, and the two at 300 and 400 come out alike
  // because F7 is appended only where it is missing.
  const std::vector<WrittenEvent> expected = {
      {0, Concat({{0xFF, 0x03}, AsBytes("Strings")})},
      {0, Concat({{0xFF, 0x04}, AsBytes("Violins")})},
      {0, {0xC2, 48}},
      {0, {0xB2, 0x07, 90}},
      {0, {0xB2, 64, 127}},
      {100, {0xD9, 50}},
      {200, {0xE2, 0, 64}},
      {300, {0xF0, 0x43, 0x10, 0x4C, 0xF7}},
      {400, {0xF0, 0x43, 0x10, 0x4C, 0xF7}},
      {600, {0xFF, 0x05, 'l', 'a', 0x00}},
      {700, {0xB4, 0, 0}},
  };
  EXPECT_EQ(Events(2), expected);
  // The system-exclusive event as bytes: delta 100, F0, length 4, data, F7.
  const MidiBytes chunk = Chunks()[2];
  // Events hides deltas and lengths, so these are checked in the raw chunk. The delta is 300 - 200
  // = 100, and the length of 4 counts the F7 but not the F0.
  const MidiBytes sysEx = {0x64, 0xF0, 0x04, 0x43, 0x10, 0x4C, 0xF7};
  EXPECT_NE(std::search(chunk.begin(), chunk.end(), sysEx.begin(), sysEx.end()), chunk.end());
}

TEST_F(MidiFileWriterTest, TrackNamesAreCutTo254BytesAndAtAZeroByte) {
  // The explicit length 9 is needed to get the zero byte and "Solo" into the string; built from
  // the literal alone, it would end at "Oboe".
  AddTrack(std::string(300, 'n'), 1, 0, 100, 0, true, std::string("Oboe\0Solo", 9));
  ASSERT_TRUE(Save());
  const std::vector<WrittenEvent> events = Events(2);
  ASSERT_GE(events.size(), 2u);
  // Track names carry no closing zero, unlike the title, so exactly 254 text bytes follow the
  // type.
  EXPECT_EQ(events[0].bytes, Concat({{0xFF, 0x03}, AsBytes(std::string(254, 'n'))}));
  EXPECT_EQ(events[1].bytes, Concat({{0xFF, 0x04}, AsBytes("Oboe")}));
}

TEST_F(MidiFileWriterTest, TheVolumeIsWrittenForTracksWithPlayableObjectsOrWhenEmptyTracksPlay) {
  // The fixture's track has program 5 and volume 100 but no objects yet, so just the program
  // change is expected.
  ASSERT_TRUE(Save());
  EXPECT_EQ(ChannelMessages(1), (std::vector<WrittenEvent>{{0, {0xC0, 5}}})) << "an empty track";

  // The same song is saved again over the first file, so the added volume message can only come
  // from this setting.
  SetSetting("Play.PlayEmptyTracks", 1);
  ASSERT_TRUE(Save());
  EXPECT_EQ(ChannelMessages(1), (std::vector<WrittenEvent>{{0, {0xC0, 5}}, {0, {0xB0, 7, 100}}}));
}

// A filter and the messages it must let through in each of the two chunks, in file order and
// without times.
struct FilterCase {
  const char* name;
  Filter filter;
  std::vector<MidiBytes> conductor;  // event bytes
  std::vector<MidiBytes> track;
};

class MidiFileWriterFilterTest : public MidiFileWriterTest, public ::testing::WithParamInterface<FilterCase> {};

// Drops the times, so the filter cases compare which messages are written and in what order, but
// not when.
std::vector<MidiBytes> BytesOf(const std::vector<WrittenEvent>& events) {
  std::vector<MidiBytes> bytes;
  for (const WrittenEvent& event : events) {
    bytes.push_back(event.bytes);
  }
  return bytes;
}

TEST_P(MidiFileWriterFilterTest, WritesOnlyWhatTheFilterAllows) {
  // Everything a filter could remove is put into the song, so a message missing from the file is
  // missing because of the filter.
  AddKeySig(m_stave, 0, KeySigType::CMajor, KeySigMode::Major);
  AddTempo(0, 120);
  AddTimeSig(0, 4, 4);
  AddOneOfEachTrackObject();
  ASSERT_TRUE(Save(&GetParam().filter));
  EXPECT_EQ(BytesOf(Events(0)), GetParam().conductor);
  EXPECT_EQ(BytesOf(Events(1)), GetParam().track);
}

// These constants have the form Events returns, without delta or length. The 00 here is therefore
// the closing zero of the empty text, not a length.
const MidiBytes kCopyright = {0xFF, 0x02, 0x00};
const MidiBytes kTitle = Concat({{0xFF, 0x03}, AsBytes("Song ; Me"), {0x00}});
const MidiBytes kKey = {0xFF, 0x59, 0x00, 0x00};
const MidiBytes kTempo = {0xFF, 0x51, 0x07, 0xA1, 0x20};
const MidiBytes kTime = {0xFF, 0x58, 0x04, 0x02, 0x18, 0x08};
const MidiBytes kName = Concat({{0xFF, 0x03}, AsBytes("Piano")});
// The fixture's track has no instrument name, yet the event is still written, with no text after
// its type.
const MidiBytes kInstrument = {0xFF, 0x04};
const MidiBytes kProgram = {0xC0, 5};
// The volume is an ordinary change of controller 7, so a filter that blocks controller 7 removes
// it as well.
const MidiBytes kVolume = {0xB0, 7, 100};
const MidiBytes kNoteOn = {0x90, 60, 100};
const MidiBytes kNoteOff = {0x80, 60, 100};
const MidiBytes kSustain = {0xB0, 64, 127};
const MidiBytes kPressure = {0xD0, 50};
const MidiBytes kWheel = {0xE0, 0, 64};
const MidiBytes kSysEx = {0xF0, 0x43, 0xF7};
const MidiBytes kLyric = {0xFF, 0x05, 'l', 'a', 0x00};

// Sets every flag and clears only the listed controllers. With {7, 64} both the track's volume and
// the sustain message disappear, while the other kinds of message stay.
Filter AllButControllers(std::initializer_list<std::size_t> controllers) {
  Filter::Flags flags;
  flags.set();
  Filter::ControlChanges controls;
  controls.set();
  for (const std::size_t controller : controllers) {
    controls.reset(controller);
  }
  return Filter(flags, controls);
}

// The counterpart of AllButControllers: clears the listed flags and leaves all controllers
// allowed, so that whatever disappears is due to the flags alone.
Filter Without(std::initializer_list<std::size_t> cleared) {
  Filter::Flags flags;
  flags.set();
  for (const std::size_t flag : cleared) {
    flags.reset(flag);
  }
  Filter::ControlChanges controls;
  controls.set();
  return Filter(flags, controls);
}

// The object part's messages in the order they come at tick 0: the events
// and the lyric in their list order (they sort before the note, whose key
// holds its pitch), then the note's program change and note-on; its
// note-off at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiFileWriterFilterTest,
    ::testing::Values(
        FilterCase{"TracksAndNamesWithoutStavesWriteNoSignaturesProgramsOrObjects",
                   MidiWriterFixture::MakeFilter({2, 8, 9, 25}),
                   {kTitle},
                   {kName, kInstrument, kVolume}},
        FilterCase{"WithoutNoteOnOffNoObjectIsWritten",
                   Without({25}),
                   {kCopyright, kTitle, kKey, kTempo, kTime},
                   {kName, kInstrument, kProgram, kVolume}},
        FilterCase{"ControllersOutsideTheSetAreLeftOut",
                   AllButControllers({7, 64}),
                   {kCopyright, kTitle, kKey, kTempo, kTime},
                   {kName, kInstrument, kProgram, kPressure, kWheel, kSysEx, kLyric, kProgram, kNoteOn, kNoteOff}},
        FilterCase{"EachKindHasItsFlag",
                   Without({5, 6, 7, 10, 13, 19, 26, 27, 29}),
                   {kTitle},
                   {kName, kInstrument, kVolume, kSustain, kNoteOn, kNoteOff}},
        FilterCase{"TheCurrentTrackAndStaveFlagsCountAsTracksAndStaves",
                   Without({2, 3}),
                   {kCopyright, kTitle, kKey, kTempo, kTime},
                   {kName, kInstrument, kProgram, kVolume, kSustain, kPressure, kWheel, kSysEx, kLyric, kProgram,
                    kNoteOn, kNoteOff}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(MidiFileWriterTest, WithoutAFilterEverythingIsWritten) {
  AddOneOfEachTrackObject();
  ASSERT_TRUE(Save());
  // The program change appears twice, once at the head of the track and once directly before the
  // note.
  EXPECT_EQ(BytesOf(Events(1)), (std::vector<MidiBytes>{kName, kInstrument, kProgram, kVolume, kSustain, kPressure,
                                                        kWheel, kSysEx, kLyric, kProgram, kNoteOn, kNoteOff}));
}

TEST_F(MidiFileWriterTest, ASuccessfulSaveReplacesTheOldFileAndLeavesNoTemporaryFile) {
  // An older file under the target name makes Save go through the replacement step instead of just
  // creating a new file.
  m_temp.WriteFile("song.mid", "old");
  // Created before Save, so that the message logged during the save is captured.
  LogCapture log;
  ASSERT_TRUE(Save());
  EXPECT_EQ(TempFolder::ReadFile(Target()).substr(0, 4), "MThd");
  EXPECT_FALSE(std::filesystem::exists(m_temp / "song.mid.tmp"));
  EXPECT_TRUE(log.Contains(spdlog::level::info, "MIDI write: context crotchet duration=240, beatFactor=1"));
}

TEST_F(MidiFileWriterTest, ACrotchetTooLargeForTheDivisionIsScaledDown) {
  // Cut to the header's 16 bits, 65536 would give a division of 0. The value must also stay below
  // 0x8000, because the top bit marks a time-code division instead of ticks per crotchet.
  m_context.crotchetDuration = 65536;  // its low 16 bits are 0
  // Placed exactly one crotchet in, so its written time must equal the division whatever scale the
  // writer picks.
  AddTempo(65536, 120);
  ASSERT_TRUE(Save());
  const MidiBytes bytes = FileBytes();
  // The division is at offset 12: eight bytes of chunk type and length, then two each for the
  // format and the track count.
  const std::uint16_t division = ReadU16BE(bytes.data() + 12);
  EXPECT_GT(division, 0);
  EXPECT_LT(division, 0x8000);
  const std::vector<WrittenEvent> conductor = Events(0);
  ASSERT_EQ(conductor.size(), 3u);
  EXPECT_EQ(conductor[2].time, division) << "one crotchet is one division";
}

class MidiFileWriterFailureTest : public MidiFileWriterTest {
 protected:
  // Builds the message as the writer words it, with the target's path even when the temporary file
  // is what failed.
  std::string ErrorText(const std::string& message) const {
    return "Error saving " + os::PathToNarrow(Target()) + " " + message;
  }
};

TEST_F(MidiFileWriterFailureTest, AFileThatCannotBeCreatedKeepsTheOldFile) {
  m_temp.WriteFile("song.mid", "old");
  // A folder under the temporary name cannot be opened for writing, so the save fails before it
  // touches the target.
  std::filesystem::create_directory(m_temp / "song.mid.tmp");
  LogCapture log;
  EXPECT_FALSE(Save());
  EXPECT_TRUE(log.Contains(spdlog::level::err, ErrorText("Unable to create midi file")));
  EXPECT_EQ(TempFolder::ReadFile(Target()), "old");
  EXPECT_TRUE(std::filesystem::is_directory(m_temp / "song.mid.tmp")) << "a folder is no temporary file";
}

TEST_F(MidiFileWriterFailureTest, ATargetThatCannotBeReplacedKeepsTheNewFileUnderItsTemporaryName) {
  // The target is a folder with a file in it, so neither renaming a file onto it nor removing it
  // as an empty folder can succeed. The new file itself is complete by then, which is why it is
  // kept.
  std::filesystem::create_directory(Target());
  m_temp.WriteFile("song.mid/inside", "x");
  LogCapture log;
  EXPECT_FALSE(Save());
  const std::filesystem::path temporary = m_temp / "song.mid.tmp";
  // The expected text ends at the opening parenthesis, so the test does not depend on the reason
  // given after it.
  EXPECT_TRUE(log.Contains(spdlog::level::err,
                           ErrorText("the new file was written but could not replace the old one; it is kept at " +
                                     os::PathToNarrow(temporary) + " (")));
  EXPECT_EQ(TempFolder::ReadFile(temporary).substr(0, 4), "MThd");
  EXPECT_TRUE(std::filesystem::is_directory(Target()));
}

TEST_F(MidiFileWriterFailureTest, AFullDiskReportsAnIncompleteFileAndKeepsTheOldOne) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a device that refuses every write";
#else
  // On Linux this device opens normally but refuses every write with "no space left", which
  // imitates a full disk.
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  m_temp.WriteFile("song.mid", "old");
  // The writer opens its temporary file by name and so ends up writing to the device through the
  // link.
  std::filesystem::create_symlink("/dev/full", m_temp / "song.mid.tmp");
  AddNote(0, 35, 240);
  LogCapture log;
  EXPECT_FALSE(Save());
  EXPECT_TRUE(log.Contains(spdlog::level::err,
                           ErrorText("the file could not be written completely - the disk may be full or read-only")));
  EXPECT_EQ(TempFolder::ReadFile(Target()), "old");
  // symlink_status looks at the link itself instead of following it to the device. The incomplete
  // temporary file must be gone, in contrast to the complete one that is kept when only the
  // replacement fails.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_temp / "song.mid.tmp")));
#endif
}

TEST_F(MidiFileWriterFailureTest, ErrorsAreShownWhenDebugShowErrorIsOn) {
  std::filesystem::create_directory(m_temp / "song.mid.tmp");
  {
    // The inner block ends this box's life before the second one is created, so the calls of the
    // two saves are counted apart.
    ScriptedMessageBox box;
    EXPECT_FALSE(Save());
    EXPECT_TRUE(box.Calls().empty()) << "not shown by default";
  }
  m_context.config->SetBool("Debug.ShowError", true);
  ScriptedMessageBox box({0});
  EXPECT_FALSE(Save());
  // Stops the test here if no box was shown, since the lines below read the first call.
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, ErrorText("Unable to create midi file"));
  EXPECT_EQ(box.Calls()[0].caption, "Quillotone Solivane 5");
  EXPECT_EQ(box.Calls()[0].buttons, 0);
  EXPECT_EQ(box.Calls()[0].icon, 1);
}

}  // namespace
}  // namespace qv::test
