#pragma once

// The program's own message box (dialog 5100), which follows the theme and
// dark mode: an icon, a text that makes the box taller when it needs the
// room, and one of four button sets. Modal to its owner.
//
// buttons: 0 OK; 1 OK, Cancel; 2 Yes, No; 3 Yes, No, Cancel. icon: 1
// information, 2 warning, 3 error, anything else none. The answer: 0 OK, 1
// Yes, 2 No, 3 Cancel or any other end (a box that cannot be shown too).
// Closing an OK box without its button does nothing; closing a Yes/No box
// answers No.

#include <windows.h>

#include <string>

namespace qv {
class IWindow;
}

namespace qv::win {

inline constexpr int kMessageDialogTemplate = 5100;
inline constexpr int kMessageDialogIcon = 5101;
inline constexpr int kMessageDialogText = 5102;

int ShowMessageDialog(IWindow* owner, const std::string& text, const std::string& caption, int buttons, int icon);
int ShowMessageDialog(HWND owner, const std::string& text, const std::string& caption, int buttons, int icon);

// Moves (never sizes) the window to the centre of its owner's outer
// rectangle, or of the work area of the nearest monitor when the owner is
// missing, minimised or off every monitor.
void CentreWindowOver(HWND window, HWND owner);

// Makes ShowMessageDialog the dialog behind ResourceInterface::ShowMessage.
void InstallMessageDialog();

}  // namespace qv::win
