#pragma once

// The message shown when a beam is refused.

#include <string>

namespace qv {

enum class BeamWarning : int;

// The user's text for the reason; "Those notes cannot be beamed." for a
// value outside the known reasons.
std::string BeamWarningText(BeamWarning warning);

}  // namespace qv
