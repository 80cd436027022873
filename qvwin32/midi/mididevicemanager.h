#pragma once

// The program's one way to open MIDI devices: every user of a device in the
// process shares one open handle, and the device closes when the last holder
// lets go. A device that cannot be opened gives an empty reference and one
// error line in the log, never an exception. Every call goes through the
// winmm function table (winmm_midi_functions.h).

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qv::play {

// One open output device; closed (midiOutClose, result ignored) when the
// last shared reference goes, on whichever thread that happens.
class SharedMidiOutHandle {
 public:
  explicit SharedMidiOutHandle(HMIDIOUT handle) : m_handle(handle) {}
  ~SharedMidiOutHandle();
  SharedMidiOutHandle(const SharedMidiOutHandle&) = delete;
  SharedMidiOutHandle& operator=(const SharedMidiOutHandle&) = delete;
  HMIDIOUT Get() const { return m_handle; }

 private:
  HMIDIOUT m_handle;
};

// One open input device, closed with midiInClose. It neither stops nor
// resets the input first: its holders reset it before they let go.
class SharedMidiInHandle {
 public:
  explicit SharedMidiInHandle(HMIDIIN handle) : m_handle(handle) {}
  ~SharedMidiInHandle();
  SharedMidiInHandle(const SharedMidiInHandle&) = delete;
  SharedMidiInHandle& operator=(const SharedMidiInHandle&) = delete;
  HMIDIIN Get() const { return m_handle; }

 private:
  HMIDIIN m_handle;
};

using MidiInCallback = void(CALLBACK*)(HMIDIIN handle, UINT message, DWORD_PTR instance, DWORD_PTR first,
                                       DWORD_PTR second);

class MidiDeviceManager {
 public:
  MidiDeviceManager() = delete;
  // The open handle of the device (-1: the MIDI mapper), opening it without
  // a callback when nobody holds it; empty when it cannot be opened (logged
  // as "error {} opening MIDI output" with the system's text). Any thread.
  // The result of the open, or MMSYSERR_NOERROR for a handle held already,
  // goes to `result` when given.
  static std::shared_ptr<SharedMidiOutHandle> OpenOutputDevice(std::int32_t id, MMRESULT* result = nullptr);
  // The same for an input device, which reports to the callback with the
  // instance value. A device already open keeps reporting to its first
  // opener's callback: this call's callback and instance are not used then.
  static std::shared_ptr<SharedMidiInHandle> OpenInputDevice(std::int32_t id, MidiInCallback callback,
                                                            DWORD_PTR instance);
};

// One bit per channel for each of the 128 patches or drum keys.
using PatchCacheTable = std::array<std::uint16_t, 128>;

// The device service of the play window. The handle operations take open
// handles only (not empty references).
class IMidiDeviceManager {
 public:
  virtual ~IMidiDeviceManager() = default;
  // The winmm result of the open goes to `result` when given: the user is
  // told why a device cannot play (GetErrorText).
  virtual std::shared_ptr<SharedMidiOutHandle> OpenOutputDevice(std::int32_t id, int* result = nullptr) = 0;
  // The device can cache patches (MIDICAPS_CACHE).
  virtual bool DeviceSupportsPatchCaching(std::int32_t id) = 0;
  // midiOutShortMsg: status in the low byte, the data bytes above it.
  virtual int SendShortMessage(const std::shared_ptr<SharedMidiOutHandle>& out, std::uint32_t message) = 0;
  // Turns off every note (midiOutReset).
  virtual int ResetOutput(const std::shared_ptr<SharedMidiOutHandle>& out) = 0;
  virtual int ResetInput(const std::shared_ptr<SharedMidiInHandle>& in) = 0;
  virtual int CachePatches(const std::shared_ptr<SharedMidiOutHandle>& out, int bank, PatchCacheTable& patches,
                           bool bestFit) = 0;
  virtual int CacheDrumPatches(const std::shared_ptr<SharedMidiOutHandle>& out, int drumPatch, PatchCacheTable& keys,
                               bool bestFit) = 0;
  // The system's text for a winmm result, or "Unknown MIDI error".
  virtual std::string GetErrorText(int code) = 0;
};

std::shared_ptr<IMidiDeviceManager> CreateMidiDeviceManager();

}  // namespace qv::play
