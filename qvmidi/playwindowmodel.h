#pragma once

// The controller behind the play pane: owns everything one playback needs
// (the player, the play timer, the event sink, the MIDI outputs and input,
// the metronome and the time converter of the play position), plays the
// song, a stave, a track or the selection, pauses, resumes, stops, jumps,
// publishes the play position as "Play.Tick" and tears everything down when
// playback ends. Failures reach the user through the owner's message
// callable. User-interface thread only; the play timer runs the ticks on
// its own thread and reaches the model only through posted messages.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcleancore/notes/notebuilder.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcore/panes/iplaywindowmodel.h"
#include "qvmidi/midiinputinbox.h"
#include "qvwin32/midi/mididevicemanager.h"
#include "qvwin32/midi/midiinputrecorder.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/playtimer.h"

namespace qv {

class Filter;
class IEventGrabber;
class IPersistable;
class ISong;
class IStave;
class Metronome;
class Note;
class Stave;
class TimeBeatConverter;
class Track;

class PlayWindowModel final : public IPlayWindowModel {
 public:
  // String resources and texts of the messages.
  static constexpr int kNoOutputDeviceString = 432;
  static constexpr int kNoDataString = 448;
  static constexpr int kNoTimerString = 344;
  static constexpr int kNoInputDeviceString = 438;
  // The title of the MIDI devices' own error texts.
  static constexpr const char* kMidiErrorTitle = "MIDI Error";

  PlayWindowModel(IQVCoreContext* coreContext, ModelMessageCallback message,
                  std::shared_ptr<play::IMidiDeviceManager> devices);
  ~PlayWindowModel() override;
  PlayWindowModel(const PlayWindowModel&) = delete;
  PlayWindowModel& operator=(const PlayWindowModel&) = delete;

  void SetContext(IQVContext* context, INotifier* notifier) override;
  void Stop() override;
  void OnPlayFinished(int status, int value) override;
  void TogglePause() override;
  // Starts playing what the grabber yields over the range (-1 ends as for
  // PlayAll); false when nothing starts.
  bool Play(std::shared_ptr<IEventGrabber> grabber, Tick start, Tick end);
  bool PlayAll(Tick start, Tick end) override;
  bool PlayStave(Tick start, Tick end) override;
  bool PlayTrack(Tick start, Tick end) override;
  bool PlaySelection(Tick start, Tick end) override;
  // Real-time recording: plays the song (or only the metronome, with an
  // optional count-in, when the song has no notes) over the play and record
  // markers and takes MIDI input from the record start on.
  void Record() override;
  bool GetStoppedFlag() const override { return m_stopped; }
  void SetStoppedFlag(bool stopped) override { m_stopped = stopped; }
  bool HasInputDevice() const override { return m_input != nullptr; }
  bool HasOutputDevice() const override { return m_playOut != nullptr; }
  bool IsPlayerPrepared() const override { return m_prepared; }
  bool HasMetronomeDevice() const override { return m_metronomeOut != nullptr; }
  bool IsPlaying() const override { return m_playing; }
  bool IsRecording() const override { return m_recording; }
  bool IsTimerRunning() const override { return m_timerRunning; }
  // The record start has been reached: starts the input once per run; a
  // failing start is told once and ends the run.
  void BeginRecording() override;
  void EndRecording() override;
  // Step recording: an idle player and the input started; each chord played
  // goes in at the marker, which then moves on by the current note length.
  bool CreatePlayer() override;
  void StopPlayer() override;
  void StopRecording() override;
  void StopTimer() override;
  void CloseOutput() override;
  void CloseInputAndThru() override;
  void RequestRefresh() override;
  void UpdatePlayMarkers() override;
  void PlayFrom(Tick tick) override;
  bool IsPlayerActive() const override { return m_playerActive; }
  bool IsPaused() const override { return m_paused; }
  bool IsRefreshRequested() const override { return m_refreshRequested; }
  int GetTimerStartDelay() const override { return m_timerSettings.startDelayMs; }
  int GetTimerResolution() const override { return m_timerSettings.resolutionMs; }
  int GetTimerInterval() const override { return m_timerSettings.intervalMs; }
  Tick GetPlayTick() const override { return m_playTick; }
  void MidiUpdatePlayBar(int first, int second) override;
  void CloseDevices() override;

  // A take is active: MIDI input goes into the song.
  bool IsTakeActive() const { return m_take.active; }
  // Reports of the input device waiting for the user-interface thread are
  // handled now (they are otherwise handled when its window messages are
  // pumped).
  void HandleWaitingInput();
  // A copy of the input handle; empty when none is held.
  std::shared_ptr<play::SharedMidiInHandle> GetInputHandle() const { return m_input; }
  // Carries the player's reports to the frame window as posted messages;
  // empty without a frame window. Each publisher made is a new playback's:
  // the reports that earlier ones posted and that have not arrived yet are
  // ignored when they do.
  play::MidiEventPublisher MakeUiPublisher() const;
  // Posts a report of the player (event type, two values) for the
  // user-interface thread; true when posted. Replaces the frame window's
  // message queue, which the reports otherwise go through.
  using ReportPoster = std::function<bool(EventType, int, int)>;
  void SetReportPoster(ReportPoster poster) { m_reportPoster = std::move(poster); }
  // What the timer hands each tick (tests look at it).
  const play::PlayState& GetPlayState() const { return m_playState; }
  // The computer's clock a take times its input by (the steady clock; a
  // test gives one of its own). Set before a recording run starts.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock) { m_clock = std::move(clock); }

 private:
  // The player's reports (end, play position, record start) travel as
  // posted messages, so one posted by a playback may arrive after that
  // playback was stopped and the next one started, which it must not end,
  // move or start recording in. Each sink's publisher belongs to one
  // playback; the reports it posted that have not arrived yet are counted
  // here, shared with the publisher on the timer thread.
  class Reports {
   public:
    // A new playback: the reports of earlier ones still on their way are to
    // be ignored. Gives the new playback's number.
    std::uint64_t BeginPlayback();
    // Posts a report of the playback through `post`, unless a newer
    // playback has begun.
    void Post(std::uint64_t playback, const std::function<bool()>& post);
    // A report arrived: false when it is from an earlier playback.
    bool Arrived();

   private:
    std::mutex m_mutex;
    std::uint64_t m_playback = 0;
    int m_postedByCurrent = 0;
    int m_postedByEarlier = 0;
  };

  // Stops the timer, the player and the recording and releases everything.
  void Halt();
  void PreparePlayer();
  // The system has an output device to play on.
  static bool HasAnyOutputDevice();
  // Debug.SavePlayerToFile: the player's traffic is traced to a file.
  bool WritesPlayerTrace() const;
  bool StartTimer();
  // The play output, opened when none is held; the open's winmm result
  // goes to `result`.
  std::shared_ptr<play::SharedMidiOutHandle> OpenOutput(int* result);
  // The play output (told and stopped when it does not open), the patch
  // cache and the metronome output, each as the settings' bit asks.
  bool OpenRunOutputs(int cacheBit, int metronomeBit);
  // Starts the timer of a playing run: playing, or told and stopped.
  bool StartPlayingTimer();
  void OpenMetronome(bool countIn);
  void CachePatches();
  void ShowMessage(const ModelMessage& message, int icon);
  void ShowMidiError(const std::string& text);
  void PublishStatus();

  // Recording.
  bool RecordWithPlayback();
  void RecordIntoEmptySong();
  std::shared_ptr<play::SharedMidiInHandle> OpenRecorder();
  int StartRecorderInput();
  void BeginTake();
  void FinishTake();
  // The take's objects cannot be made: the user is told why (as the log
  // is), and the run goes on without a take.
  void RefuseTake(const std::string& reason);
  // On the user-interface thread, in the order the device reported them.
  void HandleInputReport(const MidiInputReport& report);
  void OnMidiInputData(std::uint32_t message, std::uint32_t timeStamp);
  // One channel message of the input as the take files it: its kind,
  // channel and data bytes, the tick it was played at and the tick it is
  // placed at (the step marker's while step recording).
  struct RecordedMessage {
    std::uint8_t kind;
    std::uint8_t channel;
    int first;
    std::uint8_t second;
    Tick eventTick;
    Tick placedTick;
  };
  // The milliseconds since the input started, by the computer's clock;
  // none before it starts.
  std::optional<std::int64_t> TakeClockMs() const;
  // The take's time in milliseconds of a message with the time stamp: the
  // stamp on the take's device clock. A stamp that goes back or lies far
  // ahead of the computer's clock is a jump of the device's clock (counted,
  // and told when the take ends): the message counts at the computer's
  // time and the take goes on from there.
  std::int64_t TakeTimeOf(std::uint32_t timeStamp);
  // The tick, or the latest note-on tick of the key when later: a note or
  // its after-touch never ends before the note starts.
  Tick NotBeforeItsNoteOn(Tick tick, int key, std::uint8_t channel) const;
  // False when the take's track is locked (logged once per take).
  bool TakeTrackAcceptsInput();
  // A note-on or note-off, or a key's after-touch: through the take's
  // builder, or queued while speed recording.
  void RecordNote(const RecordedMessage& message);
  void RecordAfterTouch(const RecordedMessage& message);
  // A controller: channel volume sets the track's volume, any other is
  // filed as an event of the take.
  void RecordController(const RecordedMessage& message, const std::shared_ptr<ISong>& song);
  // One note-on or note-off through the take's builder (live, or replayed
  // from the speed-record queue).
  void HandleNote(Tick tick, int key, const SpelledPitch& pitch, std::uint8_t velocity, std::uint16_t patch,
                  std::uint8_t channel, std::uint8_t kind);
  void FileRecordedNote(const std::shared_ptr<Note>& note);
  // Files a controller, channel-pressure or pitch-wheel event of the take.
  void FileRecordedEvent(const std::shared_ptr<IPersistable>& event);
  // Opens the take's undo step before its first change.
  void OpenTakeOperation();
  // The marker's tick (0 when unset) and stave: where step recording puts
  // what it takes.
  Tick StepTick() const;
  std::shared_ptr<Stave> StepStave() const;
  void MoveStepMarker(Tick tick);
  // The tick the input has reached now (the stop time of the take).
  Tick TakeStopTick();
  void RefreshAfterTake();

  IQVContext* m_context = nullptr;
  IQVCoreContext* m_core;
  INotifier* m_notifier = nullptr;
  std::shared_ptr<play::IMidiDeviceManager> m_devices;
  bool m_stopped = true;
  bool m_playing = false;
  bool m_recording = false;
  bool m_timerRunning = false;
  bool m_playerActive = false;
  bool m_prepared = false;
  bool m_paused = false;
  play::PlayTimerSettings m_timerSettings;
  Tick m_playTick = 0;
  bool m_refreshRequested = false;
  std::shared_ptr<play::SharedMidiOutHandle> m_playOut;
  std::shared_ptr<play::SharedMidiOutHandle> m_metronomeOut;
  std::shared_ptr<play::SharedMidiOutHandle> m_thruOut;
  std::shared_ptr<play::SharedMidiInHandle> m_input;
  play::PlayState m_playState;
  std::unique_ptr<Metronome> m_metronome;
  std::unique_ptr<TimeBeatConverter> m_playTimeConverter;
  std::int32_t m_countInTicks = 0;
  Tick m_startTick = 0;
  std::int32_t m_startTime = 0;
  std::vector<boost::signals2::scoped_connection> m_subscriptions;
  ModelMessageCallback m_message;
  ReportPoster m_reportPoster;
  std::shared_ptr<Reports> m_reports = std::make_shared<Reports>();
  // The report being handed out came from an earlier playback. The model
  // looks at each report before the frame window's handlers (it subscribes
  // first, when the panes get their context), which then reach
  // MidiUpdatePlayBar and BeginRecording.
  bool m_staleReport = false;
  // The end report the model sends itself when the input ends the run is
  // not a posted one.
  bool m_reportingInputEnd = false;

  // A recording run (Record or CreatePlayer) is under way: the input starts
  // at most once in it.
  bool m_recordRun = false;
  bool m_inputStartFailed = false;
  bool m_takeRefused = false;
  std::unique_ptr<play::IMidiInputRecorder> m_recorder;
  // A notes-on entry of the speed-record queue.
  struct QueuedNote {
    std::uint8_t status = 0;
    std::uint8_t value = 0;
    Tick tick = 0;
    int key = 0;
    SpelledPitch pitch;
    std::uint16_t patch = 0;
  };
  // The take: what goes into the song between the start and the stop of
  // the input.
  struct Take {
    bool active = false;
    bool speedRecord = false;
    bool stepMode = false;
    std::unique_ptr<INoteBuilder> builder;
    std::uint64_t noteState = 0;
    Tick eventTick = 0;
    std::unique_ptr<TimeBeatConverter> converter;
    NoteBuilderTracks tracks = NoteBuilderTracks(1);
    NoteBuilderStaves staves = NoteBuilderStaves(1);
    const Filter* filter = nullptr;
    std::deque<QueuedNote> queue;
    // Keys (key, channel) sounding, with the spelling and tick of their
    // note-on: the stop closes them.
    struct SoundingNote {
      SpelledPitch pitch;
      Tick tick = 0;
    };
    std::multimap<std::pair<int, int>, SoundingNote> sounding;
    bool operationOpen = false;
    // Step recording: the chord under way has its undo step.
    bool chordOpen = false;
    bool lockedTrackLogged = false;
    std::chrono::steady_clock::time_point inputStart{};
    bool inputStarted = false;
    int notesAdded = 0;
    int eventsAdded = 0;
    // The device's clock as the take reads it: the last time stamp, and
    // what turns a stamp into the take's milliseconds (0 until the clock
    // jumps). The take's time of the last message.
    std::uint32_t lastTimeStamp = 0;
    std::int64_t stampShift = 0;
    std::int64_t lastTakeMs = 0;
    // The last message was a jump: the clock before it, which the next
    // message may show went on.
    bool jumped = false;
    std::uint32_t stampBeforeJump = 0;
    std::int64_t shiftBeforeJump = 0;
    // The messages whose stamp went back or ran far ahead of the
    // computer's clock: told when the take ends.
    std::uint64_t badTimeStamps = 0;
    // The inbox's count of dropped reports when the take began.
    std::uint64_t droppedAtStart = 0;
  };
  Take m_take;
  std::int16_t m_recordPatch = -1;
  bool m_finishingTake = false;
  // The owner's windows may be going: a take ending now redraws nothing.
  bool m_destroying = false;
  Clock m_clock = [] { return std::chrono::steady_clock::now(); };
  // Last: the callback thread's reports reach the members above through it.
  std::unique_ptr<MidiInputInbox> m_inbox;
};

}  // namespace qv
