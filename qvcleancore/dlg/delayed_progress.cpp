/*
 * Counts the steps of a long job and, once the job has outlasted a delay, puts up a progress
 * window and moves its animation on by hand. The caller constructs the object as the work begins,
 * calls Step for each item and lets the destructor take the window down. The native window owns
 * the dialog, so the plain pointer is followed only while the lifetime token has not expired.
 */
#include "qvcleancore/dlg/delayed_progress.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dlg/process_dlg.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace qv::dlg {

DelayedProgress::DelayedProgress(IQVCoreContext* context, std::chrono::milliseconds delay)
    : m_context(context), m_delay(delay), m_start(Clock::now()) {}

// The cast gives null for a context of another kind, and Step then only counts.
DelayedProgress::DelayedProgress(IQVContext* context, std::chrono::milliseconds delay)
    : DelayedProgress(dynamic_cast<IQVCoreContext*>(context), delay) {}

DelayedProgress::~DelayedProgress() {
  if (IsShown()) {
    m_window->GetPeer()->Destroy();
  }
}

bool DelayedProgress::IsShown() const {
  // The token is tested before the pointer is followed, because the dialog may already have been
  // deleted.
  return m_window != nullptr && !m_lifetime.expired() && m_window->GetPeer() != nullptr;
}

void DelayedProgress::Step() {
  // The clock is first read at step 256, so a job of 255 steps shows no window however long it
  // takes.
  if (++m_steps % kStepsPerLook != 0 || m_context == nullptr) {
    return;
  }
  const Clock::time_point now = Clock::now();
  if (!m_tried) {
    if (now - m_start > m_delay) {
      Show();
      m_lastMove = now;
    }
    return;
  }
  if (IsShown() && now - m_lastMove >= kMoveInterval) {
    m_lastMove = now;
    // What the window's own timer does, without waiting for the message.
    m_window->OnTimer(ProcessDlg::kAnimationTimer);
  }
}

void DelayedProgress::Show() {
  // Set before anything can fail, so that a failed attempt is not repeated at later steps.
  m_tried = true;
  IWindow* frame = m_context->GetFrameWindow();
  IWindowFactory* factory = m_context->GetWindowFactory();
  if (frame == nullptr || frame->GetPeer() == nullptr || factory == nullptr) {
    return;
  }
  auto window = std::make_unique<ProcessDlg>();
  m_lifetime = window->Lifetime();
  // The native window owns it once made; a failed creation leaves it here.
  if (!factory->CreateTopLevelWindow(*window, ProcessDlg::CentredRect(frame->GetPeer()->GetWindowRect()))) {
    return;
  }
  m_window = window.release();
  if (IWindowPeer* peer = m_window->GetPeer()) {
    peer->Update();
  }
}

}  // namespace qv::dlg
