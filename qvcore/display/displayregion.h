#pragma once

// The display objects of regions: hairpins, octave lines, pedal lines,
// repeat brackets and multi-bar rests. A region on one system is shown by a
// whole piece (anchored at its start point) and a zero-size handle at its
// end point; a region over a system break by a start piece and an end piece.
// Grabbing a whole or start piece moves the region in time, to another stave
// and pitch; grabbing an end piece or the handle stretches it.
//
// Every piece draws between xl = left + L and xr = right - L of its
// rectangle (L the line gap), at the height of the point it is drawn at, in
// its track's colour for the device (the renderer's ink colour when the
// region has no track).

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/pen.h"
#include "qvcleancore/graphics/text_font.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/repeatcontinue.h"
#include "qvcleancore/objects/repeatregion.h"
#include "qvcore/display/displayobject.h"

namespace qv {

class ControlFlags;

class DisplayRegion : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;

  // Nothing without a score object or when it is hidden; else Draw at the
  // anchor.
  void Show(graphics::IRenderer& renderer) override;
  // The box of GetDragBox for the grabbed piece, in the highlight colour.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Opens the undo step "Move <name>" for the whole piece and
  // "Stretch <name>" for any other; nothing but the log line "attempting to
  // lock song" when the song has gone.
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // A whole or start piece moves the region to the drop's tick, the pitch
  // given and the drop's stave; an end piece or the handle moves its end to
  // the drop's tick (no closer to the start than the minimum span). Nothing
  // while the player plays or when the song has gone.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

  // Where the region would lie if dropped at the cursor with the piece of
  // type `part` grabbed, a line gap above and below the cursor's pitch: a
  // move keeps the region's length (at least the minimum span) from the
  // cursor's tick, up to the end of the cursor's system; a stretch runs
  // from the region's start (or the system's start when it began earlier)
  // to the cursor's tick. Empty when the cursor is off the score or outside
  // every system, when the song has gone ("attempting to lock song") and
  // when the system cannot place a tick (the error is logged).
  std::optional<geom::Rect<int>> GetDragBox(const CursorPos& cursor, int part) const;

 protected:
  // The values every piece draws from.
  struct Frame {
    int gap = 0;
    int left = 0;
    int right = 0;
    int xl = 0;
    int xr = 0;
    int y = 0;
    Colour colour;
    const DisplayIni* settings = nullptr;
    const ControlFlags* flags = nullptr;
    // The music font and its fallback at 4 line gaps.
    graphics::FontSpec font;
    graphics::FontSpec fallback;
    bool wholeOrStart = false;
    bool wholeOrEnd = false;
  };
  // False (nothing to draw) without a region, when neither the region nor
  // the display object has a context, and for an empty rectangle (the end
  // handle).
  bool MakeFrame(graphics::IRenderer& renderer, const RegionImpl* region, geom::Point<int> point, Frame& frame) const;
  // A solid pen of the colour, as wide as a setting in tenths of a
  // millimetre.
  static graphics::Pen SettingPen(const Colour& colour, int tenths);
  // The shapes the classes share, each a mirror pair: the wedge of the
  // hairpins, the pedal line below or above, the octave line below or above,
  // and the ending bracket closed or open.
  static void DrawHairpin(graphics::IRenderer& renderer, const Frame& frame, int gapTenths, int thicknessTenths,
                          bool opensRight);
  static void DrawPedalLine(graphics::IRenderer& renderer, const Frame& frame, bool above);
  static void DrawOctaveLine(graphics::IRenderer& renderer, const Frame& frame, bool above);
  static void DrawBracket(graphics::IRenderer& renderer, const Frame& frame, int numberToShow, int thicknessTenths,
                          bool leftDrop, bool rightDrop);
};

// The hairpins and pedal lines keep their region as its exact class, null
// when the score object is of another class (nothing is drawn then).
template <typename Region>
class ExactRegionDisplay : public DisplayRegion {
 public:
  ExactRegionDisplay(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                     std::shared_ptr<IMusicObjectBase> musicObject, DisplayObjectType type,
                     std::shared_ptr<Ruler> ruler, int index)
      : DisplayRegion(context, position, rect, std::move(musicObject), type, std::move(ruler), index),
        m_region(dynamic_cast<const Region*>(m_musicObject.get())) {}

 protected:
  // Not owned: the base holds the score object for the object's life.
  const Region* m_region;
};

// A wedge opening to the right.
class DisplayCrescendoRegion : public ExactRegionDisplay<CrescendoRegion> {
 public:
  using ExactRegionDisplay::ExactRegionDisplay;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

// A wedge opening to the left.
class DisplayDecrescendoRegion : public ExactRegionDisplay<DecrescendoRegion> {
 public:
  using ExactRegionDisplay::ExactRegionDisplay;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

// The pedal sign and a line a line gap below, closed by an upward hook.
class DisplayPedalRegion : public ExactRegionDisplay<PedalRegion> {
 public:
  using ExactRegionDisplay::ExactRegionDisplay;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

// The pedal sign and a line a line gap above, closed by a downward hook.
class DisplayPedalUpRegion : public ExactRegionDisplay<PedalUpRegion> {
 public:
  using ExactRegionDisplay::ExactRegionDisplay;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

// The octave sign and a dashed line a line gap below, closed by an upward
// hook. Drawn for a region of any class.
class DisplayLowOctaveRegion : public DisplayRegion {
 public:
  using DisplayRegion::DisplayRegion;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

// The octave sign and a dashed line a line gap above, closed by a downward
// hook. Drawn for a region of any class.
class DisplayHighOctaveRegion : public DisplayRegion {
 public:
  using DisplayRegion::DisplayRegion;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

// The ending bracket, closed at its end; the ending number 1 to 4 at its
// start.
class DisplayRepeatRegion : public DisplayRegion {
 public:
  using DisplayRegion::DisplayRegion;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

// The ending bracket left open at its end.
class DisplayRepeatContinue : public DisplayRegion {
 public:
  using DisplayRegion::DisplayRegion;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

// A heavy bar with an end stop at each end and the number of bars above.
// On paper only when its stave is the one stave printed.
class DisplayMultiBarRestRegion : public DisplayRegion {
 public:
  using DisplayRegion::DisplayRegion;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

}  // namespace qv
