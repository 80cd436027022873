#pragma once

// The text forms of the context's state: how the state dump writes the page
// setup, the layout, the note names and lists, and the names under which the
// settings store where stave titles stand.

#include <string>
#include <vector>

#include "qvcleancore/context/iqvcontext.h"

namespace qv {

class Layout;
class NoteDurationNames;

// The page size and margins in the state dump's form: "paperSizeAsUnitMM
// (w, h) MmrginsAsUnitMM (l, t, r, b)" (the misspelt word belongs to it).
std::string PageSetupText(const PageSetup& setup);
// The layout's rulers in their text form, "(tick {}, {} y {}, {})", joined by
// ", ".
std::string LayoutToString(const Layout& layout);
// Each entry "{name} {ticks}", joined by ", ".
std::string NoteDurationNamesText(const NoteDurationNames& names);
// Where stave titles stand: "Above", "Below", "Left", "Disabled" for 0 to 3,
// empty for any other value; the reverse gives 3 for any other text.
std::string StaveTitlePositionName(int position);
int StaveTitlePositionFromName(const std::string& name);
// The elements separated by the separator.
std::string JoinStrings(const std::vector<std::string>& texts, const std::string& separator);

}  // namespace qv
