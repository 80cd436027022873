#pragma once

// The one form in which the native document reader and writer report a
// failure: the program's text "Error {} {} {}" filled with "loading" or
// "saving" and two texts, logged at error level and, when the setting
// "Debug.ShowError" is on, shown in the program's message dialog.

#include <string>

namespace qv {

class IQVContext;

namespace native {

enum class ErrorKind : int { Loading = 0, Saving = 1 };

// Returns the button that closed the dialog, or 0 when none was shown.
int ReportFileError(IQVContext* context, ErrorKind kind, const std::string& first, const std::string& second);

// The text of a string-table entry through the context's resources.
std::string ResourceText(IQVContext* context, int id);

}  // namespace native
}  // namespace qv
