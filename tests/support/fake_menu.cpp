/*
 * Keeps a menu as a plain list of items that tests can read, with submenus held apart by position.
 * Lookups by command id pass over separators, while positions count them. An id or position that
 * matches nothing changes nothing.
 */
#include "tests/support/fake_menu.h"

#include <algorithm>

namespace qv::test {

IMenu* FakeMenu::GetSubMenu(int position) {
  const auto found = subMenus.find(position);
  return found != subMenus.end() ? found->second : nullptr;
}

void FakeMenu::CheckItem(int commandId, bool checked) {
  for (Item& item : items) {
    if (!item.separator && item.commandId == commandId) {
      item.checked = checked;
    }
  }
}

// Removes only the first item with that id, whereas CheckItem marks every match.
void FakeMenu::RemoveItem(int commandId) {
  const auto found = std::find_if(items.begin(), items.end(),
                                  [commandId](const Item& item) { return !item.separator && item.commandId == commandId; });
  if (found != items.end()) {
    items.erase(found);
  }
}

void FakeMenu::RemoveAt(int position) {
  if (position >= 0 && position < static_cast<int>(items.size())) {
    items.erase(items.begin() + position);
  }
}

bool FakeMenu::IsSeparator(int position) {
  return position >= 0 && position < static_cast<int>(items.size()) && items[static_cast<std::size_t>(position)].separator;
}

// Separators appear as 0, which keeps each index equal to the item's position.
std::vector<int> FakeMenu::Ids() const {
  std::vector<int> ids;
  for (const Item& item : items) {
    ids.push_back(item.separator ? 0 : item.commandId);
  }
  return ids;
}

}  // namespace qv::test
