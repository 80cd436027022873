/*
 * Builds a function table of lambdas that act out MIDI devices in memory and installs it for the
 * life of the object. Each lambda goes through Record first, which logs the call and looks up a
 * chosen failure; after that it works on the maps of open outputs and inputs, or hands the call to
 * the real function. The flags of a MIDIHDR carry its state from prepare through queueing and
 * completion to unprepare. m_mutex guards the logs, the failures and the open handles, and it is
 * released before an input callback runs, because that callback may call the table again.
 */
#ifdef _WIN32

#include "tests/support/scripted_winmm.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace qv::test {

namespace {

// Sets and clears in one atomic step, so a thread that polls the flags does not see a header that
// is neither queued nor done. Flags 6 (prepared, in queue) with MHDR_DONE to set and MHDR_INQUEUE
// to clear become (6 & ~4) | 1 = 3. When another thread changed the flags in between, the failed
// exchange loads their new value into old and the loop computes again.
void SetHeaderFlags(MIDIHDR* header, DWORD set, DWORD clear) {
  std::atomic_ref<DWORD> flags(header->dwFlags);
  DWORD old = flags.load();
  while (!flags.compare_exchange_weak(old, (old & ~clear) | set)) {
  }
}

// Atomic as well, since a completion thread may be changing the flags during the read.
DWORD HeaderFlags(MIDIHDR* header) { return std::atomic_ref<DWORD>(header->dwFlags).load(); }

std::uint64_t Arg(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

template <typename Caps>
void FillScriptedCaps(const ScriptedMidiDevice& device, Caps* caps) {
  *caps = Caps{};
  // The zeroed structure supplies the terminator of a shorter name. A name that fills the field is
  // copied without one, and longer names are cut.
  std::memcpy(caps->szPname, device.name.data(), std::min(device.name.size(), sizeof(caps->szPname)));
  // Has to be decided at compile time: the input structure has no wTechnology member, so the
  // branch would not compile for it.
  if constexpr (std::is_same_v<Caps, MIDIOUTCAPSA>) {
    caps->wTechnology = device.technology;
    caps->dwSupport = device.support;
  }
}

}  // namespace

ScriptedWinmm::ScriptedWinmm(std::vector<ScriptedMidiDevice> outputs, std::vector<ScriptedMidiDevice> inputs,
                             std::string mapperName)
    : m_outputs(std::move(outputs)),
      m_inputs(std::move(inputs)),
      m_mapper{std::move(mapperName), MOD_MAPPER, 0},
      m_real(qv::win::RealWinmmMidiDeviceFunctions()) {
  m_errorTexts = {{MMSYSERR_BADDEVICEID, "The specified device identifier is out of range."},
                  {MMSYSERR_ALLOCATED, "The specified resource is already allocated."},
                  {MMSYSERR_NOMEM, "Unable to allocate or lock memory."},
                  {MIDIERR_STILLPLAYING, "The buffer is still in use."}};
  qv::win::WinmmMidiDeviceFunctions f;
  // A device count leaves no room for an error code, so the result of Record is dropped and a
  // failure chosen for this call does not change the count.
  f.outGetNumDevs = [this] {
    Record("midiOutGetNumDevs", {});
    return static_cast<UINT>(m_outputs.size());
  };
  f.outGetDevCapsA = [this](UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) -> MMRESULT {
    if (const auto fail = Record("midiOutGetDevCapsA", {id, size})) return fail;
    return Caps(id, true, caps);
  };
  f.inGetNumDevs = [this] {
    Record("midiInGetNumDevs", {});
    return static_cast<UINT>(m_inputs.size());
  };
  f.inGetDevCapsA = [this](UINT_PTR id, MIDIINCAPSA* caps, UINT size) -> MMRESULT {
    if (const auto fail = Record("midiInGetDevCapsA", {id, size})) return fail;
    return Caps(id, false, caps);
  };

  // The callback and its instance are only logged for outputs and never called. Code that sends
  // long messages learns of their completion from MHDR_DONE in the header.
  f.outOpen = [this](HMIDIOUT* out, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) -> MMRESULT {
    if (const auto fail = Record("midiOutOpen", {id, callback, instance, flags})) return fail;
    // The mapper opens even when no outputs are listed. With two outputs, ids 0 and 1 and
    // MIDI_MAPPER are accepted and 2 is out of range.
    if (id != MIDI_MAPPER && id >= m_outputs.size()) return MMSYSERR_BADDEVICEID;
    const std::lock_guard lock(m_mutex);
    *out = reinterpret_cast<HMIDIOUT>(m_nextHandle++);
    // Indexing creates the empty list of sent headers, and the presence of that entry is what
    // makes the handle open. Handles count up from one counter shared with the inputs and are not
    // reused, so a closed handle stays invalid.
    m_outputsOpen[*out];
    return MMSYSERR_NOERROR;
  };
  f.outClose = [this](HMIDIOUT out) -> MMRESULT {
    if (const auto fail = Record("midiOutClose", {Arg(out)})) return fail;
    const std::lock_guard lock(m_mutex);
    return m_outputsOpen.erase(out) == 1 ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
  };
  f.outShortMsg = [this](HMIDIOUT out, DWORD message) -> MMRESULT {
    if (const auto fail = Record("midiOutShortMsg", {Arg(out), message})) return fail;
    const std::lock_guard lock(m_mutex);
    if (!m_outputsOpen.contains(out)) return MMSYSERR_INVALHANDLE;
    m_shortMessages.push_back(message);
    return MMSYSERR_NOERROR;
  };
  f.outPrepareHeader = [this](HMIDIOUT out, MIDIHDR* header, UINT size) -> MMRESULT {
    if (const auto fail = Record("midiOutPrepareHeader", {Arg(out), Arg(header), size})) return fail;
    if (header == nullptr) return MMSYSERR_INVALPARAM;
    SetHeaderFlags(header, MHDR_PREPARED, 0);
    return MMSYSERR_NOERROR;
  };
  f.outUnprepareHeader = [this](HMIDIOUT out, MIDIHDR* header, UINT size) -> MMRESULT {
    if (const auto fail = Record("midiOutUnprepareHeader", {Arg(out), Arg(header), size})) return fail;
    if (header == nullptr) return MMSYSERR_INVALPARAM;
    // A header still in the queue cannot be unprepared; the caller has to wait for its completion
    // or reset the output first.
    if ((HeaderFlags(header) & MHDR_INQUEUE) != 0) return MIDIERR_STILLPLAYING;
    SetHeaderFlags(header, 0, MHDR_PREPARED);
    return MMSYSERR_NOERROR;
  };
  f.outLongMsg = [this](HMIDIOUT out, MIDIHDR* header, UINT size) -> MMRESULT {
    if (const auto fail = Record("midiOutLongMsg", {Arg(out), Arg(header), size})) return fail;
    if (header == nullptr) return MMSYSERR_INVALPARAM;
    if ((HeaderFlags(header) & MHDR_PREPARED) == 0) return MIDIERR_UNPREPARED;
    if ((HeaderFlags(header) & MHDR_INQUEUE) != 0) return MIDIERR_STILLPLAYING;
    std::chrono::milliseconds delay{};
    {
      const std::lock_guard lock(m_mutex);
      const auto open = m_outputsOpen.find(out);
      if (open == m_outputsOpen.end()) return MMSYSERR_INVALHANDLE;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(header->lpData);
      // Copies the bytes at the time of sending, so the log stays right when the caller reuses or
      // frees its buffer. Messages refused by the checks above are not logged here.
      m_longMessages.emplace_back(bytes, bytes + header->dwBufferLength);
      SetHeaderFlags(header, MHDR_INQUEUE, MHDR_DONE);
      delay = m_longDelay;
      // With no delay the header is done before the call returns and never enters the list of sent
      // headers, so a later reset has nothing to give back for it.
      if (delay.count() == 0) {
        SetHeaderFlags(header, MHDR_DONE, MHDR_INQUEUE);
        return MMSYSERR_NOERROR;
      }
      open->second.push_back(header);
    }
    // Runs after the block above has released m_mutex, because CompleteLater locks it again and
    // the mutex is not recursive. A negative delay starts no thread and leaves the header in the
    // list until midiOutReset.
    if (delay.count() > 0) CompleteLater(header, delay);
    return MMSYSERR_NOERROR;
  };
  f.outReset = [this](HMIDIOUT out) -> MMRESULT {
    if (const auto fail = Record("midiOutReset", {Arg(out)})) return fail;
    const std::lock_guard lock(m_mutex);
    const auto open = m_outputsOpen.find(out);
    if (open == m_outputsOpen.end()) return MMSYSERR_INVALHANDLE;
    // Emptying the list also cancels pending completions: a delayed thread that wakes later no
    // longer finds the header and leaves it alone, which matters because the caller may have freed
    // it by then.
    for (MIDIHDR* header : std::exchange(open->second, {})) SetHeaderFlags(header, MHDR_DONE, MHDR_INQUEUE);
    return MMSYSERR_NOERROR;
  };
  f.outGetErrorTextA = [this](MMRESULT code, char* text, UINT size) -> MMRESULT {
    if (const auto fail = Record("midiOutGetErrorTextA", {code, size})) return fail;
    return ErrorText(code, text, size);
  };
  f.outCachePatches = [this](HMIDIOUT out, UINT bank, WORD* patches, UINT flags) -> MMRESULT {
    // Only the first entry of the array is logged, so patches must point to at least one element.
    return Record("midiOutCachePatches", {Arg(out), bank, patches[0], flags});
  };
  f.outCacheDrumPatches = [this](HMIDIOUT out, UINT patch, WORD* keys, UINT flags) -> MMRESULT {
    return Record("midiOutCacheDrumPatches", {Arg(out), patch, keys[0], flags});
  };

  f.inOpen = [this](HMIDIIN* in, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) -> MMRESULT {
    if (const auto fail = Record("midiInOpen", {id, callback, instance, flags})) return fail;
    if (id >= m_inputs.size()) return MMSYSERR_BADDEVICEID;
    // The input is entered in the map and the lock released before the callback runs, so the
    // callback can already use the new handle in calls to the table.
    Input input;
    {
      const std::lock_guard lock(m_mutex);
      *in = reinterpret_cast<HMIDIIN>(m_nextHandle++);
      input = Input{static_cast<std::int32_t>(id), callback, instance, {}};
      m_inputsOpen[*in] = input;
    }
    // A driver reports the opening from inside the open call.
    if (callback != 0) {
      // Any non-zero callback is called as a function whatever the flags say, so an input opened
      // with a window or event as its callback does not fit here. The call runs on the opening
      // thread.
      reinterpret_cast<void(CALLBACK*)(HMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(callback)(*in, MIM_OPEN,
                                                                                                instance, 0, 0);
    }
    return MMSYSERR_NOERROR;
  };
  f.inClose = [this](HMIDIIN in) -> MMRESULT {
    if (const auto fail = Record("midiInClose", {Arg(in)})) return fail;
    Input input;
    {
      const std::lock_guard lock(m_mutex);
      const auto open = m_inputsOpen.find(in);
      if (open == m_inputsOpen.end()) return MMSYSERR_INVALHANDLE;
      // Closing is refused while buffers are queued, so the caller must reset the input first, or
      // have every buffer returned.
      if (!open->second.queue.empty()) return MIDIERR_STILLPLAYING;
      // The callback and instance are copied out because the entry is erased before MIM_CLOSE is
      // reported.
      input = open->second;
      m_inputsOpen.erase(open);
    }
    if (input.callback != 0) {
      reinterpret_cast<void(CALLBACK*)(HMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(input.callback)(
          in, MIM_CLOSE, input.instance, 0, 0);
    }
    return MMSYSERR_NOERROR;
  };
  // Start and stop are only logged. DeliverInput and ReturnBuffer need an open input, not a
  // started one.
  f.inStart = [this](HMIDIIN in) -> MMRESULT { return Record("midiInStart", {Arg(in)}); };
  f.inStop = [this](HMIDIIN in) -> MMRESULT { return Record("midiInStop", {Arg(in)}); };
  f.inReset = [this](HMIDIIN in) -> MMRESULT {
    if (const auto fail = Record("midiInReset", {Arg(in)})) return fail;
    Input input;
    {
      const std::lock_guard lock(m_mutex);
      const auto open = m_inputsOpen.find(in);
      if (open == m_inputsOpen.end()) return MMSYSERR_INVALHANDLE;
      // The copy takes the queue along before it is cleared, so during the callbacks the input
      // holds no buffers and a buffer added by a callback goes into a fresh queue.
      input = open->second;
      open->second.queue.clear();
    }
    // The device gives every queued buffer back, empty.
    std::vector<InputReport> returned;
    for (MIDIHDR* header : input.queue) {
      header->dwBytesRecorded = 0;
      // The flags change before the report, so the callback can unprepare the header at once.
      SetHeaderFlags(header, MHDR_DONE, MHDR_INQUEUE);
      returned.push_back({MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(header), 0});
    }
    // Returns only after the callbacks have finished. A caller that holds a lock its own callback
    // needs would therefore wait forever.
    CallOnThread(input, in, returned);
    return MMSYSERR_NOERROR;
  };
  f.inPrepareHeader = [this](HMIDIIN in, MIDIHDR* header, UINT size) -> MMRESULT {
    // The buffer length is logged as a fourth argument for tests to check. It is read before
    // anything else happens, so header must not be null.
    if (const auto fail = Record("midiInPrepareHeader", {Arg(in), Arg(header), size, header->dwBufferLength}))
      return fail;
    SetHeaderFlags(header, MHDR_PREPARED, 0);
    return MMSYSERR_NOERROR;
  };
  f.inUnprepareHeader = [this](HMIDIIN in, MIDIHDR* header, UINT size) -> MMRESULT {
    if (const auto fail = Record("midiInUnprepareHeader", {Arg(in), Arg(header), size})) return fail;
    if ((HeaderFlags(header) & MHDR_INQUEUE) != 0) return MIDIERR_STILLPLAYING;
    SetHeaderFlags(header, 0, MHDR_PREPARED);
    return MMSYSERR_NOERROR;
  };
  f.inAddBuffer = [this](HMIDIIN in, MIDIHDR* header, UINT size) -> MMRESULT {
    if (const auto fail = Record("midiInAddBuffer", {Arg(in), Arg(header), size})) return fail;
    if ((HeaderFlags(header) & MHDR_PREPARED) == 0) return MIDIERR_UNPREPARED;
    const std::lock_guard lock(m_mutex);
    const auto open = m_inputsOpen.find(in);
    if (open == m_inputsOpen.end()) return MMSYSERR_INVALHANDLE;
    // Clearing MHDR_DONE makes a header that is queued again read as pending. Buffers come back in
    // the order in which they were added.
    SetHeaderFlags(header, MHDR_INQUEUE, MHDR_DONE);
    open->second.queue.push_back(header);
    return MMSYSERR_NOERROR;
  };
  f.inGetErrorTextA = [this](MMRESULT code, char* text, UINT size) -> MMRESULT {
    if (const auto fail = Record("midiInGetErrorTextA", {code, size})) return fail;
    return ErrorText(code, text, size);
  };

  // The timer and kernel calls from here on are logged and then passed to m_real. A chosen failure
  // returns before that, so the system's state is left as it was.
  f.timeBeginPeriod = [this](UINT period) -> MMRESULT {
    if (const auto fail = Record("timeBeginPeriod", {period})) return fail;
    return m_real.timeBeginPeriod(period);
  };
  f.timeEndPeriod = [this](UINT period) -> MMRESULT {
    if (const auto fail = Record("timeEndPeriod", {period})) return fail;
    return m_real.timeEndPeriod(period);
  };
  // A failing timeSetEvent gives no timer: id 0.
  f.timeSetEvent = [this](UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                          UINT flags) -> MMRESULT {
    if (Record("timeSetEvent", {delay, resolution, user, flags})) return 0;
    return m_real.timeSetEvent(delay, resolution, callback, user, flags);
  };
  f.timeKillEvent = [this](UINT id) -> MMRESULT {
    if (const auto fail = Record("timeKillEvent", {id})) return fail;
    return m_real.timeKillEvent(id);
  };

  f.createEvent = [this](BOOL manualReset, BOOL initialState) -> HANDLE {
    if (const auto fail = Record("CreateEvent", {static_cast<std::uint64_t>(manualReset),
                                                 static_cast<std::uint64_t>(initialState)})) {
      ::SetLastError(fail);
      return nullptr;
    }
    return m_real.createEvent(manualReset, initialState);
  };
  f.createTimerQueue = [this]() -> HANDLE {
    if (const auto fail = Record("CreateTimerQueue", {})) {
      ::SetLastError(fail);
      return nullptr;
    }
    return m_real.createTimerQueue();
  };
  f.createTimerQueueTimer = [this](HANDLE* timer, HANDLE queue, WAITORTIMERCALLBACK callback, void* parameter,
                                   DWORD dueTime, DWORD period, ULONG flags) -> BOOL {
    if (const auto fail = Record("CreateTimerQueueTimer", {Arg(queue), Arg(parameter), dueTime, period, flags})) {
      ::SetLastError(fail);
      return FALSE;
    }
    return m_real.createTimerQueueTimer(timer, queue, callback, parameter, dueTime, period, flags);
  };
  f.deleteTimerQueueEx = [this](HANDLE queue, HANDLE completionEvent) -> BOOL {
    if (const auto fail = Record("DeleteTimerQueueEx", {Arg(queue), Arg(completionEvent)})) {
      ::SetLastError(fail);
      return FALSE;
    }
    return m_real.deleteTimerQueueEx(queue, completionEvent);
  };
  f.globalAlloc = [this](UINT flags, SIZE_T bytes) -> HGLOBAL {
    if (const auto fail = Record("GlobalAlloc", {flags, bytes})) {
      ::SetLastError(fail);
      return nullptr;
    }
    return m_real.globalAlloc(flags, bytes);
  };
  f.globalLock = [this](HGLOBAL memory) -> void* {
    if (const auto fail = Record("GlobalLock", {Arg(memory)})) {
      ::SetLastError(fail);
      return nullptr;
    }
    return m_real.globalLock(memory);
  };
  f.globalUnlock = [this](HGLOBAL memory) -> BOOL {
    // The results of Record are dropped for GlobalUnlock and GlobalFree: a failure chosen for them
    // is not acted out, and the memory is really unlocked and freed.
    Record("GlobalUnlock", {Arg(memory)});
    return m_real.globalUnlock(memory);
  };
  f.globalFree = [this](HGLOBAL memory) -> HGLOBAL {
    Record("GlobalFree", {Arg(memory)});
    return m_real.globalFree(memory);
  };
  // Installed last, when every entry is filled. The lambdas hold this, so the object must outlive
  // all calls made through the table.
  m_previous = qv::win::SetWinmmMidiDeviceFunctions(std::move(f));
}

ScriptedWinmm::~ScriptedWinmm() {
  // The completion threads use m_mutex and m_outputsOpen, so they must end before the members are
  // destroyed. They are not cut short: a long delay still running holds up the destructor until it
  // has passed.
  for (std::thread& completion : m_completions) {
    completion.join();
  }
  qv::win::SetWinmmMidiDeviceFunctions(std::move(m_previous));
}

void ScriptedWinmm::Fail(const std::string& name, std::uint32_t result, int occurrence) {
  const std::lock_guard lock(m_mutex);
  // One rule is kept per name, and a later one replaces it. The occurrence counts from
  // construction or the last ClearCalls, not from this call: after two calls of midiOutOpen,
  // occurrence 3 means the next one.
  m_failures[name] = Failure{result, occurrence};
}

void ScriptedWinmm::SetErrorText(MMRESULT code, std::string text) {
  const std::lock_guard lock(m_mutex);
  m_errorTexts[code] = std::move(text);
}

void ScriptedWinmm::SetLongMessageDelay(std::chrono::milliseconds delay) {
  const std::lock_guard lock(m_mutex);
  m_longDelay = delay;
}

// Locks m_mutex itself, so the lambdas must call it before they take the lock. With a failure of
// result 4 at occurrence 2, the first call gets 0, the second 4 and the third 0 again.
std::uint32_t ScriptedWinmm::Record(const std::string& name, std::vector<std::uint64_t> args) {
  const std::lock_guard lock(m_mutex);
  m_calls.push_back({name, std::move(args)});
  const int count = ++m_counts[name];
  const auto failure = m_failures.find(name);
  if (failure == m_failures.end() || (failure->second.occurrence != 0 && failure->second.occurrence != count)) {
    return 0;
  }
  return failure->second.result;
}

MMRESULT ScriptedWinmm::ErrorText(MMRESULT code, char* text, UINT size) {
  const std::lock_guard lock(m_mutex);
  const auto found = m_errorTexts.find(code);
  // Size 0 is refused here because size - 1 below would wrap around to a huge length.
  if (found == m_errorTexts.end() || size == 0) {
    return MMSYSERR_BADERRNUM;
  }
  // Cuts the text to leave room for the terminator: a size of 5 turns "Unable to allocate" into
  // "Unab" and a zero byte.
  const std::size_t length = std::min<std::size_t>(found->second.size(), size - 1);
  std::memcpy(text, found->second.data(), length);
  text[length] = '\0';
  return MMSYSERR_NOERROR;
}

// Works without the lock because the device lists do not change after construction. The caller
// must pass a structure that matches output, since caps is cast by that flag alone.
MMRESULT ScriptedWinmm::Caps(UINT_PTR id, bool output, void* caps) {
  const ScriptedMidiDevice* device = nullptr;
  if (output && id == static_cast<UINT_PTR>(MIDI_MAPPER)) {
    device = &m_mapper;
  } else if (output && id < m_outputs.size()) {
    device = &m_outputs[id];
  } else if (!output && id < m_inputs.size()) {
    device = &m_inputs[id];
  }
  if (device == nullptr) {
    return MMSYSERR_BADDEVICEID;
  }
  if (output) {
    FillScriptedCaps(*device, static_cast<MIDIOUTCAPSA*>(caps));
  } else {
    FillScriptedCaps(*device, static_cast<MIDIINCAPSA*>(caps));
  }
  return MMSYSERR_NOERROR;
}

// Must be called without m_mutex held, or a callback that calls the table would block while this
// function waits for it.
void ScriptedWinmm::CallOnThread(const Input& input, HMIDIIN handle, const std::vector<InputReport>& reports) {
  if (input.callback == 0 || reports.empty()) {
    return;
  }
  const auto callback =
      reinterpret_cast<void(CALLBACK*)(HMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(input.callback);
  // Capturing by reference is sound only because join keeps the parameters alive until the thread
  // has ended.
  std::thread([&] {
    for (const InputReport& report : reports) {
      callback(handle, report.message, input.instance, report.first, report.second);
    }
  }).join();
}

// The caller must hold m_mutex. If a device is open more than once, the lowest handle wins, which
// is the one opened first.
HMIDIIN ScriptedWinmm::FindInput(std::int32_t device) const {
  for (const auto& [handle, input] : m_inputsOpen) {
    if (input.id == device) {
      return handle;
    }
  }
  return nullptr;
}

void ScriptedWinmm::DeliverInput(std::int32_t device, const std::vector<InputReport>& reports) {
  Input input;
  HMIDIIN handle = nullptr;
  {
    const std::lock_guard lock(m_mutex);
    handle = FindInput(device);
    // Reports for an input that is not open are dropped without failing the test.
    if (handle == nullptr) {
      return;
    }
    // Working on a copy lets the callback close the input while reports are still being delivered.
    input = m_inputsOpen.at(handle);
  }
  CallOnThread(input, handle, reports);
}

bool ScriptedWinmm::ReturnBuffer(std::int32_t device, const std::vector<std::uint8_t>& bytes) {
  Input input;
  HMIDIIN handle = nullptr;
  MIDIHDR* header = nullptr;
  {
    const std::lock_guard lock(m_mutex);
    handle = FindInput(device);
    if (handle == nullptr || m_inputsOpen.at(handle).queue.empty()) {
      return false;
    }
    Input& open = m_inputsOpen.at(handle);
    header = open.queue.front();
    // The header leaves the queue before the callback runs, so the callback can add the same
    // buffer again.
    open.queue.pop_front();
    input = open;
  }
  // Bytes beyond the buffer are dropped: 10 bytes for a buffer of 8 record 8, and the rest is not
  // carried over to the next buffer.
  const std::size_t length = std::min<std::size_t>(bytes.size(), header->dwBufferLength);
  std::memcpy(header->lpData, bytes.data(), length);
  header->dwBytesRecorded = static_cast<DWORD>(length);
  SetHeaderFlags(header, MHDR_DONE, MHDR_INQUEUE);
  CallOnThread(input, handle, {{MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(header), 0}});
  return true;
}

void ScriptedWinmm::CompleteLater(MIDIHDR* header, std::chrono::milliseconds delay) {
  const std::lock_guard lock(m_mutex);
  m_completions.emplace_back([this, header, delay] {
    // Sleeps without the lock, so other calls go on during the delay.
    std::this_thread::sleep_for(delay);
    const std::lock_guard done(m_mutex);
    for (auto& [out, sent] : m_outputsOpen) {
      // The pointer is only compared until it is found in a list. A header already given back by a
      // reset, or whose output was closed, is not touched.
      const auto found = std::find(sent.begin(), sent.end(), header);
      if (found != sent.end()) {
        sent.erase(found);
        SetHeaderFlags(header, MHDR_DONE, MHDR_INQUEUE);
      }
    }
  });
}

std::vector<WinmmCall> ScriptedWinmm::Calls() const {
  const std::lock_guard lock(m_mutex);
  return m_calls;
}

std::vector<WinmmCall> ScriptedWinmm::CallsOf(const std::string& name) const {
  std::vector<WinmmCall> calls;
  // Calls returns a copy, so moving entries out of it leaves the log whole.
  for (WinmmCall& call : Calls()) {
    if (call.name == name) {
      calls.push_back(std::move(call));
    }
  }
  return calls;
}

std::vector<std::string> ScriptedWinmm::CallNames(const std::vector<std::string>& only) const {
  std::vector<std::string> names;
  for (const WinmmCall& call : Calls()) {
    // An empty list lets every name through. Repeated calls stay in the result as often as they
    // were made.
    if (only.empty() || std::find(only.begin(), only.end(), call.name) != only.end()) {
      names.push_back(call.name);
    }
  }
  return names;
}

int ScriptedWinmm::Count(const std::string& name) const { return static_cast<int>(CallsOf(name).size()); }

void ScriptedWinmm::ClearCalls() {
  const std::lock_guard lock(m_mutex);
  m_calls.clear();
  // Resetting the counts makes the occurrences of Fail start from 1 again. The chosen failures,
  // open handles and queued buffers stay as they are.
  m_counts.clear();
  m_shortMessages.clear();
  m_longMessages.clear();
}

std::vector<DWORD> ScriptedWinmm::ShortMessages() const {
  const std::lock_guard lock(m_mutex);
  return m_shortMessages;
}

std::vector<std::vector<std::uint8_t>> ScriptedWinmm::LongMessages() const {
  const std::lock_guard lock(m_mutex);
  return m_longMessages;
}

int ScriptedWinmm::OpenOutputs() const {
  const std::lock_guard lock(m_mutex);
  // An open mapper counts too, as does each further opening of the same output.
  return static_cast<int>(m_outputsOpen.size());
}

int ScriptedWinmm::OpenInputs() const {
  const std::lock_guard lock(m_mutex);
  return static_cast<int>(m_inputsOpen.size());
}

int ScriptedWinmm::QueuedBuffers(std::int32_t device) const {
  const std::lock_guard lock(m_mutex);
  const HMIDIIN handle = FindInput(device);
  // Gives 0 both for an input that is not open and for one with an empty queue.
  return handle == nullptr ? 0 : static_cast<int>(m_inputsOpen.at(handle).queue.size());
}

}  // namespace qv::test

#endif  // _WIN32
