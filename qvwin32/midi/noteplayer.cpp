#include "qvwin32/midi/noteplayer.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

#include "qvcleancore/settings/iconfig.h"
#include "qvwin32/winmm_midi_functions.h"

namespace qv::play {

namespace {

DWORD ShortMessage(unsigned status, unsigned first, unsigned second) {
  return static_cast<DWORD>(status | ((first & 0x7Fu) << 8) | ((second & 0x7Fu) << 16));
}

std::chrono::steady_clock::time_point DeadlineAfter(std::int64_t durationMs) {
  const auto now = std::chrono::steady_clock::now();
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::time_point::max() -
                                                                          now)
                        .count();
  return durationMs >= room ? std::chrono::steady_clock::time_point::max()
                            : now + std::chrono::milliseconds(durationMs);
}

ClickNote ReadClick(const IConfig& config, const std::string& prefix, int pitch, int velocity, int duration) {
  ClickNote click;
  click.channel = static_cast<std::uint16_t>(config.GetInt(prefix + "Channel", 0));
  click.program = static_cast<std::uint16_t>(config.GetInt(prefix + "Patch", 0));
  click.note = static_cast<std::uint32_t>(config.GetInt(prefix + "Pitch", pitch));
  click.velocity = static_cast<std::uint16_t>(config.GetInt(prefix + "Velocity", velocity));
  click.durationMs = config.GetInt(prefix + "Duration", duration);
  return click;
}

class SimpleMetronomePlayer final : public IMetronomePlayer {
 public:
  ~SimpleMetronomePlayer() override {
    // Its owner stops it first; if not, no routine may outlive the player.
    Stop();
    CloseEvents();
  }

  int Start(const MetronomeClicks& clicks) override {
    if (m_running) {
      return 0;
    }
    const auto& winmm = win::Winmm();
    m_counter = 0;
    m_clicks = clicks;
    m_notePlayer.reset();
    m_notePlayer = std::make_unique<SimpleNotePlayer>(clicks.device);
    CloseEvents();
    m_completion = winmm.createEvent(TRUE, FALSE);
    if (m_completion == nullptr) {
      std::printf("Second createEvent failed (%lu)\n", ::GetLastError());
      return 1;
    }
    m_idle = winmm.createEvent(TRUE, TRUE);
    if (m_idle == nullptr) {
      std::printf("Third CreateEvent failed (%lu)\n", ::GetLastError());
      return 1;
    }
    m_queue = winmm.createTimerQueue();
    if (m_queue == nullptr) {
      std::printf("CreateTimerQueue failed (%lu)\n", ::GetLastError());
      return 2;
    }
    HANDLE timer = nullptr;
    if (!winmm.createTimerQueueTimer(&timer, m_queue, &SimpleMetronomePlayer::TimerRoutine, this, 0, 500,
                                     WT_EXECUTEDEFAULT)) {
      std::printf("CreateTimerQueueTimer failed (%lu)\n", ::GetLastError());
      // No routine can run: the queue goes at once.
      winmm.deleteTimerQueueEx(std::exchange(m_queue, nullptr), INVALID_HANDLE_VALUE);
      return 3;
    }
    m_running = true;
    return 0;
  }

  int Stop() override {
    if (!m_running) {
      return 0;
    }
    // A long click would hold the caller (the user-interface thread) for
    // its whole length: it is cut short, and so is every routine still to
    // run, before the queue's deletion waits for them.
    m_notePlayer->StopNotes();
    // The completion event is signalled once the queue is gone and its last
    // routine has returned; the idle event once no click plays.
    bool deleted = win::Winmm().deleteTimerQueueEx(std::exchange(m_queue, nullptr), m_completion) != FALSE;
    if (!deleted && ::GetLastError() == ERROR_IO_PENDING) {
      deleted = true;
    } else if (!deleted) {
      std::printf("DeleteTimerQueue failed (%lu)\n", ::GetLastError());
    }
    // Without a deletion the completion event would never come.
    const HANDLE both[] = {m_idle, m_completion};
    if (::WaitForMultipleObjects(deleted ? 2 : 1, both, TRUE, INFINITE) == WAIT_FAILED) {
      std::printf("WaitForMultipleObjects failed (%lu)\n", ::GetLastError());
    }
    CloseEvents();
    m_notePlayer.reset();
    m_running = false;
    return 0;
  }

 private:
  static void CALLBACK TimerRoutine(void* context, BOOLEAN /*fired*/) {
    if (context == nullptr) {
      std::printf("TimerRoutine playDataAsVoid is NULL\n");
      return;
    }
    static_cast<SimpleMetronomePlayer*>(context)->Click();
  }

  void Click() {
    std::uint32_t number = 0;
    {
      // A click longer than the period overlaps the next: the count and the
      // idle event change together, so the accents keep their order and the
      // event is signalled only when no click plays.
      const std::lock_guard lock(m_clickMutex);
      number = m_counter++;
      if (m_playing++ == 0) {
        ::ResetEvent(m_idle);
      }
    }
    const bool accented = m_clicks.beatsPerBar != 0 && number % static_cast<std::uint32_t>(m_clicks.beatsPerBar) == 0;
    const ClickNote& click = accented ? m_clicks.accented : m_clicks.normal;
    m_notePlayer->PlayNote(click.channel, click.program, static_cast<std::uint16_t>(click.note), click.velocity,
                           click.durationMs);
    const std::lock_guard lock(m_clickMutex);
    if (--m_playing == 0) {
      ::SetEvent(m_idle);
    }
  }

  void CloseEvents() {
    for (HANDLE* event : {&m_completion, &m_idle}) {
      if (*event != nullptr) {
        ::CloseHandle(std::exchange(*event, nullptr));
      }
    }
  }

  std::mutex m_clickMutex;
  std::uint32_t m_counter = 0;
  int m_playing = 0;
  std::unique_ptr<SimpleNotePlayer> m_notePlayer;
  MetronomeClicks m_clicks;
  HANDLE m_queue = nullptr;
  HANDLE m_completion = nullptr;
  HANDLE m_idle = nullptr;
  bool m_running = false;
};

}  // namespace

SimpleNotePlayer::SimpleNotePlayer(std::int32_t deviceId) : m_out(MidiDeviceManager::OpenOutputDevice(deviceId)) {}

void SimpleNotePlayer::PlayNote(std::uint16_t channel, std::uint16_t program, std::uint16_t note,
                                std::uint16_t velocity, std::int64_t durationMs) {
  if (!m_out) {
    return;
  }
  const auto& send = win::Winmm().outShortMsg;
  const HMIDIOUT out = m_out->Get();
  const unsigned ch = channel & 0x0Fu;
  send(out, ShortMessage(0xC0u + ch, program, 0));
  send(out, ShortMessage(0xB0u + ch, 0x07, 0x7F));
  send(out, ShortMessage(0xB0u + ch, 0x1B, 0x7F));
  send(out, ShortMessage(0x90u + ch, note, velocity));
  if (durationMs > 0) {
    // A wait may end early (by a part of the system's tick, or spuriously):
    // it goes on for what is left unless the notes were stopped.
    const auto deadline = DeadlineAfter(durationMs);
    std::unique_lock lock(m_stopMutex);
    while (!m_stopped && std::chrono::steady_clock::now() < deadline) {
      m_stopSignal.wait_until(lock, deadline);
    }
  }
  send(out, ShortMessage(0x80u + ch, note, 0));
}

void SimpleNotePlayer::StopNotes() {
  {
    const std::lock_guard lock(m_stopMutex);
    m_stopped = true;
  }
  m_stopSignal.notify_all();
}

std::unique_ptr<INotePlayer> CreateSimpleNotePlayer(std::int32_t deviceId) {
  return std::make_unique<SimpleNotePlayer>(deviceId);
}

MetronomeClicks ReadMetronomeClicks(const IConfig& config) {
  MetronomeClicks clicks;
  clicks.device = config.GetInt("Metronome.Device", 0);
  // The defaults of the play window's metronome.
  clicks.accented = ReadClick(config, "Metronome.Down", 84, 110, 20);
  clicks.normal = ReadClick(config, "Metronome.Up", 72, 75, 12);
  return clicks;
}

std::unique_ptr<IMetronomePlayer> CreateMetronomePlayer() { return std::make_unique<SimpleMetronomePlayer>(); }

}  // namespace qv::play
