#pragma once

// What the user hears when two notes may not be joined: the tie, slur and
// tuplet findings and the beam findings turned into messages, and three tie
// findings into questions ("... Tie anyway?") that the user can switch off
// for good through a setting, after which the answer is yes.
//
// A handler is made for one join operation from the tool's context and its
// warning callback, and answers whether the join goes on.

#include <functional>
#include <string>

#include "qvcleancore/notes/tieoperations.h"
#include "qvcore/tools/musictoolbase.h"

namespace qv {

class IQVCoreContext;

// The user's text of a tie finding; empty for a value outside the known ones.
std::string TieWarningText(TieWarning warning);
// The settings key that switches the question off; empty for the findings
// that are plain errors.
std::string TieWarningSettingKey(TieWarning warning);

// Errors are shown and refuse; questions are asked (unless their setting is
// false, which answers yes) and the answer decides; unknown values refuse
// silently.
TieOperations::TieHandler MakeTieWarningHandler(IQVCoreContext* context, const ToolWarningCallback& warning);
// Every beam finding is shown and refuses.
TieOperations::BeamHandler MakeBeamWarningHandler(IQVCoreContext* context, const ToolWarningCallback& warning);

}  // namespace qv
