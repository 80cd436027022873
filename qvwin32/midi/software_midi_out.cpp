/*
 * Builds a table of MIDI output calls that are answered inside the program instead of by a driver.
 * The table comes in by value, the entries below are overwritten with lambdas that capture
 * nothing, and all others are returned as given. The device keeps no state: an open hands out a
 * fixed handle, and the later calls do not look at it.
 */
#include "qvwin32/midi/software_midi_out.h"

#include <cstring>

namespace qv::win {

namespace {

bool IsSoftwareOutput(UINT_PTR id) { return id == 0 || id == static_cast<UINT_PTR>(MIDI_MAPPER); }

// Device 0 gets 0x5F70 and the mapper 0x5F71, so the two compare unequal and neither is null.
HMIDIOUT SoftwareOutputHandle(UINT id) {
  // Not a pointer: a value the program only compares and hands back.
  return reinterpret_cast<HMIDIOUT>(static_cast<UINT_PTR>(0x5F70 + (id == 0 ? 0 : 1)));
}

}  // namespace

WinmmMidiDeviceFunctions WithSoftwareMidiOutput(WinmmMidiDeviceFunctions f) {
  f.outGetNumDevs = [] { return 1u; };
  f.outGetDevCapsA = [](UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) -> MMRESULT {
    if (!IsSoftwareOutput(id)) {
      return MMSYSERR_BADDEVICEID;
    }
    if (caps == nullptr || size < sizeof(MIDIOUTCAPSA)) {
      return MMSYSERR_INVALPARAM;
    }
    *caps = MIDIOUTCAPSA{};
    // The record was zeroed just before, so copying at most size - 1 characters leaves an end mark
    // even after a long name.
    std::strncpy(caps->szPname, kSoftwareMidiOutName, sizeof(caps->szPname) - 1);
    caps->wTechnology = id == 0 ? MOD_SWSYNTH : MOD_MAPPER;
    caps->wVoices = 32;
    caps->wNotes = 32;
    caps->wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
  };
  // The callback arguments are ignored and nothing is sent to them, so a finished header shows
  // only in its flags.
  f.outOpen = [](HMIDIOUT* out, UINT id, DWORD_PTR, DWORD_PTR, DWORD) -> MMRESULT {
    if (!IsSoftwareOutput(id)) {
      return MMSYSERR_BADDEVICEID;
    }
    *out = SoftwareOutputHandle(id);
    return MMSYSERR_NOERROR;
  };
  f.outClose = [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; };
  f.outShortMsg = [](HMIDIOUT, DWORD) -> MMRESULT { return MMSYSERR_NOERROR; };
  f.outPrepareHeader = [](HMIDIOUT, MIDIHDR* header, UINT) -> MMRESULT {
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
  };
  f.outUnprepareHeader = [](HMIDIOUT, MIDIHDR* header, UINT) -> MMRESULT {
    header->dwFlags &= ~static_cast<DWORD>(MHDR_PREPARED);
    return MMSYSERR_NOERROR;
  };
  // Taken at once: the header is done as soon as it is given.
  f.outLongMsg = [](HMIDIOUT, MIDIHDR* header, UINT) -> MMRESULT {
    header->dwFlags = (header->dwFlags & ~static_cast<DWORD>(MHDR_INQUEUE)) | MHDR_DONE;
    return MMSYSERR_NOERROR;
  };
  f.outReset = [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; };
  f.outCachePatches = [](HMIDIOUT, UINT, WORD*, UINT) -> MMRESULT { return MMSYSERR_NOERROR; };
  f.outCacheDrumPatches = [](HMIDIOUT, UINT, WORD*, UINT) -> MMRESULT { return MMSYSERR_NOERROR; };
  return f;
}

}  // namespace qv::win
