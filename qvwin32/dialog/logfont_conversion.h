#pragma once

// The program's font record and the system's logical font map one to one;
// the font choosers convert both ways.

#include <windows.h>

#include "qvcleancore/fonts/font_description.h"

namespace qv::win {

// The face name goes to the ANSI code page, cut to the 31 characters a
// logical font holds.
LOGFONTA FontDescriptionToLogFont(const FontDescription& description);
// The face name comes back as UTF-8.
FontDescription LogFontToFontDescription(const LOGFONTA& font);

}  // namespace qv::win
