#pragma once

// The Win32 peer of one program window: registers the window classes, makes
// the native window from the window's WindowParams and turns every window
// message into calls on the program window. It paints through the renderer
// the program installed (window_renderer.h), draws the overlay shapes over
// the painting, repaints child windows' thin border in the theme's colour,
// keeps tooltips, the menu-bar wrapper and the accelerator table, and pumps
// messages for long operations. Its IScroller face forwards to the scroller
// it owns.
//
// Lifetime: the native window owns the peer and the peer owns the program
// window. On WM_NCDESTROY the window's user data is cleared first, so no
// message reaches the program window from then on; the program window is
// deleted, and the peer deletes itself once the outermost message it is
// handling has returned. Until Create succeeds the program window stays its
// creator's: a failed Create (the system refused the window, or the window's
// Setup threw, kept for TakeSetupError) deletes no program window, and
// deleting the peer then only detaches it. Exceptions thrown by the program window are caught
// in the window procedure and reported (window_errors.h); painting is ended
// all the same. User-interface thread only.

#include <windows.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qvcleancore/window/iscroller.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvwin32/window/kept_picture.h"
#include "qvwin32/window/nonclient_copy.h"
#include "qvwin32/window/win32menu.h"
#include "qvwin32/window/win32scroller.h"

namespace qv::win {

class Win32Window final : public IWindowPeer, public IScroller {
 public:
  // Stores itself in the owner as its peer; does not make the native window.
  Win32Window(IWindow& owner, WindowParams params, HWND parent);
  // Detaches the program window, which is not deleted (only WM_NCDESTROY of
  // a made window deletes it).
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Registers the class and makes the (invisible, empty) native window; false
  // when either fails.
  bool Create();
  // What the program window's Setup threw during a failed Create; null when
  // it threw nothing.
  std::exception_ptr TakeSetupError() { return std::exchange(m_setupError, nullptr); }
  HWND GetHandle() const { return m_window; }
  const std::vector<WindowOverlay>& GetOverlays() const { return m_overlays; }
  // The picture kept of the window's content (IWindow::GetKeptPicture).
  const KeptPicture& GetKeptPicture() const { return m_picture; }

  // The timer that paints the stale rest of a kept picture while the program
  // is idle; a window's own timers use other ids.
  static constexpr UINT_PTR kKeptPictureTimer = 0x4B50;
  // The most tiles of a row painted at one tick of that timer.
  static constexpr int kIdleTilesAtOnce = 2;

  // The class name for the parameters, registered on first use; empty when
  // it cannot be registered.
  static std::string RegisterWindowClass(const WindowParams& params);

  // IWindowPeer
  void SetTimer(unsigned timerId, int elapseMs) override;
  void Destroy() override;
  void Invalidate(const Rect& rect) override;
  void InvalidateOver(const Rect& rect) override;
  void RedrawFrame() override;
  void Update() override;
  void PostMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) override;
  void Close() override;
  void SetOverlays(const std::vector<WindowOverlay>& overlays) override;
  void AddOverlay(const WindowOverlay& overlay) override;
  void* GetNativeHandle() override;
  Rect GetClientRect() override;
  bool IsVisible() override;
  bool IsShown() override;
  void Show() override;
  void Hide() override;
  void Move(const Rect& rect) override;
  void BringToTop() override;
  void CaptureMouse() override;
  void ReleaseMouse() override;
  Point GetCursorScreenPos() override;
  Point ScreenToClient(const Point& screenPoint) override;
  Point ScreenToParentClient(const Point& screenPoint) override;
  Rect GetParentClientRect() override;
  Rect GetWindowRect() override;
  void SetControlToolTip(int childControlId, int stringId) override;
  void SetAreaToolTip(int toolId, const Rect& area, int stringId) override;
  void SetFocus() override;
  void SetCursor(int cursorCode) override;
  void DestroyCaret() override;
  void SetTitle(const std::string& utf8) override;
  void Enable(bool enable) override;
  bool IsMinimized() override;
  bool IsMaximized() override;
  void AcceptDroppedFiles(bool accept) override;
  void PostCommand(int commandId) override;
  void PumpMessagesFor(IWindow* window) override;
  void PumpMessages() override;
  void DrawNow(const std::function<void(graphics::IRenderer&)>& draw) override;
  void SetMenu(IMenu* menu) override;
  IMenu* GetMenu() override;
  void LoadAccelerators(int resourceId) override;
  IScroller* GetScroller() override { return &m_scroller; }

  // IScroller, forwarded to the owned scroller.
  void SetUnitSize(int xPixels, int yPixels) override { m_scroller.SetUnitSize(xPixels, yPixels); }
  void SetRange(int xRange, int yRange) override { m_scroller.SetRange(xRange, yRange); }
  void UpdatePageSize() override { m_scroller.UpdatePageSize(); }
  void SetOptions(bool alwaysBlit) override { m_scroller.SetOptions(alwaysBlit); }
  bool GetOptions() override { return m_scroller.GetOptions(); }
  int GetXPos() override { return m_scroller.GetXPos(); }
  int GetYPos() override { return m_scroller.GetYPos(); }
  void SetXPos(int position) override { m_scroller.SetXPos(position); }
  void SetYPos(int position) override { m_scroller.SetYPos(position); }
  void ScrollTo(int x, int y) override { m_scroller.ScrollTo(x, y); }
  void OnHScroll(ScrollCode code) override { m_scroller.OnHScroll(code); }
  void OnVScroll(ScrollCode code) override { m_scroller.OnVScroll(code); }
  int GetXUnit() override { return m_scroller.GetXUnit(); }
  int GetYUnit() override { return m_scroller.GetYUnit(); }
  int GetXRange() override { return m_scroller.GetXRange(); }
  int GetYRange() override { return m_scroller.GetYRange(); }
  int GetXPage() override { return m_scroller.GetXPage(); }
  int GetYPage() override { return m_scroller.GetYPage(); }
  int GetXLine() override { return m_scroller.GetXLine(); }
  int GetYLine() override { return m_scroller.GetYLine(); }

 private:
  // What the names of the window classes registered here begin with.
  static constexpr const char* kClassNamePrefix = "qvWin32Window_";

  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // One message as the window procedure got it. The handle is copied: a
  // handler may destroy the window, which forgets it.
  struct Message {
    HWND window;
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
    // The system's default handling of the message.
    LRESULT Default() const { return ::DefWindowProcW(window, id, wParam, lParam); }
  };
  // The handlers of the message groups: each answers the messages it knows,
  // and none for the rest.
  std::optional<LRESULT> OnLifetimeMessage(const Message& args);
  std::optional<LRESULT> OnFrameMessage(const Message& args);
  std::optional<LRESULT> OnCommandMessage(const Message& args);
  std::optional<LRESULT> OnMouseMessage(const Message& args);
  void OnSettingChange(HWND window);
  LRESULT OnNcPaint(const Message& args);
  void OnGetMinMaxInfo(MINMAXINFO& info);
  void OnScrollMessage(bool horizontal, ScrollCode code, unsigned thumbPosition);
  void OnWheelMessage(const Message& args);
  void OnNcDestroy();
  void PaintWith();
  // Paints the update rectangle from the kept picture, painting its stale
  // tiles there first; false when the window keeps none.
  bool PaintFromPicture(HDC dc, const Rect& update);
  // Paints the update rectangle from the copy of the window's last paint
  // (WindowParams::keepLastPaint), painting the whole client area into the
  // copy first when it is stale; false when the window keeps no copy now.
  bool PaintFromLastPaint(HDC dc, const Rect& update);
  // Paints through the window's Paint; false without a renderer.
  bool PaintDirectly(HDC dc, const Rect& update);
  enum class Freshness { Fresh, Refused, NoRenderer };
  // Paints the stale part of the area (picture pixels), for a paint or
  // while idle. Refused when the window painted nothing, NoRenderer when no
  // renderer could be made.
  Freshness FreshenPicture(const Rect& area, bool idle);
  // A few stale tiles of the first row that has any, on the idle timer.
  void FreshenPictureWhileIdle();
  // The kept picture's parts under the client rectangle go stale; an empty
  // rectangle makes all of it stale.
  void MarkPictureStale(const Rect& clientRect);
  // The copy of the last paint goes stale: the next paint calls Paint.
  void MarkLastPaintStale();
  // The same for the window and every peer's window below it, before a
  // redraw of them all.
  static void MarkLastPaintsStaleInTree(HWND window);
  void DrawOverlays(graphics::IRenderer& renderer);
  void PaintBorder();
  void InitMenuPopup(HMENU menu);
  void InvalidateOverlay(const WindowOverlay& overlay);
  bool EnsureToolTipWindow();

  IWindow* m_owner;
  WindowParams m_params;
  HWND m_parent;
  HWND m_window = nullptr;
  bool m_created = false;
  bool m_creating = false;
  std::exception_ptr m_setupError;
  Win32Scroller m_scroller;
  HWND m_toolTip = nullptr;
  std::unique_ptr<Win32Menu> m_menu;
  std::vector<WindowOverlay> m_overlays;
  KeptPicture m_picture;
  // A child window's scroll bars as last drawn (see NonClientCopy).
  NonClientCopy m_nonClient;
  // The copy of the last paint: a picture of the client area, all of it
  // stale or none, keyed by the scroll position it was painted at.
  KeptPicture m_lastPaint;
  // Messages of this peer being handled now (nested sends included); the
  // peer deletes itself after WM_NCDESTROY only when this falls to 0.
  int m_depth = 0;
  bool m_dead = false;
  // A close request came while the window was disabled.
  bool m_closeWaiting = false;
};

// A registered window message that makes any program window's handler throw,
// in a run with the debug flag "throwtest" only: the end-to-end tests' way
// to see how the program reports a failing handler.
inline constexpr const char* kTestThrowMessageName = "Quillotone.ThrowForTest";

// The main window's accelerator table for the message loop; null for none.
HACCEL FindAcceleratorTable(HWND window);

// What the window procedure passes on, pure so it can be checked alone.
MouseModifier MouseModifierFromKeyFlags(WPARAM keyFlags);
ScrollCode ScrollCodeFrom(int code);
// The Win32 hit-test value for a HitTest code; none for default handling.
std::optional<LRESULT> NativeHitTest(int hitTestCode);
// The wheel's scroll amount in pixels: lines the system's lines per notch
// (-1: a page per notch), page the scroller's page on that axis.
int WheelScrollAmount(int delta, bool horizontal, int lines, int page);
// The rectangle to repaint for an overlay: its shape (or bounds) widened by
// 2 pixels; empty (the whole client area) when that misses the client area.
geom::Rect<int> OverlayRepaintArea(const WindowOverlay& overlay, const geom::Rect<int>& client);
// The resource (or system cursor) of a cursor code.
LPCSTR CursorResourceFor(int cursorCode, bool& fromModule);

}  // namespace qv::win
