#pragma once

// One of the song's four play and record markers, shown on the screen only
// as a music-font mark, and moved by a drag ("Move Marker") even while the
// song plays.

#include "qvcleancore/objects/playmarker.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayPlayMarker : public TypedDisplayObject<PlayMarker> {
 public:
  DisplayPlayMarker(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                    std::shared_ptr<IMusicObjectBase> musicObject, DisplayObjectType type, std::shared_ptr<Ruler> ruler,
                    int index);
  // 34 record from, 35 record to, 36 play from, 37 play to, as the marker
  // was when the display object was made.
  int GetCharCode() const { return m_charCode; }

  // A line down the system at the pointer with a flag at its top: to the
  // right for the "from" markers, to the left for the "to" markers.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Nothing on a printer or metafile.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // Places the marker at the drop tick, or takes it off (-1) when the
  // pointer lies left or right of the system; nothing when no system holds
  // the drop tick.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

 private:
  int m_charCode;
};

}  // namespace qv
