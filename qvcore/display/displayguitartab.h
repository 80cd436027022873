#pragma once

// A guitar chord on a stave, shown as two display objects: the chord diagram
// (type GuitarTab) and the chord's name (type GuitarTabName). Dropping either
// moves the chord in tick, pitch and stave ("Move Guitar Chord"). The setting
// Tabs.ShowTabs hides every chord; Display.ShowTabBodies set to false hides
// every diagram.
//
// The chord definitions store their diagrams as single-byte cells made for
// a tab font no user has: code page 437 box drawing (179 a plain string
// piece, 213 to 184 the nut, 195, 197, 180 a fret line, 254 a fretted
// finger). The diagram is therefore drawn with plain lines: box-drawing
// cells as their strokes, block cells (fingers, barres) as filled boxes, and
// any other character (the "x" and "o" marks above the nut) as a letter of a
// standard face. Nothing depends on a font being installed, and printing
// draws the same strokes.

#include <cstdint>

#include "common/geom.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/text_font.h"
#include "qvcore/display/displayobject.h"

namespace qv {

class DisplayGuitarTab : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;

  // As the base, but a fault while drawing is logged, never thrown.
  void Show(graphics::IRenderer& renderer) override;
  // The chord's extents moved to the pointer, while the pointer is over a
  // stave.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // The diagram or the name, by the display type; the tick is unused.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // To the drop's tick and stave and the pitch the caller passes; nothing
  // while the song plays.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;
};

// The standard face in which the letters of a diagram, and the chord names
// of the old tab face, are drawn.
inline constexpr const char* kGuitarTabTextFace = "Arial";
// The face the chord definitions were made for; no user has it.
inline constexpr const char* kLegacyGuitarTabFace = "DUZ Guitar Tabs";

// The font a chord's name is drawn and measured in: the tab font as texts
// are drawn, with the standard face in place of the old tab face.
graphics::FontSpec GuitarTabNameFont(const FontDescription& tabFont);

// One cell of a diagram: its character drawn with its baseline-left corner
// at `baseline` in a cell `width` wide with rows `rowPitch` apart.
void DrawGuitarTabCell(graphics::IRenderer& renderer, std::uint8_t cell, geom::Point<int> baseline, int width,
                       int rowPitch, const Colour& colour);

}  // namespace qv
