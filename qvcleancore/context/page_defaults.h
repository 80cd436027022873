#pragma once

// A new context's line gap and printed page (A4 with margins of 25 mm, in
// 1/50 mm), which a document's header holds until the user changes them.

#include "qvcleancore/context/iqvcontext.h"

namespace qv {

inline constexpr int kDefaultLineGap = 100;
inline constexpr PageSetup kDefaultPageSetup{10500, 14850, 1250, 1250, 1250, 1250};

}  // namespace qv
