/*
 * Turns a control's notification code into a call on the target, chosen by the control's window
 * class. MapControlNotification reads the class from the window and holds back edit changes in the
 * middle of a surrogate pair, then hands over to MapControlNotificationByClass. False means that
 * nothing was called.
 */
#include "qvwin32/window/control_notifications.h"

#include <array>

#include "qvcleancore/window/iwindow.h"
#include "qvwin32/window/window_helpers.h"

namespace qv::win {

bool MapControlNotificationByClass(IControlNotifications& target, const char* className, int code, int id) {
  const auto is = [className](const char* name) { return ::lstrcmpiA(className, name) == 0; };
  // The class must be tested with the code, since the numbers overlap: LBN_SELCHANGE and
  // CBN_SELCHANGE are both 1. A static control's STN_CLICKED is 0 like BN_CLICKED, so one test
  // serves both.
  if ((is("Button") || is("Static")) && code == BN_CLICKED) {
    target.OnButtonClicked(id);
  } else if (is("Edit") && code == EN_KILLFOCUS) {
    target.OnEditKillFocus(id);
  } else if (is("Edit") && code == EN_CHANGE) {
    target.OnEditChange(id);
  } else if (is("Edit") && code == EN_UPDATE) {
    target.OnEditUpdate(id);
  } else if (is("ListBox") && code == LBN_SELCHANGE) {
    target.OnListBoxSelChange(id);
  } else if (is("ListBox") && code == LBN_DBLCLK) {
    target.OnListBoxDoubleClick(id);
  } else if (is("ComboBox") && code == CBN_SELCHANGE) {
    target.OnComboBoxSelChange(id);
  } else if (is("ComboBox") && code == CBN_KILLFOCUS) {
    target.OnComboBoxKillFocus(id);
  } else {
    return false;
  }
  return true;
}

bool MapControlNotification(IControlNotifications& target, HWND control, int code, int id) {
  // Stays an empty string if the class name cannot be read, which matches no class and ends in
  // false.
  std::array<char, 64> name{};
  ::GetClassNameA(control, name.data(), static_cast<int>(name.size()));
  // Between the two halves of a character beyond the basic plane the text
  // holds half a character: its change is reported once the second half
  // has come.
  if ((code == EN_CHANGE || code == EN_UPDATE) && ::lstrcmpiA(name.data(), "Edit") == 0 && IsTypingPair(control)) {
    return false;
  }
  return MapControlNotificationByClass(target, name.data(), code, id);
}

}  // namespace qv::win
