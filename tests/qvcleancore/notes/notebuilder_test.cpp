/*
 * Feeds note-on, note-off and aftertouch messages to a note builder and checks the notes that come
 * out. A note-on opens a pending note and returns none; the matching note-off closes it and hands
 * the finished note to the caller, who has to add it to the song. Messages pair by key and
 * channel, while pitch limits are checked for each message on its own. The fixture's Send fills in
 * the usual values, and On and Off shorten the common cases. Step mode takes track, stave, tick
 * and length from the editor's state instead of the messages.
 */
#include "qvcleancore/notes/notebuilder.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/context/current_tool_properties.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/pitch_limits.h"
#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

constexpr std::uint8_t kOff = INoteBuilder::kNoteOff;
constexpr std::uint8_t kOn = INoteBuilder::kNoteOn;

class NoteBuilderTest : public ::testing::Test {
 protected:
  // The context and both lists are filled before the builder is made. The builder gets the lists
  // by pointer, so they must stay alive as long as it does. The pitch limits are globals and are
  // set here to a known range.
  NoteBuilderTest() {
    LowestPitchLimit = 1;
    HighestPitchLimit = 180;
    m_context.notifier = &m_env.notifier;
    m_context.undoManager = &m_env.undoManager;
    m_context.song = m_env.song;
    m_track = m_env.AddTrack("Piano");
    m_stave = m_env.AddStave("Upper");
    m_tracks.push_back(m_track);
    m_staves.push_back(m_stave);
    m_builder = CreateNoteBuilder(&m_context, m_env.song, &m_tracks, &m_staves);
  }
  // Some tests narrow the global limits. Putting them back here also works when an assertion ends
  // a test early.
  ~NoteBuilderTest() override {
    LowestPitchLimit = 1;
    HighestPitchLimit = 180;
  }

  // By default a note-on for key 60 on channel 0. The tests name only the fields that matter; the
  // names must follow the order of declaration, so moving a field here breaks those calls.
  struct Message {
    Tick tick = 0;
    int key = 60;
    std::uint16_t velocity = 100;
    std::uint8_t channel = 0;
    std::uint8_t status = kOn;
    NotePitch pitch = 35;
    std::uint16_t patch = 0;
    int index = 0;
    int stepMode = 0;
    int recording = 0;
  };

  // The counter goes in by address, and the builder raises it for each note it finishes.
  NoteBuildResult Send(const Message& m) {
    return m_builder->AddNote(m.tick, m.key, m.pitch, m.velocity, m.patch, m.channel, m.status, m.index, 4,
                              &m_counter, false, m.stepMode, m.recording);
  }
  NoteBuildResult On(Tick tick, std::uint16_t velocity, std::uint8_t channel = 0) {
    return Send({.tick = tick, .velocity = velocity, .channel = channel});
  }
  NoteBuildResult Off(Tick tick, std::uint16_t velocity = 0, std::uint8_t channel = 0) {
    return Send({.tick = tick, .velocity = velocity, .channel = channel, .status = kOff});
  }

  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
  std::shared_ptr<Track> m_track;
  std::shared_ptr<Stave> m_stave;
  NoteBuilderTracks m_tracks;
  NoteBuilderStaves m_staves;
  // Declared after the track and stave lists, so it is destroyed before them.
  std::unique_ptr<INoteBuilder> m_builder;
  std::uint64_t m_counter = 0;
};

TEST_F(NoteBuilderTest, ANoteOnAndItsNoteOffMakeOneNoteThatIsNotAddedToTheSong) {
  const auto started = On(0, 100);
  EXPECT_EQ(started.status, NoteBuildStatus::Done);
  // Done with no note means the message was accepted and the note is pending.
  EXPECT_EQ(started.note, nullptr);
  EXPECT_EQ(m_builder->GetOpenNoteCount(), 1u);

  const auto ended = Off(480);
  ASSERT_EQ(ended.status, NoteBuildStatus::Done);
  ASSERT_NE(ended.note, nullptr);
  const Note& note = *ended.note;
  EXPECT_EQ(note.GetTick(), 0);
  EXPECT_EQ(note.GetDuration(), 480);
  EXPECT_EQ(note.GetPitch(), 35);
  EXPECT_EQ(note.GetVelocity(), 100);
  EXPECT_EQ(note.GetChannel(), 0) << "a file's note keeps its message's channel";
  EXPECT_EQ(note.GetPatch(), 65535) << "the note-on's patch was the track's";
  EXPECT_EQ(note.GetTrack(), m_track);
  EXPECT_EQ(note.GetStave(), m_stave);
  EXPECT_EQ(note.GetOrientation(), static_cast<int>(Orientation::Up));
  EXPECT_EQ(note.GetHeadType(), HeadType::Normal);
  EXPECT_EQ(note.GetAccent(), Accent::None);
  EXPECT_TRUE(note.GetShowAccidental());
  EXPECT_EQ(note.GetAccidental(), (ObjectAttributes{Accidental::Natural, true, true, true}));
  EXPECT_EQ(note.GetAfterTouchCount(), 0u);
  EXPECT_EQ(m_counter, 1u);
  EXPECT_EQ(m_builder->GetOpenNoteCount(), 0u);
  // The builder only returns the note; the song's list is left to the caller.
  EXPECT_TRUE(m_env.song->GetNoteList().empty());
}

TEST_F(NoteBuilderTest, ANoteOffEndsThePendingNoteOfItsOwnVelocityFirstElseTheEarliest) {
  // Two notes of the same key are pending: velocity 90 from tick 0 and velocity 64 from tick 240.
  // An end with 64 finds the later one by its velocity. 0 and 30 match neither, so the earliest is
  // ended.
  const struct {
    std::uint16_t offVelocity;
    Tick endedStart;
    std::uint16_t endedVelocity;
  } cases[] = {{64, 240, 64}, {0, 0, 90}, {30, 0, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offVelocity);
    // Each case leaves one note open, which would take part in the next case's pairing, so each
    // gets a new builder.
    m_builder = CreateNoteBuilder(&m_context, m_env.song, &m_tracks, &m_staves);
    On(0, 90);
    On(240, 64);
    const auto ended = Off(480, c.offVelocity);
    ASSERT_NE(ended.note, nullptr);
    EXPECT_EQ(ended.note->GetTick(), c.endedStart);
    EXPECT_EQ(ended.note->GetVelocity(), c.endedVelocity);
    EXPECT_EQ(m_builder->GetOpenNoteCount(), 1u);
  }
}

TEST_F(NoteBuilderTest, ANoteOffOnAnotherChannelEndsNothing) {
  test::LogCapture log;
  On(0, 100, 0);
  // Same key but channel 1, so the note on channel 0 stays pending and the counter does not move.
  const auto result = Off(480, 0, 1);
  EXPECT_EQ(result.status, NoteBuildStatus::NoMatchingStart);
  EXPECT_EQ(result.note, nullptr);
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "start note not found for end note"));
  EXPECT_EQ(m_builder->GetOpenNoteCount(), 1u);
  EXPECT_EQ(m_counter, 0u);
}

TEST_F(NoteBuilderTest, AVelocityZeroNoteOnEndsANoteAndAStrayOneOpensNothing) {
  test::LogCapture log;
  // Nothing to end: a stray note-off, which opens no silent note.
  const auto stray = On(0, 0);
  EXPECT_EQ(stray.status, NoteBuildStatus::NoMatchingStart);
  EXPECT_EQ(stray.note, nullptr);
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "start note not found for end note"));
  EXPECT_EQ(m_builder->GetOpenNoteCount(), 0u);

  // Doubled note-offs: the second of each pair ends nothing, and every note
  // comes out once with its own length.
  for (Tick start : {10, 100}) {
    // If the spare message at 60 had opened a silent note, the end at 150 would match its velocity
    // of 0 and return a note from 60 instead of the one from 100.
    On(start, 80);
    const auto ended = On(start + 50, 0);
    ASSERT_NE(ended.note, nullptr);
    EXPECT_EQ(ended.note->GetTick(), start);
    EXPECT_EQ(ended.note->GetDuration(), 50);
    EXPECT_EQ(On(start + 50, 0).status, NoteBuildStatus::NoMatchingStart);
  }
  EXPECT_EQ(m_builder->GetOpenNoteCount(), 0u);
  EXPECT_EQ(m_counter, 2u);
}

TEST_F(NoteBuilderTest, APatchOtherThanTheTracksIsKeptOnTheNote) {
  m_track->SetPatch(5);
  // The track has patch 5. The same patch on the message is stored as 65535, so the note goes with
  // its track. 0 is a patch like others and is kept, not read as none.
  const struct {
    std::uint16_t patch;
    std::uint16_t stored;
  } cases[] = {{5, 65535}, {7, 7}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    Send({.tick = 0, .patch = c.patch});
    // This note-off carries patch 0, so the 7 in the second case can only come from the note-on.
    const auto ended = Off(10);
    ASSERT_NE(ended.note, nullptr);
    EXPECT_EQ(ended.note->GetPatch(), c.stored);
  }
}

TEST_F(NoteBuilderTest, PitchesOutsideTheLimitsAreRefusedAndLeaveEverythingAsItWas) {
  // The limits belong to the range: 5 and 181 are refused, while 10 and 180 are accepted further
  // down.
  LowestPitchLimit = 10;
  HighestPitchLimit = 180;
  EXPECT_EQ(Send({.tick = 0, .pitch = 5}).status, NoteBuildStatus::PitchOutOfRange);
  EXPECT_EQ(Send({.tick = 0, .pitch = 181}).status, NoteBuildStatus::PitchOutOfRange);
  EXPECT_EQ(m_builder->GetOpenNoteCount(), 0u);

  Send({.tick = 0, .pitch = 10});
  // The note-off is refused on its own pitch, so the note stays open.
  EXPECT_EQ(Send({.tick = 100, .velocity = 0, .status = kOff, .pitch = 5}).status, NoteBuildStatus::PitchOutOfRange);
  EXPECT_EQ(m_builder->GetOpenNoteCount(), 1u);
  // The call reports true, yet the sample with pitch 5 is dropped, as the count of 0 at the end
  // shows.
  EXPECT_TRUE(m_builder->AddAfterTouch(nullptr, 50, 60, 5, 0, 99));

  // The end is found by its key of 60, although its pitch of 180 differs from the note-on's 10.
  const auto ended = Send({.tick = 200, .velocity = 0, .status = kOff, .pitch = 180});
  ASSERT_NE(ended.note, nullptr);
  EXPECT_EQ(ended.note->GetPitch(), 10) << "the pitch of the note-on";
  EXPECT_EQ(ended.note->GetAfterTouchCount(), 0u);
}

TEST_F(NoteBuilderTest, AfterTouchWhileANoteIsPendingBecomesItsSample) {
  // Four samples follow, but only those with this note's key and channel are kept. The others also
  // return true, so the result does not tell whether a sample was stored.
  On(100, 100);
  EXPECT_TRUE(m_builder->AddAfterTouch(nullptr, 120, 60, 35, 0, 50));
  EXPECT_TRUE(m_builder->AddAfterTouch(nullptr, 130, 61, 35, 0, 60)) << "another key";
  EXPECT_TRUE(m_builder->AddAfterTouch(nullptr, 140, 60, 35, 1, 70)) << "another channel";
  EXPECT_TRUE(m_builder->AddAfterTouch(nullptr, 150, 60, 35, 0, 40));

  const auto ended = Off(200);
  ASSERT_NE(ended.note, nullptr);
  const AfterTouchList& samples = ended.note->GetAfterTouch();
  ASSERT_EQ(samples.size(), 2u);
  // Sample ticks count from the start of the note: 120 - 100 = 20 and 150 - 100 = 50.
  EXPECT_EQ(samples[0].GetTick(), 20);
  EXPECT_EQ(samples[0].GetPressure(), 50);
  EXPECT_EQ(samples[1].GetTick(), 50);
  EXPECT_EQ(samples[1].GetPressure(), 40);

  EXPECT_TRUE(m_builder->AddAfterTouch(nullptr, 250, 60, 35, 0, 10)) << "no pending note";
}

TEST_F(NoteBuilderTest, TheOpenNoteCountIsTheNotesStillWaitingForTheirEnd) {
  Send({.tick = 0, .key = 60});
  Send({.tick = 0, .key = 64});
  Send({.tick = 0, .key = 67});
  // Ends the middle key only, so 60 and 67 stay open.
  Send({.tick = 240, .key = 64, .velocity = 0, .status = kOff});
  EXPECT_EQ(m_builder->GetOpenNoteCount(), 2u);
  m_builder.reset();  // the two pending notes are dropped without a note
  // Only the finished note was counted; dropping pending notes does not raise the counter.
  EXPECT_EQ(m_counter, 1u);
}

TEST_F(NoteBuilderTest, ANoteOffAtItsOwnStartMakesANoteOfLengthZero) {
  test::LogCapture log;
  On(480, 100);
  // On and off share tick 480. The pair still makes a note, of length 0, and leaves a debug
  // message.
  const auto ended = Off(480);
  ASSERT_NE(ended.note, nullptr);
  EXPECT_EQ(ended.note->GetDuration(), 0);
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "adding zero length note"));
}

TEST_F(NoteBuilderTest, TheNoteTakesTheMessagesChannelOnlyWhenNeitherPresetNorRecordingAsksForTheTracks) {
  // Step mode takes its track from the song, so the current track is set to the one whose channel
  // the cases change.
  m_env.song->SetCurrentTrack(m_track);
  const struct {
    bool presetChannel;
    int recording;
    int stepMode;
    int trackChannel;
    int expected;
  } cases[] = {
      {false, 0, 0, 0, 2},   {false, 0, 0, 3, 2}, {false, 1, 0, 3, 255}, {true, 0, 0, 3, 255},
      {false, 1, 0, 0, 255},
      {false, 1, 1, 3, 2},   {true, 0, 1, 3, 2},  {true, 1, 1, 3, 255},  {false, 1, 1, 0, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.presetChannel << c.recording << c.stepMode << c.trackChannel);
    m_context.controlFlags->usePresetChannel = c.presetChannel;
    m_track->SetChannel(c.trackChannel);
    // The note-on goes out with neither mode set: the step and recording values that decide the
    // channel arrive with the note-off.
    Send({.tick = 0, .channel = 2});
    const auto ended = Send(
        {.tick = 10, .velocity = 0, .channel = 2, .status = kOff, .stepMode = c.stepMode, .recording = c.recording});
    ASSERT_NE(ended.note, nullptr);
    EXPECT_EQ(ended.note->GetChannel(), c.expected);
  }
}

TEST_F(NoteBuilderTest, AStepRecordedNoteTakesTheEditorsTrackStavePositionAndTool) {
  const auto current = m_env.AddTrack("Current");
  const auto otherStave = m_env.AddStave("Lower");
  m_env.song->SetCurrentTrack(current);
  m_context.currentStave = otherStave;
  // This number becomes the tick of the note, in place of the message's tick.
  m_context.currentStaveNumber = 1920;
  m_context.crotchetDuration = 960;
  CurrentToolProperties& tool = m_context.GetCurrentToolProperties();
  tool.noteType = 3;
  tool.dot = 1;
  tool.orientation = 0;
  tool.headType = 6;
  tool.accent = 2;

  // Only the velocity of 77 is taken over from this message; its tick of 0 and the 5 of the
  // note-off play no part.
  Send({.tick = 0, .velocity = 77});
  const auto ended = Send({.tick = 5, .velocity = 0, .status = kOff, .stepMode = 1});
  ASSERT_NE(ended.note, nullptr);
  const Note& note = *ended.note;
  EXPECT_EQ(note.GetTrack(), std::shared_ptr<ITrack>(current));
  EXPECT_EQ(note.GetStave(), std::shared_ptr<IStave>(otherStave));
  EXPECT_EQ(note.GetTick(), 1920);
  // The tool's note type is 480 ticks at a crotchet of 960, and its one dot adds half: 480 + 240 =
  // 720.
  EXPECT_EQ(note.GetDuration(), 720);
  EXPECT_EQ(note.GetOrientation(), 0);
  EXPECT_EQ(note.GetHeadType(), HeadType::Cross);
  EXPECT_EQ(note.GetAccent(), Accent::Staccato);
  EXPECT_EQ(note.GetVelocity(), 77);

  // Without a current stave entry: the caller's stave, and tick 0.
  m_context.currentStave.reset();
  m_context.currentStaveNumber = -1;
  // Sent again because the first pair is finished; the fallback needs a new pending note.
  Send({.tick = 0});
  const auto second = Send({.tick = 5, .velocity = 0, .status = kOff, .stepMode = 1});
  ASSERT_NE(second.note, nullptr);
  EXPECT_EQ(second.note->GetStave(), std::shared_ptr<IStave>(m_stave));
  EXPECT_EQ(second.note->GetTick(), 0);
}

TEST_F(NoteBuilderTest, AnIndexOutsideTheCallersListsGivesANoteWithoutTrackOrStave) {
  test::LogCapture log;
  // The lists hold one entry each, so only index 0 is valid. 3 is too high and the -1 below too
  // low. The note is still built, with null track and stave, and an error is logged.
  Send({.tick = 0, .index = 3});
  const auto ended = Send({.tick = 10, .velocity = 0, .status = kOff, .index = -1});
  ASSERT_NE(ended.note, nullptr);
  EXPECT_EQ(ended.note->GetTrack(), nullptr);
  EXPECT_EQ(ended.note->GetStave(), nullptr);
  EXPECT_EQ(ended.note->GetChannel(), 0);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "outside the track or stave list"));
}

TEST_F(NoteBuilderTest, NotesAreBuiltWithoutTheSongOutsideStepMode) {
  // The recorder's input thread may not touch the song: the builder of a
  // recording needs none of it to pair and build.
  auto builder = CreateNoteBuilder(&m_context, nullptr, &m_tracks, &m_staves);
  // Step mode is off and recording is on, so the lists and the messages are all the builder needs.
  builder->AddNote(0, 60, 35, 100, 0, 0, kOn, 0, 1, &m_counter, false, 0, 1);
  const auto ended = builder->AddNote(240, 60, 35, 0, 0, 0, kOff, 0, 1, &m_counter, false, 0, 1);
  ASSERT_NE(ended.note, nullptr);
  EXPECT_EQ(ended.note->GetDuration(), 240);
  // The finished note carries an empty link to a song, so a caller must not count on getting one
  // from it.
  EXPECT_EQ(ended.note->GetSong().lock(), nullptr);
}

}  // namespace
}  // namespace qv
