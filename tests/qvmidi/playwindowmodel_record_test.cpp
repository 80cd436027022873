// Recording through the play-window model on scripted winmm: the input
// device's reports come from a thread of the table's own, as a driver's do,
// and reach the song only once this (the user-interface) thread pumps its
// window messages. The play timer's first tick is a minute off, so the test
// plays the player's part itself (the record start report).

#include "qvmidi/playwindowmodel.h"

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "file/io/file_io.h"
#include "qvcleancore/notes/note_types.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/page/positionstate.h"
#include "qvmidi/midiinputinbox.h"
#include "qvwin32/midi/player.h"
#include "qvwin32/midi/playtick.h"
#include "qvwin32/midi/playtimer.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcleancore/song/song_ops_fixture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/scripted_winmm.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

struct Told {
  std::string text;
  std::string caption;
  int icon;
  friend bool operator==(const Told&, const Told&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Told& t) {
    return os << '"' << t.text << "\" / " << t.caption << " / " << t.icon;
  }
};

// Start, pitch, accidental, length, patch and velocity of a note.
using NoteFacts = std::tuple<Tick, NotePitch, int, Tick, int, int>;

DWORD Short(int status, int first, int second = 0) {
  return static_cast<DWORD>(status | (first << 8) | (second << 16));
}

class RecordingTest : public test::SongOpsFixture {
 protected:
  static constexpr Tick kMsPerCrotchet = 500;

  RecordingTest() {
    // 120 crotchets a minute: a crotchet (480 ticks) lasts 500 ms.
    m_context.config->SetInt("Defaults.Tempo", 120);
    m_context.config->SetInt("Play.TimerStartDelayMS", 60000);
    m_context.config->SetInt("Defaults.TimeSig.Numerator", 4);
    m_context.config->SetInt("Defaults.TimeSig.Denominator", 4);
    m_context.ReloadControlFlags();
    m_context.recordBuffer = {2, 1024};
    m_context.stateFactory = &m_states;
    m_env.song->SetCurrentTrack(m_track);
    m_states.GetState().SetMarker(ScorePos(0, nullptr, m_stave, 35));
  }
  ~RecordingTest() override {
    m_model.reset();
    EXPECT_EQ(m_winmm.OpenOutputs(), 0);
    EXPECT_EQ(m_winmm.OpenInputs(), 0);
  }

  PlayWindowModel& Model() {
    if (m_model == nullptr) {
      m_context.ReloadControlFlags();
      m_model = std::make_unique<PlayWindowModel>(
          &m_context,
          [this](const ModelMessage& message, const std::string& caption, int, int icon) {
            m_told.push_back({std::holds_alternative<int>(message) ? std::to_string(std::get<int>(message))
                                                                   : std::get<std::string>(message),
                              caption, icon});
          },
          play::CreateMidiDeviceManager());
      m_model->SetContext(&m_context, &m_env.notifier);
    }
    return *m_model;
  }
  // What the user-interface thread does between other messages.
  static void Pump() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  }
  // The device reports the messages (each at its time in milliseconds since
  // the input started) from its own thread; then this thread pumps.
  void Play(const std::vector<std::pair<DWORD, DWORD>>& messages) {
    std::vector<test::ScriptedWinmm::InputReport> reports;
    for (const auto& [time, message] : messages) {
      reports.push_back({MIM_DATA, message, time});
    }
    m_winmm.DeliverInput(0, reports);
    EXPECT_EQ(::GetCurrentThreadId(), m_uiThread);
    Pump();
  }
  // A message as the device sends it: when this computer receives it (ms
  // since the input started, by the test's clock), its time stamp, itself.
  struct Arrival {
    std::int64_t at;
    DWORD stamp;
    DWORD message;
  };
  // The model times the take by the test's clock, which stands still until
  // PlayInTime moves it.
  void UseTestClock() {
    Model().SetClock([this] { return m_now; });
  }
  // Each message reaches this thread at its time by the test's clock.
  void PlayInTime(const std::vector<Arrival>& arrivals) {
    for (const Arrival& arrival : arrivals) {
      m_now = m_inputStart + std::chrono::milliseconds(arrival.at);
      Play({{arrival.stamp, arrival.message}});
    }
  }
  // The record run has reached the record start (the frame calls this on
  // the player's report).
  void ReachRecordStart() {
    Model().BeginRecording();
    ASSERT_TRUE(m_model->IsRecording());
  }
  std::vector<NoteFacts> Notes() const {
    std::vector<NoteFacts> notes;
    for (const auto& [key, object] : m_env.song->GetNoteList()) {
      if (const auto note = std::dynamic_pointer_cast<Note>(object)) {
        notes.emplace_back(note->GetTick(), note->GetPitch(), static_cast<int>(note->GetAccidental().accidental),
                           note->GetDuration(), note->GetPatch(), note->GetVelocity());
      }
    }
    return notes;
  }
  template <typename Kind>
  std::vector<std::pair<Tick, EventImpl::Data>> Events() const {
    std::vector<std::pair<Tick, EventImpl::Data>> events;
    for (const auto& [key, object] : m_env.song->GetNoteList()) {
      if (const auto event = std::dynamic_pointer_cast<Kind>(object)) {
        events.emplace_back(event->GetTick(), event->GetData());
      }
    }
    return events;
  }
  PlayMarkerSet& Markers() { return *m_env.song->GetPlayMarkers(); }
  play::IPlayer& Player() { return *m_model->GetPlayState().player; }
  int TimeOf(Tick tick) { return TimeBeatConverter(&m_context, &m_env.song->GetGlobalsList(), 0).GetTime(tick, false); }

  DWORD m_uiThread = ::GetCurrentThreadId();
  std::chrono::steady_clock::time_point m_inputStart = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point m_now = m_inputStart;
  test::ScriptedWinmm m_winmm{{{"Synth"}, {"Thru"}}, {{"Keys"}}};
  StateFactory m_states;
  test::RecordingSubscriber m_watch{m_env.notifier};
  std::vector<Told> m_told;
  std::unique_ptr<PlayWindowModel> m_model;
};

TEST_F(RecordingTest, AnEmptySongCountsInTwoBarsThenTurnsTheInputIntoNotesAndEvents) {
  m_context.config->SetInt("Metronome.Mode", 1);
  m_context.config->SetInt("Metronome.CountIn", 2);
  m_context.recordPatchList[5] = 0x70000 | 41;  // the low 16 bits are the patch
  Model().Record();
  ASSERT_TRUE(m_told.empty()) << m_told[0];
  EXPECT_FALSE(m_model->IsRecording());
  EXPECT_TRUE(m_model->IsTimerRunning());
  EXPECT_TRUE(m_model->IsTakeActive());
  // Two bars of 4/4 at 480 a crotchet: the input starts 3840 ticks in.
  EXPECT_EQ(Player().GetRecordStart(), TimeOf(3840));
  EXPECT_EQ(m_winmm.Count("midiInStart"), 0);

  ReachRecordStart();
  ReachRecordStart();  // the player repeats its report until told
  EXPECT_EQ(m_winmm.Count("midiInStart"), 1);
  EXPECT_TRUE(Player().IsRecordingStarted());

  Play({{0, Short(0xC0, 5)},
        {0, Short(0x90, 60, 90)},
        {100, Short(0xB0, 7, 100)},
        {250, Short(0xB0, 64, 127)},
        {500, Short(0x80, 60, 0)},
        {500, Short(0x90, 61, 70)},
        {750, Short(0x90, 61, 0)},  // a note-on of velocity 0 ends it
        {1000, Short(0xD0, 33)},
        {1000, Short(0xE0, 0, 64)},
        {1000, Short(0xF8, 0)}});  // system messages are not recorded
  EXPECT_THAT(Notes(), ElementsAre(NoteFacts{0, 35, 1, 480, 41, 90}, NoteFacts{480, 35, 3, 240, 41, 70}));
  EXPECT_EQ(m_track->GetVelocity(), 100);  // controller 7 made no event
  EXPECT_THAT(Events<Event>(), ElementsAre(std::pair<Tick, EventImpl::Data>{240, {64, 127}}));
  EXPECT_THAT(Events<ChannelPressure>(), ElementsAre(std::pair<Tick, EventImpl::Data>{960, {33}}));
  EXPECT_THAT(Events<PitchWheel>(), ElementsAre(std::pair<Tick, EventImpl::Data>{960, {0, 64}}));

  m_model->SetStoppedFlag(false);
  m_model->Stop();
  EXPECT_FALSE(m_model->IsRecording());
  EXPECT_FALSE(m_model->IsTakeActive());
  EXPECT_EQ(m_winmm.Count("midiInStop"), 1);
  EXPECT_TRUE(m_told.empty());
}

// With the metronome on and no markers the run records until it is stopped
// and clicks all the while: after two bars of count-in into an empty song,
// and past the end of a song with notes. The player is ticked here as the
// play timer would tick it; 4/4 at 120 gives a bar every two seconds.
TEST_F(RecordingTest, ARunWithoutMarkersClicksEveryBeatUntilItIsStopped) {
  m_context.config->SetInt("Metronome.Mode", 1);
  m_context.config->SetInt("Metronome.CountIn", 2);
  for (const bool withNotes : {false, true}) {
    SCOPED_TRACE(withNotes ? "a song of one crotchet" : "an empty song");
    m_model.reset();
    m_winmm.ClearCalls();
    if (withNotes) {
      AddNote(0, 30, 480);
    }
    Model().Record();
    ASSERT_TRUE(m_told.empty()) << m_told[0];
    const play::PlayState state = m_model->GetPlayState();
    ASSERT_NE(state.sink, nullptr);
    while (state.player->GetTime() < 9980) {
      play::PlayTick(*state.sink, state.player, *state.timer);
    }
    // Ten seconds: a click every half second, on channel 0, the down-beat
    // click (key 84) on each bar line.
    std::map<int, int> clicksByKey;
    for (const DWORD message : m_winmm.ShortMessages()) {
      const int key = (message >> 8) & 0x7F;
      if ((message & 0xFF) == 0x90 && ((message >> 16) & 0x7F) != 0 && (key == 84 || key == 72)) {
        ++clicksByKey[key];
      }
    }
    EXPECT_EQ(clicksByKey, (std::map<int, int>{{72, 15}, {84, 5}}));
    m_model->Stop();
  }
}

// A take is one undo step: undo gives back the song as it was before, redo
// the recorded one; the song is not marked saved, and undo recording is on
// during and after the take.
TEST_F(RecordingTest, ATakeIsOneUndoStepAndLeavesTheUndoHistoryAsItWas) {
  AddNote(0, 30, 480);  // a song with notes: recorded with playback
  StartOperation();
  AddNote(480, 31, 480);
  const std::size_t stepsBefore = UndoCount();
  const std::vector<std::string> before = Dump();
  Markers().SetRecordFrom(1920);
  Model().Record();
  EXPECT_TRUE(m_model->IsPlaying());
  EXPECT_EQ(Player().GetRecordStart(), TimeOf(1920));
  ReachRecordStart();
  EXPECT_TRUE(m_env.undoManager.IsUndoEnabled());
  Play({{0, Short(0x90, 64, 80)}, {0, Short(0x90, 67, 80)}, {480, Short(0x80, 64)}, {480, Short(0x80, 67)},
        {500, Short(0xB0, 7, 20)}});
  m_model->Stop();
  const std::vector<std::string> recorded = Dump();
  ASSERT_NE(recorded, before);
  EXPECT_EQ(UndoCount(), stepsBefore + 1);
  EXPECT_EQ(UndoName(), "record");
  EXPECT_TRUE(m_env.undoManager.IsUndoEnabled());
  EXPECT_TRUE(m_env.undoManager.IsModified());

  m_env.song->Undo();
  EXPECT_EQ(Dump(), before);
  m_env.song->Redo();
  EXPECT_EQ(Dump(), recorded);
}

// A note whose note-off never comes ends where the take stops; one released
// in time keeps its length.
TEST_F(RecordingTest, ANoteStillHeldWhenTheTakeStopsEndsAtTheStop) {
  Model().Record();
  ReachRecordStart();
  Play({{0, Short(0x90, 60, 90)}, {0, Short(0x90, 64, 90)}, {480, Short(0x80, 64)}});
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  m_model->Stop();
  const std::vector<NoteFacts> notes = Notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(std::get<1>(notes[1]), 37);  // E, released at 480 ms
  EXPECT_EQ(std::get<3>(notes[1]), 461);
  EXPECT_EQ(std::get<1>(notes[0]), 35);  // C, held: ends at the stop
  EXPECT_GE(std::get<3>(notes[0]), 576);  // at least the 600 ms slept
}

TEST_F(RecordingTest, ATimeStampThatRunsBackwardsNeverGivesANoteOfNegativeLength) {
  // The messages all arrive at the input's start, so the step back goes on
  // from before the note-on, however slowly the test runs.
  UseTestClock();
  Model().Record();
  ReachRecordStart();
  // The driver's clock steps back between the note-on and its note-off.
  Play({{1000, Short(0x90, 60, 90)}, {4, Short(0x80, 60)}, {1500, Short(0x90, 62, 90)}, {1800, Short(0x80, 62)}});
  m_model->Stop();
  const std::vector<NoteFacts> notes = Notes();
  ASSERT_FALSE(notes.empty());
  for (const NoteFacts& note : notes) {
    EXPECT_GE(std::get<0>(note), 0);
    EXPECT_GE(std::get<3>(note), 0) << "pitch " << std::get<1>(note);
    EXPECT_LE(std::get<3>(note), 2 * 480) << "pitch " << std::get<1>(note);
  }
  EXPECT_EQ(std::get<1>(notes.back()), 36);  // D, 300 ms
  EXPECT_GT(std::get<3>(notes.back()), 0);
  for (const Told& told : m_told) {
    EXPECT_EQ(told.text.find("lost"), std::string::npos) << told;
  }
}

// The device's clock may jump, back or ahead: a stray stamp (one that goes
// back, a driver's garbage far ahead, one inside the lead that the next
// message goes back from) or a clock that restarts mid-take. The message at
// the jump counts at the time it arrived, and the take goes on from there,
// so every note keeps its onset and length as played; the user is told once
// when the take ends. Each message arrives when it is played.
TEST_F(RecordingTest, AJumpOfTheDevicesClockKeepsEveryNoteAsPlayedAndTheUserIsToldOnce) {
  using Pedal = std::pair<Tick, EventImpl::Data>;
  const auto playedWithPedalRelease = [](std::int64_t at, DWORD stamp) {
    return std::vector<Arrival>{{0, 0, Short(0x90, 60, 90)},     {250, 250, Short(0xB0, 64, 127)},
                                {at, stamp, Short(0xB0, 64, 0)}, {500, 500, Short(0x80, 60)},
                                {500, 500, Short(0x90, 62, 90)}, {1000, 1000, Short(0x80, 62)}};
  };
  const std::vector<NoteFacts> twoNotes{NoteFacts{0, 35, 1, 480, 0xFFFF, 90}, NoteFacts{480, 36, 1, 480, 0xFFFF, 90}};
  struct Case {
    const char* what;
    std::vector<Arrival> played;
    std::vector<NoteFacts> notes;
    std::vector<Pedal> pedal;
    bool told;
  };
  const Case cases[] = {
      {"in step", playedWithPedalRelease(400, 400), twoNotes, {{240, {64, 127}}, {384, {64, 0}}}, false},
      {"back before the press", playedWithPedalRelease(400, 100), twoNotes, {{240, {64, 127}}, {384, {64, 0}}}, true},
      {"the largest stamp",
       playedWithPedalRelease(400, 0xFFFFFFFFu),
       twoNotes,
       {{240, {64, 127}}, {384, {64, 0}}},
       true},
      {"an hour ahead", playedWithPedalRelease(400, 3'600'000), twoNotes, {{240, {64, 127}}, {384, {64, 0}}}, true},
      // Inside the lead a stamp ahead looks sound until the next goes back.
      {"nine seconds ahead", playedWithPedalRelease(400, 9'400), twoNotes, {{240, {64, 127}}, {9024, {64, 0}}}, true},
      // Ten seconds in, the clock starts again from 2 s: three half-second
      // notes follow the one the restart ended.
      {"a clock that restarts",
       {{0, 0, Short(0x90, 60, 90)},
        {500, 500, Short(0x80, 60)},
        {10'000, 10'000, Short(0x90, 62, 90)},
        {10'500, 2'000, Short(0x80, 62)},
        {10'500, 2'000, Short(0x90, 64, 90)},
        {11'000, 2'500, Short(0x80, 64)},
        {11'000, 2'500, Short(0x90, 65, 90)},
        {11'500, 3'000, Short(0x80, 65)},
        {11'500, 3'000, Short(0x90, 67, 90)},
        {12'000, 3'500, Short(0x80, 67)}},
       {NoteFacts{0, 35, 1, 480, 0xFFFF, 90}, NoteFacts{9600, 36, 1, 480, 0xFFFF, 90},
        NoteFacts{10'080, 37, 1, 480, 0xFFFF, 90}, NoteFacts{10'560, 38, 1, 480, 0xFFFF, 90},
        NoteFacts{11'040, 39, 1, 480, 0xFFFF, 90}},
       {},
       true},
  };
  const std::vector<std::string> before = Dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_model.reset();
    m_told.clear();
    m_now = m_inputStart;
    UseTestClock();
    Model().Record();
    ReachRecordStart();
    PlayInTime(c.played);
    m_model->Stop();
    EXPECT_EQ(Notes(), c.notes);
    EXPECT_THAT(Events<Event>(), ::testing::UnorderedElementsAreArray(c.pedal));
    if (c.told) {
      EXPECT_THAT(m_told, ElementsAre(Told{"1 of the messages of this take came with a time stamp out of step with "
                                           "the recording (the MIDI input's clock jumped): each was recorded at the "
                                           "time this computer received it, and what followed it kept its own "
                                           "timing. Check the recorded notes, or record again.",
                                           "record", 2}));
    } else {
      EXPECT_THAT(m_told, IsEmpty());
    }
    m_env.song->Undo();
    ASSERT_EQ(Dump(), before);
  }
}

TEST_F(RecordingTest, ATakeThatLostInputBeyondTheInboxSaysHowMuchWhenItEnds) {
  Model().Record();
  ReachRecordStart();
  constexpr std::size_t kSent = MidiInputInbox::kMaxWaiting + 100;
  std::vector<std::pair<DWORD, DWORD>> flood;
  flood.reserve(kSent);
  for (std::size_t i = 0; i < kSent; ++i) {
    flood.emplace_back(static_cast<DWORD>(i / 64), Short(0x80, 60));
  }
  Play(flood);
  EXPECT_TRUE(m_told.empty());
  m_model->Stop();
  ASSERT_EQ(m_told.size(), 1u);
  // The device's opening report waits in the inbox too.
  const std::string head = "The MIDI input sent more than could be recorded: ";
  const std::string tail = " messages of this take were lost. Check the recorded notes, or record again.";
  const std::string& text = m_told[0].text;
  ASSERT_TRUE(text.starts_with(head) && text.ends_with(tail)) << m_told[0];
  const int lost = std::stoi(text.substr(head.size(), text.size() - head.size() - tail.size()));
  EXPECT_GE(lost, 100);
  EXPECT_LE(lost, 101);
  EXPECT_EQ(m_told[0].caption, "record");
  EXPECT_EQ(m_told[0].icon, 2);
}

TEST_F(RecordingTest, SpeedRecordAddsTheNotesOnlyWhenTheTakeEnds) {
  m_context.config->SetBool("Record.SpeedRecord", true);
  Model().Record();
  ReachRecordStart();
  Play({{0, Short(0x90, 60, 90)}, {0, Short(0xA0, 60, 50)}, {500, Short(0x80, 60)}, {500, Short(0x90, 62, 90)},
        {1000, Short(0x80, 62)}});
  EXPECT_THAT(Notes(), IsEmpty());
  m_model->Stop();
  const std::vector<NoteFacts> notes = Notes();
  EXPECT_THAT(notes, ElementsAre(NoteFacts{0, 35, 1, 480, 0xFFFF, 90}, NoteFacts{480, 36, 1, 480, 0xFFFF, 90}));
  // The after-touch went to the note it pressed on.
  for (const auto& [key, object] : m_env.song->GetNoteList()) {
    if (const auto note = std::dynamic_pointer_cast<Note>(object); note != nullptr && note->GetTick() == 0) {
      ASSERT_EQ(note->GetAfterTouch().size(), 1u);
      EXPECT_EQ(note->GetAfterTouch()[0].GetPressure(), 50);
    }
  }
}

// Every short message goes on to the pass-through output as it arrives, on
// the device's thread, even outside a take and when it is not recorded.
TEST_F(RecordingTest, PassThroughForwardsEveryMessageUnchanged) {
  Model();
  m_context.GetControlFlags().passThrough = true;
  m_context.GetControlFlags().passThroughDevice = 1;
  m_context.GetControlFlags().allMidiOutput = false;
  m_model->Record();
  ReachRecordStart();
  const auto opened = m_winmm.CallsOf("midiOutOpen");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args[0], 1u);  // the pass-through device
  m_winmm.ClearCalls();
  m_track->SetVelocity(64);
  const std::vector<DWORD> sent = {Short(0x90, 60, 90), Short(0xF8, 0), Short(0xB0, 7, 12), Short(0x80, 60)};
  m_winmm.DeliverInput(0, {{MIM_DATA, sent[0], 0}, {MIM_DATA, sent[1], 0}, {MIM_DATA, sent[2], 0},
                           {MIM_DATA, sent[3], 0}});
  // Forwarded before this thread has looked at anything.
  EXPECT_EQ(m_winmm.ShortMessages(), sent);
  const auto thru = m_winmm.CallsOf("midiOutShortMsg");
  ASSERT_EQ(thru.size(), sent.size());
  // The song is edited only once this thread takes the input.
  EXPECT_THAT(Notes(), IsEmpty());
  EXPECT_EQ(m_track->GetVelocity(), 64);
  Pump();
  EXPECT_EQ(m_track->GetVelocity(), 12);
  EXPECT_EQ(Notes().size(), 1u);
}

// Step recording: each chord goes in at the marker with the current note
// length, as one undo step, and the marker moves on by that length.
TEST_F(RecordingTest, StepRecordingPutsEachChordAtTheMarkerAndMovesItOn) {
  m_context.editorValue = 1;
  m_context.GetCurrentToolProperties().SetNoteType(static_cast<int>(NoteType::Quaver));
  m_context.GetCurrentToolProperties().SetDot(0);
  m_states.GetState().SetMarker(ScorePos(960, nullptr, m_stave, 35));
  ASSERT_TRUE(Model().CreatePlayer());
  EXPECT_TRUE(m_model->IsRecording());
  EXPECT_FALSE(m_model->CreatePlayer());  // already recording
  // A chord of two keys, then one key; their times do not count.
  Play({{0, Short(0x90, 60, 90)}, {10, Short(0x90, 64, 90)}, {900, Short(0x80, 60)}, {950, Short(0x80, 64)}});
  EXPECT_EQ(m_states.GetState().m_marker.GetTick(), 1200);
  Play({{2000, Short(0x90, 67, 90)}, {5000, Short(0x80, 67)}, {5000, Short(0xE0, 0, 70)}});
  EXPECT_EQ(m_states.GetState().m_marker.GetTick(), 1440);
  const std::vector<NoteFacts> notes = Notes();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(std::get<0>(notes[0]), 960);
  EXPECT_EQ(std::get<0>(notes[1]), 960);
  EXPECT_EQ(std::get<0>(notes[2]), 1200);
  for (const NoteFacts& note : notes) EXPECT_EQ(std::get<3>(note), 240);
  // The pitch wheel lands at the marker.
  EXPECT_THAT(Events<PitchWheel>(), ElementsAre(std::pair<Tick, EventImpl::Data>{1440, {0, 70}}));
  m_model->Stop();
  // Each chord and the event undo one at a time.
  m_env.song->Undo();
  EXPECT_EQ(Notes().size(), 3u);
  m_env.song->Undo();
  EXPECT_EQ(Notes().size(), 2u);
  m_env.song->Undo();
  EXPECT_THAT(Notes(), IsEmpty());
  // The step recording can start again once stopped.
  EXPECT_TRUE(m_model->CreatePlayer());
}

// A start of the input that fails is told once, however often the player
// repeats its report, and the run ends.
TEST_F(RecordingTest, AFailingInputStartIsToldOnceAndEndsTheRun) {
  m_winmm.SetErrorText(MMSYSERR_NOMEM, "No memory for the input");
  m_winmm.Fail("midiInStart", MMSYSERR_NOMEM);
  Model().Record();
  for (int report = 0; report < 5; ++report) {
    m_model->BeginRecording();
  }
  EXPECT_THAT(m_told, ElementsAre(Told{"No memory for the input", "MIDI Error", 3}));
  EXPECT_FALSE(m_model->IsRecording());
  EXPECT_FALSE(m_model->IsTimerRunning());
  EXPECT_FALSE(m_model->IsTakeActive());
  EXPECT_EQ(m_winmm.Count("midiInStart"), 1);
}

// The page learns of recorded notes as they are played only when asked to;
// otherwise it is laid out anew with all of them when the take ends. Either
// way the song does not publish them one by one, so the page never makes a
// note's display objects twice.
TEST_F(RecordingTest, RecordedNotesReachThePageAsPlayedOnlyWhenAskedOtherwiseWhenTheTakeEnds) {
  for (const bool showNotes : {false, true}) {
    SCOPED_TRACE(showNotes ? "shown while recording" : "shown at the end");
    DisplayList list(&m_context, &m_env.notifier);
    m_context.displayList = &list;
    m_context.config->SetBool("Record.ShowNotes", showNotes);
    m_model.reset();
    Model().Record();
    ReachRecordStart();
    list.SetRelayout(false);  // the page as laid out when the take began
    m_watch.Clear();
    Play({{0, Short(0x90, 60, 90)}, {500, Short(0x80, 60)}});
    ASSERT_FALSE(Notes().empty());
    for (const auto& action : m_watch.Actions()) {
      EXPECT_EQ(dynamic_cast<const Note*>(action.object), nullptr) << "published " << static_cast<int>(action.type);
    }
    // Not laid out here, the note has no display objects: showing it asks
    // for the page to be laid out again.
    EXPECT_EQ(list.GetRelayout(), showNotes);
    m_model->Stop();
    EXPECT_TRUE(list.GetRelayout());
    m_model.reset();
    m_context.displayList = nullptr;
  }
}

// A song without a track has nowhere to put a take: the user is told once,
// however often the player repeats its report, and the run goes on with
// nothing recorded.
TEST_F(RecordingTest, ATakeThatCannotBeMadeIsToldOnceAndRecordsNothing) {
  const auto empty = Song::Create(&m_context, &m_env.notifier, &m_env.undoManager, m_env.config, kCrotchet);
  m_context.song = empty;
  Model().Record();
  ReachRecordStart();
  ReachRecordStart();
  EXPECT_THAT(m_told, ElementsAre(Told{"Error attempting to start recording: the song has no track to record into; "
                                       "the input is not recorded.",
                                       "record", 0}));
  EXPECT_FALSE(m_model->IsTakeActive());
  EXPECT_TRUE(m_model->IsRecording());
  Play({{0, Short(0x90, 60, 90)}, {500, Short(0x80, 60)}, {500, Short(0xE0, 0, 64)}});
  EXPECT_TRUE(empty->GetNoteList().empty());
  m_model->Stop();
  EXPECT_FALSE(m_model->IsRecording());
  EXPECT_EQ(m_told.size(), 1u);
}

TEST_F(RecordingTest, RecordingRefusesWithoutDevicesAndTellsWhy) {
  {
    test::ScriptedWinmm noInput({{"Synth"}}, {});
    Model().Record();
    EXPECT_THAT(m_told, ElementsAre(Told{"438", "Quillotone Solivane 5", 3}));
    EXPECT_FALSE(m_model->IsTakeActive());
    EXPECT_FALSE(m_model->IsPlayerPrepared());
  }
  m_told.clear();
  {
    // An output is needed for the song's notes.
    AddNote(0, 30, 480);
    test::ScriptedWinmm noOutput({}, {{"Keys"}});
    Model().Record();
    EXPECT_THAT(m_told, ElementsAre(Told{"432", "Quillotone Solivane 5", 3}));
  }
  m_told.clear();
  {
    m_winmm.Fail("midiInOpen", MMSYSERR_ALLOCATED);
    Model().Record();
    EXPECT_THAT(m_told, ElementsAre(Told{"Unable to open the MIDI input device", "MIDI Error", 3}));
    EXPECT_FALSE(m_model->IsPlaying());
    EXPECT_FALSE(m_model->IsTimerRunning());
    EXPECT_EQ(m_winmm.OpenOutputs(), 0);
  }
}

// Bytes from the device are masked before they pick a program or a
// controller: a status of 0xC0 with a stray high bit in its data byte still
// picks entry 5, a data byte standing as a status is dropped.
TEST_F(RecordingTest, InputBytesAreMaskedBeforeTheyAreUsedAsIndexes) {
  m_context.recordPatchList[5] = 12;
  Filter filter;
  Filter::ControlChanges changes;
  changes.set(64 & 0x7F);
  m_context.filters[FilterKind::Record] = Filter(filter.GetFlags(), changes);
  Model().Record();
  ReachRecordStart();
  Play({{0, 0xFFFF85C0u},  // program change 0x85: program 5
        {0, 0x7F7F7F45u},  // no status byte
        {0, Short(0xB0, 0xC0 | 64, 0xFF)},  // controller 64 (masked), value 127
        {0, Short(0xB0, 10, 1)},  // controller 10 is filtered out
        {0, Short(0x90, 0xBC, 90)},  // key 60
        {500, Short(0x80, 60)}});
  EXPECT_THAT(Notes(), ElementsAre(NoteFacts{0, 35, 1, 480, 12, 90}));
  EXPECT_THAT(Events<Event>(), ElementsAre(std::pair<Tick, EventImpl::Data>{0, {64, 127}}));
}

// A recorded song saves and loads back with the same notes, in the native
// format and as a standard MIDI file.
TEST_F(RecordingTest, ARecordedSongSavesAndLoadsBackWithTheSameNotes) {
  Model().Record();
  ReachRecordStart();
  Play({{0, Short(0x90, 60, 90)}, {0, Short(0x90, 64, 80)}, {480, Short(0x80, 60)}, {500, Short(0x80, 64)},
        {1000, Short(0x90, 67, 70)}, {2000, Short(0x80, 67)}});
  m_model->Stop();
  const std::vector<NoteFacts> recorded = Notes();
  ASSERT_EQ(recorded.size(), 3u);
  test::TempFolder folder;
  for (const auto& [type, name] : {std::pair{FileType::Qv, "take.qv"}, std::pair{FileType::StandardMidi, "take.mid"}}) {
    SCOPED_TRACE(name);
    const auto path = folder.Path() / name;
    ASSERT_TRUE(CreateFileWriter(type, &m_context, "take")->SaveFile(*m_env.song, path, 0, 78, true, nullptr));
    const auto [song, counts, whole] = CreateFileReader(type, &m_context, "take")->LoadFile(path, 0, 0, false, nullptr);
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(whole);
    std::vector<std::tuple<Tick, NotePitch, Tick, int>> loaded;
    for (const auto& [key, object] : song->GetNoteList()) {
      if (const auto note = std::dynamic_pointer_cast<Note>(object)) {
        loaded.emplace_back(note->GetTick(), note->GetPitch(), note->GetDuration(), note->GetVelocity());
      }
    }
    std::vector<std::tuple<Tick, NotePitch, Tick, int>> expected;
    for (const NoteFacts& note : recorded) {
      expected.emplace_back(std::get<0>(note), std::get<1>(note), std::get<3>(note), std::get<5>(note));
    }
    EXPECT_EQ(loaded, expected);
  }
}

}  // namespace
}  // namespace qv
