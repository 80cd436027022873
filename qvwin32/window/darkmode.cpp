/*
 * Works out whether the user wants dark apps and the system can show them, and carries that answer
 * to control themes and title bars. The system's entry points are looked up on first use and then
 * kept, and the dark flag sits in one shared setting that is read on first need and replaced by a
 * refresh. Applying dark mode does nothing while the flag is off; removing it does not look at the
 * flag. Control colours and owner-drawn buttons depend on the palette instead, so they can be
 * active while the flag is off.
 */
#include "qvwin32/window/darkmode.h"

#include <uxtheme.h>

#include <array>
#include <map>

#include "qvcleancore/theme/theme.h"

namespace qv::win {
namespace darkmode_detail {

constexpr WORD kAllowAppDarkModeOrdinal = 135;
constexpr WORD kAllowWindowDarkModeOrdinal = 104;
constexpr std::uint32_t kFirstBuildWithOrdinals = 17763;

using AllowAppDarkModeFn = int(WINAPI*)(int);
using AllowWindowDarkModeFn = BOOL(WINAPI*)(HWND, BOOL);
using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// True when the module exports that ordinal under a name too. The dark-mode
// entry points are exported by number alone; a module whose slot carries a
// name (Wine's theme module puts OpenThemeData at 104) has something else
// there, and calling it with our arguments would be wrong.
bool OrdinalHasName(HMODULE module, WORD ordinal) {
  // A loaded module's handle is its base address, so its headers are read in place, and the table
  // addresses in them are offsets from that base.
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // A module whose headers do not fit, or which exports nothing, counts as having a name there, so
  // UnnamedOrdinal refuses it instead of calling something unknown.
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) {
    return true;
  }
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (entry.VirtualAddress == 0) {
    return true;
  }
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    // The name table stores indexes without the export base: with a base of 100, an entry of 4
    // stands for ordinal 104.
    if (ordinals[i] + exports->Base == ordinal) {
      return true;
    }
  }
  return false;
}

// A null pointer means the entry point was not found, so each use has to test it first.
struct EntryPoints {
  AllowAppDarkModeFn allowApp = nullptr;
  AllowWindowDarkModeFn allowWindow = nullptr;
  DwmSetWindowAttributeFn setAttribute = nullptr;
  OsVersion version;
};

// Returns null for a missing module, a named slot or an ordinal that is not exported.
// MAKEINTRESOURCEA puts the number where GetProcAddress otherwise takes a name.
FARPROC UnnamedOrdinal(HMODULE module, WORD ordinal) {
  if (module == nullptr || OrdinalHasName(module, ordinal)) {
    return nullptr;
  }
  return ::GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
}

const EntryPoints& Entries() {
  // The lambda runs once, on the first call, and later calls get the same table. The libraries it
  // loads are not released, because the pointers kept here lead into them.
  static const EntryPoints entries = [] {
    EntryPoints found;
    found.version = GetRunningOsVersion();
    // The ordinals are looked at only where the system is known to have them.
    if (HasDarkModeOrdinals(found.version)) {
      HMODULE theme = ::GetModuleHandleA("uxtheme.dll");
      if (theme == nullptr) {
        theme = ::LoadLibraryExA("uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
      }
      found.allowApp = reinterpret_cast<AllowAppDarkModeFn>(
          reinterpret_cast<void*>(UnnamedOrdinal(theme, kAllowAppDarkModeOrdinal)));
      found.allowWindow = reinterpret_cast<AllowWindowDarkModeFn>(
          reinterpret_cast<void*>(UnnamedOrdinal(theme, kAllowWindowDarkModeOrdinal)));
    }
    // Looked up outside the version check, since this function is exported by name and needs no
    // ordinal.
    HMODULE dwm = ::LoadLibraryExA("dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (dwm != nullptr) {
      found.setAttribute = reinterpret_cast<DwmSetWindowAttributeFn>(
          reinterpret_cast<void*>(::GetProcAddress(dwm, "DwmSetWindowAttribute")));
    }
    return found;
  }();
  return entries;
}

// The read flag tells "not read yet" from "read, and light", which look the same in the dark flag
// alone.
struct Setting {
  bool read = false;
  bool dark = false;
};

Setting& CurrentSetting() {
  static Setting setting;
  return setting;
}

// A missing value, or one that is not a DWORD, gives nullopt, which DecideDarkMode takes as light.
std::optional<std::uint32_t> ReadAppsUseLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (::RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     "AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

bool ReadDarkSetting() {
  const EntryPoints& entries = Entries();
  const bool available = entries.allowApp != nullptr && entries.allowWindow != nullptr;
  // The registry is not even read where dark mode cannot be shown.
  return DecideDarkMode(entries.version, entries.allowApp != nullptr, entries.allowWindow != nullptr,
                        available ? ReadAppsUseLightTheme() : std::nullopt);
}

// The buffer starts zeroed, so a failed call gives an empty name, which matches no class compared
// here. Names over 63 characters are cut.
std::string ClassNameOf(HWND window) {
  std::array<char, 64> name{};
  ::GetClassNameA(window, name.data(), static_cast<int>(name.size()));
  return name.data();
}

// The visitor travels by address through the LPARAM, which works because EnumChildWindows returns
// before the visitor goes out of scope. It reaches grandchildren too, so visitors must not recurse
// themselves.
template <typename Visit>
void ForEachDescendant(HWND window, Visit visit) {
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        (*reinterpret_cast<Visit*>(data))(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&visit));
}

}  // namespace darkmode_detail

using namespace darkmode_detail;

OsVersion GetRunningOsVersion() {
  // GetVersionEx answers what the manifest admits to; the kernel's own
  // function tells the truth.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  // Stays 0.0.0 when the kernel's function is missing or fails, and HasDarkModeOrdinals then
  // answers false.
  OsVersion version;
  HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  const auto getVersion =
      ntdll != nullptr
          ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
          : nullptr;
  if (getVersion != nullptr) {
    OSVERSIONINFOW info{};
    // The function tells by this size which structure it was given, so it has to be set before the
    // call.
    info.dwOSVersionInfoSize = sizeof(info);
    if (getVersion(&info) == 0) {
      version = {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
    }
  }
  return version;
}

bool HasDarkModeOrdinals(const OsVersion& version) {
  if (version.major != 10) {
    // Windows 11 still calls itself 10.0; anything else is older, or a future
    // system whose entry points we cannot vouch for.
    return false;
  }
  // 10.0.17763 passes, while 10.0.17134 and 6.3.9600 do not.
  return version.minor == 0 && version.build >= kFirstBuildWithOrdinals;
}

bool DecideDarkMode(const OsVersion& version, bool hasAppModeEntry, bool hasWindowEntry,
                    std::optional<std::uint32_t> appsUseLightTheme) {
  return HasDarkModeOrdinals(version) && hasAppModeEntry && hasWindowEntry && appsUseLightTheme.has_value() &&
         *appsUseLightTheme == 0;
}

bool RefreshDarkModeSetting() {
  Setting& setting = CurrentSetting();
  const bool dark = ReadDarkSetting();
  // The first read counts as a change even when the answer is light, so a caller that acts on
  // changes acts at least once.
  const bool changed = !setting.read || dark != setting.dark;
  setting.read = true;
  setting.dark = dark;
  return changed;
}

bool EnsureDarkModeSetting() {
  if (!CurrentSetting().read) {
    RefreshDarkModeSetting();
  }
  return CurrentSetting().dark;
}

void InitDarkMode() {
  RefreshDarkModeSetting();
  // The provider asks for the flag each time it runs, so a palette made after a refresh follows
  // the new setting and not the one found at start-up.
  RegisterPaletteProvider([] { return MakeBuiltInPalette(EnsureDarkModeSetting()); });
  if (Entries().allowApp != nullptr) {
    Entries().allowApp(1);
  }
}

void ApplyDarkModeToWindow(HWND window) {
  if (window == nullptr || !EnsureDarkModeSetting()) {
    return;
  }
  if (Entries().allowWindow != nullptr) {
    Entries().allowWindow(window, TRUE);
  }
  const std::string name = ClassNameOf(window);
  if (name == "Button") {
    const LONG_PTR type = ::GetWindowLongPtrA(window, GWL_STYLE) & BS_TYPEMASK;
    // Types 2 to 7 and 9 are the check boxes, radio buttons and group box. Push buttons (0 and 1)
    // and owner-drawn buttons (11) keep the theme they have.
    if ((type >= 2 && type <= 7) || type == 9) {
      ::SetWindowTheme(window, L"", L"");
    }
  } else if (name != "Static") {
    ::SetWindowTheme(window, L"DarkMode_Explorer", nullptr);
  }
  // Child windows drop out inside this call, so the tree walk can pass it every window.
  SetDwmDarkTitleBar(window, true);
}

void ApplyDarkModeToWindowTree(HWND window) {
  if (window == nullptr || !EnsureDarkModeSetting()) {
    return;
  }
  ApplyDarkModeToWindow(window);
  ForEachDescendant(window, [](HWND child) { ApplyDarkModeToWindow(child); });
}

// Must not test the dark flag: FollowDarkModeSettingInTree calls it just after the flag has turned
// off. Null theme names give a control back its default theme.
void RemoveDarkModeFromWindowTree(HWND window) {
  if (window == nullptr) {
    return;
  }
  const auto remove = [](HWND target) {
    if (Entries().allowWindow != nullptr) {
      Entries().allowWindow(target, FALSE);
    }
    ::SetWindowTheme(target, nullptr, nullptr);
    SetDwmDarkTitleBar(target, false);
  };
  remove(window);
  ForEachDescendant(window, remove);
}

bool FollowDarkModeSettingInTree(HWND window) {
  if (!RefreshDarkModeSetting()) {
    return false;
  }
  // The refresh above has already stored the new flag, so this returns it without a second
  // registry read.
  if (EnsureDarkModeSetting()) {
    ApplyDarkModeToWindowTree(window);
  } else {
    RemoveDarkModeFromWindowTree(window);
  }
  return true;
}

void SetDwmDarkTitleBar(HWND window, bool dark) {
  if (window == nullptr || (::GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0 ||
      Entries().setAttribute == nullptr) {
    return;
  }
  constexpr DWORD kImmersiveDarkMode = 20;
  constexpr DWORD kImmersiveDarkModeBefore20H1 = 19;
  const BOOL value = dark ? TRUE : FALSE;
  // A system that does not know attribute 20 reports failure, and 19 is tried instead. The
  // SetWindowPos below neither moves nor resizes the window; it makes the frame be worked out
  // again with the new value.
  if (FAILED(Entries().setAttribute(window, kImmersiveDarkMode, &value, sizeof(value)))) {
    Entries().setAttribute(window, kImmersiveDarkModeBefore20H1, &value, sizeof(value));
  }
  ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void SetButtonsOwnerDrawnInTree(HWND window) {
  if (window == nullptr) {
    return;
  }
  const bool on = UsesThemeColours();
  ForEachDescendant(window, [on](HWND child) {
    if (ClassNameOf(child) != "Button") {
      return;
    }
    const LONG_PTR style = ::GetWindowLongPtrA(child, GWL_STYLE);
    const LONG_PTR type = style & BS_TYPEMASK;
    bool changed = false;
    // The old style is stored before it is replaced: 0x50010001, a default push button, becomes
    // 0x5001000B. A button already converted has type 11 and is skipped, so a repeated call cannot
    // overwrite the stored style. Buttons that were owner-drawn from the start carry no property
    // and are left alone when switching off.
    if (on && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
      ::SetPropA(child, kOriginalButtonStyleProperty, reinterpret_cast<HANDLE>(style));
      ::SetWindowLongPtrA(child, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
      changed = true;
    } else if (!on && type == BS_OWNERDRAW && ::GetPropA(child, kOriginalButtonStyleProperty) != nullptr) {
      const auto original = reinterpret_cast<LONG_PTR>(::RemovePropA(child, kOriginalButtonStyleProperty));
      ::SetWindowLongPtrA(child, GWL_STYLE, original);
      changed = true;
    }
    // Changing the style does not repaint the control by itself.
    if (changed) {
      ::InvalidateRect(child, nullptr, TRUE);
    }
  });
}

COLORREF RoleColour(const ThemePalette& palette, ThemeRole role) { return palette.Get(role).ToColorRef(); }

// The cache owns the brushes and hands the same one to each caller asking for that colour, so
// callers must not delete them.
HBRUSH GetCachedSolidBrush(COLORREF colour) {
  static std::map<COLORREF, HBRUSH> brushes;
  auto [position, added] = brushes.try_emplace(colour, nullptr);
  if (added) {
    position->second = ::CreateSolidBrush(colour);
  }
  return position->second;
}

DarkControlColours GetDarkControlColours(int kind, const ThemePalette& palette) {
  DarkControlColours colours;
  switch (kind) {
    case 1:
    case 2:
      colours.background = RoleColour(palette, ThemeRole::SurfaceSunken);
      colours.setText = true;
      break;
    case 3:
    case 6:
      colours.background = RoleColour(palette, ThemeRole::Surface);
      colours.setText = true;
      break;
    case 4:
      colours.background = RoleColour(palette, ThemeRole::Surface);
      colours.setText = false;
      break;
    // Kinds 0 (message box) and 5 (scroll bar) end here with valid still false, and
    // ThemeControlColours then returns null.
    default:
      return colours;
  }
  colours.text = RoleColour(palette, ThemeRole::Text);
  colours.brush = GetCachedSolidBrush(colours.background);
  colours.valid = true;
  return colours;
}

HBRUSH ThemeControlColours(UINT message, HDC dc) {
  if (!UsesThemeColours()) {
    return nullptr;
  }
  // WM_CTLCOLORSTATIC, 0x0138, minus WM_CTLCOLORMSGBOX, 0x0132, gives kind 6.
  const DarkControlColours colours =
      GetDarkControlColours(static_cast<int>(message) - WM_CTLCOLORMSGBOX, GetThemePalette());
  if (!colours.valid) {
    return nullptr;
  }
  ::SetBkColor(dc, colours.background);
  if (colours.setText) {
    ::SetTextColor(dc, colours.text);
  }
  return colours.brush;
}

bool DrawDarkControl(const DRAWITEMSTRUCT* item) {
  if (item == nullptr || item->CtlType != ODT_BUTTON || item->hDC == nullptr) {
    return false;
  }
  const ThemePalette palette = GetThemePalette();
  // The owner-drawn style has replaced the default-button type, so the button's own style no
  // longer tells; the dialog is asked for its default id instead.
  const LRESULT defaultId = ::SendMessageA(::GetParent(item->hwndItem), DM_GETDEFID, 0, 0);
  const bool isDefault = HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) == item->CtlID;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  ThemeRole background = ThemeRole::SurfaceRaised;
  if (pressed) {
    background = isDefault ? ThemeRole::Selection : ThemeRole::Surface;
  } else if (isDefault) {
    background = ThemeRole::Accent;
  }
  ThemeRole text = ThemeRole::Text;
  if (isDefault) {
    text = ThemeRole::OnAccent;
  } else if ((item->itemState & ODS_DISABLED) != 0) {
    text = ThemeRole::TextMuted;
  }
  RECT rect = item->rcItem;
  ::FillRect(item->hDC, &rect, GetCachedSolidBrush(RoleColour(palette, background)));
  ::FrameRect(item->hDC, &rect, GetCachedSolidBrush(RoleColour(palette, ThemeRole::Border)));

  std::array<wchar_t, 256> caption{};
  ::GetWindowTextW(item->hwndItem, caption.data(), static_cast<int>(caption.size()));
  const auto font = reinterpret_cast<HFONT>(::SendMessageA(item->hwndItem, WM_GETFONT, 0, 0));
  // Without a font of its own the control is drawn in the one already selected in the DC. Font,
  // text colour and background mode are put back afterwards, as the DC belongs to the caller.
  const HGDIOBJ oldFont = font != nullptr ? ::SelectObject(item->hDC, font) : nullptr;
  const COLORREF oldText = ::SetTextColor(item->hDC, RoleColour(palette, text));
  const int oldMode = ::SetBkMode(item->hDC, TRANSPARENT);
  RECT textRect = rect;
  ::InflateRect(&textRect, -2, -2);
  ::DrawTextW(item->hDC, caption.data(), -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SetBkMode(item->hDC, oldMode);
  ::SetTextColor(item->hDC, oldText);
  if (oldFont != nullptr) {
    ::SelectObject(item->hDC, oldFont);
  }
  // DrawFocusRect works by XOR, so drawing it twice would erase it; the fill above gives it a
  // clean ground on each painting.
  if ((item->itemState & ODS_FOCUS) != 0) {
    RECT focus = rect;
    ::InflateRect(&focus, -4, -4);
    ::DrawFocusRect(item->hDC, &focus);
  }
  return true;
}

}  // namespace qv::win
