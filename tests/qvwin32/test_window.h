#pragma once

// A program window for the platform tests that records what its peer calls,
// with a log that outlives the window (the peer deletes the window).

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/window/imenu.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvwin32/window/window_renderer.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {

struct WindowLog {
  std::vector<std::string> calls;
  bool destroyed = false;
  // Calls that reached the window after its destructor began.
  int callsAfterDestruction = 0;
  std::vector<std::pair<int, int>> updatedCommands;  // (enabler's id, position)
  geom::Rect<int> lastPaint;
};

class TestWindow : public IWindow {
 public:
  explicit TestWindow(std::shared_ptr<WindowLog> log, WindowParams params = {})
      : m_log(std::move(log)), m_params(std::move(params)) {}
  ~TestWindow() override;

  WindowParams GetWindowParams() const override { return m_params; }
  void Setup() override { Record("Setup"); }
  void OnSize(const Size& size) override;
  bool OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) override;
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override;
  bool OnClose() override;
  bool OnQueryEndSession() override;
  void OnEndSession(bool ending) override;
  void OnCommand(int commandId) override;
  void OnButtonClicked(int id) override { Record("OnButtonClicked " + std::to_string(id)); }
  void OnEditChange(int id) override { Record("OnEditChange " + std::to_string(id)); }
  void OnListBoxSelChange(int id) override { Record("OnListBoxSelChange " + std::to_string(id)); }
  void MouseDown(const Point& point, MouseModifier modifier) override;
  void MouseUp(const Point& point, MouseModifier modifier) override;
  void MouseMove(const Point& point, MouseModifier modifier) override;
  void RightMouseDown(const Point& point, MouseModifier modifier) override;
  void MouseWheel(const Point& point, MouseModifier modifier, int amount) override;
  void MouseHWheel(const Point& point, MouseModifier modifier, int amount) override;
  void MouseMagnify(const Point& point, MouseModifier modifier, double delta) override;
  void OnHScroll(ScrollCode code, unsigned position) override;
  void OnVScroll(ScrollCode code, unsigned position) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;
  void OnTimer(int timerId) override { Record("OnTimer " + std::to_string(timerId)); }
  int HitTest(const Point& point) override;
  void GetMinimumSize(int& width, int& height) override;

  // Answers of the window.
  bool closeAnswer = true;
  bool endSessionAnswer = true;
  bool handleUserMessages = true;
  int hitTestAnswer = 0;
  int minimumWidth = 0;
  // Run by the handlers, when set (to throw, to destroy the window...).
  std::function<void(const std::string& call)> onCall;
  // Messages the destructor sends to its own window.
  bool sendsToItselfWhenDeleted = false;

  HWND Handle() const { return static_cast<HWND>(GetPeer()->GetNativeHandle()); }

 private:
  void Record(const std::string& call);

  std::shared_ptr<WindowLog> m_log;
  WindowParams m_params;
  HWND m_handleForDestructor = nullptr;
};

// Installs a window renderer that records into `calls` for the test's life.
class RecordingWindowRenderer {
 public:
  RecordingWindowRenderer();
  ~RecordingWindowRenderer();
  std::vector<RenderCall> calls;
  int made = 0;
  // The surface each renderer was asked for, in order.
  std::vector<win::WindowSurface> surfaces;
};

// Installs a window error handler that records the reported texts.
class RecordingErrorHandler {
 public:
  RecordingErrorHandler();
  ~RecordingErrorHandler();
  std::vector<std::string> reports;
};

// Dispatches every pending message of the thread.
void PumpPending();

}  // namespace qv::test
