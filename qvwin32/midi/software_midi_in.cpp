/*
 * Replaces the MIDI input entries of a function table with a simulated device that plays a fixed
 * phrase; the other entries pass through as given. The new entries hold no state and all reach one
 * process-wide device. Opening it stores the caller's callback, starting it runs a thread that
 * reports the phrase's messages to that callback at their times, and stopping, resetting or
 * closing it joins the thread. The mutex guards the callback and the stop flag the thread waits
 * on.
 */
#include "qvwin32/midi/software_midi_in.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace qv::win {

namespace {

using SoftwareInCallback = void(CALLBACK*)(HMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

// The one software input device: who it reports to and the thread that
// plays the phrase while the input is started.
class SoftwareMidiInDevice {
 public:
  static SoftwareMidiInDevice& Get() {
    static SoftwareMidiInDevice device;
    return device;
  }

  MMRESULT Open(HMIDIIN* in, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    if (id != 0) {
      return MMSYSERR_BADDEVICEID;
    }
    if (in == nullptr || (flags & CALLBACK_TYPEMASK) != CALLBACK_FUNCTION || callback == 0) {
      return MMSYSERR_INVALPARAM;
    }
    {
      const std::lock_guard lock(m_mutex);
      if (m_open) {
        return MMSYSERR_ALLOCATED;
      }
      m_open = true;
      m_callback = reinterpret_cast<SoftwareInCallback>(callback);
      m_instance = instance;
    }
    *in = Handle();
    // Reported after the lock is released, because Report takes the same mutex, and after the
    // handle is stored, so the callback can already rely on it.
    Report(MIM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
  }

  MMRESULT Close(HMIDIIN in) {
    if (in != Handle()) {
      return MMSYSERR_INVALHANDLE;
    }
    // The order matters: joining the thread first means no data follows MIM_CLOSE, and the
    // callback is cleared only after it has received that message.
    StopPlaying();
    Report(MIM_CLOSE, 0, 0);
    const std::lock_guard lock(m_mutex);
    m_open = false;
    m_callback = nullptr;
    return MMSYSERR_NOERROR;
  }

  MMRESULT Start(HMIDIIN in) {
    if (in != Handle()) {
      return MMSYSERR_INVALHANDLE;
    }
    // A second start ends the running phrase and begins again from its first note. Assigning to a
    // thread object that is still joinable would terminate the program.
    StopPlaying();
    // Must be cleared before the thread is made, or Play would return at its first wait.
    m_stop = false;
    m_player = std::thread([this] { Play(); });
    return MMSYSERR_NOERROR;
  }

  MMRESULT Stop(HMIDIIN in) {
    if (in != Handle()) {
      return MMSYSERR_INVALHANDLE;
    }
    StopPlaying();
    return MMSYSERR_NOERROR;
  }

  static HMIDIIN Handle() {
    // Not a pointer: a value the program only compares and hands back.
    return reinterpret_cast<HMIDIIN>(static_cast<UINT_PTR>(0x5F80));
  }

 private:
  // Copies the callback under the lock but calls it outside, so a callback that takes its time or
  // opens the device again does not block on the mutex. Without a callback nothing is reported.
  void Report(UINT message, DWORD_PTR first, DWORD_PTR second) {
    SoftwareInCallback callback = nullptr;
    DWORD_PTR instance = 0;
    {
      const std::lock_guard lock(m_mutex);
      callback = m_callback;
      instance = m_instance;
    }
    if (callback != nullptr) {
      callback(Handle(), message, instance, first, second);
    }
  }

  void Play() {
    const auto start = std::chrono::steady_clock::now();
    for (const SoftwareMidiInMessage& entry : SoftwareMidiInPhrase()) {
      {
        std::unique_lock lock(m_mutex);
        // Each deadline counts from the start of the phrase, not from the previous message, so
        // time spent in the callback does not add up. A stop ends the wait at once.
        if (m_wake.wait_until(lock, start + std::chrono::milliseconds(entry.timeMs), [this] { return m_stop; })) {
          return;
        }
      }
      Report(MIM_DATA, entry.message, entry.timeMs);
    }
  }

  // Once this returns, no further phrase message is reported. It joins the phrase thread, so it
  // must not be reached from a callback running on that thread. Without a thread it only sets the
  // flag.
  void StopPlaying() {
    {
      const std::lock_guard lock(m_mutex);
      // Set under the mutex so that the change cannot slip between the waiting thread's check and
      // its sleep, which would lose the wake-up.
      m_stop = true;
    }
    m_wake.notify_all();
    if (m_player.joinable()) {
      m_player.join();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_open = false;
  bool m_stop = false;
  SoftwareInCallback m_callback = nullptr;
  DWORD_PTR m_instance = 0;
  std::thread m_player;
};

constexpr std::uint32_t kPhraseCrotchetMs = 500;
constexpr std::uint32_t kPhraseVelocity = 100;

std::uint32_t PhraseMessage(std::uint32_t status, std::uint32_t key, std::uint32_t velocity) {
  // Status 0x90, key 60 and velocity 100 give 0x643C90.
  return status | (key << 8) | (velocity << 16);
}

}  // namespace

const std::vector<SoftwareMidiInMessage>& SoftwareMidiInPhrase() {
  // Eight crotchets rising from middle C, each let go just before the next.
  static const std::vector<SoftwareMidiInMessage> phrase = [] {
    std::vector<SoftwareMidiInMessage> messages;
    const std::uint32_t keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
    std::uint32_t time = 0;
    for (const std::uint32_t key : keys) {
      messages.push_back({time, PhraseMessage(0x90, key, kPhraseVelocity)});
      // The first note sounds from 0 to 480 ms and the second starts at 500. The list thus stays
      // in time order, as Play needs, and ends at 3980 ms.
      messages.push_back({time + kPhraseCrotchetMs - 20, PhraseMessage(0x80, key, 0)});
      time += kPhraseCrotchetMs;
    }
    return messages;
  }();
  return phrase;
}

WinmmMidiDeviceFunctions WithSoftwareMidiInput(WinmmMidiDeviceFunctions f) {
  f.inGetNumDevs = [] { return 1u; };
  f.inGetDevCapsA = [](UINT_PTR id, MIDIINCAPSA* caps, UINT size) -> MMRESULT {
    if (id != 0) {
      return MMSYSERR_BADDEVICEID;
    }
    if (caps == nullptr || size < sizeof(MIDIINCAPSA)) {
      return MMSYSERR_INVALPARAM;
    }
    *caps = MIDIINCAPSA{};
    // The structure was zeroed and the copy stops one byte short, so the name stays
    // null-terminated even when cut.
    std::strncpy(caps->szPname, kSoftwareMidiInName, sizeof(caps->szPname) - 1);
    return MMSYSERR_NOERROR;
  };
  f.inOpen = [](HMIDIIN* in, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    return SoftwareMidiInDevice::Get().Open(in, id, callback, instance, flags);
  };
  f.inClose = [](HMIDIIN in) { return SoftwareMidiInDevice::Get().Close(in); };
  f.inStart = [](HMIDIIN in) { return SoftwareMidiInDevice::Get().Start(in); };
  f.inStop = [](HMIDIIN in) { return SoftwareMidiInDevice::Get().Stop(in); };
  f.inReset = [](HMIDIIN in) { return SoftwareMidiInDevice::Get().Stop(in); };
  // System-exclusive buffers are taken and given back as they are: the
  // phrase holds none.
  f.inPrepareHeader = [](HMIDIIN, MIDIHDR* header, UINT) -> MMRESULT {
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
  };
  f.inUnprepareHeader = [](HMIDIIN, MIDIHDR* header, UINT) -> MMRESULT {
    header->dwFlags &= ~static_cast<DWORD>(MHDR_PREPARED | MHDR_INQUEUE);
    return MMSYSERR_NOERROR;
  };
  f.inAddBuffer = [](HMIDIIN, MIDIHDR*, UINT) -> MMRESULT { return MMSYSERR_NOERROR; };
  return f;
}

}  // namespace qv::win
