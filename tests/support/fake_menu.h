#pragma once

// A menu for tests: its items are a list a test reads and fills; sub-menus
// are other fake menus the test attaches.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/window/imenu.h"

namespace qv::test {

class FakeMenu final : public IMenu {
 public:
  struct Item {
    int commandId = 0;  // 0 for a separator
    std::string text;
    bool separator = false;
    bool checked = false;
  };

  IMenu* GetSubMenu(int position) override;
  void AppendSeparator() override { items.push_back({0, {}, true, false}); }
  void AppendItem(int commandId, const std::string& text) override { items.push_back({commandId, text, false, false}); }
  void AppendSubMenu(IMenu* /*subMenu*/, const std::string& text) override { items.push_back({0, text, false, false}); }
  void CheckItem(int commandId, bool checked) override;
  void RemoveItem(int commandId) override;
  void RemoveAt(int position) override;
  int GetItemCount() override { return static_cast<int>(items.size()); }
  bool IsSeparator(int position) override;

  // The command ids of the items, 0 for separators.
  std::vector<int> Ids() const;

  std::vector<Item> items;
  // Sub-menus by position.
  std::map<int, IMenu*> subMenus;
};

}  // namespace qv::test
