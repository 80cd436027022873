#include "qvcleancore/autolayout/autolayout.h"

namespace qv {

void AutoLayout::AutoClef() {}

}  // namespace qv
