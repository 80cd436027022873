#pragma once

// C++ exceptions never unwind through the system's window-message code: every
// window and dialog procedure of the platform layer catches what a program
// window's handler throws and hands its text to the program's error handler,
// then answers the message as failed. The message loop installs the handler
// that logs and shows the error; until one is installed the error is logged.

#include <functional>
#include <string>

namespace qv::win {

using WindowErrorHandler = std::function<void(const std::string& text)>;

// Installs the handler; returns the one installed before. User-interface
// thread only.
WindowErrorHandler SetWindowErrorHandler(WindowErrorHandler handler);

// Call inside a catch block: reports the exception being handled. A report
// made while another is being shown (a handler that shows a message box runs
// a message loop) is only logged.
void ReportCurrentException();

// Runs the handler body; an exception is reported and `onError` returned.
template <typename Result, typename Body>
Result CallGuarded(Result onError, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    ReportCurrentException();
    return onError;
  }
}

}  // namespace qv::win
