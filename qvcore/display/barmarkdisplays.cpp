#include "qvcore/display/scoreobjectdisplays.h"

#include "common/log.h"
#include "qvcleancore/objects/jumpimpl.h"
#include "qvcleancore/song/isong.h"

namespace qv::score_displays {

namespace barmarkdisplays_detail {

// One object per shown stave of the system at x, each around its stave's
// middle line: the first with the mark's own code, the others with its
// extra code; a stave joined to the one above reaches up to that stave's
// bottom line, so that the bar line is drawn and hit across the gap.
void PlaceOnEveryStave(const Placing& p, Displays& out, const Ruler& ruler, int x, DisplayObjectType first,
                       DisplayObjectType extra, int halfWidth, Tick tick) {
  const Layout& layout = p.GetLayout();
  const IQVContext* markContext = p.object->GetContext();
  const int gap = markContext ? markContext->GetLineGap() : p.Gap();
  const std::shared_ptr<Ruler> tickRuler = layout.GetRulerOfTick(tick);
  bool isFirst = true;
  for (std::shared_ptr<Stave> stave = layout.GetNextStaveInRuler(p.device, nullptr); stave;
       stave = layout.GetNextStaveInRuler(p.device, stave)) {
    const int y = ruler.GetTop() + stave->GetScreenOffset() + gap * (stave->GetSpaceAbove() + 2);
    int top = y - 2 * gap;
    if (!isFirst && stave->IsJoinedToLast() && layout.HasPreviousStaveInRuler(p.device, stave)) {
      const int d = layout.GetGapToPreviousStave(p.device, stave);
      if (d != 0) top = y - d + 2 * gap;
    }
    p.Make(out, {x, y}, {x - halfWidth, top, x + halfWidth, y + 2 * gap}, isFirst ? first : extra, tickRuler);
    isFirst = false;
  }
}

}  // namespace barmarkdisplays_detail

using namespace barmarkdisplays_detail;

Displays JumpDisplays(const Placing& p) {
  Displays out;
  const auto jump = std::dynamic_pointer_cast<JumpImpl>(p.object);
  if (!jump) return out;
  if (!p.object->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return out;
  }
  const std::shared_ptr<Ruler> ruler = p.RulerOfTick();
  if (!ruler) return out;
  const Tick tick = p.GetTick();
  const int gap = p.Gap();
  Expected<int> x = Fail(Error("no x"));
  if (tick == ruler->GetStartTick()) {
    // At the very start of a system: two and a half gaps before its
    // rightmost mark.
    x = ruler->GetXOfTick(tick, RuleMarkType::AnyRight, Snap::On);
    if (!x) return out;
    x = *x + (-5 * gap) / 2;
  } else {
    // A mark one tick before a bar line stands on that bar line.
    x = ruler->GetXOfTick(tick + 1, RuleMarkType::Bar, Snap::On);
    if (!x) x = ruler->GetXOfTick(tick, RuleMarkType::Bar, Snap::On);
    if (!x) x = ruler->GetXOfTick(tick, RuleMarkType::AnyLeft, Snap::On);
    if (!x) return out;
  }
  PlaceOnEveryStave(p, out, *ruler, *x, jump->GetDisplayType(), jump->GetExtraDisplayType(), (3 * gap) / 2, tick);
  return out;
}

// An end mark one tick before its system's end is shown at the end. The
// mark itself stays where the user put it: building the page never edits
// the song.
Displays EndOfSongDisplays(const Placing& p) {
  Displays out;
  const std::shared_ptr<Ruler> ruler = p.GetLayout().GetRulerOfTick(p.GetTick() - 1);
  if (!ruler) {
    QV_LOG_ERROR("failed GetRulerFromTick(GetTick() - 1)");
    return out;
  }
  Tick tick = p.GetTick();
  if (tick == ruler->GetEndTick() - 1) tick = ruler->GetEndTick();
  Expected<int> x = ruler->GetXOfTick(tick, RuleMarkType::Bar, Snap::On);
  if (!x) x = ruler->GetXOfTick(tick, RuleMarkType::AnyLeft, Snap::On);
  if (!x) {
    LogError(x.error());
    return out;
  }
  PlaceOnEveryStave(p, out, *ruler, *x, DisplayObjectType::EndOfSong, DisplayObjectType::EndOfSongExtra, p.Gap(), tick);
  return out;
}

}  // namespace qv::score_displays
