/*
 * Records from one MIDI input device: it opens the device through the shared manager, lends it a
 * set of global-memory buffers and passes its reports to a handler. The device is given a number
 * instead of an object pointer, and the callback looks that number up in a process-wide table.
 * Open has to succeed in getting a handle before Start or Stop can work. Close takes back the
 * buffers only; the handle and the table entry last until the destructor, which gives up buffers,
 * handle and entry in that order.
 */
#include "qvwin32/midi/midiinputrecorder.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "common/log.h"
#include "qvwin32/winmm_midi_functions.h"

namespace qv::play {

namespace {

constexpr UINT kRecordHeaderSize = sizeof(MIDIHDR);

// The recorders that can receive input, by the number their device was
// opened with. An input device outlives its recorder when somebody else
// still holds its handle; its messages then find no recorder here instead
// of a freed one.
class RecorderTargets {
 public:
  // The winmm callback is a plain function without an object, so it needs a table it can reach
  // from anywhere.
  static RecorderTargets& Get() {
    static RecorderTargets targets;
    return targets;
  }
  DWORD_PTR Add(std::shared_ptr<const MidiInputHandler> handler) {
    const std::lock_guard lock(m_mutex);
    // Keys start at 1 and are not reused when a recorder goes, so a late message with an old key
    // can't reach a newer recorder, and 0 is free to mean "not registered".
    const DWORD_PTR key = ++m_last;
    m_handlers[key] = std::move(handler);
    return key;
  }
  void Remove(DWORD_PTR key) {
    const std::lock_guard lock(m_mutex);
    m_handlers.erase(key);
  }
  // Returns a shared reference, so the handler survives a Remove on another thread while it runs.
  // The lock is gone by the time the caller uses it, so a handler may itself lead to Add or Remove
  // without a deadlock.
  std::shared_ptr<const MidiInputHandler> Find(DWORD_PTR key) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_handlers.find(key);
    return found == m_handlers.end() ? nullptr : found->second;
  }

 private:
  std::mutex m_mutex;
  DWORD_PTR m_last = 0;
  std::map<DWORD_PTR, std::shared_ptr<const MidiInputHandler>> m_handlers;
};

void CALLBACK MidiInputCallback(HMIDIIN /*handle*/, UINT message, DWORD_PTR instance, DWORD_PTR first,
                                DWORD_PTR second) {
  MidiInputMessage kind{};
  switch (message) {
    case MIM_OPEN: kind = MidiInputMessage::Open; break;
    case MIM_CLOSE: kind = MidiInputMessage::Close; break;
    case MIM_DATA: kind = MidiInputMessage::Data; break;
    case MIM_LONGDATA: kind = MidiInputMessage::LongData; break;
    case MIM_ERROR: kind = MidiInputMessage::Error; break;
    case MIM_LONGERROR: kind = MidiInputMessage::LongError; break;
    case MIM_MOREDATA: kind = MidiInputMessage::MoreData; break;
    default: return;
  }
  // Two tests: the pointer is null once the recorder has been removed, and the function inside may
  // be empty, in which case calling it would throw.
  if (const auto handler = RecorderTargets::Get().Find(instance); handler && *handler) {
    (*handler)(kind, first, second);
  }
}

class MidiInputRecorder final : public IMidiInputRecorder {
 public:
  // The handler is put behind a shared pointer so that the table, and a callback in progress, can
  // hold it beyond the recorder's own life.
  MidiInputRecorder(std::int32_t deviceId, std::uint32_t buffers, std::uint64_t bufferSize, MidiInputHandler handler)
      : m_deviceId(deviceId),
        m_bufferCount(std::min(buffers, kMaxRecordBuffers)),
        m_bufferSize(std::min(bufferSize, kMaxRecordBufferSize)),
        m_handler(std::make_shared<const MidiInputHandler>(std::move(handler))) {
    if (m_bufferCount != buffers || m_bufferSize != bufferSize) {
      QV_LOG_WARN("record buffers: {} of {} bytes asked for, {} of {} bytes used", buffers, bufferSize, m_bufferCount,
                  m_bufferSize);
    }
  }

  ~MidiInputRecorder() override {
    // The buffers go first because unpreparing them needs the open handle.
    if (m_buffersReady) {
      ReleaseBuffers();
    }
    // When this was the last holder the device closes here, and its closing
    // report still reaches the handler.
    m_input.reset();
    if (m_target != 0) {
      RecorderTargets::Get().Remove(m_target);
    }
  }

  MidiInputRecorder(const MidiInputRecorder&) = delete;
  MidiInputRecorder& operator=(const MidiInputRecorder&) = delete;

  bool Open() override {
    // Opened once; a second Open takes the first one's buffers back first.
    if (m_buffersReady) {
      ReleaseBuffers();
    }
    // Registered before the device is opened, since the open report can arrive during that call. A
    // second Open keeps the key, because a device still open goes on using the instance value it
    // was first given.
    if (m_target == 0) {
      m_target = RecorderTargets::Get().Add(m_handler);
    }
    // On a second Open the old reference is still held during this call, so the manager finds the
    // live handle and does not open the device again.
    m_input = MidiDeviceManager::OpenInputDevice(m_deviceId, &MidiInputCallback, m_target);
    if (!m_input) {
      m_errorText = "Unable to open the MIDI input device";
      return false;
    }
    // If this fails the handle is kept, so another Open only has to retry the buffers.
    return PrepareBuffers();
  }

  int Start() override { return m_input ? static_cast<int>(win::Winmm().inStart(m_input->Get())) : MMSYSERR_ERROR; }
  int Stop() override { return m_input ? static_cast<int>(win::Winmm().inStop(m_input->Get())) : MMSYSERR_ERROR; }

  void Close() override {
    if (m_buffersReady) {
      ReleaseBuffers();
    }
  }

  std::shared_ptr<SharedMidiInHandle> GetInputHandle() override { return m_input; }
  const std::string& GetErrorText() override { return m_errorText; }

 private:
  bool PrepareBuffers() {
    const auto& winmm = win::Winmm();
    // The four vectors share one index. They are filled with empty values up front so that
    // ReleaseBuffers can run after a failure halfway and pass over the entries not reached.
    m_memory.assign(m_bufferCount, nullptr);
    m_addresses.assign(m_bufferCount, nullptr);
    m_headers.clear();
    m_headers.resize(m_bufferCount);
    m_queued.assign(m_bufferCount, false);
    for (std::size_t i = 0; i < m_bufferCount; ++i) {
      const char* error = nullptr;
      MMRESULT result = MMSYSERR_NOERROR;
      // Moveable memory comes as a handle without an address. It is locked below and stays locked
      // until release, because the device writes through the address.
      m_memory[i] = winmm.globalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(m_bufferSize));
      if (m_memory[i] == nullptr) {
        error = "Insufficient memory for record buffers.\nEither reduce number of size of buffers.";
      } else if ((m_addresses[i] = winmm.globalLock(m_memory[i])) == nullptr) {
        error = "Error locking memory for record buffers.\nEither reduce number of size of buffers.";
      } else {
        // Allocated singly, so its address stays fixed while the device holds it, and zeroed, as
        // preparing requires the flags to be 0.
        m_headers[i] = std::make_unique<MIDIHDR>();
        m_headers[i]->lpData = static_cast<LPSTR>(m_addresses[i]);
        m_headers[i]->dwBufferLength = static_cast<DWORD>(m_bufferSize);
        result = winmm.inPrepareHeader(m_input->Get(), m_headers[i].get(), kRecordHeaderSize);
        if (result == MMSYSERR_NOERROR) {
          result = winmm.inAddBuffer(m_input->Get(), m_headers[i].get(), kRecordHeaderSize);
          if (result != MMSYSERR_NOERROR) {
            // Undone here because ReleaseBuffers unprepares only headers marked as queued.
            winmm.inUnprepareHeader(m_input->Get(), m_headers[i].get(), kRecordHeaderSize);
          }
        }
        if (result == MMSYSERR_NOERROR) {
          m_queued[i] = true;
        } else {
          error = "Error preparing record buffers.\nEither reduce number of size of buffers.";
        }
      }
      // If the third of four buffers fails, i is 2 and the log says "buffer 3 of 4"; the two
      // queued before it are taken back and the third's memory is freed. A logged code of 0 means
      // the allocation or lock failed before winmm was called.
      if (error != nullptr) {
        m_errorText = error;
        QV_LOG_ERROR("MIDI input {}: buffer {} of {} ({} bytes) failed (code {}, last error {}): {}", m_deviceId,
                     i + 1, m_bufferCount, m_bufferSize, result, ::GetLastError(), m_errorText);
        ReleaseBuffers();
        return false;
      }
    }
    m_buffersReady = true;
    return true;
  }

  void ReleaseBuffers() {
    const auto& winmm = win::Winmm();
    for (std::size_t i = 0; i < m_headers.size(); ++i) {
      // Ties the header and its memory together: either both are freed or both are left to the
      // device.
      bool heldByDevice = false;
      if (m_headers[i]) {
        if (m_queued[i] && m_input) {
          heldByDevice = !UnprepareQueued(*m_headers[i]);
        }
        if (heldByDevice) {
          // The device may still write into it: neither the header nor its
          // memory may go.
          (void)m_headers[i].release();
        }
        m_headers[i].reset();
        m_queued[i] = false;
      }
      if (m_memory[i] != nullptr) {
        if (!heldByDevice) {
          if (m_addresses[i] != nullptr) {
            winmm.globalUnlock(m_memory[i]);
          }
          winmm.globalFree(m_memory[i]);
        }
        // Cleared even when the memory was left behind, so a second release does not touch it
        // again.
        m_memory[i] = nullptr;
        m_addresses[i] = nullptr;
      }
    }
    m_buffersReady = false;
  }

  // A queued buffer is the device's until a reset gives it back. False when
  // the device keeps it even so.
  bool UnprepareQueued(MIDIHDR& header) {
    const auto& winmm = win::Winmm();
    const HMIDIIN in = m_input->Get();
    // The first try normally fails on a buffer still queued; the reset then returns all pending
    // buffers and the second try succeeds. Only a stubborn device costs time: 199 waits of 5 ms,
    // about one second for each buffer. Results other than MIDIERR_STILLPLAYING, errors included,
    // count as given back.
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (winmm.inUnprepareHeader(in, &header, kRecordHeaderSize) != MIDIERR_STILLPLAYING) {
        return true;
      }
      // winmm reports the buffers it returns as long data, so the handler can be called while the
      // release is under way.
      winmm.inReset(in);
      if (attempt > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    QV_LOG_ERROR("MIDI input {}: a record buffer is still held by the device; it is kept", m_deviceId);
    return false;
  }

  std::int32_t m_deviceId;
  std::uint32_t m_bufferCount;
  std::uint64_t m_bufferSize;
  std::shared_ptr<const MidiInputHandler> m_handler;
  std::shared_ptr<SharedMidiInHandle> m_input;
  // Holds the last failure; a later successful Open does not clear it.
  std::string m_errorText;
  std::vector<HGLOBAL> m_memory;
  std::vector<void*> m_addresses;
  std::vector<std::unique_ptr<MIDIHDR>> m_headers;
  // True from a successful inAddBuffer until release, even after the device has filled the buffer
  // and returned it: it records that an unprepare is still owed.
  std::vector<bool> m_queued;
  // Set only when every buffer was queued; a failed preparation has already cleaned up after
  // itself.
  bool m_buffersReady = false;
  DWORD_PTR m_target = 0;
};

}  // namespace

// Only stores the settings, within the limits; the device is not touched until Open.
std::unique_ptr<IMidiInputRecorder> CreateMidiInputRecorder(std::int32_t deviceId, std::uint32_t buffers,
                                                            std::uint64_t bufferSize, MidiInputHandler handler) {
  return std::make_unique<MidiInputRecorder>(deviceId, buffers, bufferSize, std::move(handler));
}

}  // namespace qv::play
