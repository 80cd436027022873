#pragma once

// The play timer calls the play tick at a fixed interval on a timer thread
// while a song plays or records: through the Windows timer queue (the
// default) or the multimedia timer, optionally raising the system timer
// resolution while it runs. The play-window model makes one per playback.
//
// Stopping is safe against ticks in flight: after Stop no tick reads the
// play state any more, and a Stop called outside a tick returns only when
// every tick already running has finished, so the model may pause or shut
// the player down at once. Stop called from inside a tick (the natural end)
// does not wait for itself, and a tick waiting (the ring-out at the end)
// stops waiting when the timer is stopped from outside.

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace qv {
class IConfig;
}

namespace qv::play {

class IMidiEventPlayer;
class IPlayer;

class IPlayTimer {
 public:
  virtual ~IPlayTimer() = default;
  // The pointer is the model's PlayState; true when the system timer was
  // made.
  virtual bool Start(void* playState) = 0;
  // Safe when not started or already stopped.
  virtual void Stop() = 0;
  // Waits the time out on a steady clock, from inside a tick; a timer that
  // can be stopped from outside meanwhile ends the wait then, so that the
  // Stop waiting for the tick does not wait for it.
  virtual void WaitUnlessStopped(std::chrono::milliseconds time);
};

// What each tick plays: the model keeps it for the playback.
struct PlayState {
  std::shared_ptr<IPlayTimer> timer;
  std::shared_ptr<IPlayer> player;
  std::shared_ptr<IMidiEventPlayer> sink;
};

struct PlayTimerSettings {
  // 1: the multimedia timer; anything else: the timer queue.
  int backEnd = 0;
  bool callBeginPeriod = true;
  // Before the first tick; the timer queue only.
  int startDelayMs = 0;
  int intervalMs = 20;
  // For timeBeginPeriod and timeEndPeriod, and the multimedia timer's own.
  int resolutionMs = 0;
};

// Play.UseOldTimer, Play.TimerCallBeginPeriod, Play.TimerStartDelayMS,
// Play.TimerIntervalMS (1 by default with the old timer, else 20; the
// default also stands for a value below 1) and Play.TimerResolutionMS
// (negative delays and resolutions count as 0).
PlayTimerSettings ReadPlayTimerSettings(const IConfig& config);

// Keeps the play clock on the steady clock. Play time 0 is the anchor (the
// timer puts it one interval before its first tick); each tick the play
// clock goes to where the steady clock says, never back: a late tick catches
// up, and the ticks a timer fires in a burst after a stall do not run ahead
// of it. The tick adds one interval plus the correction.
class PlayClockFollower {
 public:
  using Clock = std::chrono::steady_clock;
  PlayClockFollower(Clock::time_point anchor, int intervalMs) : m_anchor(anchor), m_intervalMs(intervalMs) {}
  // How much the step of a tick at `now` differs from one interval.
  int CorrectionAt(Clock::time_point now);

 private:
  Clock::time_point m_anchor;
  int m_intervalMs;
  // The play time the ticks have advanced since the anchor.
  std::int64_t m_advancedMs = 0;
};

class PlayTimer final : public IPlayTimer {
 public:
  explicit PlayTimer(const PlayTimerSettings& settings);
  ~PlayTimer() override;
  PlayTimer(const PlayTimer&) = delete;
  PlayTimer& operator=(const PlayTimer&) = delete;

  bool Start(void* playState) override;
  void Stop() override;
  void WaitUnlessStopped(std::chrono::milliseconds time) override;

  static void CALLBACK TimerQueueCallback(void* parameter, BOOLEAN fired);
  static void CALLBACK MultimediaTimerCallback(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

  // Whether this thread is running a tick now.
  static bool InsideTick();

  // What the callbacks see; shared so that it outlives the timer while a
  // tick still runs.
  struct Gate;

 private:
  PlayTimerSettings m_settings;
  bool m_running = false;
  std::shared_ptr<Gate> m_gate;
  HANDLE m_queue = nullptr;
  UINT m_timerId = 0;
  bool m_beganPeriod = false;
  UINT m_resolutionUsed = 0;
  std::mutex m_mutex;
};

std::shared_ptr<IPlayTimer> MakePlayTimer(const PlayTimerSettings& settings);

}  // namespace qv::play
