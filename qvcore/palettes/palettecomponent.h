#pragma once

// The base of every floating palette: a small self-drawn window inside the
// work window with a title bar (its caption, and a close box while the
// pointer is over the bar), a grid of latching picture buttons, moving by a
// drag anywhere on its own surface and, for the palettes that allow it,
// resizing by the left, right and bottom edges.
//
// One palette at a time is current: the frame window publishes its name,
// and each palette resets its buttons when the name is another's. A click
// that does not move the palette makes it current; so does Show. A tool
// other than the note tool leaves no palette current.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcleancore/notify/notification_types.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcore/panes/ipalette.h"

namespace qv {

class IconButton;
class TextButton;
class IMusicObjectBase;
class IPaletteHost;

class PaletteComponent : public IWindow, public IPalette {
 public:
  static constexpr int kTitleHeight = 18;
  static constexpr int kButtonWidth = 36;
  static constexpr int kButtonHeight = 26;

  // The edge a resize drags.
  enum class ResizeEdge : int { None = 0, Left, Right, Bottom, BottomLeft, BottomRight };

  explicit PaletteComponent(std::string name);
  ~PaletteComponent() override;

  // IPalette
  IWindow& GetWindow() override { return *this; }
  Rect GetInitialRect() const override { return m_initialRect; }
  void SetContext(IQVCoreContext* context, INotifier* notifier) override;
  bool IsVisible() const override;
  void Show() override;
  void Hide() override;
  void ShowPalette() override;
  void BringToTop() override;
  void SetRect(const Rect& rect) override;
  Rect GetRect() const override;
  bool IsResizable() const override { return false; }
  void Invalidate() override;
  std::string GetName() const override { return m_name; }
  // For another palette's name (or none): the buttons go up and the
  // subscriptions kept while current end.
  void OnSetCurrentPalette(const std::string& paletteName) override;
  // Any tool but the note tool leaves no palette current.
  void OnToolChanged(const std::string& toolName) override;

  // Ends a drag, then hides; the release that follows does not make the
  // palette current.
  void Close();
  // Every latching button up.
  virtual void ResetButtons() = 0;
  // A button of the palette was clicked.
  virtual void OnButton(int commandId);
  virtual int GetBorderWidth() const { return 1; }

  // The button clicked last latched again (all others up); nothing before
  // the first click.
  void RestoreLastButton();
  IconButton* GetLastButton() const { return m_lastButton; }

  // IWindow
  WindowParams GetWindowParams() const override;
  void OnMouseLeave() override;
  void MouseDown(const Point& point, MouseModifier modifier) override;
  void MouseUp(const Point& point, MouseModifier modifier) override;
  void MouseMove(const Point& point, MouseModifier modifier) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

  // The close box in client coordinates, for a client width.
  Rect GetCloseBox(int clientWidth) const;
  bool IsTitleHover() const { return m_titleHover; }

 protected:
  IQVCoreContext* GetContext() const { return m_context; }
  INotifier* GetNotifier() const { return m_notifier; }
  // The window that keeps the current palette; null without one.
  IPaletteHost* GetHost() const;
  bool IsCurrentPalette() const;
  void MakeCurrentPalette();
  void MakeNoteToolCurrent();
  // Hands the object to the current music tool as the template of what it
  // places next; nothing without a tool, nor for no object unless asked.
  void PrepareForTool(const std::shared_ptr<IMusicObjectBase>& object, bool evenNone = false);
  // The window's size before it exists; (0, 0, width, height).
  void SetInitialSize(int width, int height) { m_initialRect = {0, 0, width, height}; }
  // A picture button at the point (client coordinates), one button in size;
  // a click brings the palette to the top, makes the button the last button
  // and calls OnButton. The palette keeps the pointer; the button's window
  // owns it once made.
  IconButton* AddButton(int commandId, int iconUp, int iconDown, int iconThird, Point topLeft);
  // A captioned button in the rectangle (client coordinates); a click brings
  // the palette to the top and calls OnButton, leaving the last button as
  // it was. The palette keeps the pointer; the button's window owns it once
  // made.
  TextButton* AddTextButton(int commandId, std::string caption, Rect rect);
  // The tool tip (a string resource) of a child button.
  void SetButtonToolTip(int commandId, int stringId);
  // Follows the property while the palette is current: the subscription
  // ends when another palette is (nothing without a notifier).
  void FollowWhileCurrent(PropertyId property, std::function<void(const std::string&)> handler);

 private:
  void UpdateTitleHover(const Point& point);
  ResizeEdge EdgeAt(const Point& point) const;
  void ResizeStep();
  void MoveStep();
  // Makes the button's window as a child of the palette's; keeps the button
  // when there is no window to own it.
  void AdoptChildButton(std::unique_ptr<IWindow> button, const Rect& rect);

  std::string m_name;
  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  Rect m_initialRect{0, 0, 0, 0};
  std::vector<boost::signals2::scoped_connection> m_currentOnlyConnections;
  // Buttons whose native window could not be made stay ours.
  std::vector<std::unique_ptr<IWindow>> m_ownButtons;
  IconButton* m_lastButton = nullptr;
  bool m_moving = false;
  bool m_closePressed = false;
  bool m_ignoreClick = false;
  Point m_downPoint{0, 0};
  Point m_downScreenPoint{0, 0};
  bool m_titleHover = false;
  ResizeEdge m_resizeEdge = ResizeEdge::None;
  Point m_startPosition{0, 0};
  Size m_startSize{0, 0};
  Point m_startCursor{0, 0};
};

}  // namespace qv
