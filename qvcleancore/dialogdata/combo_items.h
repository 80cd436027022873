#pragma once

// The content of a combo box as dialogs exchange it with their window peer:
// the item texts (UTF-8) and the selected index (-1 for none).

#include <string>
#include <vector>

namespace qv {

struct ComboItems {
  std::vector<std::string> items;
  int selected = -1;
  bool operator==(const ComboItems&) const = default;
};

}  // namespace qv
