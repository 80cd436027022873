#pragma once

// The two platform services behind ResourceInterface: reading a text of the
// program's string table by number, and showing the program's modal message
// dialog. Portable code cannot reach either itself, so the platform layer
// installs them once at start-up (the Windows layer installs its string-table
// reader and message dialog) and every ResourceInterface, including the ones
// made on the stack before the application context exists, uses whatever is
// installed. Tests install their own (a loader over a map, a scripted
// answerer) and put the previous one back when they finish.
//
// Installing and calling are locked, but the services themselves run
// outside the lock: a message dialog that runs its own message loop may call
// back into them.

#include <functional>
#include <string>

namespace qv {

class IWindow;

// The text with that number; empty when the number has no text.
using ResourceStringLoader = std::function<std::string(int id)>;

// Shows the message dialog owned by owner (null: no owner) with the text,
// the caption, the button set (0 OK; 1 OK, Cancel; 2 Yes, No; 3 Yes, No,
// Cancel) and the icon (0 none, 1 information, 2 warning, 3 error). Returns
// 0 OK, 1 Yes, 2 No, 3 Cancel or closed otherwise.
using MessageDialogFunction =
    std::function<int(IWindow* owner, const std::string& text, const std::string& caption, int buttons, int icon)>;

// Install a service and return the one installed before (empty at first).
// Installing an empty function removes the service.
ResourceStringLoader SetResourceStringLoader(ResourceStringLoader loader);
MessageDialogFunction SetMessageDialog(MessageDialogFunction dialog);

// Copies of the installed services; empty when none is installed.
ResourceStringLoader CurrentResourceStringLoader();
MessageDialogFunction CurrentMessageDialog();

}  // namespace qv
