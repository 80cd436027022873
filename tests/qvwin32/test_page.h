#pragma once

// A small page of music drawn through any renderer: a title, a treble and a
// bass stave joined by a brace with clefs, a time signature, notes with
// stems, accidentals, a ledger line, a beam, bar lines, a dynamic and a
// label. The tests draw it to compare renderers and write it as a picture.

#include <string>

#include "common/geom.h"
#include "qvcleancore/graphics/irenderer.h"

namespace qv::test {

// Draws the page at its natural size (stave spaces of 10 units) from the
// top-left corner; the label names the renderer under the title.
void DrawTestPage(graphics::IRenderer& renderer, geom::Size<int> size, bool withLabel,
                  const std::string& label = std::string());

}  // namespace qv::test
