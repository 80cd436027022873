/*
 * Puts the program's menu interfaces over native menu handles and converts item texts to UTF-16.
 * Win32Menu may own its handle or just borrow it, and it keeps the wrappers it hands out for
 * sub-menus. Win32CommandEnabler changes one item, found by its position, while its menu is open
 * for update. ShowContextMenu needs neither: it builds a native menu, runs it and destroys it
 * within one call.
 */
#include "qvwin32/window/win32menu.h"

#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvwin32/textconv.h"

namespace qv::win {

// The handle may be null, as when creating or loading the menu failed; the methods then do nothing
// or return null, 0 or false.
Win32Menu::Win32Menu(HMENU menu, bool owns) : m_menu(menu), m_owns(owns) {}

Win32Menu::~Win32Menu() {
  if (m_owns && m_menu != nullptr) {
    ::DestroyMenu(m_menu);
  }
}

std::unique_ptr<Win32Menu> Win32Menu::CreatePopup() { return std::make_unique<Win32Menu>(::CreatePopupMenu(), true); }

std::unique_ptr<Win32Menu> Win32Menu::LoadFromResource(const char* menuName) {
  return std::make_unique<Win32Menu>(::LoadMenuA(::GetModuleHandleA(nullptr), menuName), false);
}

IMenu* Win32Menu::GetSubMenu(int position) {
  if (m_menu == nullptr) {
    return nullptr;
  }
  HMENU sub = ::GetSubMenu(m_menu, position);
  if (sub == nullptr) {
    return nullptr;
  }
  // A new wrapper is made on every successful call, even for the same position. It borrows the
  // handle, and the returned pointer is valid until Rebind changes the menu or this wrapper is
  // destroyed. Growth of the vector does not move the wrappers themselves.
  return m_subMenus.emplace_back(std::make_unique<Win32Menu>(sub, false)).get();
}

void Win32Menu::AppendSeparator() {
  if (m_menu != nullptr) {
    ::AppendMenuW(m_menu, MF_SEPARATOR, 0, L"");
  }
}

void Win32Menu::AppendItem(int commandId, const std::string& text) {
  if (m_menu != nullptr) {
    ::AppendMenuW(m_menu, MF_STRING, static_cast<UINT_PTR>(commandId), Utf8ToWide(text).c_str());
  }
}

void Win32Menu::AppendSubMenu(IMenu* subMenu, const std::string& text) {
  // Null both for a null argument and for a menu of another implementation, which has no native
  // handle to attach.
  auto* native = dynamic_cast<Win32Menu*>(subMenu);
  if (m_menu == nullptr || native == nullptr) {
    return;
  }
  ::AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(native->m_menu), Utf8ToWide(text).c_str());
}

// Found by command id, so an item inside a sub-menu is reached too.
void Win32Menu::CheckItem(int commandId, bool checked) {
  if (m_menu != nullptr) {
    ::CheckMenuItem(m_menu, static_cast<UINT>(commandId), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

void Win32Menu::RemoveItem(int commandId) {
  if (m_menu != nullptr) {
    ::RemoveMenu(m_menu, static_cast<UINT>(commandId), MF_BYCOMMAND);
  }
}

// Later items move up by one, so several removals by position are best done from the end. A
// removed sub-menu is detached, not destroyed.
void Win32Menu::RemoveAt(int position) {
  if (m_menu != nullptr) {
    ::RemoveMenu(m_menu, static_cast<UINT>(position), MF_BYPOSITION);
  }
}

int Win32Menu::GetItemCount() { return m_menu != nullptr ? ::GetMenuItemCount(m_menu) : 0; }

bool Win32Menu::IsSeparator(int position) {
  if (m_menu == nullptr) {
    return false;
  }
  // Asks for the item's type alone; TRUE makes the number a position and not a command id. A
  // position outside the menu makes the call fail and reads as no separator.
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE;
  return ::GetMenuItemInfoW(m_menu, static_cast<UINT>(position), TRUE, &info) != FALSE &&
         (info.fType & MFT_SEPARATOR) != 0;
}

void Win32Menu::Rebind(HMENU menu) {
  if (menu == m_menu) {
    return;
  }
  m_menu = menu;
  m_subMenus.clear();
}

// An id of 1 becomes -1 and 2 becomes -2, while 3 stays 3.
int EnablerCommandId(int commandId) {
  if (commandId == 1 || commandId == 2) {
    return -commandId;
  }
  return commandId;
}

void Win32CommandEnabler::Enable(bool enabled) {
  if (m_menu != nullptr) {
    ::EnableMenuItem(m_menu, static_cast<UINT>(m_position), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
  }
}

void Win32CommandEnabler::Check(bool checked) {
  if (m_menu != nullptr) {
    ::CheckMenuItem(m_menu, static_cast<UINT>(m_position), MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

// Replacing the item sets its id again, so the stored id is passed and not the one GetCommandId
// reports: an item with id 1 must keep 1, not -1.
void Win32CommandEnabler::SetText(const std::string& text) {
  if (m_menu != nullptr) {
    ::ModifyMenuW(m_menu, static_cast<UINT>(m_position), MF_BYPOSITION | MF_STRING,
                  static_cast<UINT_PTR>(m_commandId), Utf8ToWide(text).c_str());
  }
}

int Win32CommandEnabler::GetCommandId() const { return EnablerCommandId(m_commandId); }

namespace {

// Null when the window has no native peer.
HWND HandleOf(IWindow& window) {
  IWindowPeer* peer = window.GetPeer();
  return peer != nullptr ? static_cast<HWND>(peer->GetNativeHandle()) : nullptr;
}

}  // namespace

void ShowContextMenu(IWindow& commandWindow, IWindow& pointWindow, const geom::Point<int>& point,
                     const std::vector<ContextMenuItem>& items) {
  HWND commandHandle = HandleOf(commandWindow);
  HWND pointHandle = HandleOf(pointWindow);
  // Starts as client coordinates and is converted in place; without a point window handle the
  // numbers are used as screen coordinates.
  POINT screen{point.x, point.y};
  if (pointHandle != nullptr) {
    ::ClientToScreen(pointHandle, &screen);
  }
  HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) {
    return;
  }
  // The items belong to the new menu, so destroying it after the choice releases them as well.
  // TrackPopupMenu returns once the menu has closed.
  for (const ContextMenuItem& item : items) {
    if (item.separator) {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, L"");
    } else {
      ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.commandId), Utf8ToWide(item.text).c_str());
    }
  }
  ::TrackPopupMenu(menu, TPM_LEFTBUTTON, screen.x, screen.y, 0, commandHandle, nullptr);
  ::DestroyMenu(menu);
}

}  // namespace qv::win
