#pragma once

// The scope of a song run on a background thread (the automatic layout):
// while it lives, the page window's run gate is up (the page does not lay
// out or draw the song under the run), the notifier drops publications from
// other threads, and the frame's "run in progress" flag answers true (the
// file commands refuse to replace the song under the run). Every one is put
// back when the scope ends, also when the run throws.

#include <atomic>
#include <functional>

namespace qv {

class INotifier;

class BackgroundRunGuard {
 public:
  // setRunGate is the page window's run gate (true on, false off); it may be
  // empty while the page window does not exist. runInProgress may be null.
  // Raises the gate, then the notifier's background flag, then the flag.
  BackgroundRunGuard(INotifier& notifier, std::function<void(bool)> setRunGate,
                     std::atomic<bool>* runInProgress = nullptr);
  // Lowers them in the reverse order. A run gate that throws is logged.
  ~BackgroundRunGuard();
  BackgroundRunGuard(const BackgroundRunGuard&) = delete;
  BackgroundRunGuard& operator=(const BackgroundRunGuard&) = delete;

 private:
  INotifier& m_notifier;
  std::function<void(bool)> m_setRunGate;
  std::atomic<bool>* m_runInProgress;
};

}  // namespace qv
