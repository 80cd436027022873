#pragma once

// Small Windows services that need no object of their own: the wait cursor,
// GUI handle counts for debugging, the one-line input dialog (dialog 5012),
// the font chooser, private fonts, monitor and system-metric questions and
// the first file of a drag-and-drop. User-interface thread only.

#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/geom.h"

namespace qv {
class IWindow;
struct FontDescription;
}

namespace qv::win {

inline constexpr int kInputDialogTemplate = 5012;
inline constexpr int kInputDialogPrompt = 5022;
inline constexpr int kInputDialogEdit = 5023;

// Shows the system's wait cursor for its scope and puts the one before back,
// also when the scope is left by an exception.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

// "{marker} {label} gdi handles {n} user {m}", logged at trace level when the
// debug flag "gdihandle" is set. Returns the text either way.
std::string LogGuiResourceCounts(std::string_view label, std::string_view marker);

// The text confirmed with OK (empty when the box was emptied), or none for
// Cancel, the close box or a dialog that cannot be shown. At most 1023
// characters can be typed.
std::optional<std::string> ShowInputDialog(IWindow& owner, const std::string& caption, const std::string& prompt,
                                           const std::string& initialText);
// The same over a native owner (null: none).
std::optional<std::string> ShowInputDialog(HWND owner, const std::string& caption, const std::string& prompt,
                                           const std::string& initialText);

// The system font chooser; true and the chosen font in inOut when confirmed.
bool ChooseFontDialog(IWindow& owner, FontDescription& inOut);
// The same over a native owner (null: none).
bool ChooseFontDialog(HWND owner, FontDescription& inOut);

// Fonts of the file usable by this process only, until removed. Any path
// the file system holds.
void AddPrivateFont(const std::filesystem::path& fontFile);
void RemovePrivateFont(const std::filesystem::path& fontFile);

// Flags: 2 use the monitor's work area (else its whole rectangle); 1 centre
// the clipped rectangle in that area.
geom::Rect<int> FitRectToWorkArea(const geom::Rect<int>& rect, int flags);
// The arithmetic of FitRectToWorkArea for a given area.
geom::Rect<int> FitRectToArea(const geom::Rect<int>& rect, const geom::Rect<int>& area, bool centre);
geom::Rect<int> GetDesktopRect();
int GetCaptionHeight();
int GetScrollArrowWidth();

// The first file of a drop, as UTF-8 (any name the file system holds); none
// when the drop has no file. The caller still calls DragFinish.
std::optional<std::string> GetFirstDroppedFile(HDROP drop);

}  // namespace qv::win
