#pragma once

namespace qv {

// What the music tools ask of the window that owns playback: while playback
// holds a MIDI device the tools make no note player of their own.
class IPlaybackDeviceState {
 public:
  virtual ~IPlaybackDeviceState() = default;

  // True while the play pane's model holds an output or an input device.
  virtual bool PlaybackHoldsMidiDevice() const = 0;
};

}  // namespace qv
