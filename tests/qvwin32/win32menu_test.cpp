/*
 * Builds native popup menus through the menu wrapper and checks them either with the wrapper's own
 * queries or by asking Windows about the handle underneath. A command enabler is then pointed at
 * one item of such a menu to relabel, grey or tick it. A submenu's native handle ends up belonging
 * to the menu it was appended to, so the tests that append one make its wrapper let go of the
 * handle before both wrappers are destroyed.
 */
#include "qvwin32/window/win32menu.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using qv::win::Win32CommandEnabler;
using qv::win::Win32Menu;

// A menu of another platform, which the Win32 menu must ignore.
class ForeignMenu : public qv::IMenu {
 public:
  IMenu* GetSubMenu(int) override { return nullptr; }
  void AppendSeparator() override {}
  void AppendItem(int, const std::string&) override {}
  void AppendSubMenu(IMenu*, const std::string&) override {}
  void CheckItem(int, bool) override {}
  void RemoveItem(int) override {}
  void RemoveAt(int) override {}
  int GetItemCount() override { return 0; }
  bool IsSeparator(int) override { return false; }
};

std::string ItemText(HMENU menu, int position) {
  // Zero-filled, so a failed lookup yields an empty string instead of stray bytes.
  std::array<char, 128> text{};
  ::GetMenuStringA(menu, static_cast<UINT>(position), text.data(), static_cast<int>(text.size()), MF_BYPOSITION);
  return text.data();
}

TEST(Win32MenuTest, BuildsMenusAndHandsOutSubMenus) {
  std::unique_ptr<Win32Menu> bar = Win32Menu::CreatePopup();
  std::unique_ptr<Win32Menu> file = Win32Menu::CreatePopup();
  file->AppendItem(100, "&Open\tCtrl+O");
  file->AppendSeparator();
  file->AppendItem(101, "E&xit");
  bar->AppendSubMenu(file.get(), "&File");
  bar->AppendItem(200, "Help");
  ForeignMenu foreign;
  // A foreign submenu must leave no entry behind: the count below stays at two, for File and Help.
  bar->AppendSubMenu(&foreign, "Foreign");
  ASSERT_EQ(bar->GetItemCount(), 2);
  EXPECT_EQ(bar->GetSubMenu(1), nullptr) << "a plain item opens nothing";
  // The submenu is reached through the bar here, while the tick is verified on the file wrapper's
  // handle, which shows that both refer to the same native menu.
  qv::IMenu* sub = bar->GetSubMenu(0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetItemCount(), 3);
  EXPECT_TRUE(sub->IsSeparator(1));
  EXPECT_FALSE(sub->IsSeparator(0));
  sub->CheckItem(100, true);
  EXPECT_EQ(::GetMenuState(file->GetHandle(), 100, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  // RemoveItem takes a command id and RemoveAt a position. With Exit (101) gone, the separator is
  // still at position 1, so removing that leaves Open alone.
  sub->RemoveItem(101);
  sub->RemoveAt(1);
  EXPECT_EQ(sub->GetItemCount(), 1);
  // The bar destroys the file menu with itself; the file wrapper must not.
  file->Rebind(nullptr);
}

std::wstring WideItemText(HMENU menu, int position) {
  std::array<wchar_t, 256> text{};
  ::GetMenuStringW(menu, static_cast<UINT>(position), text.data(), static_cast<int>(text.size()), MF_BYPOSITION);
  return text.data();
}

// The recent-file entries name documents as they are named: a path in
// Japanese, or with a character beyond the basic plane, shows whole, as does
// a relabelled item and a submenu's name in Cyrillic.
TEST(Win32MenuTest, ItemsNamedBeyondTheAnsiCodePageShowWhole) {
  std::unique_ptr<Win32Menu> bar = Win32Menu::CreatePopup();
  std::unique_ptr<Win32Menu> file = Win32Menu::CreatePopup();
  file->AppendItem(120, "C:\\\xE6\xA5\xBD\xE8\xAD\x9C\\\xE6\xAD\x8C.duz");
  file->AppendItem(121, "C:\\song \xF0\x9F\x8E\xB5.duz");
  file->AppendItem(122, "old");
  // The enabler gets both the command id and the zero-based position; 122 was appended third,
  // hence 2.
  Win32CommandEnabler(file->GetHandle(), 122, 2).SetText("\xD0\x9F\xD0\xBE\xD0\xB9");
  bar->AppendSubMenu(file.get(), "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB");
  EXPECT_EQ(WideItemText(file->GetHandle(), 0), L"C:\\\u697D\u8B5C\\\u6B4C.duz");
  // The note character lies above U+FFFF, so it takes two wchar_t units in the native text, and
  // both must survive.
  EXPECT_EQ(WideItemText(file->GetHandle(), 1), L"C:\\song \U0001F3B5.duz");
  EXPECT_EQ(WideItemText(file->GetHandle(), 2), L"\u041F\u043E\u0439");
  EXPECT_EQ(WideItemText(bar->GetHandle(), 0), L"\u0424\u0430\u0439\u043B");
  file->Rebind(nullptr);
}

TEST(Win32MenuTest, AMenuWithoutAHandleDoesNothing) {
  // Appending to a null handle must be harmless, and the queries must answer as for an empty menu.
  Win32Menu none(nullptr, false);
  none.AppendItem(1, "x");
  EXPECT_EQ(none.GetItemCount(), 0);
  EXPECT_EQ(none.GetSubMenu(0), nullptr);
  EXPECT_FALSE(none.IsSeparator(0));
}

TEST(Win32MenuTest, EnablersReportTheirIdsAndChangeTheirItem) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING, 24331, "Old");
  struct Case {
    int id;
    int reported;
  };
  // Ids 1 and 2 are reported negated, while 3 and 24331 come back unchanged, so the special
  // treatment stops after 2.
  for (const Case& c : {Case{1, -1}, Case{2, -2}, Case{24331, 24331}, Case{3, 3}}) {
    EXPECT_EQ(Win32CommandEnabler(menu, c.id, 0).GetCommandId(), c.reported) << c.id;
  }
  Win32CommandEnabler enabler(menu, 24331, 0);
  enabler.SetText("New &name");
  EXPECT_EQ(ItemText(menu, 0), "New &name");
  EXPECT_EQ(::GetMenuItemID(menu, 0), 24331u) << "relabelling keeps the command id";
  enabler.Enable(false);
  EXPECT_NE(::GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
  enabler.Enable(true);
  // MF_ENABLED is zero and can't be tested for, so an enabled item is recognised by the missing
  // grey bit.
  EXPECT_EQ(::GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
  enabler.Check(true);
  EXPECT_NE(::GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  Win32CommandEnabler(nullptr, 5, 0).Enable(false);  // no menu: nothing
  ::DestroyMenu(menu);
}

}  // namespace
