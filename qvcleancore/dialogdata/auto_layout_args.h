#pragma once

// The options of the automatic layout, shared by the "Auto Layout" dialog,
// the run and the settings store (see AutoLayoutOptions). A default record
// holds the defaults the settings fall back to.

#include <cstdint>
#include <string>

#include "qvcleancore/dialogdata/combo_items.h"

namespace qv::dlg {

struct AutoLayoutArgs {
  bool concatenateNotes = true;
  bool audioQuantise = false;
  bool visualQuantise = true;
  bool autoResolution = true;
  std::string resolution;  // a note-duration name; empty for none
  std::int32_t dotsOrTiesIndex = 0;
  std::int32_t staccatoIndex = 0;
  bool autoSplit = true;
  bool autoRest = true;
  bool autoClef = true;
  bool autoOrient = true;
  bool autoFlip = true;
  bool autoAccident = true;
  bool autoBeam = true;
  // The dialog's resolution box: the note-length names, the saved
  // resolution selected. Not kept in the settings.
  ComboItems resolutions;
};

}  // namespace qv::dlg
