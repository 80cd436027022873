/*
 * Lets a helper thread find a dialog that belongs to another thread and operate it through window
 * messages. The search polls that thread's top-level windows, and the message helpers then read or
 * press what was found. Most messages are sent, so the helper continues only once the dialog's
 * thread has handled them; key presses and an OK that may raise a box are posted instead.
 * DialogDriver ties this together: it notes the creating thread, waits for a dialog there and runs
 * the given steps on it.
 */
#include "tests/qvwin32/ui_driver.h"

#include "qvwin32/screen_png.h"
#include "qvwin32/textconv.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qv::test {
namespace {

struct Search {
  HWND except;
  HWND found;
};

// A class name longer than the buffer arrives cut to 15 characters, which still cannot equal
// "#32770". Returning FALSE ends the enumeration, so the first match is the one kept.
BOOL CALLBACK FindDialogWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  std::array<char, 16> name{};
  ::GetClassNameA(window, name.data(), static_cast<int>(name.size()));
  if (window != search->except && ::IsWindowVisible(window) != FALSE && std::string(name.data()) == "#32770") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindDialogOf(DWORD threadId, HWND except) {
  Search search{except, nullptr};
  ::EnumThreadWindows(threadId, &FindDialogWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The deadline is checked before each look, so a timeout of zero gives null without searching.
HWND WaitForDialogOf(DWORD threadId, HWND except, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (HWND dialog = FindDialogOf(threadId, except); dialog != nullptr) {
      // Let the dialog finish its initialisation before it is driven.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return dialog;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

std::string WindowText(HWND window) {
  // Room for 4095 UTF-16 units and the terminator; a longer text comes back cut.
  std::array<wchar_t, 4096> text{};
  ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return WideToUtf8(text.data());
}

std::string ItemText(HWND dialog, int id) { return WindowText(::GetDlgItem(dialog, id)); }

// Sent, so it returns only after the dialog has handled the press. A handler that opens a modal
// box would hold the caller here until the box closes.
void PressButton(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void PressKey(HWND dialog, WORD virtualKey) {
  // Posted to the thread's queue as the keyboard would, so the dialog
  // manager sees it (Escape, Enter, Tab).
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless the size is filled in first.
  info.cbSize = sizeof(info);
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info);
  HWND target = info.hwndFocus != nullptr ? info.hwndFocus : dialog;
  ::PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
  if (virtualKey == VK_ESCAPE || virtualKey == VK_RETURN) {
    ::PostMessageA(target, WM_CHAR, virtualKey == VK_ESCAPE ? 27 : 13, 1);
  }
  ::PostMessageA(target, WM_KEYUP, virtualKey, 0xC0000001);
}

void TypeInto(HWND control, const std::string& text) {
  for (const wchar_t unit : Utf8ToWide(text)) {
    ::SendMessageW(control, WM_CHAR, static_cast<WPARAM>(static_cast<std::uint16_t>(unit)), 1);
  }
}

AnsweredBox PressOkAndAnswerBox(HWND dialog) {
  AnsweredBox answered;
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // The dialog itself is visible and of the same window class as the box, so it has to be excluded
  // or it would be found at once.
  HWND box = WaitForDialogOf(::GetWindowThreadProcessId(dialog, nullptr), dialog, std::chrono::milliseconds(3000));
  if (box != nullptr) {
    answered.shown = true;
    answered.caption = WindowText(box);
    // Caption and text are read before the button is pressed, because the box is gone afterwards.
    answered.text = ItemText(box, 0xFFFF);
    PressButton(box, IDOK);
  }
  return answered;
}

DialogDriver::DialogDriver(std::function<void(HWND dialog)> steps, HWND except) {
  // Taken outside the lambda, where it is still the id of the thread that will show the dialog and
  // not of the helper.
  const DWORD threadId = ::GetCurrentThreadId();
  m_thread = std::thread([this, threadId, except, steps = std::move(steps)] {
    HWND dialog = WaitForDialogOf(threadId, except);
    if (dialog == nullptr) {
      return;
    }
    // A plain bool written on the helper thread; Join is what makes it ready for the creating
    // thread to read.
    m_found = true;
    steps(dialog);
  });
}

DialogDriver::~DialogDriver() { Join(); }

void DialogDriver::Join() {
  // The check makes a second call harmless, as when a test joins and the destructor joins again.
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

bool SaveScreenPng(const RECT& area, const std::wstring& path) { return win::SaveScreenAreaPng(area, path); }

}  // namespace qv::test
