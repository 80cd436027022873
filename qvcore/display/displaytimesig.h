#pragma once

// A time signature on the page (on the first stave of a system, and again
// on every further stave): stacked music-font digits, or the common-time
// and cut-time symbols; a box over the stave under the pointer while it is
// dragged, and the move to the drop's tick.

#include <string>

#include "qvcleancore/graphics/pen.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

struct MusicSymbolFonts;

class DisplayTimeSig : public TypedDisplayObject<TimeSig> {
 public:
  using TypedDisplayObject::TypedDisplayObject;

  // The numerator's baseline at the point, the denominator's two line gaps
  // lower; the tick is not used.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // Where the pointer is on a stave: a box two gaps wide over that stave's
  // five lines, from the pointer's x.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Opens "Move Time Signature".
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // Moves the time signature to the drop's tick; never the song's first one
  // (tick 0), and nothing while playing.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

  // Each character of the text as the symbol of its character code, `advance`
  // apart, the row centred about the point's x.
  static void DrawTimeSigDigits(graphics::IRenderer& renderer, const std::string& text, geom::Point<int> point,
                                int advance, const MusicSymbolFonts& fonts, const graphics::Pen& pen);
};

}  // namespace qv
