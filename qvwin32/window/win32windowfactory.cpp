#include "qvwin32/window/win32windowfactory.h"

#include <exception>

#include "qvcleancore/window/idialog.h"
#include "qvcleancore/window/iwindow.h"
#include "qvwin32/dialog/win32dialog.h"
#include "qvwin32/window/win32controls.h"
#include "qvwin32/window/win32window.h"

namespace qv::win {
namespace factory_detail {

HWND PeerHandle(IWindow& window) {
  IWindowPeer* peer = window.GetPeer();
  return peer != nullptr ? static_cast<HWND>(peer->GetNativeHandle()) : nullptr;
}

// Makes the native window; null when it could not be made. The peer is
// deleted again on failure, which leaves the window to its creator with no
// peer; an exception of the window's Setup then leaves from here.
HWND MakeNativeWindow(IWindow& window, HWND parent) {
  auto peer = std::make_unique<Win32Window>(window, window.GetWindowParams(), parent);
  if (peer->Create()) {
    // The native window owns the peer from here on.
    return peer.release()->GetHandle();
  }
  const std::exception_ptr setupError = peer->TakeSetupError();
  peer.reset();
  if (setupError) {
    std::rethrow_exception(setupError);
  }
  return nullptr;
}

}  // namespace factory_detail

using namespace factory_detail;

bool Win32WindowFactory::CreateTopLevelWindow(IWindow& window, const geom::Rect<int>& clientRect) {
  HWND handle = MakeNativeWindow(window, nullptr);
  if (handle == nullptr) {
    return false;
  }
  const auto style = static_cast<DWORD>(::GetWindowLongPtrA(handle, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrA(handle, GWL_EXSTYLE));
  RECT outer{0, 0, clientRect.right - clientRect.left, clientRect.bottom - clientRect.top};
  ::AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  ::SetWindowPos(handle, nullptr, clientRect.left, clientRect.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(handle, SW_SHOWNORMAL);
  ::UpdateWindow(handle);
  return true;
}

bool Win32WindowFactory::CreateChildWindow(IWindow& window, IWindow& parent, const geom::Rect<int>& rect) {
  HWND parentHandle = PeerHandle(parent);
  if (parentHandle == nullptr) {
    return false;
  }
  HWND handle = MakeNativeWindow(window, parentHandle);
  if (handle == nullptr) {
    return false;
  }
  ::MoveWindow(handle, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  ::ShowWindow(handle, SW_SHOWNA);
  return true;
}

IListBox* Win32WindowFactory::CreateListBox(IWindow& parent, int controlId, const geom::Rect<int>& rect) {
  HWND parentHandle = PeerHandle(parent);
  if (parentHandle == nullptr) {
    return nullptr;
  }
  return new Win32ListBox(parentHandle, controlId, rect);  // the caller owns it
}

IEditControl* Win32WindowFactory::CreateEditControl(IWindow& parent, int controlId, const geom::Rect<int>& rect) {
  HWND parentHandle = PeerHandle(parent);
  if (parentHandle == nullptr) {
    return nullptr;
  }
  return new Win32EditControl(parentHandle, controlId, rect);  // the caller owns it
}

IDialogPeer* Win32WindowFactory::CreateDialogPeer(IDialog& dialog, IWindow* parent, int templateId) {
  HWND parentHandle = parent != nullptr ? PeerHandle(*parent) : nullptr;
  // The peer deletes itself when its DoModal returns.
  auto* peer = new Win32Dialog(dialog, parentHandle, templateId);
  dialog.SetPeer(peer);
  return peer;
}

std::unique_ptr<IWindowFactory> CreateWindowFactory() { return std::make_unique<Win32WindowFactory>(); }

}  // namespace qv::win
