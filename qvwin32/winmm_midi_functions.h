#pragma once

// Every winmm and kernel call behind the MIDI devices (lists, open handles,
// event sinks, note and metronome players, the play timer, the input
// recorder), as one table
// that tests can replace with devices of their own: this machine may have no
// MIDI device at all. The program always runs the real functions.

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <functional>

namespace qv::win {

struct WinmmMidiDeviceFunctions {
  // Device lists.
  std::function<UINT()> outGetNumDevs;
  std::function<MMRESULT(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size)> outGetDevCapsA;
  std::function<UINT()> inGetNumDevs;
  std::function<MMRESULT(UINT_PTR id, MIDIINCAPSA* caps, UINT size)> inGetDevCapsA;

  // Output devices.
  std::function<MMRESULT(HMIDIOUT* out, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)> outOpen;
  std::function<MMRESULT(HMIDIOUT out)> outClose;
  std::function<MMRESULT(HMIDIOUT out, DWORD message)> outShortMsg;
  std::function<MMRESULT(HMIDIOUT out, MIDIHDR* header, UINT size)> outLongMsg;
  std::function<MMRESULT(HMIDIOUT out, MIDIHDR* header, UINT size)> outPrepareHeader;
  std::function<MMRESULT(HMIDIOUT out, MIDIHDR* header, UINT size)> outUnprepareHeader;
  std::function<MMRESULT(HMIDIOUT out)> outReset;
  std::function<MMRESULT(MMRESULT code, char* text, UINT size)> outGetErrorTextA;
  std::function<MMRESULT(HMIDIOUT out, UINT bank, WORD* patches, UINT flags)> outCachePatches;
  std::function<MMRESULT(HMIDIOUT out, UINT patch, WORD* keys, UINT flags)> outCacheDrumPatches;

  // Input devices.
  std::function<MMRESULT(HMIDIIN* in, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)> inOpen;
  std::function<MMRESULT(HMIDIIN in)> inClose;
  std::function<MMRESULT(HMIDIIN in)> inStart;
  std::function<MMRESULT(HMIDIIN in)> inStop;
  std::function<MMRESULT(HMIDIIN in)> inReset;
  std::function<MMRESULT(HMIDIIN in, MIDIHDR* header, UINT size)> inPrepareHeader;
  std::function<MMRESULT(HMIDIIN in, MIDIHDR* header, UINT size)> inUnprepareHeader;
  std::function<MMRESULT(HMIDIIN in, MIDIHDR* header, UINT size)> inAddBuffer;
  std::function<MMRESULT(MMRESULT code, char* text, UINT size)> inGetErrorTextA;

  // Multimedia timers and the system timer resolution (the play timer).
  std::function<MMRESULT(UINT period)> timeBeginPeriod;
  std::function<MMRESULT(UINT period)> timeEndPeriod;
  std::function<MMRESULT(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)>
      timeSetEvent;
  std::function<MMRESULT(UINT id)> timeKillEvent;

  // Kernel: the metronome's events, the timer queues of the metronome and
  // the play timer, the record buffers' global memory. A failing call sets
  // the thread's last error as the system's does.
  std::function<HANDLE(BOOL manualReset, BOOL initialState)> createEvent;
  std::function<HANDLE()> createTimerQueue;
  std::function<BOOL(HANDLE* timer, HANDLE queue, WAITORTIMERCALLBACK callback, void* parameter, DWORD dueTime,
                     DWORD period, ULONG flags)>
      createTimerQueueTimer;
  std::function<BOOL(HANDLE queue, HANDLE completionEvent)> deleteTimerQueueEx;
  std::function<HGLOBAL(UINT flags, SIZE_T bytes)> globalAlloc;
  std::function<void*(HGLOBAL memory)> globalLock;
  std::function<BOOL(HGLOBAL memory)> globalUnlock;
  std::function<HGLOBAL(HGLOBAL memory)> globalFree;
};

// The real winmm and kernel functions of every entry.
WinmmMidiDeviceFunctions RealWinmmMidiDeviceFunctions();
// Makes the MIDI code use these functions; returns those used before.
// User-interface thread, while no device is open and no player runs.
WinmmMidiDeviceFunctions SetWinmmMidiDeviceFunctions(WinmmMidiDeviceFunctions functions);
// The table in use. Any thread may call through it; only
// SetWinmmMidiDeviceFunctions changes it.
const WinmmMidiDeviceFunctions& Winmm();

}  // namespace qv::win
