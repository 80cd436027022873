/*
 * Plays notes on a worker thread that wraps a blocking player. PlayNote leaves the note in a
 * one-place slot and wakes the worker, which empties the slot and plays the note. The mutex guards
 * the slot and the stop flag; once that flag is set, the worker ends and further notes are
 * dropped.
 */
#include "qvcore/tools/asyncnoteplayer.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "qvcore/panes/mididevicehelpers.h"

namespace qv {

namespace async_note_player_detail {

struct PendingNote {
  std::uint16_t channel = 0;
  std::uint16_t program = 0;
  std::uint16_t note = 0;
  std::uint16_t velocity = 0;
  std::int64_t durationMs = 0;
};

class AsyncNotePlayer final : public play::INotePlayer {
 public:
  explicit AsyncNotePlayer(std::unique_ptr<play::INotePlayer> blocking)
      : m_blocking(std::move(blocking)), m_thread([this] { Run(); }) {}

  ~AsyncNotePlayer() override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
      m_pending.reset();
    }
    // The blocking player is stopped before the join, since the worker may be inside its PlayNote
    // for the note's whole length.
    m_blocking->StopNotes();
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  AsyncNotePlayer(const AsyncNotePlayer&) = delete;
  AsyncNotePlayer& operator=(const AsyncNotePlayer&) = delete;

  void PlayNote(std::uint16_t channel, std::uint16_t program, std::uint16_t note, std::uint16_t velocity,
                std::int64_t durationMs) override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stopping) return;
      m_pending = PendingNote{channel, program, note, velocity, durationMs};
    }
    m_wake.notify_all();
  }

  void StopNotes() override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
      m_pending.reset();
    }
    m_blocking->StopNotes();
    m_wake.notify_all();
  }

 private:
  void Run() {
    for (;;) {
      PendingNote next;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before sleeping too, so a note left before the wait began is not
        // missed.
        m_wake.wait(lock, [this] { return m_stopping || m_pending.has_value(); });
        if (m_stopping) return;
        next = *m_pending;
        m_pending.reset();
      }
      // The mutex is free during the call, so PlayNote and StopNotes do not wait on it while a
      // note sounds.
      m_blocking->PlayNote(next.channel, next.program, next.note, next.velocity, next.durationMs);
    }
  }

  std::unique_ptr<play::INotePlayer> m_blocking;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<PendingNote> m_pending;
  bool m_stopping = false;
  // Declared last, so that the mutex, the condition and the flag exist before the thread starts to
  // use them.
  std::thread m_thread;
};

}  // namespace async_note_player_detail

std::unique_ptr<play::INotePlayer> MakeAsyncNotePlayer(std::unique_ptr<play::INotePlayer> blocking) {
  if (!blocking) return nullptr;
  return std::make_unique<async_note_player_detail::AsyncNotePlayer>(std::move(blocking));
}

std::unique_ptr<play::INotePlayer> CreateToolNotePlayer(std::int32_t deviceId) {
  return MakeAsyncNotePlayer(MakeNotePlayer(deviceId));
}

}  // namespace qv
