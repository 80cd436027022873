#include "qvcleancore/autolayout/autolayout.h"

namespace qv {

void AutoLayout::AutoAccidentals() {}

void AutoLayout::AutoBeams() {}

Tick AutoLayout::BeamGroupStart(Tick tick) const { return tick; }

void AutoLayout::BeamPendingNotes(std::vector<std::shared_ptr<Note>>&) {}

}  // namespace qv
