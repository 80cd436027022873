// The play-window model on scripted winmm with the real player and play
// timer. The timer's first tick is put a minute off, so a started playback
// holds still: the test reads what the player built for the range and what
// the model holds, published and showed.

#include "qvmidi/playwindowmodel.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvcleancore/midi/click_players.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcore/tools/imusictool.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/player.h"
#include "qvwin32/midi/playtick.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/scripted_winmm.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// These tests drive the play-window model through its commands and reports and check what it
// leaves behind. The fixture sets up config, song and a fake winmm. `Model()` builds the model on
// first use, and destroying it makes the next call build a fresh one from the current config.
// Messages land in `m_shown` and notifications in `m_watch`, while cache tables are kept by the
// device manager passed to the model. Since time stands still, a test moves the player by hand,
// runs one tick itself or delivers reports in an order of its choosing. Settings therefore have to
// be written before the first `Model()` call of a test or of a loop round.
struct Shown {
  ModelMessage message;
  std::string caption;
  int buttons;
  int icon;
  friend bool operator==(const Shown&, const Shown&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Shown& s) {
    // A message is either the number of a string or finished text, and the printout keeps the two
    // apart: `string 344` against a quoted text.
    if (std::holds_alternative<int>(s.message)) {
      os << "string " << std::get<int>(s.message);
    } else {
      os << '"' << std::get<std::string>(s.message) << '"';
    }
    return os << " / " << s.caption << " / " << s.buttons << " / " << s.icon;
  }
};

constexpr const char* kTitle = "Quillotone Solivane 5";

// The device manager of the program, keeping a copy of every cache table.
class CacheRecordingDevices final : public play::IMidiDeviceManager {
 public:
  // The calls go on to the real manager, so handles, error codes and the winmm calls they cause
  // stay genuine; the two cache calls also leave a copy behind.
  std::shared_ptr<play::SharedMidiOutHandle> OpenOutputDevice(std::int32_t id, int* result) override {
    return m_real->OpenOutputDevice(id, result);
  }
  bool DeviceSupportsPatchCaching(std::int32_t id) override { return m_real->DeviceSupportsPatchCaching(id); }
  int SendShortMessage(const std::shared_ptr<play::SharedMidiOutHandle>& out, std::uint32_t message) override {
    return m_real->SendShortMessage(out, message);
  }
  int ResetOutput(const std::shared_ptr<play::SharedMidiOutHandle>& out) override { return m_real->ResetOutput(out); }
  int ResetInput(const std::shared_ptr<play::SharedMidiInHandle>& in) override { return m_real->ResetInput(in); }
  int CachePatches(const std::shared_ptr<play::SharedMidiOutHandle>& out, int bank, play::PatchCacheTable& patches,
                   bool bestFit) override {
    // The table comes as a non-const reference, so the copy is taken before the real call. It
    // shows what the model asked for even if the call changes the table.
    patchTables.push_back(patches);
    return m_real->CachePatches(out, bank, patches, bestFit);
  }
  int CacheDrumPatches(const std::shared_ptr<play::SharedMidiOutHandle>& out, int drumPatch,
                       play::PatchCacheTable& keys, bool bestFit) override {
    drumTables.push_back(keys);
    return m_real->CacheDrumPatches(out, drumPatch, keys, bestFit);
  }
  std::string GetErrorText(int code) override { return m_real->GetErrorText(code); }

  std::vector<play::PatchCacheTable> patchTables;
  std::vector<play::PatchCacheTable> drumTables;

 private:
  std::shared_ptr<play::IMidiDeviceManager> m_real = play::CreateMidiDeviceManager();
};

class PlayWindowModelTest : public test::NoteFixture {
 protected:
  PlayWindowModelTest() {
    // A crotchet (960 ticks) lasts 500 ms; the first tick comes after a minute.
    m_context.config->SetInt("Defaults.Tempo", 120);
    m_context.config->SetInt("Play.TimerStartDelayMS", 60000);
    // The flags are read from the config, so they are reloaded after the writes. `Model()` reloads
    // them again for what a test sets later.
    m_context.ReloadControlFlags();
  }
  // The model holds the address of the context and of the notifier, and its callback writes to
  // `m_shown`. It goes first, while all of these still exist; a playback still running is torn
  // down here.
  ~PlayWindowModelTest() override { m_model.reset(); }

  PlayWindowModel& Model() {
    // Creation waits for the first call so that a test can change config, song or devices
    // beforehand. Afterwards tests may use `m_model` directly, but not before this has run once.
    if (m_model == nullptr) {
      m_context.ReloadControlFlags();
      m_model = std::make_unique<PlayWindowModel>(
          &m_context,
          [this](const ModelMessage& message, const std::string& caption, int buttons, int icon) {
            m_shown.push_back({message, caption, buttons, icon});
          },
          m_devices);
      m_model->SetContext(&m_context, &m_env.notifier);
    }
    return *m_model;
  }
  // A report the model posted for the user-interface thread.
  struct Posted {
    EventType type;
    int first;
    int second;
  };
  // The model's reports are kept in `posted` instead of posted.
  void KeepPostedReports(std::vector<Posted>& posted) {
    // The lambda keeps a reference to the caller's vector, which has to live for as long as the
    // model can still report. Calling `Model()` here also creates the model, so the tests using
    // this go straight on with `m_model`.
    Model().SetReportPoster([&posted](EventType type, int first, int second) {
      posted.push_back({type, first, second});
      return true;
    });
  }
  // Four crotchets, a bar apart: at 0, 960, 1920 and 2880.
  std::vector<std::shared_ptr<Note>> AddFourNotes() {
    std::vector<std::shared_ptr<Note>> notes;
    for (const Tick tick : {0, 960, 1920, 2880}) {
      notes.push_back(AddNote(tick, 35, 480));
    }
    return notes;
  }
  PlayMarkerSet& Markers() { return *m_env.song->GetPlayMarkers(); }
  void ClearMarkers() {
    // Both markers are marked as removed rather than set to 0, because 0 is a valid tick and would
    // count as a marker that is set.
    Markers().MarkRemoved(*Markers().GetPlayFromMarker());
    Markers().MarkRemoved(*Markers().GetPlayToMarker());
  }
  // The note-ons the player built for the range.
  int NoteOnsBuilt() const {
    const auto& player = m_model->GetPlayState().player;
    if (player == nullptr || player->GetEventBuffer() == nullptr) {
      // -1 tells a missing player or buffer from a buffer without notes, which gives 0.
      return -1;
    }
    int count = 0;
    for (const auto& record : player->GetEventBuffer()->records) {
      // The status is in the low byte and the velocity in bits 16 to 22. A note-on with velocity 0
      // is a note-off in MIDI and is not counted: 0x402390 has status 0x90 and velocity 64 and
      // counts, 0x002390 does not.
      if ((record.shortMessage & 0xF0) == 0x90 && ((record.shortMessage >> 16) & 0x7F) != 0) {
        ++count;
      }
    }
    return count;
  }
  // Every timer queue made has been deleted again.
  void ExpectNoTimerLeft(int failedQueues = 0) const {
    // A failed create is a call too but yields no queue to delete, so it is taken off. With three
    // creates of which one failed, two deletes are expected.
    EXPECT_EQ(m_winmm.Count("CreateTimerQueue") - failedQueues, m_winmm.Count("DeleteTimerQueueEx"));
  }
  // Needs a live model, so it cannot follow `m_model.reset()`. The device and timer counts are
  // those of the fixture's `m_winmm`, not of a second scripted winmm made inside a test.
  void ExpectIdle(int failedQueues = 0) {
    EXPECT_FALSE(m_model->IsPlaying());
    EXPECT_FALSE(m_model->IsPaused());
    EXPECT_FALSE(m_model->IsTimerRunning());
    EXPECT_FALSE(m_model->IsPlayerPrepared());
    EXPECT_FALSE(m_model->HasOutputDevice());
    EXPECT_EQ(m_winmm.OpenOutputs(), 0);
    ExpectNoTimerLeft(failedQueues);
  }
  // One tick of the started playback on the test's thread (the timer's own
  // first tick is a minute away).
  void TickOnce() {
    // The sink and the timer are dereferenced, so a playback has to be started and not yet torn
    // down.
    const play::PlayState& state = m_model->GetPlayState();
    play::PlayTick(*state.sink, state.player, *state.timer, 0);
  }
  bool PublishedPlaying() const {
    for (const PlayerStatus status : m_watch.PlayerStatuses()) {
      if (status == PlayerStatus::Playing) {
        return true;
      }
    }
    return false;
  }

  // Declared first among the members, so it is in place before the real device manager is created
  // and outlives both that and the model. The device reports patch caching support by default.
  test::ScriptedWinmm m_winmm{{{"Synth", MOD_SYNTH, MIDICAPS_CACHE}}};
  // Shared by the models a test makes one after another, so recorded tables pile up until a test
  // clears them.
  std::shared_ptr<CacheRecordingDevices> m_devices = std::make_shared<CacheRecordingDevices>();
  // Subscribed before a model exists, so the first status of a playback is seen as well.
  test::RecordingSubscriber m_watch{m_env.notifier};
  std::vector<Shown> m_shown;
  std::unique_ptr<PlayWindowModel> m_model;
};

TEST_F(PlayWindowModelTest, TheRangeComesFromTheArgumentsTheMarkersAndTheLastNote) {
  // With notes at 0, 960, 1920 and 2880 the count shows where the range ends. From 960 to 2400 the
  // notes at 960 and 1920 remain, giving 2; a play-to of 480 lies before the start and is passed
  // over, giving 3.
  AddFourNotes();
  struct Case {
    Tick playFrom;  // -1: unset
    Tick playTo;
    Tick start;
    Tick end;
    Tick startTick;
    int notes;
  };
  const Case cases[] = {
      {-1, -1, -1, -1, 0, 4},        // the whole song
      {960, -1, -1, -1, 960, 3},     // from the marker to the last note
      {960, 480, -1, -1, 960, 3},    // a play-to marker not after the start: to the last note
      {960, 2400, -1, -1, 960, 2},   // between the markers
      {-1, -1, 1920, -1, 1920, 2},   // from the argument
      {960, 2400, 0, 1000, 0, 2},    // the arguments over the markers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.playFrom << " to " << c.playTo << " args " << c.start << ", "
                                    << c.end);
    // An unset marker is left alone instead of being written as -1, so the model meets a marker
    // that was not set.
    if (c.playFrom >= 0) Markers().SetPlayFrom(c.playFrom);
    if (c.playTo >= 0) Markers().SetPlayTo(c.playTo);
    ASSERT_TRUE(Model().PlayAll(c.start, c.end));
    EXPECT_EQ(m_model->GetPlayState().player->GetStartTick(), c.startTick);
    EXPECT_EQ(NoteOnsBuilt(), c.notes);
    // `PlayAll` on a playing model stops it instead of starting again, so each case needs a new
    // model. The markers belong to the song and outlive it, hence the separate clearing.
    m_model.reset();
    ClearMarkers();
  }
  EXPECT_TRUE(m_shown.empty());
}

TEST_F(PlayWindowModelTest, PlayingTheSelectionStartsAtItsFirstPlayableObject) {
  const auto notes = AddFourNotes();
  Select(notes[1]);
  Select(notes[2]);
  // The range starts at 100, yet the playback starts at 960, where the first selected note lies.
  // The selected notes at 960 and 1920 are both inside the range, giving 2.
  ASSERT_TRUE(Model().PlaySelection(100, 2400));
  EXPECT_EQ(m_model->GetPlayState().player->GetStartTick(), 960);
  EXPECT_EQ(NoteOnsBuilt(), 2);
  m_model.reset();

  Selection().Clear();
  // An empty selection is not a failure: the playback starts, from tick 0 instead of the asked
  // 100, with no notes in it.
  ASSERT_TRUE(Model().PlaySelection(100, 2400));
  EXPECT_EQ(m_model->GetPlayState().player->GetStartTick(), 0);
  EXPECT_EQ(NoteOnsBuilt(), 0);
}

TEST_F(PlayWindowModelTest, WhilePlayingPlayAllStopsAndTheOtherPlayCommandsRefuse) {
  AddFourNotes();
  ASSERT_TRUE(Model().PlayAll(-1, -1));
  EXPECT_TRUE(m_model->IsPlaying());
  EXPECT_TRUE(m_model->IsTimerRunning());
  EXPECT_TRUE(m_model->HasOutputDevice());
  EXPECT_THAT(m_watch.PlayerStatuses(), ElementsAre(PlayerStatus::Playing));
  // Kept to compare addresses later. The same player and a single timer queue prove that the
  // refused commands did not stop and restart the playback behind the scenes.
  const play::IPlayer* player = m_model->GetPlayState().player.get();

  EXPECT_FALSE(m_model->PlayStave(-1, -1));
  EXPECT_FALSE(m_model->PlayTrack(-1, -1));
  EXPECT_FALSE(m_model->PlaySelection(-1, -1));
  EXPECT_TRUE(m_model->IsPlaying());
  EXPECT_EQ(m_model->GetPlayState().player.get(), player);
  EXPECT_EQ(m_winmm.Count("CreateTimerQueue"), 1);

  // Cleared first, so that finding it set afterwards proves that this stop set it.
  m_model->SetStoppedFlag(false);
  // The call returns true although it stops the playback, so the result alone does not tell that
  // something is now playing.
  EXPECT_TRUE(m_model->PlayAll(-1, -1));
  ExpectIdle();
  EXPECT_TRUE(m_model->GetStoppedFlag());
  EXPECT_EQ(m_watch.PlayerStatuses().back(), PlayerStatus::Stopped);
  EXPECT_TRUE(m_shown.empty());
}

TEST_F(PlayWindowModelTest, PlayingTheTrackTakesTheCurrentTracksNotesOnly) {
  AddFourNotes();
  const auto otherTrack = m_env.AddTrack("Other");
  // `AddNote` works on the fixture's current track, so the switch comes before it. The fifth note
  // goes to the new track and the other four stay where they are, which makes 1 the expected
  // count.
  m_track = otherTrack;
  AddNote(480, 40, 240);
  m_env.song->SetCurrentTrack(otherTrack);
  ASSERT_TRUE(Model().PlayTrack(-1, -1));
  EXPECT_EQ(NoteOnsBuilt(), 1);
}

// Every failure to start is told once, and nothing stays half made: no
// "playing" reaches the panes, no device stays open, no timer runs.
TEST_F(PlayWindowModelTest, AFailedStartIsToldOnceAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    bool notes;
    bool devices;
    // The winmm function made to fail, or null when the missing device or the missing notes are
    // the failure.
    const char* failing;
    int occurrence;
    Shown expected;
  };
  const Case cases[] = {
      // No device: said before the song is looked at.
      {"no device", false, false, nullptr, 0, {432, kTitle, 0, 3}},
      {"no notes", false, true, nullptr, 0, {448, kTitle, 0, 0}},
      {"device busy", true, true, "midiOutOpen", 0, {std::string("The device is in use"), kTitle, 0, 3}},
      {"no timer", true, true, "CreateTimerQueue", 0, {344, kTitle, 0, 3}},
  };
  AddFourNotes();
  test::TestSongEnvironment empty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The song is exchanged on the context before `Model()` builds this round's model.
    m_context.song = c.notes ? m_env.song : empty.song;
    // Made anew in each round, so its call counts belong to one case. The checks below ask this
    // object and not `m_winmm`.
    test::ScriptedWinmm winmm(c.devices ? std::vector<test::ScriptedMidiDevice>{{"Synth"}}
                                        : std::vector<test::ScriptedMidiDevice>{});
    // The busy device is reported with the driver's own error text, so that case expects a text
    // where the others expect a string number.
    winmm.SetErrorText(MMSYSERR_ALLOCATED, "The device is in use");
    // Decides two things: which error code the failing call gives, and whether a delete is
    // expected at all.
    const bool timerFails = c.failing != nullptr && std::string(c.failing) == "CreateTimerQueue";
    if (c.failing != nullptr) {
      winmm.Fail(c.failing, timerFails ? ERROR_NOT_ENOUGH_MEMORY : MMSYSERR_ALLOCATED, c.occurrence);
    }
    test::RecordingSubscriber watch(m_env.notifier);
    m_shown.clear();
    EXPECT_FALSE(Model().PlayAll(-1, -1));
    EXPECT_THAT(m_shown, ElementsAre(c.expected));
    EXPECT_FALSE(m_model->IsPlaying());
    EXPECT_FALSE(m_model->IsTimerRunning());
    EXPECT_FALSE(m_model->IsPlayerPrepared());
    EXPECT_FALSE(m_model->HasOutputDevice());
    EXPECT_EQ(winmm.OpenOutputs(), 0);
    // If the timer queue could not be made there is nothing to delete. In the other cases the
    // deletes have to match the creates, however many there were.
    EXPECT_EQ(winmm.Count("DeleteTimerQueueEx"), timerFails ? 0 : winmm.Count("CreateTimerQueue"));
    // A failed start may tell Stopped or nothing at all; both pass. Playing would fail, even if
    // Stopped followed it.
    for (const PlayerStatus status : watch.PlayerStatuses()) {
      EXPECT_EQ(status, PlayerStatus::Stopped);
    }
    m_model.reset();
  }
}

TEST_F(PlayWindowModelTest, WithoutAnOutputDeviceThePlaybackGoesIntoTheTraceWhenTheSettingsAskForOne) {
  AddFourNotes();
  test::TempFolder folder;
  // The trace setting is a bare file name, and the file is looked for beside the log file, so the
  // log's path places the trace in the temporary folder.
  m_context.logFileName = folder / "run.log";
  m_context.config->SetBool("Debug.SavePlayerToFile", true);
  m_context.config->SetString("Debug.SavePlayerToFileName", "trace.txt");
  test::ScriptedWinmm noDevices;
  ASSERT_TRUE(Model().PlayAll(-1, -1));
  EXPECT_TRUE(m_shown.empty());
  EXPECT_TRUE(m_model->IsPlaying());
  // The first note is due at tick 0, so a single tick is enough to get a note-on into the trace.
  // The file is read after `Stop`, when the playback has let go of it.
  TickOnce();
  m_model->Stop();
  EXPECT_THAT(test::TempFolder::ReadFile(folder / "trace.txt"), HasSubstr("note on"));
  EXPECT_EQ(noDevices.Count("midiOutOpen"), 0);
  ExpectIdle();
}

TEST_F(PlayWindowModelTest, StopDuringALongSystemExclusiveBlockResetsTheDeviceRatherThanWaitForIt) {
  // This note keeps the playback from being over at once: 9600 ticks are ten crotchets, or 5000 ms
  // at this tempo.
  AddNote(9600, 35, 480);
  // MIDI sends 3125 bytes a second, so 70,000 bytes take about 22.4 seconds on a real cable. The
  // last byte, 0xF7, ends the system exclusive message.
  EventImpl::Data block(70'000, 0x10);
  block.back() = 0xF7;
  m_env.song->AddToList(std::make_shared<SysEx>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                                m_stave, 0, 0, SysEx::kStatus, block));
  // Slow, yet well inside the 23 seconds such a block may take to send.
  m_winmm.SetLongMessageDelay(std::chrono::seconds(1));
  ASSERT_TRUE(Model().PlayAll(-1, -1));
  TickOnce();
  // Makes sure the block has really been handed to the device; otherwise the stop would have
  // nothing to interrupt and the checks below would prove little.
  ASSERT_EQ(m_winmm.LongMessages().size(), 1u);
  m_model->Stop();
  // The order matters: winmm refuses to unprepare a header whose buffer is still queued, and the
  // reset is what makes the driver give the buffer back.
  EXPECT_EQ(m_winmm.CallNames({"midiOutReset", "midiOutUnprepareHeader"}),
            (std::vector<std::string>{"midiOutReset", "midiOutUnprepareHeader"}));
  ExpectIdle();
}

TEST_F(PlayWindowModelTest, StartBeatMessageShowsTheRangeAsAskedBeforePlaying) {
  AddFourNotes();
  m_context.config->SetInt("Play.ShowStartBeat", 1);
  ASSERT_TRUE(Model().PlayAll(-1, -1));
  // The -1 values are the arguments and markers as they came in, not the range worked out from
  // them, which would start at 0. The message does not hold up the start.
  EXPECT_THAT(m_shown, ElementsAre(Shown{std::string("start tick -1 end tick -1 recorder play from -1 to -1"),
                                         "starting player in PlayWindowModel::Play", 0, 0}));
}

TEST_F(PlayWindowModelTest, TheMetronomeClicksTheSongsBeatsWhenSetToPlay) {
  // 3/4 from the start: the down-beat click (84) on each bar line, the
  // up-beat click (72) on the other beats, up to the last note at 2880.
  AddFourNotes();
  m_env.song->AddToList(
      std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 3, 4, false), 0);
  m_context.config->SetInt("Metronome.Mode", 2);
  ASSERT_TRUE(Model().PlayAll(-1, -1));
  EXPECT_TRUE(m_model->HasMetronomeDevice());
  std::map<int, int> clicksByKey;
  // Song notes and clicks share one buffer. The song's notes sound as key 60 here and are left out
  // by key, so what remains are the clicks.
  for (const auto& record : m_model->GetPlayState().player->GetEventBuffer()->records) {
    const int key = (record.shortMessage >> 8) & 0x7F;
    if ((record.shortMessage & 0xF0) == 0x90 && ((record.shortMessage >> 16) & 0x7F) != 0 && key != 60) {
      ++clicksByKey[key];
    }
  }
  // Beats at 0, 960, 1920, 2880: bar lines at 0 and 2880.
  EXPECT_EQ(clicksByKey, (std::map<int, int>{{72, 2}, {84, 2}}));
}

// A tool sounding the notes it drags, with a player to give up.
class DraggingTool final : public IMusicTool {
 public:
  class Silent final : public play::INotePlayer {
    void PlayNote(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::int64_t) override {}
    void StopNotes() override {}
  };
  MusicToolType GetToolType() const override { return MusicToolType::Pointer; }
  // May be null once the player has been cleared, so a caller has to check.
  play::INotePlayer* GetNotePlayer() const override { return player.get(); }
  void ClearNotePlayer() override { player.reset(); }
  std::unique_ptr<play::INotePlayer> player = std::make_unique<Silent>();
};

TEST_F(PlayWindowModelTest, PlayingDropsTheNotePlayerOfTheCurrentTool) {
  AddFourNotes();
  auto tool = std::make_shared<DraggingTool>();
  m_context.currentMusicTool = tool;
  ASSERT_TRUE(Model().PlayAll(-1, -1));
  // `ClearNotePlayer` is what empties this pointer, so null shows that the model asked the tool
  // itself to give up its player.
  EXPECT_EQ(tool->player, nullptr);
}

TEST_F(PlayWindowModelTest, PausingKeepsThePositionAndResumingMakesANewTimer) {
  AddFourNotes();
  Model().TogglePause();  // idle: nothing
  EXPECT_FALSE(m_model->IsPaused());
  EXPECT_TRUE(m_watch.PlayerStatuses().empty());

  ASSERT_TRUE(m_model->PlayAll(-1, -1));
  play::IPlayer* player = m_model->GetPlayState().player.get();
  // The position is moved by hand, as no tick arrives. 700 ms lies between two beats, so a resume
  // that went back to the start or to a beat would be noticed.
  player->AddTime(700);
  m_model->TogglePause();
  EXPECT_TRUE(m_model->IsPaused());
  // A paused playback still counts as playing; what pausing takes away is the timer, and its queue
  // is deleted at once.
  EXPECT_TRUE(m_model->IsPlaying());
  EXPECT_FALSE(m_model->IsTimerRunning());
  ExpectNoTimerLeft();

  m_model->TogglePause();
  EXPECT_FALSE(m_model->IsPaused());
  EXPECT_TRUE(m_model->IsTimerRunning());
  EXPECT_EQ(m_winmm.Count("CreateTimerQueue"), 2);
  EXPECT_EQ(m_model->GetPlayState().player.get(), player);
  EXPECT_EQ(player->GetTime(), 700);
  // Start, pause and resume leave three reports, all Playing: a pause is not told as Stopped.
  EXPECT_THAT(m_watch.PlayerStatuses(), ElementsAre(PlayerStatus::Playing, PlayerStatus::Playing,
                                                    PlayerStatus::Playing));

  // A resume whose timer cannot start ends the playback, told once.
  m_model->TogglePause();
  // Two queues have been made by now, one by the start and one by the first resume, so the third
  // create is the one for this resume.
  m_winmm.Fail("CreateTimerQueue", ERROR_NOT_ENOUGH_MEMORY, 3);
  m_model->TogglePause();
  EXPECT_THAT(m_shown, ElementsAre(Shown{344, kTitle, 0, 3}));
  // Three creates with one failure leave two queues, both deleted by the pauses. The output
  // device, kept open over a pause, has to be closed as well.
  ExpectIdle(1);
  EXPECT_EQ(m_watch.PlayerStatuses().back(), PlayerStatus::Stopped);
}

TEST_F(PlayWindowModelTest, ThePlayersEndReportTearsDownAndAStopAfterwardsStillSetsTheStoppedFlag) {
  AddFourNotes();
  ASSERT_TRUE(Model().PlayAll(-1, -1));
  m_env.notifier.Notify(EventType::PlayFinished, 13, 77);
  ExpectIdle();
  // The player itself is released, not merely halted, so its start tick and buffer can no longer
  // be read after an end report.
  EXPECT_EQ(m_model->GetPlayState().player, nullptr);

  // The model is already idle, so this checks that `Stop` sets the flag before or regardless of
  // finding nothing to stop.
  m_model->SetStoppedFlag(false);
  m_model->Stop();
  EXPECT_TRUE(m_model->GetStoppedFlag());
  ExpectIdle();
}

// The player's reports come as posted messages: an end report posted by a
// playback that was stopped before it arrived must not end the next one.
TEST_F(PlayWindowModelTest, AnEndReportOfAStoppedPlaybackArrivingAfterTheNextStartIsIgnored) {
  AddFourNotes();
  std::vector<Posted> posted;
  KeepPostedReports(posted);
  const auto deliver = [&] {
    // The exchange empties `posted` before the first report is delivered. Reports posted meanwhile
    // go into the emptied vector and do not disturb the loop.
    for (const Posted& report : std::exchange(posted, {})) {
      m_env.notifier.Notify(report.type, report.first, report.second);
    }
  };
  ASSERT_TRUE(m_model->PlayAll(-1, -1));
  // The end as a tick reports it, twice (a stop time passed reports on every
  // tick), then the user stops before it arrives and plays again.
  m_model->GetPlayState().sink->PublishStatus(13, 0);
  m_model->GetPlayState().sink->PublishStatus(13, 0);
  m_model->Stop();
  ASSERT_TRUE(m_model->PlayAll(-1, -1));
  // Both old reports arrive while the second playback runs. Ignoring just one of them would not
  // do: the other would still end the wrong playback.
  deliver();
  EXPECT_TRUE(m_model->IsPlaying());
  EXPECT_TRUE(m_model->IsTimerRunning());
  EXPECT_EQ(NoteOnsBuilt(), 4);

  // The new playback's own end report ends it.
  m_model->GetPlayState().sink->PublishStatus(0, 0);
  deliver();
  ExpectIdle();
}

// The same for the play position and the record start, which the frame
// window hands to MidiUpdatePlayBar (every report) and BeginRecording after
// the model has seen them.
TEST_F(PlayWindowModelTest, APositionOrRecordStartReportOfAStoppedPlaybackArrivingAfterTheNextStartIsIgnored) {
  AddFourNotes();
  m_watch.WatchProperty(PropertyId::PlayTick);
  std::vector<Posted> posted;
  KeepPostedReports(posted);
  // What the model and the frame window make of the reports that arrived:
  // positions published and player statuses told.
  const auto deliver = [&] {
    // The counts are taken before delivery and subtracted afterwards, so the statuses told by the
    // starts and stops in between do not enter the result.
    const std::size_t ticks = m_watch.PropertyValues(PropertyId::PlayTick).size();
    const std::size_t statuses = m_watch.PlayerStatuses().size();
    for (const Posted& report : std::exchange(posted, {})) {
      m_env.notifier.Notify(report.type, report.first, report.second);
      // Stands in for the frame window, which is not part of the test; it runs after `Notify`, so
      // the model has already judged the report.
      m_model->MidiUpdatePlayBar(report.first, report.second);
      if (report.type == EventType::RecordStart) {
        m_model->BeginRecording();
      }
    }
    return std::pair{m_watch.PropertyValues(PropertyId::PlayTick).size() - ticks,
                     m_watch.PlayerStatuses().size() - statuses};
  };
  const struct {
    EventType type;
    std::function<void(play::IMidiEventPlayer&)> publish;
    // A tick report gives one position and no status, `{1, 0}`. A record start passes the play bar
    // too and then begins recording, so it gives one of each, `{1, 1}`.
    std::pair<std::size_t, std::size_t> handled;  // positions, statuses
  } cases[] = {
      {EventType::PlayTick, [](play::IMidiEventPlayer& sink) { sink.PublishTick(0, 0); }, {1, 0}},
      {EventType::RecordStart, [](play::IMidiEventPlayer& sink) { sink.PublishRecordStart(); }, {1, 1}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(m_model->PlayAll(-1, -1));
    c.publish(*m_model->GetPlayState().sink);
    c.publish(*m_model->GetPlayState().sink);
    m_model->Stop();
    ASSERT_TRUE(m_model->PlayAll(-1, -1));
    EXPECT_EQ(deliver(), (std::pair<std::size_t, std::size_t>{0, 0})) << static_cast<int>(c.type);
    EXPECT_TRUE(m_model->IsPlaying());

    // The new playback's own report is handled.
    c.publish(*m_model->GetPlayState().sink);
    EXPECT_EQ(deliver(), c.handled) << static_cast<int>(c.type);
    // Without this stop the next case's first `PlayAll` would end the running playback instead of
    // starting one.
    m_model->Stop();
  }
}

TEST_F(PlayWindowModelTest, DestroyingThePlayingModelLeavesNoTimerAndNoOpenDevice) {
  AddFourNotes();
  ASSERT_TRUE(Model().PlayAll(-1, -1));
  // No `Stop` comes before it, so the destructor has to end the playback. `ExpectIdle` would need
  // the model, hence the checks on winmm and on the last status told.
  m_model.reset();
  ExpectNoTimerLeft();
  EXPECT_EQ(m_winmm.OpenOutputs(), 0);
  EXPECT_EQ(m_watch.PlayerStatuses().back(), PlayerStatus::Stopped);
}

TEST_F(PlayWindowModelTest, RewindGoesToThePlayFromMarkerThenToTheStart) {
  Markers().SetPlayFrom(960);
  m_watch.WatchProperty(PropertyId::PlayTick);
  // The first rewind goes to the marker at 960. The second finds the position already there, goes
  // on to 0 and takes the play-from marker along.
  Model().UpdatePlayMarkers();
  EXPECT_EQ(Markers().GetCurrentTick(), 960);
  Model().UpdatePlayMarkers();
  EXPECT_THAT(m_watch.PropertyValues(PropertyId::PlayTick), ElementsAre("960", "0"));
  EXPECT_EQ(Markers().GetPlayFrom(), 0);
  EXPECT_EQ(Markers().GetCurrentTick(), 0);
}

TEST_F(PlayWindowModelTest, PlayFromRestartsOnlyARunningUnpausedPlayback) {
  AddFourNotes();
  Model().PlayFrom(960);  // idle: nothing
  EXPECT_EQ(m_model->GetPlayState().player, nullptr);
  ASSERT_TRUE(m_model->PlayAll(-1, -1));
  m_model->TogglePause();
  m_model->PlayFrom(960);  // paused: nothing
  // The start tick is still 0, so the call made during the pause neither restarted the playback
  // nor left a new start behind for the resume.
  EXPECT_EQ(m_model->GetPlayState().player->GetStartTick(), 0);
  m_model->TogglePause();
  m_model->PlayFrom(1920);
  EXPECT_TRUE(m_model->IsPlaying());
  EXPECT_EQ(m_model->GetPlayState().player->GetStartTick(), 1920);
  EXPECT_EQ(Markers().GetCurrentTick(), 1920);
  // From 1920 the notes at 1920 and 2880 are left.
  EXPECT_EQ(NoteOnsBuilt(), 2);
}

TEST_F(PlayWindowModelTest, ThePlayPositionIsPublishedOnlyInsideThePlayersUpdateWindows) {
  AddFourNotes();
  m_context.config->SetInt("Play.MaxUpdateTime", 1);  // 32767 ms
  // The limit of 1000 lies between the start at 960, which is not published, and the next beat at
  // 1920, which is.
  m_context.config->SetInt("Play.MinUpdateBeat", 1000);
  m_watch.WatchProperty(PropertyId::PlayTick);
  Model().MidiUpdatePlayBar(0, 0);  // no player
  ASSERT_TRUE(m_model->PlayAll(960, -1));
  play::IPlayer* player = m_model->GetPlayState().player.get();
  m_model->MidiUpdatePlayBar(0, 0);  // tick 960: before the update range
  player->AddTime(500);
  m_model->MidiUpdatePlayBar(0, 0);  // 500 ms after 960: tick 1920
  // The player now stands at 500 + 40000 = 40500 ms, beyond the 32767 ms of the update window, so
  // the position is no longer published.
  player->AddTime(40000);
  m_model->MidiUpdatePlayBar(0, 0);  // past the update window
  EXPECT_THAT(m_watch.PropertyValues(PropertyId::PlayTick), ElementsAre("1920"));
}

TEST_F(PlayWindowModelTest, TheTimerSettingsHaveTheirDefaults) {
  struct Case {
    int oldTimer;  // -1: absent
    int interval;  // -1: absent
    int expected;
  };
  // An explicit interval wins whichever timer is chosen. Without one the old timer gives 1 and
  // otherwise the default is 20.
  for (const Case c : {Case{-1, -1, 20}, Case{1, -1, 1}, Case{0, 5, 5}, Case{1, 7, 7}}) {
    // A new config for each round, so a setting marked absent is really missing and not left over
    // from the round before.
    m_context.config = std::make_shared<Config>();
    if (c.oldTimer >= 0) m_context.config->SetBool("Play.UseOldTimer", c.oldTimer == 1);
    if (c.interval >= 0) m_context.config->SetInt("Play.TimerIntervalMS", c.interval);
    EXPECT_EQ(Model().GetTimerInterval(), c.expected) << c.oldTimer << " " << c.interval;
    m_model.reset();
  }
}

TEST_F(PlayWindowModelTest, PatchesAreCachedOnTheOpenedOutputFromTheTracksAndTheMetronome) {
  AddFourNotes();
  // The patch table is indexed by patch and holds one bit per channel. Patch 5 on channel 2 gives
  // `1 << 2` in entry 5; the drum track with the same patch on channel 9 adds nothing to it.
  m_track->SetPatch(5);
  m_track->SetChannel(2);
  const auto drums = m_env.AddTrack("Drums");
  drums->SetPatch(5);
  drums->SetChannel(9);
  const auto none = m_env.AddTrack("No patch");
  // Patches run from 0 to 127, so 128 and the -1 below lie outside the table and must leave no bit
  // in it.
  none->SetPatch(128);
  none->SetChannel(3);
  const auto unset = m_env.AddTrack("Unset");
  unset->SetPatch(-1);
  unset->SetChannel(4);
  m_context.config->SetInt("Metronome.DownPatch", 115);
  m_context.config->SetInt("Metronome.DownChannel", 1);
  m_context.config->SetInt("Metronome.UpPatch", 5);
  m_context.config->SetInt("Metronome.UpChannel", 9);  // a drum channel: no bit
  m_context.config->SetInt("Play.DrumPatch", 1 << 9);
  m_context.config->SetInt("Play.PatchBank", 2);

  struct Case {
    // Bits 0 and 2 are both needed for the patch table, since either one alone caches nothing. Bit
    // 1 on top of them adds the drum table.
    int cacheBits;
    DWORD support;
    std::size_t patchTables;
    std::size_t drumTables;
  };
  for (const Case c : {Case{0b101, MIDICAPS_CACHE, 1, 0}, Case{0b111, MIDICAPS_CACHE, 1, 1},
                       Case{0b100, MIDICAPS_CACHE, 0, 0}, Case{0b101, 0, 0, 0}, Case{0b001, MIDICAPS_CACHE, 0, 0}}) {
    SCOPED_TRACE(c.cacheBits);
    // Replaces the fixture's device for this round, because the caching support differs from case
    // to case.
    test::ScriptedWinmm winmm({{"Synth", MOD_SYNTH, c.support}});
    m_context.config->SetInt("Play.UsePatchCaches", c.cacheBits);
    // The recorder outlives the models, so without clearing, the tables of earlier rounds would be
    // counted again.
    m_devices->patchTables.clear();
    m_devices->drumTables.clear();
    ASSERT_TRUE(Model().PlayAll(-1, -1));
    // An assertion rather than an expectation, as the code below reads entry 0 of the recorded
    // tables.
    ASSERT_EQ(m_devices->patchTables.size(), c.patchTables);
    ASSERT_EQ(m_devices->drumTables.size(), c.drumTables);
    if (c.patchTables == 1) {
      // The braces zero the table. The comparison covers all entries, so a stray bit from the drum
      // track, the up-beat click or an invalid patch would show.
      play::PatchCacheTable expected{};
      expected[5] = 1 << 2;
      expected[115] = 1 << 1;
      EXPECT_EQ(m_devices->patchTables[0], expected);
      // On the output opened for this playback, after it was opened.
      const auto names = winmm.CallNames({"midiOutOpen", "midiOutCachePatches"});
      EXPECT_THAT(names, ElementsAre("midiOutOpen", "midiOutCachePatches"));
      // The second argument of the winmm call is the bank, here the 2 set under `Play.PatchBank`.
      EXPECT_EQ(winmm.CallsOf("midiOutCachePatches")[0].args[1], 2u);
    }
    if (c.drumTables == 1) {
      play::PatchCacheTable expected;
      expected.fill(1 << 9);
      EXPECT_EQ(m_devices->drumTables[0], expected);
    }
    m_model.reset();
  }
}

}  // namespace
}  // namespace qv
