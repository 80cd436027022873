#include "qvcleancore/autolayout/autolayout.h"

namespace qv {

void AutoLayout::AutoOrientation() {}

void AutoLayout::AutoHeadFlip() {}

void AutoLayout::FlipChordHeads(std::vector<std::shared_ptr<Note>>&) {}

void AutoLayout::AutoBeamOrientation() {}

}  // namespace qv
