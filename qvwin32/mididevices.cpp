/*
 * Answers questions about the system's MIDI devices through a replaceable table of functions. The
 * table starts as plain forwards to the Windows calls; SetWinmmMidiDeviceFunctions swaps in
 * another, and from then on the device lists, the default selection and the patch-caching check
 * ask that one. The table is shared and has no lock here, so a swap must not run beside other
 * users. MidiDriverWarmUp alone goes around the table and calls winmm directly.
 */
#include "qvwin32/mididevices.h"

#include <array>
#include <cstddef>
#include <string>
#include <system_error>
#include <utility>

#include "common/log.h"
#include "qvwin32/winmm_midi_functions.h"

namespace qv::win {

namespace midi_devices {

// The table is built on the first call, whenever that comes. It is returned by reference, which
// lets SetWinmmMidiDeviceFunctions replace it in place.
WinmmMidiDeviceFunctions& Installed() {
  static WinmmMidiDeviceFunctions functions = RealWinmmMidiDeviceFunctions();
  return functions;
}

// The name field holds MAXPNAMELEN bytes; a device that fills it without an
// end mark still gives 31 bytes, never a read past the field.
template <std::size_t N>
std::string ProductName(const CHAR (&name)[N]) {
  std::size_t length = 0;
  while (length + 1 < N && name[length] != '\0') {
    ++length;
  }
  return std::string(name, length);
}

MIDIOUTCAPSA OutputCaps(UINT_PTR id) {
  // A failed query leaves the record zeroed: no name, no technology.
  MIDIOUTCAPSA caps{};
  // A table may leave an entry empty; the record then stays zeroed just as after a failed query.
  if (const auto& query = Installed().outGetDevCapsA) {
    query(id, &caps, sizeof(caps));
  }
  return caps;
}

MIDIINCAPSA InputCaps(UINT_PTR id) {
  MIDIINCAPSA caps{};
  if (const auto& query = Installed().inGetDevCapsA) {
    query(id, &caps, sizeof(caps));
  }
  return caps;
}

// A table without this entry counts as a system without output devices.
UINT OutputCount() {
  const auto& count = Installed().outGetNumDevs;
  return count ? count() : 0;
}

UINT InputCount() {
  const auto& count = Installed().inGetNumDevs;
  return count ? count() : 0;
}

// Synthesizers the program can sound through before ports that need an
// instrument behind them; the mapper last.
constexpr std::array<WORD, 5> kPreferredTechnologies{MOD_FMSYNTH, MOD_SYNTH, MOD_SQSYNTH, MOD_MIDIPORT, MOD_MAPPER};

}  // namespace midi_devices

// Each entry hands its arguments on unchanged and returns the system's own result, so callers meet
// the same codes and rules as with direct calls.
WinmmMidiDeviceFunctions RealWinmmMidiDeviceFunctions() {
  WinmmMidiDeviceFunctions f;
  f.outGetNumDevs = [] { return ::midiOutGetNumDevs(); };
  f.outGetDevCapsA = [](UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) { return ::midiOutGetDevCapsA(id, caps, size); };
  f.inGetNumDevs = [] { return ::midiInGetNumDevs(); };
  f.inGetDevCapsA = [](UINT_PTR id, MIDIINCAPSA* caps, UINT size) { return ::midiInGetDevCapsA(id, caps, size); };

  f.outOpen = [](HMIDIOUT* out, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    return ::midiOutOpen(out, id, callback, instance, flags);
  };
  f.outClose = [](HMIDIOUT out) { return ::midiOutClose(out); };
  f.outShortMsg = [](HMIDIOUT out, DWORD message) { return ::midiOutShortMsg(out, message); };
  f.outLongMsg = [](HMIDIOUT out, MIDIHDR* header, UINT size) { return ::midiOutLongMsg(out, header, size); };
  f.outPrepareHeader = [](HMIDIOUT out, MIDIHDR* header, UINT size) {
    return ::midiOutPrepareHeader(out, header, size);
  };
  f.outUnprepareHeader = [](HMIDIOUT out, MIDIHDR* header, UINT size) {
    return ::midiOutUnprepareHeader(out, header, size);
  };
  f.outReset = [](HMIDIOUT out) { return ::midiOutReset(out); };
  f.outGetErrorTextA = [](MMRESULT code, char* text, UINT size) { return ::midiOutGetErrorTextA(code, text, size); };
  f.outCachePatches = [](HMIDIOUT out, UINT bank, WORD* patches, UINT flags) {
    return ::midiOutCachePatches(out, bank, patches, flags);
  };
  f.outCacheDrumPatches = [](HMIDIOUT out, UINT patch, WORD* keys, UINT flags) {
    return ::midiOutCacheDrumPatches(out, patch, keys, flags);
  };

  f.inOpen = [](HMIDIIN* in, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    return ::midiInOpen(in, id, callback, instance, flags);
  };
  f.inClose = [](HMIDIIN in) { return ::midiInClose(in); };
  f.inStart = [](HMIDIIN in) { return ::midiInStart(in); };
  f.inStop = [](HMIDIIN in) { return ::midiInStop(in); };
  f.inReset = [](HMIDIIN in) { return ::midiInReset(in); };
  f.inPrepareHeader = [](HMIDIIN in, MIDIHDR* header, UINT size) { return ::midiInPrepareHeader(in, header, size); };
  f.inUnprepareHeader = [](HMIDIIN in, MIDIHDR* header, UINT size) {
    return ::midiInUnprepareHeader(in, header, size);
  };
  f.inAddBuffer = [](HMIDIIN in, MIDIHDR* header, UINT size) { return ::midiInAddBuffer(in, header, size); };
  f.inGetErrorTextA = [](MMRESULT code, char* text, UINT size) { return ::midiInGetErrorTextA(code, text, size); };

  f.timeBeginPeriod = [](UINT period) { return ::timeBeginPeriod(period); };
  f.timeEndPeriod = [](UINT period) { return ::timeEndPeriod(period); };
  f.timeSetEvent = [](UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    // timeSetEvent returns a timer id, not an error code: 0 means failure here, although 0 as an
    // MMRESULT otherwise reads as MMSYSERR_NOERROR. The id is what timeKillEvent takes.
    return static_cast<MMRESULT>(::timeSetEvent(delay, resolution, callback, user, flags));
  };
  f.timeKillEvent = [](UINT id) { return ::timeKillEvent(id); };

  f.createEvent = [](BOOL manualReset, BOOL initialState) {
    return ::CreateEventA(nullptr, manualReset, initialState, nullptr);
  };
  f.createTimerQueue = [] { return ::CreateTimerQueue(); };
  f.createTimerQueueTimer = [](HANDLE* timer, HANDLE queue, WAITORTIMERCALLBACK callback, void* parameter,
                               DWORD dueTime, DWORD period, ULONG flags) {
    return ::CreateTimerQueueTimer(timer, queue, callback, parameter, dueTime, period, flags);
  };
  // With INVALID_HANDLE_VALUE as the completion event the system call waits for running timer
  // callbacks; with null it does not. A caller that frees what its callbacks use depends on that
  // difference.
  f.deleteTimerQueueEx = [](HANDLE queue, HANDLE completionEvent) {
    return ::DeleteTimerQueueEx(queue, completionEvent);
  };
  f.globalAlloc = [](UINT flags, SIZE_T bytes) { return ::GlobalAlloc(flags, bytes); };
  f.globalLock = [](HGLOBAL memory) { return ::GlobalLock(memory); };
  f.globalUnlock = [](HGLOBAL memory) { return ::GlobalUnlock(memory); };
  f.globalFree = [](HGLOBAL memory) { return ::GlobalFree(memory); };
  return f;
}

// The old table goes back to the caller, who can install it again later to undo the swap.
WinmmMidiDeviceFunctions SetWinmmMidiDeviceFunctions(WinmmMidiDeviceFunctions functions) {
  return std::exchange(midi_devices::Installed(), std::move(functions));
}

// The reference is to the shared table itself, not to a copy, so a later swap changes what a kept
// reference shows.
const WinmmMidiDeviceFunctions& Winmm() { return midi_devices::Installed(); }

bool DeviceSupportsPatchCaching(std::int32_t id) {
  MIDIOUTCAPSA caps{};
  const auto& query = Winmm().outGetDevCapsA;
  // The number goes through UINT first: -1 becomes 0xFFFFFFFF, which is MIDI_MAPPER. Widened
  // straight to a 64-bit UINT_PTR it would become 0xFFFFFFFFFFFFFFFF and no longer match the
  // mapper's number.
  if (!query || query(static_cast<UINT_PTR>(static_cast<UINT>(id)), &caps, sizeof(caps)) != MMSYSERR_NOERROR) {
    return false;
  }
  return (caps.dwSupport & MIDICAPS_CACHE) != 0;
}

std::vector<MidiDeviceEntry> GetMidiOutputDevices() {
  std::vector<MidiDeviceEntry> devices;
  // The count is asked again after every device: one may come or go while
  // the list is read.
  for (UINT id = 0; id < midi_devices::OutputCount(); ++id) {
    devices.push_back({static_cast<std::int32_t>(id), midi_devices::ProductName(midi_devices::OutputCaps(id).szPname)});
  }
  // The mapper is not part of the count, so it is added by hand; when its query fails it is still
  // listed, with an empty name.
  devices.push_back({-1, midi_devices::ProductName(midi_devices::OutputCaps(MIDI_MAPPER).szPname)});
  return devices;
}

std::vector<MidiDeviceEntry> GetMidiInputDevices() {
  std::vector<MidiDeviceEntry> devices;
  for (UINT id = 0; id < midi_devices::InputCount(); ++id) {
    devices.push_back({static_cast<std::int32_t>(id), midi_devices::ProductName(midi_devices::InputCaps(id).szPname)});
  }
  return devices;
}

MidiDriverWarmUp::MidiDriverWarmUp() {
  try {
    // The system's winmm itself, whatever functions the program installed
    // for its lists: the drivers it loads are the system's.
    m_thread = std::thread([] {
      ::midiOutGetNumDevs();
      ::midiInGetNumDevs();
    });
  } catch (const std::system_error& error) {
    // No thread: the first device list loads the drivers, as without this.
    QV_LOG_WARN("the MIDI drivers are loaded when first asked: {}", error.what());
  }
}

MidiDriverWarmUp::~MidiDriverWarmUp() {
  // The thread is not joinable when its start failed. Otherwise the join is required, since
  // destroying a std::thread that is still joinable ends the program.
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

MidiDeviceSelection GetDefaultMidiDeviceSelection() {
  MidiDeviceSelection selection;
  // Read once, so that the records below and the device numbers stay matched: caps[id] belongs to
  // device id.
  const UINT outputs = midi_devices::OutputCount();
  if (outputs == 0) {
    QV_LOG_WARN("no MIDI output devices were found; playback has nowhere to go until one is connected");
  } else {
    std::vector<MIDIOUTCAPSA> caps;
    caps.reserve(outputs);
    for (UINT id = 0; id < outputs; ++id) {
      caps.push_back(midi_devices::OutputCaps(id));
    }
    // Stays 0 when no technology matches, as for a lone MOD_SWSYNTH device or for records left
    // zeroed by failed queries.
    std::size_t chosen = 0;
    bool found = false;
    // The outer loop runs over preferences and the inner over devices, so preference beats device
    // order: with a MIDI port as device 0 and an FM synthesizer as device 1, device 1 is chosen.
    // Among devices of the same technology the lowest number wins.
    for (const WORD technology : midi_devices::kPreferredTechnologies) {
      for (std::size_t id = 0; id < caps.size() && !found; ++id) {
        if (caps[id].wTechnology == technology) {
          chosen = id;
          found = true;
        }
      }
      if (found) {
        break;
      }
    }
    const auto id = static_cast<std::int32_t>(chosen);
    selection.playDevice = id;
    selection.passThroughDevice = id;
    selection.metronomeDevice = id;
    selection.notePlayerDevice = id;
    selection.hasOutputDevice = true;
    QV_LOG_INFO("default MIDI out device is {} (device no. {})", midi_devices::ProductName(caps[chosen].szPname), id);
  }
  if (midi_devices::InputCount() == 0) {
    QV_LOG_WARN("no MIDI input devices were found; recording has nothing to listen to until one is connected");
  } else {
    // Inputs have no order of preference; the first one is taken.
    selection.recordDevice = 0;
    selection.hasInputDevice = true;
    QV_LOG_INFO("default MIDI in device is {} (device no. 0)",
                midi_devices::ProductName(midi_devices::InputCaps(0).szPname));
  }
  return selection;
}

}  // namespace qv::win
