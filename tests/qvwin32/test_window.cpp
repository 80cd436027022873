/*
 * Implements the recording helpers of the window tests. A TestWindow handler turns its call into a
 * line of text and passes it to Record, which adds it to the shared log and then runs the test's
 * onCall hook. The two recorder classes put a lambda into a global hook of the window code when
 * constructed and clear that hook when destroyed, so each must live as long as the windows it
 * observes are in use. PumpPending lets a test work off the messages its actions have left in the
 * queue.
 */
#include "tests/qvwin32/test_window.h"

#include <fmt/format.h>

#include "qvwin32/window/window_errors.h"
#include "qvwin32/window/window_renderer.h"

namespace qv::test {

TestWindow::~TestWindow() {
  // Set before the messages below are sent, so that a handler they reach is counted in
  // callsAfterDestruction.
  m_log->destroyed = true;
  if (sendsToItselfWhenDeleted && m_handleForDestructor != nullptr) {
    // A window's destructor that still talks to its native window (a timer
    // killed, a private message) must not be answered by itself.
    ::SendMessageA(m_handleForDestructor, WM_USER + 5, 0, 0);
    ::SendMessageA(m_handleForDestructor, WM_SIZE, 0, MAKELPARAM(10, 10));
  }
}

void TestWindow::Record(const std::string& call) {
  if (m_log->destroyed) {
    ++m_log->callsAfterDestruction;
  }
  // The handle is noted at the first recorded call that finds a peer, so the destructor can use it
  // without asking the peer. A window that recorded nothing until then sends no messages there.
  if (GetPeer() != nullptr && m_handleForDestructor == nullptr) {
    m_handleForDestructor = static_cast<HWND>(GetPeer()->GetNativeHandle());
  }
  // Logged before the hook runs, so the line is there even when onCall throws.
  m_log->calls.push_back(call);
  if (onCall) {
    onCall(call);
  }
}

void TestWindow::OnSize(const Size& size) { Record(fmt::format("OnSize {} {}", size.width, size.height)); }

bool TestWindow::OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) {
  Record(fmt::format("OnUserMessage {:#x} {} {}", message, wParam, lParam));
  return handleUserMessages;
}

void TestWindow::UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) {
  // Keeps the number the enabler reports, while the text below carries the one passed as an
  // argument, so a test can compare the two.
  m_log->updatedCommands.emplace_back(enabler.GetCommandId(), static_cast<int>(position));
  Record(fmt::format("UpdateCommand {} {}", commandId, position));
}

bool TestWindow::OnClose() {
  Record("OnClose");
  return closeAnswer;
}

bool TestWindow::OnQueryEndSession() {
  Record("OnQueryEndSession");
  return endSessionAnswer;
}

void TestWindow::OnEndSession(bool ending) { Record(fmt::format("OnEndSession {}", ending)); }

void TestWindow::OnCommand(int commandId) { Record(fmt::format("OnCommand {}", commandId)); }

void TestWindow::MouseDown(const Point& p, MouseModifier m) {
  Record(fmt::format("MouseDown {} {} {}", p.x, p.y, static_cast<int>(m)));
}
void TestWindow::MouseUp(const Point& p, MouseModifier m) {
  Record(fmt::format("MouseUp {} {} {}", p.x, p.y, static_cast<int>(m)));
}
void TestWindow::MouseMove(const Point& p, MouseModifier m) {
  Record(fmt::format("MouseMove {} {} {}", p.x, p.y, static_cast<int>(m)));
}
void TestWindow::RightMouseDown(const Point& p, MouseModifier m) {
  Record(fmt::format("RightMouseDown {} {} {}", p.x, p.y, static_cast<int>(m)));
}
void TestWindow::MouseWheel(const Point& p, MouseModifier m, int amount) {
  Record(fmt::format("MouseWheel {} {} {} {}", p.x, p.y, static_cast<int>(m), amount));
}
void TestWindow::MouseHWheel(const Point& p, MouseModifier m, int amount) {
  Record(fmt::format("MouseHWheel {} {} {} {}", p.x, p.y, static_cast<int>(m), amount));
}
void TestWindow::MouseMagnify(const Point& p, MouseModifier m, double delta) {
  Record(fmt::format("MouseMagnify {} {} {} {}", p.x, p.y, static_cast<int>(m), delta));
}
void TestWindow::OnHScroll(ScrollCode code, unsigned position) {
  Record(fmt::format("OnHScroll {} {}", static_cast<int>(code), position));
}
void TestWindow::OnVScroll(ScrollCode code, unsigned position) {
  Record(fmt::format("OnVScroll {} {}", static_cast<int>(code), position));
}

void TestWindow::Paint(graphics::IRenderer& /*renderer*/, const Rect& updateRect) {
  // Stored before Record, so an onCall hook already sees the new rectangle. The recorded text
  // leaves it out, and nothing is drawn.
  m_log->lastPaint = updateRect;
  Record("Paint");
}

int TestWindow::HitTest(const Point& point) {
  Record(fmt::format("HitTest {} {}", point.x, point.y));
  return hitTestAnswer;
}

void TestWindow::GetMinimumSize(int& width, int& /*height*/) {
  // At 0 the caller's width stays as it came; the height is left alone in either case. This
  // handler adds no line to the log.
  if (minimumWidth > 0) {
    width = minimumWidth;
  }
}

namespace {

// Hands its calls to the test when painting ends.
class KeptRenderer : public RecordingRenderer {
 public:
  explicit KeptRenderer(std::vector<RenderCall>& sink) : m_sink(sink) {}
  ~KeptRenderer() override {
    // The base class is destroyed after this body, so its calls can still be read here. They are
    // appended, so several paints add up in the order in which their renderers end.
    const std::vector<RenderCall>& mine = Calls();
    m_sink.insert(m_sink.end(), mine.begin(), mine.end());
  }

 private:
  std::vector<RenderCall>& m_sink;
};

}  // namespace

RecordingWindowRenderer::RecordingWindowRenderer() {
  // The factory captures this, and each renderer it makes refers to calls, so this object must
  // outlive those renderers.
  win::SetWindowRendererFactory([this](HDC, win::WindowSurface surface,
                                       const RECT*) -> std::unique_ptr<graphics::IRenderer> {
    ++made;
    surfaces.push_back(surface);
    return std::make_unique<KeptRenderer>(calls);
  });
}

// Leaves an empty factory rather than the one set before, so two of these must not be nested.
RecordingWindowRenderer::~RecordingWindowRenderer() { win::SetWindowRendererFactory({}); }

RecordingErrorHandler::RecordingErrorHandler() {
  win::SetWindowErrorHandler([this](const std::string& text) { reports.push_back(text); });
}

RecordingErrorHandler::~RecordingErrorHandler() { win::SetWindowErrorHandler({}); }

void PumpPending() {
  MSG message{};
  // PeekMessage returns at once when the queue is empty, where GetMessage would wait. Messages
  // posted by the handlers during the loop are dispatched too.
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

}  // namespace qv::test
