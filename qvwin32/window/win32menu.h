#pragma once

// Menus over Win32 menu handles, the command enabler of one menu item, and
// one-off context menus. Texts arrive as UTF-8 and go to the ANSI calls.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/window/imenu.h"

namespace qv {
class IWindow;
}

namespace qv::win {

class Win32Menu final : public IMenu {
 public:
  // owns: the wrapper destroys the menu when it is destroyed.
  Win32Menu(HMENU menu, bool owns);
  ~Win32Menu() override;
  Win32Menu(const Win32Menu&) = delete;
  Win32Menu& operator=(const Win32Menu&) = delete;

  // A new owning wrapper over a new popup menu; the caller owns it.
  static std::unique_ptr<Win32Menu> CreatePopup();
  // A non-owning wrapper over the named menu resource of the program (the
  // menu goes with the window it is attached to); the caller owns it.
  static std::unique_ptr<Win32Menu> LoadFromResource(const char* menuName);

  IMenu* GetSubMenu(int position) override;
  void AppendSeparator() override;
  void AppendItem(int commandId, const std::string& text) override;
  void AppendSubMenu(IMenu* subMenu, const std::string& text) override;
  void CheckItem(int commandId, bool checked) override;
  void RemoveItem(int commandId) override;
  void RemoveAt(int position) override;
  int GetItemCount() override;
  bool IsSeparator(int position) override;

  // Points the wrapper at another menu; the sub-menu wrappers handed out
  // before are deleted. The same handle changes nothing.
  void Rebind(HMENU menu);
  HMENU GetHandle() const { return m_menu; }

 private:
  HMENU m_menu;
  bool m_owns;
  std::vector<std::unique_ptr<Win32Menu>> m_subMenus;
};

class Win32CommandEnabler final : public ICommandEnabler {
 public:
  Win32CommandEnabler(HMENU menu, int commandId, int position)
      : m_menu(menu), m_commandId(commandId), m_position(position) {}

  void Enable(bool enabled) override;
  void Check(bool checked) override;
  void SetText(const std::string& text) override;
  int GetCommandId() override;

 private:
  HMENU m_menu;
  int m_commandId;
  int m_position;
};

// The command id an enabler reports: 1 reads as -1 and 2 as -2 (they are
// the dialog's OK and Cancel, never menu commands).
int EnablerCommandId(int commandId);

// The command-state walk of an opening popup menu, shared by windows and
// dialogs: for each item with a command, update(enabler, id, position).
// Items with id 0 or 0xFFFF in the low word are skipped; the first id above
// 0xF000 (the system commands) ends the walk. In a menu other than the menu
// bar an item opening a sub-menu stands for the first item of that sub-menu
// minus one.
template <typename Update>
void WalkMenuCommands(HMENU menu, HMENU menuBar, Update update) {
  const int count = ::GetMenuItemCount(menu);
  if (count < 0) {
    return;
  }
  for (int position = 0; position < count; ++position) {
    int id = static_cast<int>(::GetMenuItemID(menu, position));
    if (menu != menuBar) {
      if (HMENU sub = ::GetSubMenu(menu, position); sub != nullptr) {
        id = static_cast<int>(::GetMenuItemID(sub, 0)) - 1;
      }
    }
    if (id == 0 || (id & 0xFFFF) == 0xFFFF) {
      continue;
    }
    if (id > 0xF000) {
      break;
    }
    Win32CommandEnabler enabler(menu, id, position);
    update(enabler, static_cast<unsigned>(id), static_cast<unsigned>(position));
  }
}

// Shows the items as a popup menu at the point (client coordinates of the
// point window); the chosen command reaches the command window as
// WM_COMMAND.
void ShowContextMenu(IWindow& commandWindow, IWindow& pointWindow, const geom::Point<int>& point,
                     const std::vector<ContextMenuItem>& items);

}  // namespace qv::win
