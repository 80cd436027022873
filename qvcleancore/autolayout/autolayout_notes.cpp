#include "qvcleancore/autolayout/autolayout.h"

namespace qv {

void AutoLayout::CollapseConsecutiveNotes(std::int32_t) {}

void AutoLayout::SplitOverlaps() {}

void AutoLayout::SplitPendingNotes(std::vector<std::shared_ptr<Note>>&, Tick) {}

}  // namespace qv
