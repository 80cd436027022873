#pragma once

// The values of the select dialog: the beat range ("bar:beat:tick" texts)
// and whether the objects found join the current selection. The context
// keeps the last record used.

#include <string>

namespace qv::dlg {

struct SelectArgs {
  std::string lowBeat;
  std::string highBeat;
  bool addToExistingSelection = false;
};

}  // namespace qv::dlg
