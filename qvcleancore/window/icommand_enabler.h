#pragma once

// The state of one command's item (a menu item or a dialog control) as a
// command's enabler sees it: the platform makes one for every item of a
// popup menu about to open and hands it to the window's UpdateCommand, whose
// registered enabler sets the item's state through it. It lives only for
// that one call. User-interface thread only.

#include <string>

namespace qv {

class ICommandEnabler {
 public:
  virtual ~ICommandEnabler() = default;
  virtual void Enable(bool enabled) = 0;
  virtual void Check(bool checked) = 0;
  // Replaces the item's text (UTF-8), keeping its command id.
  virtual void SetText(const std::string& text) = 0;
  // The item's command id, except that the dialog ids 1 and 2 read as -1
  // and -2.
  virtual int GetCommandId() const = 0;
};

}  // namespace qv
