/*
 * Reports placement failures for the display handlers: a missing coordinate becomes a warning and
 * a false result, an error becomes a line in the log.
 */
#include "qvcore/display/scoreobjectdisplays.h"

#include <string>

#include "common/debug.h"
#include "common/log.h"
#include "common/text_forms.h"

namespace qv::score_displays {

// Callers dereference x and y only after a true result; false tells them to give up on the object.
bool PositionValid(const Expected<int>& x, const Expected<int>& y) {
  if (x && y) return true;
  std::string message;
  if (!x) message += "x is not valid ";
  if (!y) message += "y is not valid";
  debug::Warn(__FILE__, __LINE__, "DisplayObjectFactory::CreateDisplayObjects", message);
  return false;
}

void LogError(const Error& error) { QV_LOG_ERROR("{}", ErrorText(error)); }

}  // namespace qv::score_displays
