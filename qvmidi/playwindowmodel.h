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

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcore/panes/iplaywindowmodel.h"
#include "qvwin32/midi/mididevicemanager.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/playtimer.h"

namespace qv {

class IEventGrabber;
class Metronome;
class TimeBeatConverter;

class PlayWindowModel final : public IPlayWindowModel {
 public:
  // String resources and texts of the messages.
  static constexpr int kNoOutputDeviceString = 432;
  static constexpr int kNoDataString = 448;
  static constexpr int kNoTimerString = 344;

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
  // Recording is not built yet: nothing happens.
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
  void BeginRecording() override;
  void EndRecording() override;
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

  // A copy of the input handle; empty when none is held.
  std::shared_ptr<play::SharedMidiInHandle> GetInputHandle() const { return m_input; }
  // Carries the player's reports to the frame window as posted messages;
  // empty without a frame window.
  play::MidiEventPublisher MakeUiPublisher() const;
  // What the timer hands each tick (tests look at it).
  const play::PlayState& GetPlayState() const { return m_playState; }

 private:
  // Stops the timer, the player and the recording and releases everything.
  void Halt();
  void PreparePlayer();
  bool StartTimer();
  // The play output, opened when none is held; the open's winmm result
  // goes to `result`.
  std::shared_ptr<play::SharedMidiOutHandle> OpenOutput(int* result);
  void OpenMetronome(bool countIn);
  void CachePatches();
  void ShowMessage(const ModelMessage& message, int icon);
  void PublishStatus();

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
};

}  // namespace qv
