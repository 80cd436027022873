#pragma once

// Note and metronome players for tests: they write what they are asked to
// play into one shared log instead of sounding it. A note "sounds" until
// the test releases it, the player's StopNotes ends it, or ten seconds
// pass (a test that forgets to end it then sees "never ended"). The log is
// shared with the worker threads that play notes: read it through its
// locked getters or under its mutex.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "qvcleancore/midi/click_players.h"

namespace qv::test {

struct ClickPlayerLog {
  // How long a note may sound, and a wait for the players may last.
  static constexpr std::chrono::seconds kPatience{10};

  std::mutex mutex;
  std::condition_variable changed;
  // "device: channel program note velocity ms" for each note begun.
  std::vector<std::string> notes;
  // How each note ended: "stopped", "released" or "never ended".
  std::vector<std::string> ended;
  // Sounding notes end while this is set.
  bool release = false;
  // "start device: accented / normal every N" and "stop", in order.
  std::vector<std::string> clicks;
  // What the metronome players' Start answers.
  int startResult = 0;

  // Waits (at most kPatience) until the predicate, asked under the lock,
  // holds; false when it never did.
  template <typename Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kPatience, pred);
  }
  void SetRelease(bool value);
  std::vector<std::string> Notes();
  std::vector<std::string> Ended();
};

class FakeNotePlayer final : public play::INotePlayer {
 public:
  FakeNotePlayer(ClickPlayerLog& log, std::int32_t device) : m_log(log), m_device(device) {}
  void PlayNote(std::uint16_t channel, std::uint16_t program, std::uint16_t note, std::uint16_t velocity,
                std::int64_t durationMs) override;
  void StopNotes() override;

 private:
  ClickPlayerLog& m_log;
  std::int32_t m_device;
  bool m_stopped = false;  // under the log's mutex
};

class FakeMetronomePlayer final : public play::IMetronomePlayer {
 public:
  explicit FakeMetronomePlayer(ClickPlayerLog& log) : m_log(log) {}
  int Start(const play::MetronomeClicks& clicks) override;
  int Stop() override;

 private:
  ClickPlayerLog& m_log;
};

}  // namespace qv::test
