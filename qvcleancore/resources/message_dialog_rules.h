#pragma once

// The rules of the program's message dialog that do not depend on the window
// system: which buttons a button set shows and where, which one is the
// default, what closing the dialog without a button does, which icon an
// icon value stands for, and how the dialog's end code becomes the answer.
// The Windows dialog applies them; they live here so they can be checked
// without a window.

#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

// The dialog's push buttons by control id, which is also the code the
// dialog ends with when the button is pressed (the system's IDOK, IDCANCEL,
// IDYES and IDNO).
enum class MessageDialogButton : std::int32_t {
  Ok = 1,
  Cancel = 2,
  Yes = 6,
  No = 7,
};

enum class MessageDialogIcon : std::int32_t {
  None = 0,
  Information = 1,
  Warning = 2,
  Error = 3,
};

struct MessageDialogButtonPlace {
  MessageDialogButton button;
  // Left edge in dialog units; every button is 50 by 14 dialog units.
  std::int32_t x;
  friend bool operator==(const MessageDialogButtonPlace&, const MessageDialogButtonPlace&) = default;
};

struct MessageDialogButtonSet {
  // The buttons shown, left to right; the others are hidden. Empty for a
  // button-set value other than 0 to 3: the buttons stay as the dialog
  // template has them.
  std::optional<std::vector<MessageDialogButtonPlace>> row;
  MessageDialogButton defaultButton;
  // The code the dialog ends with when it is closed without a button
  // (Escape, the close box, the Cancel command); empty when closing does
  // nothing and the dialog stays open.
  std::optional<MessageDialogButton> endWhenClosed;
  friend bool operator==(const MessageDialogButtonSet&, const MessageDialogButtonSet&) = default;
};

// Button sets: 0 OK; 1 OK, Cancel; 2 Yes, No; 3 Yes, No, Cancel. Yes is the
// default of sets 2 and 3, OK of every other. Closing a set 0 dialog does
// nothing, closing a set 2 dialog answers No, any other ends as Cancel.
MessageDialogButtonSet MessageDialogButtonsFor(std::int32_t buttons);

// 1 information, 2 warning, 3 error; any other value shows no icon.
MessageDialogIcon MessageDialogIconFor(std::int32_t icon);

// The answer for the code the dialog ended with: OK 0, Yes 1, No 2, and 3
// for Cancel and every other code (a dialog that could not be shown too).
std::int32_t MessageDialogResult(std::int32_t endCode);

}  // namespace qv
