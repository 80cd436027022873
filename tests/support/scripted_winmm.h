#pragma once

// Stands in for winmm and the kernel calls of the MIDI code while it lives
// (Windows build only): lists the test's devices, records every call with
// its arguments, fails the calls a test chooses, and delivers input and the
// completion of long messages from threads of its own, as a driver does.
// Kernel and timer calls (events, timer queues, multimedia timers, the
// timer resolution, global memory) go on to the system after they are
// recorded, unless chosen to fail.

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qvwin32/winmm_midi_functions.h"

namespace qv::test {

struct ScriptedMidiDevice {
  std::string name;  // the bytes of the name field, up to its 32
  WORD technology = MOD_MIDIPORT;
  DWORD support = 0;  // dwSupport of an output
};

struct WinmmCall {
  std::string name;  // the function's name, e.g. "midiOutShortMsg"
  std::vector<std::uint64_t> args;
  friend bool operator==(const WinmmCall&, const WinmmCall&) = default;
};

class ScriptedWinmm {
 public:
  ScriptedWinmm(std::vector<ScriptedMidiDevice> outputs = {}, std::vector<ScriptedMidiDevice> inputs = {},
                std::string mapperName = "Mapper");
  ~ScriptedWinmm();
  ScriptedWinmm(const ScriptedWinmm&) = delete;
  ScriptedWinmm& operator=(const ScriptedWinmm&) = delete;

  // Makes the occurrence-th call (from 1; 0 for every call) of the named
  // function fail with the result; a kernel call then returns null or FALSE
  // with the result as the thread's last error.
  void Fail(const std::string& name, std::uint32_t result, int occurrence = 0);
  // The text the error-text calls give for the code; codes without one make
  // them fail with MMSYSERR_BADERRNUM.
  void SetErrorText(MMRESULT code, std::string text);
  // How long after midiOutLongMsg the device gives the header back, from a
  // thread of its own; negative: only a reset gives it back.
  void SetLongMessageDelay(std::chrono::milliseconds delay);

  std::vector<WinmmCall> Calls() const;
  std::vector<WinmmCall> CallsOf(const std::string& name) const;
  // The names of the calls in order, those of the list only when one is
  // given.
  std::vector<std::string> CallNames(const std::vector<std::string>& only = {}) const;
  int Count(const std::string& name) const;
  void ClearCalls();
  // The short messages sent, in order, on any output.
  std::vector<DWORD> ShortMessages() const;
  // The bytes of each system-exclusive block as it was sent.
  std::vector<std::vector<std::uint8_t>> LongMessages() const;
  // Outputs and inputs open now.
  int OpenOutputs() const;
  int OpenInputs() const;
  // Buffers queued on the open input device.
  int QueuedBuffers(std::int32_t device) const;

  // One report of an input device: message and its two values.
  struct InputReport {
    UINT message = 0;
    DWORD_PTR first = 0;
    DWORD_PTR second = 0;
  };
  // Calls the callback of the open input device with the reports, in order,
  // from a thread of the table's own, and waits until it has returned.
  void DeliverInput(std::int32_t device, const std::vector<InputReport>& reports);
  void DeliverInput(std::int32_t device, UINT message, DWORD_PTR first, DWORD_PTR second) {
    DeliverInput(device, {{message, first, second}});
  }
  // Writes the bytes into the first queued buffer of the input device and
  // returns it (MIM_LONGDATA) from a thread of its own; false when none is
  // queued.
  bool ReturnBuffer(std::int32_t device, const std::vector<std::uint8_t>& bytes);

 private:
  struct Input {
    std::int32_t id = 0;
    DWORD_PTR callback = 0;
    DWORD_PTR instance = 0;
    std::deque<MIDIHDR*> queue;
  };
  struct Failure {
    std::uint32_t result = 0;
    int occurrence = 0;
  };

  // Records the call; the result it must fail with, or 0.
  std::uint32_t Record(const std::string& name, std::vector<std::uint64_t> args);
  MMRESULT ErrorText(MMRESULT code, char* text, UINT size);
  MMRESULT Caps(UINT_PTR id, bool output, void* caps);
  // Calls an input callback on a thread of its own, the table unlocked.
  static void CallOnThread(const Input& input, HMIDIIN handle, const std::vector<InputReport>& reports);
  HMIDIIN FindInput(std::int32_t device) const;
  void CompleteLater(MIDIHDR* header, std::chrono::milliseconds delay);

  std::vector<ScriptedMidiDevice> m_outputs;
  std::vector<ScriptedMidiDevice> m_inputs;
  ScriptedMidiDevice m_mapper;
  qv::win::WinmmMidiDeviceFunctions m_real;
  qv::win::WinmmMidiDeviceFunctions m_previous;

  mutable std::mutex m_mutex;
  std::vector<WinmmCall> m_calls;
  std::map<std::string, Failure> m_failures;
  std::map<std::string, int> m_counts;
  std::map<MMRESULT, std::string> m_errorTexts;
  std::chrono::milliseconds m_longDelay{0};
  std::uintptr_t m_nextHandle = 0x1000;
  std::map<HMIDIOUT, std::vector<MIDIHDR*>> m_outputsOpen;  // headers sent and not yet given back
  std::map<HMIDIIN, Input> m_inputsOpen;
  std::vector<DWORD> m_shortMessages;
  std::vector<std::vector<std::uint8_t>> m_longMessages;
  std::vector<std::thread> m_completions;
};

}  // namespace qv::test
