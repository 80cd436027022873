#pragma once

// What the tools and dialogs ask of the main window without knowing it: the
// warning that the user may switch off, the plain error message, and the
// editor of an object.

#include <functional>
#include <string>

#include "qvcleancore/values/display_object_type.h"

namespace qv {

class IMusicObjectBase;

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

  // Opens the editor of the object (`part` is the display part that was
  // hit; 0 from tools and palettes). 0: the object has no editor; 1: the
  // user cancelled or nothing was changed; 2: the object was edited.
  virtual int EditObject(IMusicObjectBase& object, DisplayObjectType part) = 0;
};

}  // namespace qv
