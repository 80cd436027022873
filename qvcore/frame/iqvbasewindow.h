#pragma once

// What the tools and dialogs ask of the main window without knowing it: the
// warning that the user may switch off, and the plain error message.

#include <functional>
#include <string>

namespace qv {

class IQVBaseWindow {
 public:
  // 0: a question the user may switch off ("Don't show me this message
  // again"); 1: a plain error.
  enum CanDisableWarning { kCanDisable = 0, kCannotDisable = 1 };

  virtual ~IQVBaseWindow() = default;

  // True when the caller should go on. With kCanDisable: true at once when
  // `stillWanted` says the user switched the warning off; otherwise asks,
  // and when the user ticks the box, `store(false)` records it. Any other
  // kind shows the message and answers true.
  virtual bool ShowWarning(const std::string& message, CanDisableWarning kind, std::function<bool()> stillWanted,
                           std::function<void(bool)> store) = 0;
};

}  // namespace qv
