#pragma once

// One lyric syllable under the notes: the syllable, the hyphen to the next
// syllable, a hyphen carried over from the system before, a verse number and
// an extender line. Dropping it moves it to another tick, verse line or
// stave ("Move Lyric").

#include "qvcleancore/objects/lyric.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

// The fields below are set by the display-object factory right after the
// object is made, and only read afterwards.
class DisplayLyric : public TypedDisplayObject<Lyric> {
 public:
  using TypedDisplayObject::TypedDisplayObject;

  // As the base, but a fault while drawing is logged, never thrown.
  void Show(graphics::IRenderer& renderer) override;
  // The text box moved to the pointer, while the pointer is over a stave.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Nothing without a font; the tick is unused.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // To the drop's tick, stave and the verse line under the pointer, as one
  // undo step opened only when the syllable really moves; nothing while the
  // song plays.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

  // Above 0, this number stands before the syllable.
  int m_verseNumber = 0;
  // The page x the extender line runs to; 0 for none.
  int m_extenderEnd = 0;
  // Leaves out the hyphen after a begin or middle syllable (the next
  // syllable lies in another system).
  bool m_suppressHyphen = false;
  // A hyphen before the syllable (it continues a word from the system
  // before).
  bool m_leadingHyphen = false;
};

}  // namespace qv
