#include "qvcleancore/autolayout/autolayout.h"

namespace qv {

void AutoLayout::RemoveSelectedRests() {}

void AutoLayout::AddRests() {}

void AutoLayout::FillGapAfterChord(std::vector<std::shared_ptr<Note>>&, const std::shared_ptr<Note>&, const std::shared_ptr<Note>&) {}

void AutoLayout::FillGapWithRests(Tick, Tick, const std::shared_ptr<Track>&, const std::shared_ptr<Stave>&) {}

}  // namespace qv
