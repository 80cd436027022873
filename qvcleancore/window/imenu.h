#pragma once

// A menu as the program builds and changes it, and the state of one command's
// menu item (or dialog control) as a window's enabler function sets it.
// Texts are UTF-8. User-interface thread only.

#include <string>

namespace qv {

class IMenu {
 public:
  virtual ~IMenu();

  // The sub-menu at the position, in a wrapper this menu keeps until it is
  // destroyed (every call makes a new one); null when the item opens none.
  // The caller must not delete it.
  virtual IMenu* GetSubMenu(int position) = 0;
  virtual void AppendSeparator() = 0;
  virtual void AppendItem(int commandId, const std::string& text) = 0;
  // Menus of another platform are ignored.
  virtual void AppendSubMenu(IMenu* subMenu, const std::string& text) = 0;
  virtual void CheckItem(int commandId, bool checked) = 0;
  virtual void RemoveItem(int commandId) = 0;
  virtual void RemoveAt(int position) = 0;
  // 0 for a menu without a handle.
  virtual int GetItemCount() = 0;
  virtual bool IsSeparator(int position) = 0;
};

// One menu item's (or control's) state, made for one UpdateCommand call.
class ICommandEnabler {
 public:
  virtual ~ICommandEnabler();

  virtual void Enable(bool enabled) = 0;
  virtual void Check(bool checked) = 0;
  // Keeps the item's command id.
  virtual void SetText(const std::string& text) = 0;
  // The command id, except that 1 (OK) reads as -1 and 2 (Cancel) as -2.
  virtual int GetCommandId() = 0;
};

// One entry of a context menu; a separator uses neither of the other fields.
struct ContextMenuItem {
  int commandId = 0;
  std::string text;
  bool separator = false;
};

}  // namespace qv
