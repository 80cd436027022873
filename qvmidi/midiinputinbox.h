#pragma once

// Carries what the MIDI input device reports from the system's MIDI
// callback thread to the user-interface thread. The callback thread only
// stamps the report into a queue, forwards a short message to the
// pass-through output when one is set (winmm allows midiOutShortMsg there,
// and a pass-through must not wait for the user interface), and wakes the
// user-interface thread with one posted message; the handler then takes the
// reports there, in arrival order. Nothing of the song or the display is
// touched on the callback thread.
//
// Made, drained and destroyed on the user-interface thread, which must pump
// window messages; Push and Deliverer may be used from any thread, also
// after the inbox has gone (reports then go nowhere).

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "qvwin32/midi/midiinputrecorder.h"

namespace qv {

namespace play {
class IMidiDeviceManager;
class SharedMidiOutHandle;
}  // namespace play

struct MidiInputReport {
  play::MidiInputMessage kind = play::MidiInputMessage::Data;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
};

class MidiInputInbox {
 public:
  using Handler = std::function<void(const MidiInputReport&)>;
  // Reports waiting beyond this many are dropped (and counted): a flood of
  // input while the user-interface thread is held up cannot grow the queue
  // without bound. At the fastest MIDI rate this is twenty seconds of input.
  static constexpr std::size_t kMaxWaiting = 65536;

  MidiInputInbox(std::shared_ptr<play::IMidiDeviceManager> devices, Handler handler);
  ~MidiInputInbox();
  MidiInputInbox(const MidiInputInbox&) = delete;
  MidiInputInbox& operator=(const MidiInputInbox&) = delete;

  // The recorder's handler: pushes every report into this inbox.
  play::MidiInputHandler Deliverer() const;
  // Short messages go on to this output as they arrive; null stops that.
  // Once it returns, the callback thread no longer uses the old output.
  void SetPassThrough(std::shared_ptr<play::SharedMidiOutHandle> out);
  // Hands every waiting report to the handler now (user-interface thread).
  void Drain();
  // Reports dropped because too many were waiting, since the inbox was made.
  std::uint64_t DroppedCount() const;

  // What the callback thread and the window share; it outlives the inbox
  // while a callback still holds it.
  struct Shared {
    std::mutex mutex;
    HWND window = nullptr;
    bool wakePosted = false;
    std::deque<MidiInputReport> waiting;
    std::uint64_t dropped = 0;
    std::shared_ptr<play::SharedMidiOutHandle> passThrough;
    std::shared_ptr<play::IMidiDeviceManager> devices;
  };

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::shared_ptr<Shared> m_shared;
  Handler m_handler;
  HWND m_window = nullptr;
  bool m_draining = false;
  std::uint64_t m_droppedReported = 0;
};

}  // namespace qv
