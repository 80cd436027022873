#include "qvwin32/midi/playtimer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <thread>
#include <utility>

#include "qvcleancore/settings/iconfig.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/player.h"
#include "qvwin32/midi/playtick.h"
#include "qvwin32/winmm_midi_functions.h"

namespace qv::play {

namespace {

// Ticks this thread is inside (a tick that drops the last reference to its
// timer stops it from within).
thread_local int t_playTimerTicksOnThread = 0;

constexpr int kPlayTimerNoPlayer = 11;

}  // namespace

// The callbacks' view of one start. The state pointer is read only under
// the mutex and is cleared by Stop, so no tick that begins after Stop reads
// it; running counts the ticks between reading it and finishing.
struct PlayTimer::Gate : std::enable_shared_from_this<PlayTimer::Gate> {
  using Clock = std::chrono::steady_clock;

  std::mutex mutex;
  std::condition_variable idle;
  // Told when Stop clears the state.
  std::condition_variable stopped;
  PlayState* state = nullptr;
  int running = 0;
  int intervalMs = 0;
  // Play time 0 is one interval before the first tick ran, not before it
  // was due: making the timer's threads can hold the first tick up by tens
  // of milliseconds, and a clock that started at Start would have the first
  // tick send everything due meanwhile in one burst.
  std::optional<PlayClockFollower> clock;

  // A copy of the play state and how much this tick's step of the play
  // clock differs from one interval, or false after Stop.
  bool Enter(PlayState& copy, int& correctionMs) {
    const std::lock_guard lock(mutex);
    if (state == nullptr) return false;
    copy = *state;
    ++running;
    const auto now = Clock::now();
    if (!clock) clock.emplace(now - std::chrono::milliseconds(intervalMs), intervalMs);
    correctionMs = clock->CorrectionAt(now);
    return true;
  }

  void Leave() {
    {
      const std::lock_guard lock(mutex);
      --running;
    }
    idle.notify_all();
  }

  static void RunTick(Gate* raw) {
    // The timer, or the thread deleting its queue, keeps the gate alive
    // until no callback can start any more.
    const std::shared_ptr<Gate> gate = raw->shared_from_this();
    PlayState copy;
    int correctionMs = 0;
    if (!gate->Enter(copy, correctionMs)) return;
    ++t_playTimerTicksOnThread;
    if (!copy.player) {
      if (copy.sink) copy.sink->PublishStatus(kPlayTimerNoPlayer, 0);
    } else if (copy.sink && copy.timer) {
      PlayTick(*copy.sink, copy.player, *copy.timer, correctionMs);
    }
    // Released while still inside the tick: the last reference to the timer
    // may go here, and its Stop must not wait for this tick.
    copy = PlayState{};
    --t_playTimerTicksOnThread;
    gate->Leave();
  }
};

namespace {

std::chrono::steady_clock::time_point SaturatingDeadline(std::chrono::milliseconds time) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  return now < Clock::time_point::max() - time ? now + time : Clock::time_point::max();
}

}  // namespace

void IPlayTimer::WaitUnlessStopped(std::chrono::milliseconds time) {
  const auto deadline = SaturatingDeadline(time);
  while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_until(deadline);
}

int PlayClockFollower::CorrectionAt(Clock::time_point now) {
  const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_anchor).count();
  const std::int64_t stepMs = std::max<std::int64_t>(0, elapsedMs - m_advancedMs);
  m_advancedMs += stepMs;
  return static_cast<int>(stepMs - m_intervalMs);
}

PlayTimerSettings ReadPlayTimerSettings(const IConfig& config) {
  PlayTimerSettings settings;
  const bool oldTimer = config.GetBool("Play.UseOldTimer", false);
  settings.backEnd = oldTimer ? 1 : 0;
  settings.callBeginPeriod = config.GetBool("Play.TimerCallBeginPeriod", true);
  // An interval below 1 ms would make a one-shot timer (or one of some
  // 49 days) and playback would never move on: the default is used instead.
  const int defaultInterval = oldTimer ? 1 : 20;
  settings.startDelayMs = std::max(0, config.GetInt("Play.TimerStartDelayMS", 0));
  settings.intervalMs = config.GetInt("Play.TimerIntervalMS", defaultInterval);
  if (settings.intervalMs < 1) settings.intervalMs = defaultInterval;
  settings.resolutionMs = std::max(0, config.GetInt("Play.TimerResolutionMS", 0));
  return settings;
}

PlayTimer::PlayTimer(const PlayTimerSettings& settings) : m_settings(settings) {}

PlayTimer::~PlayTimer() { Stop(); }

bool PlayTimer::InsideTick() { return t_playTimerTicksOnThread > 0; }

bool PlayTimer::Start(void* playState) {
  // A second start ends the first one's timer rather than leaving it
  // ticking on a gate that is gone.
  Stop();
  const auto& winmm = win::Winmm();
  const std::lock_guard lock(m_mutex);
  m_gate = std::make_shared<Gate>();
  m_gate->state = static_cast<PlayState*>(playState);
  // The first tick is due after the start delay (the multimedia timer: after
  // one interval) and plays the first interval.
  m_gate->intervalMs = m_settings.intervalMs;
  m_queue = nullptr;
  m_timerId = 0;
  m_resolutionUsed = static_cast<UINT>(m_settings.resolutionMs);
  m_beganPeriod = m_settings.callBeginPeriod;
  if (m_beganPeriod) winmm.timeBeginPeriod(m_resolutionUsed);
  bool started = false;
  if (m_settings.backEnd == 1) {
    // Killing a synchronous timer waits for its callback (except from the
    // callback itself), so no tick follows a Stop.
    m_timerId = winmm.timeSetEvent(static_cast<UINT>(m_settings.intervalMs), m_resolutionUsed,
                                   &PlayTimer::MultimediaTimerCallback, reinterpret_cast<DWORD_PTR>(m_gate.get()),
                                   TIME_PERIODIC | TIME_KILL_SYNCHRONOUS);
    started = m_timerId != 0;
  } else {
    m_queue = winmm.createTimerQueue();
    // Without a queue of its own the timer would land in the process's
    // default queue, which Stop could not delete.
    HANDLE timer = nullptr;
    started = m_queue != nullptr &&
              winmm.createTimerQueueTimer(&timer, m_queue, &PlayTimer::TimerQueueCallback, m_gate.get(),
                                          static_cast<DWORD>(m_settings.startDelayMs),
                                          static_cast<DWORD>(m_settings.intervalMs), WT_EXECUTEDEFAULT) != FALSE;
  }
  if (started) m_running = true;
  return started;
}

void PlayTimer::Stop() {
  HANDLE queue = nullptr;
  UINT timerId = 0;
  bool endPeriod = false;
  std::shared_ptr<Gate> gate;
  {
    const std::lock_guard lock(m_mutex);
    queue = std::exchange(m_queue, nullptr);
    timerId = std::exchange(m_timerId, 0);
    endPeriod = std::exchange(m_beganPeriod, false);
    gate = m_gate;
    if (gate) {
      {
        const std::lock_guard gateLock(gate->mutex);
        gate->state = nullptr;
      }
      gate->stopped.notify_all();
    }
  }
  const auto& winmm = win::Winmm();
  const bool insideTick = InsideTick();
  if (timerId != 0) winmm.timeKillEvent(timerId);
  if (queue != nullptr) {
    if (insideTick) {
      // The queue cannot be waited for from one of its own callbacks: a
      // thread of its own waits, keeping the gate until the last callback
      // has returned.
      std::thread([queue, gate, deleteQueue = winmm.deleteTimerQueueEx] {
        deleteQueue(queue, INVALID_HANDLE_VALUE);
      }).detach();
    } else {
      winmm.deleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
    }
  }
  if (endPeriod) winmm.timeEndPeriod(m_resolutionUsed);
  if (gate && !insideTick) {
    std::unique_lock gateLock(gate->mutex);
    gate->idle.wait(gateLock, [&] { return gate->running == 0; });
  }
}

void PlayTimer::WaitUnlessStopped(std::chrono::milliseconds time) {
  std::shared_ptr<Gate> gate;
  {
    const std::lock_guard lock(m_mutex);
    gate = m_gate;
  }
  if (!gate) {
    IPlayTimer::WaitUnlessStopped(time);
    return;
  }
  const auto deadline = SaturatingDeadline(time);
  std::unique_lock gateLock(gate->mutex);
  while (gate->state != nullptr && std::chrono::steady_clock::now() < deadline) {
    gate->stopped.wait_until(gateLock, deadline);
  }
}

void CALLBACK PlayTimer::TimerQueueCallback(void* parameter, BOOLEAN /*fired*/) {
  if (parameter != nullptr) Gate::RunTick(static_cast<Gate*>(parameter));
}

void CALLBACK PlayTimer::MultimediaTimerCallback(UINT /*id*/, UINT /*message*/, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  if (user != 0) Gate::RunTick(reinterpret_cast<Gate*>(user));
}

std::shared_ptr<IPlayTimer> MakePlayTimer(const PlayTimerSettings& settings) {
  return std::make_shared<PlayTimer>(settings);
}

}  // namespace qv::play
