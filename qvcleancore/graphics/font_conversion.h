#pragma once

// The font request with which texts held as a FontDescription (lyrics, page
// texts) are measured and drawn.

#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/graphics/text_font.h"

namespace qv::graphics {

// The face name; the height as the size (a cell height: size unit 1); bold
// for a weight of 700 or more; italic when the italic byte is not 0; the
// symbol character set when the character-set byte is 2.
FontSpec ToFontSpec(const FontDescription& description);

}  // namespace qv::graphics
