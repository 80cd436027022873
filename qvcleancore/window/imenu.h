#pragma once

// A menu as the program builds and changes it; the state of one command's
// item comes with it (ICommandEnabler). Texts are UTF-8. User-interface thread only.

#include <string>

#include "qvcleancore/window/icommand_enabler.h"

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

// One entry of a context menu; a separator uses neither of the other fields.
struct ContextMenuItem {
  int commandId = 0;
  std::string text;
  bool separator = false;
};

}  // namespace qv
