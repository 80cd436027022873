/*
 * Checks the choice between light and dark, the colours given to dark controls, and the switching
 * of push buttons to owner drawing and back. The decision tests pass in made-up versions and
 * settings, so they do not depend on the machine; the others work on real windows and expect a
 * system that stays light. The applied theme is shared by the whole process, so the test that sets
 * one takes it away again before it ends.
 */
#include "qvwin32/window/darkmode.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "qvcleancore/theme/theme.h"

namespace {

using qv::ThemeRole;
using qv::win::OsVersion;

TEST(DarkModeTest, TheOrdinalsAreUsedOnlyFromWindows10Build17763) {
  struct Case {
    OsVersion version;
    bool has;
  };
  // The version must be exactly 10.0 with a build of at least 17763. A high build does not make up
  // for another major or minor number: 11.0.30000 and 10.1.20000 are both refused.
  const Case cases[] = {{{10, 0, 17763}, true}, {{10, 0, 22631}, true}, {{10, 0, 17134}, false},
                        {{6, 3, 9600}, false},  {{6, 1, 7601}, false},  {{11, 0, 30000}, false},
                        {{10, 1, 20000}, false}, {{0, 0, 0}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(qv::win::HasDarkModeOrdinals(c.version), c.has) << c.version.major << "." << c.version.build;
  }
}

TEST(DarkModeTest, DarkNeedsTheSystemBothEntryPointsAndTheUsersChoice) {
  const OsVersion modern{10, 0, 19045};
  const OsVersion old{10, 0, 17134};
  EXPECT_TRUE(qv::win::DecideDarkMode(modern, true, true, 0u));
  EXPECT_FALSE(qv::win::DecideDarkMode(modern, true, true, 1u));
  // Only a stored 0 asks for dark; a missing value counts as light, just as 1 does.
  EXPECT_FALSE(qv::win::DecideDarkMode(modern, true, true, std::nullopt));
  EXPECT_FALSE(qv::win::DecideDarkMode(modern, false, true, 0u));
  EXPECT_FALSE(qv::win::DecideDarkMode(modern, true, false, 0u));
  EXPECT_FALSE(qv::win::DecideDarkMode(old, true, true, 0u));
}

TEST(DarkModeTest, UnderThisSystemTheProgramStaysLightWithoutAnError) {
  qv::win::InitDarkMode();
  EXPECT_FALSE(qv::win::EnsureDarkModeSetting());
  EXPECT_FALSE(qv::win::RefreshDarkModeSetting()) << "a second read without a change reports none";
  // With dark mode off, the window calls must still be harmless: the window has to survive all
  // three.
  HWND window = ::CreateWindowExA(0, "BUTTON", "b", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                  nullptr);
  qv::win::ApplyDarkModeToWindowTree(window);
  qv::win::RemoveDarkModeFromWindowTree(window);
  qv::win::SetDwmDarkTitleBar(window, true);
  EXPECT_TRUE(::IsWindow(window));
  ::DestroyWindow(window);
  EXPECT_FALSE(qv::GetSystemPalette().dark);
}

TEST(DarkModeTest, ControlColoursByKind) {
  const qv::ThemePalette palette = qv::MakeBuiltInPalette(true);
  struct Case {
    int kind;
    bool valid;
    ThemeRole background;
    bool setText;
  };
  // Kind 4 is valid and has a text colour filled in, but setText stays false. Kinds 0, 5 and 7 are
  // not valid, so their colours are not looked at.
  const Case cases[] = {{1, true, ThemeRole::SurfaceSunken, true}, {2, true, ThemeRole::SurfaceSunken, true},
                        {3, true, ThemeRole::Surface, true},       {4, true, ThemeRole::Surface, false},
                        {6, true, ThemeRole::Surface, true},       {0, false, ThemeRole::Surface, false},
                        {5, false, ThemeRole::Surface, false},     {7, false, ThemeRole::Surface, false}};
  for (const Case& c : cases) {
    const qv::win::DarkControlColours colours = qv::win::GetDarkControlColours(c.kind, palette);
    EXPECT_EQ(colours.valid, c.valid) << c.kind;
    if (!c.valid) {
      continue;
    }
    EXPECT_EQ(colours.background, qv::win::RoleColour(palette, c.background)) << c.kind;
    EXPECT_EQ(colours.text, qv::win::RoleColour(palette, ThemeRole::Text)) << c.kind;
    EXPECT_EQ(colours.setText, c.setText) << c.kind;
    // The brush comes from a cache and is shared by everyone who asks for that colour, so deleting
    // it would break the other holders.
    EXPECT_EQ(colours.brush, qv::win::GetCachedSolidBrush(colours.background)) << "one brush per colour";
  }
}

TEST(DarkModeTest, ThemeColoursMakePushButtonsOwnerDrawnAndGiveTheirStylesBack) {
  HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                  nullptr);
  const auto make = [parent](DWORD type) {
    return ::CreateWindowExA(0, "Button", "x", WS_CHILD | WS_VISIBLE | WS_TABSTOP | type, 0, 0, 40, 20, parent,
                             nullptr, nullptr, nullptr);
  };
  HWND push = make(BS_PUSHBUTTON);
  HWND defaultPush = make(BS_DEFPUSHBUTTON);
  HWND check = make(BS_AUTOCHECKBOX);
  // The styles are noted before a theme is applied, as the state that must come back exactly.
  const LONG_PTR pushStyle = ::GetWindowLongPtrA(push, GWL_STYLE);
  const LONG_PTR defaultStyle = ::GetWindowLongPtrA(defaultPush, GWL_STYLE);

  // A variant with nothing set is enough for the program to count as using theme colours.
  qv::Theme theme;
  theme.name = "test";
  theme.any = qv::ThemeVariant{};
  qv::ApplyTheme(theme);
  ASSERT_TRUE(qv::UsesThemeColours());
  qv::win::SetButtonsOwnerDrawnInTree(parent);
  // The button type is a number in the low bits and not a set of flags, so it is masked out and
  // compared whole. The check box keeps its type because only push buttons are switched.
  EXPECT_EQ(::GetWindowLongPtrA(push, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(::GetWindowLongPtrA(defaultPush, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(::GetWindowLongPtrA(check, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  // The complete old style is kept as a property on the button itself, which is how the way back
  // finds it.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(::GetPropA(push, qv::win::kOriginalButtonStyleProperty)), pushStyle);

  // Without a theme, the same call now restores the styles and removes the property. This also
  // leaves the process without a theme for the tests that follow.
  qv::ApplyTheme(std::nullopt);
  qv::win::SetButtonsOwnerDrawnInTree(parent);
  EXPECT_EQ(::GetWindowLongPtrA(push, GWL_STYLE), pushStyle);
  EXPECT_EQ(::GetWindowLongPtrA(defaultPush, GWL_STYLE), defaultStyle);
  EXPECT_EQ(::GetPropA(push, qv::win::kOriginalButtonStyleProperty), nullptr);
  ::DestroyWindow(parent);
}

TEST(DarkModeTest, OwnerDrawnButtonsArePaintedInThePalettesColours) {
  // The parent is of the system's dialog class, whose window procedure remembers the default
  // button set by DM_SETDEFID.
  HWND parent = ::CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND button = ::CreateWindowExA(0, "Button", "OK", WS_CHILD | BS_OWNERDRAW, 0, 0, 40, 20, parent,
                                  reinterpret_cast<HMENU>(1), nullptr, nullptr);
  ::SendMessageA(parent, DM_SETDEFID, 1, 0);
  const qv::ThemePalette palette = qv::GetThemePalette();
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // A new memory DC holds only a single monochrome pixel, so a colour bitmap of the button's size
  // is selected before drawing.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 40, 20);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = 1;
  item.hwndItem = button;
  item.hDC = dc;
  item.rcItem = {0, 0, 40, 20};
  struct Case {
    UINT state;
    bool isDefault;
    ThemeRole background;
  };
  // Being pressed outranks being the default: a pressed default button takes Selection and not
  // Accent. A pressed ordinary button takes Surface.
  const Case cases[] = {{0, true, ThemeRole::Accent},
                        {ODS_SELECTED, true, ThemeRole::Selection},
                        {ODS_DISABLED, false, ThemeRole::SurfaceRaised},
                        {ODS_SELECTED, false, ThemeRole::Surface}};
  for (const Case& c : cases) {
    ::SendMessageA(parent, DM_SETDEFID, c.isDefault ? 1 : 99, 0);
    // The state never includes ODS_DEFAULT, so the default mark comes from the parent: identifier
    // 1 is this button, while 99 matches no button here.
    item.itemState = c.state;
    EXPECT_TRUE(qv::win::DrawDarkControl(&item));
    // Pixel (1, 1) lies just inside the border, which is one pixel wide, and (0, 0) lies on it.
    EXPECT_EQ(::GetPixel(dc, 1, 1) & 0xFFFFFF, qv::win::RoleColour(palette, c.background))
        << static_cast<int>(c.background);
    EXPECT_EQ(::GetPixel(dc, 0, 0) & 0xFFFFFF, qv::win::RoleColour(palette, ThemeRole::Border));
  }
  // Only the control type changes here, so the refusal is due to that alone.
  item.CtlType = ODT_LISTBOX;
  EXPECT_FALSE(qv::win::DrawDarkControl(&item));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  ::DestroyWindow(parent);
}

}  // namespace
