#pragma once

// Turns a child control's WM_COMMAND notification into the matching call of
// IControlNotifications, by the control's window class and the notification
// code. Windows and dialogs share the table.

#include <windows.h>

namespace qv {
class IControlNotifications;
}

namespace qv::win {

// True when a call was made; any other class or code calls nothing, nor
// does an edit control's change while half of a surrogate pair is typed.
bool MapControlNotification(IControlNotifications& target, HWND control, int code, int id);

// The same by class name (compared without regard to case).
bool MapControlNotificationByClass(IControlNotifications& target, const char* className, int code, int id);

}  // namespace qv::win
