/*
 * Turns parts of the context's state into text and maps stave title positions to names and back.
 * The list forms build one string per element and leave the separators to JoinStrings. The page
 * setup is copied into a PageSize, so that one formatter serves both.
 */
#include "qvcore/qvcontext_state_text.h"

#include <array>

#include <fmt/format.h>

#include "qvcleancore/values/note_duration_names.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagesize.h"
#include "qvcore/layout/ruler.h"

namespace qv {

namespace context_state_text {
// The index of a name is its position value, so a changed order changes the result of both
// look-ups.
constexpr std::array<const char*, 4> kTitlePositionNames{"Above", "Below", "Left", "Disabled"};
}  // namespace context_state_text

std::string StaveTitlePositionName(int position) {
  using context_state_text::kTitlePositionNames;
  // A negative position fails the first test, before the cast could turn it into a huge index.
  return position >= 0 && position < 4 ? kTitlePositionNames[static_cast<std::size_t>(position)] : "";
}

int StaveTitlePositionFromName(const std::string& name) {
  using context_state_text::kTitlePositionNames;
  for (std::size_t i = 0; i < kTitlePositionNames.size(); ++i) {
    if (name == kTitlePositionNames[i]) {
      return static_cast<int>(i);
    }
  }
  return 3;
}

std::string JoinStrings(const std::vector<std::string>& texts, const std::string& separator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) {
      joined += separator;
    }
    joined += texts[i];
  }
  return joined;
}

std::string LayoutToString(const Layout& layout) {
  std::vector<std::string> rulers;
  for (const auto& ruler : layout.GetRulers()) {
    // Null rulers are dropped before the join, so they leave no empty element between two
    // separators.
    if (ruler != nullptr) {
      rulers.push_back(RulerText(*ruler));
    }
  }
  return JoinStrings(rulers, ", ");
}

std::string PageSetupText(const PageSetup& setup) {
  // The same text as the page size's.
  PageSize size;
  size.SetSize({setup.width, setup.height});
  size.SetMargins({setup.leftMargin, setup.topMargin, setup.rightMargin, setup.bottomMargin});
  return PageSizeText(size);
}

std::string NoteDurationNamesText(const NoteDurationNames& names) {
  std::vector<std::string> entries;
  for (const auto& entry : names) {
    entries.push_back(fmt::format("{} {}", entry.name, entry.ticks));
  }
  return JoinStrings(entries, ", ");
}

}  // namespace qv
