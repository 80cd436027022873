#pragma once

// The record of the "Edit Selected Lyrics" dialog: what to apply to every
// selected lyric. An empty text and an unset optional leave the lyrics' own
// values ("Leave alone").

#include <optional>
#include <string>

#include "qvcleancore/fonts/font_description.h"

namespace qv::dlg {

struct SelectedLyricsArgs {
  std::string staveName;
  std::string trackName;
  std::optional<int> alignment;  // a TextAlignment value
  std::string text;
  std::optional<int> yPosition;  // the line, counted from the stave's middle
  std::optional<double> xOffset;  // in the user's active units
  std::optional<FontDescription> font;
};

}  // namespace qv::dlg
