#pragma once

// A small modeless progress window for long operations: a short message, an
// endlessly moving block and, when the owner installs a cancel handler, a
// Cancel button it draws itself.
//
// The owner makes it on the heap and hands it to
// IWindowFactory::CreateTopLevelWindow (in the rectangle CentredRect gives);
// from then on the native window owns it. The owner keeps a plain pointer for
// SetMessage and ends the window with its peer's Destroy. So that pointer
// stays good, the window is never destroyed under its owner: a user who
// closes a window without a cancel handler sees it go, but the window object
// lives on, hidden, until the owner destroys it or lets go of it. Lifetime()
// tells an owner whether the creation failed and deleted it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/geom.h"
#include "qvcleancore/window/iwindow.h"

namespace qv::dlg {

class ProcessDlg final : public IWindow {
 public:
  using CancelHandler = std::function<void()>;

  // The private message that carries a new message text: its first
  // parameter points to a heap string the window takes over.
  static constexpr unsigned kSetMessageMessage = 1062;
  static constexpr int kWidth = 340;
  static constexpr int kHeight = 120;
  static constexpr unsigned kAnimationTimer = 1;
  static constexpr int kAnimationIntervalMs = 80;
  static constexpr const char* kDefaultMessage = "Please wait...";

  // The text is the message shown until SetMessage replaces it.
  explicit ProcessDlg(std::string title = kDefaultMessage);
  ~ProcessDlg() override;

  // The 340 by 120 rectangle centred in the parent, 20 above its centre,
  // never left of or above the parent's top-left corner.
  static Rect CentredRect(const Rect& parent);

  // Installs or replaces the handler; an empty one removes it. Installed
  // before the window is shown, it makes the Cancel button appear.
  void SetCancelHandler(CancelHandler handler);
  // Posts a copy of the text to the window, which shows it when the
  // user-interface thread handles the message. Any thread may call it while
  // the window exists. Before the window exists the text is kept at once.
  void SetMessage(const std::string& text);

  // The owner keeps no pointer any more and does not end the window itself:
  // a close the user asked for meanwhile ends it now, and from then on the
  // user may close it.
  void LetGo();
  // The user asked to close the window while the owner held it.
  bool IsCloseRequested() const { return m_closeRequested; }

  // The text shown now.
  const std::string& MessageText() const { return m_message; }
  // The position of the moving block, 0 to 1.
  double Progress() const { return m_progress; }
  bool IsCancelling() const { return m_cancelling; }
  // Expires when the window object is deleted (by Destroy, by the user
  // closing it, or by a failed creation).
  std::weak_ptr<const void> Lifetime() const { return m_lifetime; }

  WindowParams GetWindowParams() const override;
  void Setup() override;
  bool OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) override;
  bool OnClose() override;
  void MouseDown(const Point& point, MouseModifier modifier) override;
  void MouseUp(const Point& point, MouseModifier modifier) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;
  void OnTimer(int timerId) override;

 private:
  static bool InCancelButton(const Point& point);
  void Repaint();

  std::string m_message;
  CancelHandler m_cancelHandler;
  double m_progress = 0.0;
  // From the moment the user pressed Cancel; final.
  bool m_cancelling = false;
  // While the button that went down on Cancel is held.
  bool m_pressed = false;
  // The owner holds its pointer until it lets go; closing waits till then.
  bool m_held = true;
  bool m_closeRequested = false;
  std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

}  // namespace qv::dlg
