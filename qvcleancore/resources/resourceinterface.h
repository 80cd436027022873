#pragma once

// Texts of the program's string table by number, and the program's modal
// message dialog with texts given as strings or as string-table numbers.
//
// The class holds no state: the application context owns one and hands it
// out, and code that runs before the context exists makes its own on the
// stack. It reaches the platform through the services installed in
// resource_platform.h. With no string loader installed every text is empty;
// with no message dialog installed nothing is shown and the answer is 3, as
// for a dialog that cannot be shown. Both cases are logged as errors.
//
// It is never deleted through a pointer to a base, so it has no virtual
// destructor. User-interface thread only.

#include <string>
#include <string_view>

namespace qv {

class IWindow;

class ResourceInterface {
 public:
  // The name of a language resource module; it is not used, because the
  // texts always come from the program's own module.
  explicit ResourceInterface(std::string_view languageModule = {});

  // Show the message dialog owned by owner (null: no owner). buttons: 0 OK;
  // 1 OK, Cancel; 2 Yes, No; 3 Yes, No, Cancel. icon: 0 none, 1 information,
  // 2 warning, 3 error. Returns 0 OK, 1 Yes, 2 No, 3 Cancel or closed
  // otherwise. A number without a text shows an empty text or caption.
  virtual int ShowMessage(IWindow* owner, std::string_view text, std::string_view caption, int buttons, int icon);
  virtual int ShowMessage(IWindow* owner, std::string_view text, int captionId, int buttons, int icon);
  // Reads the caption before the text.
  virtual int ShowMessage(IWindow* owner, int textId, int captionId, int buttons, int icon);

  // The text with that number, cut to its first 1023 characters (the
  // string-table reader's buffer); empty when the number has no text.
  std::string GetString(int id) const;
};

// The first maxCharacters characters of a UTF-8 text; a byte that does not
// start a well-formed character counts as one character of its own, so a
// character is never split.
std::string CutToCharacters(std::string_view text, std::size_t maxCharacters);

}  // namespace qv
