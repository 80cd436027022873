/*
 * Carries MIDI input reports between threads through a mutex-guarded queue and a message-only
 * window. The function made by Deliverer runs InboxPush on the delivering thread, which queues the
 * report and posts a wake-up unless one is already pending. WindowProc turns that message into a
 * Drain, which empties the queue into the handler. The queue, the window handle and the
 * pass-through live in a Shared block that deliverers co-own, so one that outlives the inbox still
 * finds a valid mutex and a null window.
 */
#include "qvmidi/midiinputinbox.h"

#include <utility>

#include "common/log.h"
#include "qvwin32/midi/mididevicemanager.h"

namespace qv {

namespace midi_input_inbox {

constexpr const char* kInboxClassName = "QvMidiInputInbox";
// The wake-up message: the reports are in the shared queue, not in it.
constexpr UINT kInboxWakeMessage = WM_APP + 0x31;

void InboxPush(MidiInputInbox::Shared& shared, const MidiInputReport& report) {
  const std::lock_guard lock(shared.mutex);
  if (report.kind == play::MidiInputMessage::Data && shared.passThrough != nullptr && shared.devices != nullptr) {
    // Held under the lock: the user-interface thread cannot let the output
    // go meanwhile, and this thread never holds its last reference.
    shared.devices->SendShortMessage(shared.passThrough, static_cast<std::uint32_t>(report.first));
  }
  // The pass-through has already been served above, so a report dropped for want of room has still
  // been sent to the output.
  if (shared.waiting.size() >= MidiInputInbox::kMaxWaiting) {
    ++shared.dropped;
    return;
  }
  shared.waiting.push_back(report);
  if (shared.window != nullptr && !shared.wakePosted) {
    // A failed post leaves the flag false, so the next report tries again.
    shared.wakePosted = ::PostMessageA(shared.window, kInboxWakeMessage, 0, 0) != FALSE;
  }
}

ATOM RegisterInboxClass(LRESULT(CALLBACK* proc)(HWND, UINT, WPARAM, LPARAM)) {
  // The static registers the class once per process; later calls get the same atom, or the same 0
  // after a failure.
  static const ATOM atom = [proc] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kInboxClassName;
    return ::RegisterClassExA(&windowClass);
  }();
  return atom;
}

}  // namespace midi_input_inbox

MidiInputInbox::MidiInputInbox(std::shared_ptr<play::IMidiDeviceManager> devices, Handler handler)
    : m_shared(std::make_shared<Shared>()), m_handler(std::move(handler)) {
  m_shared->devices = std::move(devices);
  if (midi_input_inbox::RegisterInboxClass(&WindowProc) == 0) {
    QV_LOG_ERROR("MIDI input: the window class of the input could not be registered (error {})", ::GetLastError());
    // Without a window no wake-up is posted, and queued reports reach the handler only through a
    // direct call of Drain.
    return;
  }
  m_window = ::CreateWindowExA(0, midi_input_inbox::kInboxClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
  if (m_window == nullptr) {
    QV_LOG_ERROR("MIDI input: the window of the input could not be made (error {})", ::GetLastError());
    return;
  }
  ::SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The window is published last, so that no wake-up is posted before WindowProc can find the
  // inbox in the user data.
  const std::lock_guard lock(m_shared->mutex);
  m_shared->window = m_window;
}

MidiInputInbox::~MidiInputInbox() {
  {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->window = nullptr;
    m_shared->passThrough.reset();
    m_shared->waiting.clear();
  }
  if (m_window != nullptr) {
    ::SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    ::DestroyWindow(m_window);
  }
}

play::MidiInputHandler MidiInputInbox::Deliverer() const {
  return [shared = m_shared](play::MidiInputMessage kind, std::uint64_t first, std::uint64_t second) {
    midi_input_inbox::InboxPush(*shared, MidiInputReport{kind, first, second});
  };
}

void MidiInputInbox::SetPassThrough(std::shared_ptr<play::SharedMidiOutHandle> out) {
  std::shared_ptr<play::SharedMidiOutHandle> old;
  {
    const std::lock_guard lock(m_shared->mutex);
    old = std::exchange(m_shared->passThrough, std::move(out));
  }
  // The old output is let go here, on this thread, never on the callback's.
}

std::uint64_t MidiInputInbox::DroppedCount() const {
  const std::lock_guard lock(m_shared->mutex);
  return m_shared->dropped;
}

void MidiInputInbox::Drain() {
  // A handler that shows a message box pumps messages: the outer drain goes
  // on with whatever arrives meanwhile.
  if (m_draining) {
    return;
  }
  struct DrainingFlag {
    bool& flag;
    explicit DrainingFlag(bool& f) : flag(f) { flag = true; }
    ~DrainingFlag() { flag = false; }
  } draining(m_draining);
  for (;;) {
    MidiInputReport report;
    {
      const std::lock_guard lock(m_shared->mutex);
      // Only the increase since the last warning is logged: totals of 5 and later 8 give warnings
      // for 5 and then 3.
      if (m_shared->dropped != m_droppedReported) {
        QV_LOG_WARN("MIDI input: {} messages dropped, they came faster than they could be recorded",
                    m_shared->dropped - m_droppedReported);
        m_droppedReported = m_shared->dropped;
      }
      if (m_shared->waiting.empty()) {
        // Cleared under the same lock that found the queue empty, so a report pushed afterwards
        // posts a new wake-up and is not left waiting.
        m_shared->wakePosted = false;
        break;
      }
      report = m_shared->waiting.front();
      m_shared->waiting.pop_front();
    }
    // The lock is released here, so other threads can go on queueing while the handler runs.
    if (m_handler) {
      m_handler(report);
    }
  }
}

LRESULT CALLBACK MidiInputInbox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == midi_input_inbox::kInboxWakeMessage) {
    if (auto* inbox = reinterpret_cast<MidiInputInbox*>(::GetWindowLongPtrA(window, GWLP_USERDATA))) {
      inbox->Drain();
    }
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace qv
