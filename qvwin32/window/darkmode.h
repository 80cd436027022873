#pragma once

// Dark appearance of windows and controls. Two switches stay apart:
// - the system dark flag (here): the user's "dark apps" choice, honoured only
//   on a Windows that has the two undocumented theme entry points (Windows 10
//   1809 and later, checked by version); it decides control themes and title
//   bars;
// - the palette's colours (UsesThemeColours): a dark palette or a theme of the
//   program's own; it decides control colours and owner-drawn push buttons.
// Everywhere else (older Windows, Wine) the program stays light and nothing
// is logged. User-interface thread.

#include <windows.h>

#include <cstdint>
#include <optional>

#include "qvcleancore/theme/palette.h"

namespace qv::win {

// The running system's version as the kernel reports it (not the
// compatibility-shimmed one).
struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
};

OsVersion GetRunningOsVersion();

// Windows 10 build 17763 (1809) or later: the first system whose theme
// module has the dark-mode entry points at ordinals 135 and 104.
bool HasDarkModeOrdinals(const OsVersion& version);

// Whether dark is in force: a system with the ordinals, both entry points
// found, and the user's "AppsUseLightTheme" read as 0.
bool DecideDarkMode(const OsVersion& version, bool hasAppModeEntry, bool hasWindowEntry,
                    std::optional<std::uint32_t> appsUseLightTheme);

// Reads the setting again; true on the first read or when the flag changed.
bool RefreshDarkModeSetting();
// Reads the setting when it has not been read; the dark flag.
bool EnsureDarkModeSetting();
// At start-up: reads the setting, registers the platform's palette provider
// and allows the process dark mode when the system can.
void InitDarkMode();

void ApplyDarkModeToWindow(HWND window);
void ApplyDarkModeToWindowTree(HWND window);
void RemoveDarkModeFromWindowTree(HWND window);
// After a system setting changed: reads the dark setting again and, when it
// changed, applies or removes dark mode on the window and its children.
// False when nothing changed.
bool FollowDarkModeSettingInTree(HWND window);
// Nothing for child windows or without the title-bar entry point.
void SetDwmDarkTitleBar(HWND window, bool dark);
// With theme colours on, push buttons become owner-drawn (their style kept in
// a window property); off, the kept styles come back.
void SetButtonsOwnerDrawnInTree(HWND window);

// The window property holding a push button's style from before it became
// owner-drawn.
inline constexpr const char* kOriginalButtonStyleProperty = "qv.originalButtonStyle";

struct DarkControlColours {
  COLORREF background = 0;
  COLORREF text = 0;
  HBRUSH brush = nullptr;
  bool setText = false;
  bool valid = false;
};

// kind = control-colour message minus WM_CTLCOLORMSGBOX: 1 edit, 2 list box,
// 3 button, 4 dialog, 6 static; any other kind is not valid.
DarkControlColours GetDarkControlColours(int kind, const ThemePalette& palette);
// Applies GetDarkControlColours to a control's DC when theme colours are on;
// the brush to return, or null to leave the system's colours.
HBRUSH ThemeControlColours(UINT message, HDC dc);
// Paints an owner-drawn push button in the palette's colours; false for
// anything else.
bool DrawDarkControl(const DRAWITEMSTRUCT* item);
// One brush per colour, made on first request and kept for the process.
HBRUSH GetCachedSolidBrush(COLORREF colour);

// A palette role as a Win32 colour value.
COLORREF RoleColour(const ThemePalette& palette, ThemeRole role);

}  // namespace qv::win
