#pragma once

// The bar above the page window that shows the current system's ruler at the
// page's own device x: a line per rule mark, beat numbers over the divisions
// that start a beat, bar numbers over bar lines, and the marker line at the
// tick of the latest cursor location. It takes no input.

#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcleancore/notify/notification_types.h"
#include "qvcleancore/window/iwindow.h"

namespace qv {

class IQVCoreContext;
class INotifier;

class RulerWindow final : public IWindow {
 public:
  // The frame passes an offset of 30.
  explicit RulerWindow(int offset);
  ~RulerWindow() override;

  // The defaults, painted through the plain drawing (fills, lines and
  // labels).
  WindowParams GetWindowParams() const override;

  // Before the native window is made.
  void SetContext(IQVCoreContext* context, INotifier* notifier);
  // Where the frame makes the native window: (0, offset + 50, 470, offset + 74).
  Rect GetInitialRect() const { return m_initialRect; }

  // Moves the marker line to the location's tick; a tick that no system of
  // the page holds takes the marker away, and a tick its system cannot place
  // is logged and leaves the marker where it was.
  void ShowMarker(const CursorLocation& location);
  bool IsMarkerShown() const { return m_markerShown; }
  int GetMarkerX() const { return m_markerX; }

  // IWindow
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

 private:
  void InvalidateMarkerStrip(int x);
  int ToDeviceX(int pageX) const;

  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  std::vector<boost::signals2::scoped_connection> m_subscriptions;
  // The client width at the last resize.
  int m_previousWidth = 0;
  bool m_markerShown = false;
  int m_markerX = 0;
  Rect m_initialRect;
};

}  // namespace qv
