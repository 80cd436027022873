#pragma once

// One glyph of the music font on a stave: an ornament sign, a dynamic or a
// rest (rests are ornaments with rest codes). It is dragged like a note and
// its drop moves it in tick, pitch and stave ("Move Ornament").

#include "qvcleancore/objects/ornament.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

// Keeps the ornament's symbol as it was when the display object was made: a
// changed symbol shows once the display list makes the object again.
class DisplayOrnament : public TypedDisplayObject<Ornament> {
 public:
  DisplayOrnament(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                  std::shared_ptr<IMusicObjectBase> musicObject, DisplayObjectType type, std::shared_ptr<Ruler> ruler,
                  int index);
  SymbolIndex GetCharCode() const { return m_charCode; }

  // As the base, but a fault while drawing is logged, never thrown.
  void Show(graphics::IRenderer& renderer) override;
  // Nothing: the drag's feedback is DragWithPitch.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // The ornament where it would land, drawn by the dragger.
  void DragWithPitch(graphics::IRenderer& renderer, const CursorPos& cursor, int dragType) override;
  // The glyph at the point moved by the map's offset of the symbol, in
  // percent of the glyph's size.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // To the drop's tick and stave and the pitch the caller passes; nothing
  // while the song plays.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

 private:
  SymbolIndex m_charCode;
};

}  // namespace qv
