/*
 * Raises three run signals on construction and lowers them in reverse on destruction, so leaving
 * the scope by return or exception restores them.
 */
#include "qvcore/commands/background_run_guard.h"

#include <exception>
#include <utility>

#include "common/log.h"
#include "qvcleancore/notify/inotifier.h"

namespace qv {

BackgroundRunGuard::BackgroundRunGuard(INotifier& notifier, std::function<void(bool)> setRunGate,
                                       std::atomic<bool>* runInProgress)
    : m_notifier(notifier), m_setRunGate(std::move(setRunGate)), m_runInProgress(runInProgress) {
  // If this call throws, the destructor never runs, but the notifier and flag are still untouched.
  if (m_setRunGate) {
    m_setRunGate(true);
  }
  m_notifier.SetBackgroundRun(true);
  if (m_runInProgress != nullptr) {
    m_runInProgress->store(true);
  }
}

BackgroundRunGuard::~BackgroundRunGuard() {
  if (m_runInProgress != nullptr) {
    m_runInProgress->store(false);
  }
  m_notifier.SetBackgroundRun(false);
  if (m_setRunGate) {
    // Destructors are noexcept by default, so an escaping exception would end the process.
    try {
      m_setRunGate(false);
    } catch (const std::exception& error) {
      QV_LOG_ERROR("lowering the page's run gate failed: {}", error.what());
    } catch (...) {
      QV_LOG_ERROR("lowering the page's run gate failed: an unknown error");
    }
  }
}

}  // namespace qv
