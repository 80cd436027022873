/*
 * Places key signatures, clefs and time signatures by asking the layout for coordinates and
 * turning each position into display objects. Key signatures and clefs make one object at the
 * object's own stave, while a time signature is repeated on the staves of its ruler. A position
 * that cannot be found is reported and leaves the result empty.
 */
#include "qvcore/display/scoreobjectdisplays.h"

#include "common/log.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"

namespace qv::score_displays {

Displays KeySigDisplays(const Placing& p) {
  Displays out;
  const Expected<int> x = p.AdjustedTickX();
  const Expected<int> y = p.StaveMiddleY();
  if (!PositionValid(x, y)) return out;
  const auto keySig = std::dynamic_pointer_cast<KeySig>(p.object);
  const geom::Point<int> at{*x, *y};
  // A real KeySig has its extents computed from its content; another object falls back to its
  // stored ones.
  const geom::Rect<int> extents = keySig ? bl::KeySigUtils::GetDisplayExtents(*keySig) : p.object->GetExtents();
  p.Make(out, at, p.ExtentsRect(at, extents), DisplayObjectType::KeySig, p.RulerOfTick());
  return out;
}

Displays ClefDisplays(const Placing& p) {
  Displays out;
  const Expected<int> x = p.ObjectTickX();
  const Expected<int> y = p.StaveMiddleY();
  if (!PositionValid(x, y)) return out;
  p.Make(out, {*x, *y}, p.ExtentsRect({*x, *y}), DisplayObjectType::Clef, p.RulerOfTick());
  return out;
}

Displays TimeSigDisplays(const Placing& p) {
  Displays out;
  const std::shared_ptr<Ruler> ruler = p.RulerOfTick();
  if (!ruler) return out;
  if (!p.object->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return out;
  }
  // One x serves all staves. If both mark types fail, the error logged is that of the second,
  // AnyLeft.
  const Expected<int> x = p.RulerX(*ruler, RuleMarkType::TimeSig, RuleMarkType::AnyLeft);
  if (!x) {
    LogError(x.error());
    return out;
  }
  // The first stave's object gets the main type and the later ones the extra type, so one score
  // object has a single main display.
  bool first = true;
  for (std::shared_ptr<Stave> stave = p.GetLayout().GetNextStaveInRuler(p.device, nullptr); stave;
       stave = p.GetLayout().GetNextStaveInRuler(p.device, stave)) {
    // With ruler top 100, screen offset 40, gap 10 and 3 spaces above, y is 100 + 40 + 10 * 5 =
    // 190.
    const int y = ruler->GetTop() + stave->GetScreenOffset() + p.Gap() * (stave->GetSpaceAbove() + 2);
    p.Make(out, {*x, y}, p.ExtentsRect({*x, y}), first ? DisplayObjectType::TimeSig : DisplayObjectType::TimeSigExtra,
           ruler);
    first = false;
  }
  return out;
}

}  // namespace qv::score_displays
