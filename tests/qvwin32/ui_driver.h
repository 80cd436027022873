#pragma once

// Drives modal windows from a helper thread, as a person at the keyboard
// would, so no test waits for anyone: the thread waits for a dialog of the
// test's user-interface thread to appear, then runs the test's steps on it
// (pressing buttons, typing, reading texts) through cross-thread messages.
// Also: saving a screen area as a PNG for people to look at.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace qv::test {

// The first visible dialog window (class "#32770") of the thread, other
// than `except`; null when there is none.
HWND FindDialogOf(DWORD threadId, HWND except = nullptr);
// Waits up to the timeout for such a dialog; null when none came.
HWND WaitForDialogOf(DWORD threadId, HWND except = nullptr,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

// Text of a window or of a dialog's control, read across threads, as UTF-8.
std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);
// Presses the dialog's button as a click would (BN_CLICKED from the button).
void PressButton(HWND dialog, int id);
// Sends a key press (down, char when printable, up) to the window with the
// focus in the dialog's thread, as typing would reach it.
void PressKey(HWND dialog, WORD virtualKey);
// Types the characters (UTF-8) into the control one by one, as the keyboard
// delivers them: one WM_CHAR a UTF-16 unit, so a character beyond the basic
// plane comes as its two halves.
void TypeInto(HWND control, const std::string& text);

// What a message box said.
struct AnsweredBox {
  bool shown = false;
  std::string caption;
  std::string text;
};
// Presses the dialog's OK (posted, so a box it shows can be read), answers
// the message box that OK brings up, if one comes, with its own OK, and
// tells what it said.
AnsweredBox PressOkAndAnswerBox(HWND dialog);

// Runs steps(dialog) on a helper thread as soon as a dialog of the calling
// thread appears; join() waits for the steps. When no dialog comes, the
// steps are not run and `found` stays false.
class DialogDriver {
 public:
  explicit DialogDriver(std::function<void(HWND dialog)> steps, HWND except = nullptr);
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  void Join();
  bool Found() const { return m_found; }

 private:
  std::thread m_thread;
  bool m_found = false;
};

// Saves the screen's pixels inside the rectangle (screen coordinates) as a
// PNG; false when it could not.
bool SaveScreenPng(const RECT& area, const std::wstring& path);

}  // namespace qv::test
