#pragma once

// The playing and recording behind the transport strip, and the three panes
// of the playback subsystem that the strip places: the play bar, the record
// range strip and the position readout. The playback subsystem implements
// them and registers how to make them (PlaybackParts); the play window only
// talks to these faces.

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/window/iwindow.h"

namespace qv {

class IQVContext;
class IQVCoreContext;
class INotifier;
class PlayWindow;

class IPlayWindowModel {
 public:
  // Stops and releases everything.
  virtual ~IPlayWindowModel() = default;

  // Reads the timer settings and subscribes to the player's events.
  virtual void SetContext(IQVContext* context, INotifier* notifier) = 0;
  // Stops playback or recording and tears everything down; sets the stopped
  // flag at its end.
  virtual void Stop() = 0;
  // The end of a playback: the timer, the player, the outputs and the input
  // go. Both values are ignored.
  virtual void OnPlayFinished(int status, int value) = 0;
  // Pauses or resumes a playback; nothing while idle or recording.
  virtual void TogglePause() = 0;
  // -1 start: the play-from marker (0 when unset); -1 end: the play-to
  // marker; an end not after the start: the song's last note. False when
  // nothing starts to play.
  virtual bool PlayAll(Tick start, Tick end) = 0;
  virtual bool PlayStave(Tick start, Tick end) = 0;
  // The song's current track.
  virtual bool PlayTrack(Tick start, Tick end) = 0;
  // From the first selected playable object; the start is not used.
  virtual bool PlaySelection(Tick start, Tick end) = 0;
  virtual void Record() = 0;
  virtual bool GetStoppedFlag() const = 0;
  virtual void SetStoppedFlag(bool stopped) = 0;
  virtual bool HasInputDevice() const = 0;
  virtual bool HasOutputDevice() const = 0;
  // The player, its sink and the play time converter exist.
  virtual bool IsPlayerPrepared() const = 0;
  virtual bool HasMetronomeDevice() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsRecording() const = 0;
  virtual bool IsTimerRunning() const = 0;
  // The record start has been reached: MIDI input is taken from here on.
  virtual void BeginRecording() = 0;
  virtual void EndRecording() = 0;
  // Step recording.
  virtual bool CreatePlayer() = 0;
  virtual void StopPlayer() = 0;
  virtual void StopRecording() = 0;
  virtual void StopTimer() = 0;
  virtual void CloseOutput() = 0;
  virtual void CloseInputAndThru() = 0;
  virtual void RequestRefresh() = 0;
  // Rewind: to the play-from marker, and when already there to 0.
  virtual void UpdatePlayMarkers() = 0;
  // Restarts a running playback at the tick.
  virtual void PlayFrom(Tick tick) = 0;
  virtual bool IsPlayerActive() const = 0;
  virtual bool IsPaused() const = 0;
  virtual bool IsRefreshRequested() const = 0;
  virtual int GetTimerStartDelay() const = 0;
  virtual int GetTimerResolution() const = 0;
  virtual int GetTimerInterval() const = 0;
  virtual Tick GetPlayTick() const = 0;
  // Publishes the play position ("Play.Tick"); the values are ignored.
  virtual void MidiUpdatePlayBar(int first, int second) = 0;
  // Resets and releases every MIDI device.
  virtual void CloseDevices() = 0;
};

// The play bar: a scale of the song with a position thumb.
class IPlayBar : public IWindow {
 public:
  virtual void SetContext(IQVCoreContext* context, INotifier* notifier) = 0;
  // From the song's highest tick and the play-from marker; repaints.
  virtual void UpdateScale() = 0;
  // False, changing nothing, while the user drags the thumb.
  virtual bool SetPlayTick(Tick tick) = 0;
};

// The record range under the play bar.
class IRecordWindow : public IWindow {
 public:
  virtual void SetContext(IQVCoreContext* context, INotifier* notifier) = 0;
  virtual void UpdateRange() = 0;
};

// The play position as text.
class IReadoutWindow : public IWindow {
 public:
  virtual void SetContext(IQVCoreContext* context, INotifier* notifier) = 0;
  // Shows the song's play-from marker.
  virtual void Refresh() = 0;
  virtual void ShowTick(Tick tick) = 0;
};

// A message the model wants shown: a string resource id or a text.
using ModelMessage = std::variant<int, std::string>;
using ModelMessageCallback =
    std::function<void(const ModelMessage& message, const std::string& caption, int buttons, int icon)>;

// How the playback subsystem makes its parts; registered once at start-up.
struct PlaybackParts {
  std::function<std::unique_ptr<IPlayWindowModel>(IQVCoreContext*, ModelMessageCallback)> makeModel;
  std::function<std::unique_ptr<IPlayBar>(PlayWindow&)> makePlayBar;
  std::function<std::unique_ptr<IRecordWindow>(PlayWindow&)> makeRecordWindow;
  std::function<std::unique_ptr<IReadoutWindow>(PlayWindow&)> makeReadout;
};

// The parts the next play windows are made with; without a registration
// there is no model and no panes, and the strip shows its buttons only.
void RegisterPlaybackParts(PlaybackParts parts);
const PlaybackParts& GetPlaybackParts();

}  // namespace qv
