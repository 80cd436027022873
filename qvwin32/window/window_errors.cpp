/*
 * Keeps one handler for the whole process and gives it the text of the exception in flight; the
 * log takes over when none is set or one is already running.
 */
#include "qvwin32/window/window_errors.h"

#include <exception>
#include <utility>

#include "common/log.h"

namespace qv::win {
namespace {

WindowErrorHandler& InstalledHandler() {
  static WindowErrorHandler handler;
  return handler;
}

std::string CurrentExceptionText() {
  try {
    // Rethrowing reveals the exception's type; with none being handled, this would end the
    // program.
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

WindowErrorHandler SetWindowErrorHandler(WindowErrorHandler handler) {
  return std::exchange(InstalledHandler(), std::move(handler));
}

void ReportCurrentException() {
  static bool reporting = false;
  const std::string text = CurrentExceptionText();
  // A copy, so a handler that installs another does not destroy itself while running.
  const WindowErrorHandler handler = InstalledHandler();
  if (!handler || reporting) {
    QV_LOG_CRITICAL("unhandled exception in the message loop: {}", text);
    return;
  }
  reporting = true;
  try {
    handler(text);
  } catch (...) {
    QV_LOG_ERROR("the error handler failed while reporting: {}", text);
  }
  reporting = false;
}

}  // namespace qv::win
