#include "qvcleancore/autolayout/autolayout.h"

namespace qv {

void AutoLayout::SetUseFlagOnSelectedObjects() {}

void AutoLayout::RebuildSelectionFromUseFlag(std::vector<std::uint64_t>& recordedIds) { recordedIds.clear(); }

bool SkipUnwalkable(const ObjectList::value_type&, const char*) { return false; }

void AutoLayoutOptions::Read(dlg::AutoLayoutArgs&, const std::shared_ptr<IConfig>&) {}

void AutoLayoutOptions::Write(const dlg::AutoLayoutArgs&, const std::shared_ptr<IConfig>&) {}

}  // namespace qv
