// The display objects of each kind of score object: the dispatch by kind,
// the placement rules the kinds share and the kinds that stand at one tick
// with one or two display objects.

#include <cmath>
#include <string>
#include <vector>

#include "common/debug.h"
#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_utils.h"
#include "qvcleancore/graphics/font_conversion.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/jumpimpl.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midieventimpl.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/regionimpl.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaybeam.h"
#include "qvcore/display/connectordisplayobjects.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/displayguitartab.h"
#include "qvcore/display/displaylyric.h"
#include "qvcore/display/displaytempo.h"
#include "qvcore/display/notedisplayobjects.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"

namespace qv {
namespace scoreobject_displays_detail {

using Displays = std::vector<DisplayablePtr>;
using graphics::OutputDeviceType;

struct Placing {
  IQVCoreContext* context;
  const std::shared_ptr<IMusicObjectBase>& object;
  OutputDeviceType device;

  const Layout& GetLayout() const { return *context->GetLayout(); }
  int Gap() const { return context->GetLineGap(); }
  Tick GetTick() const { return object->GetTick(); }
  std::shared_ptr<const Stave> GetStave() const { return std::dynamic_pointer_cast<const Stave>(object->GetStave()); }
  std::shared_ptr<Ruler> RulerOfTick() const { return GetLayout().GetRulerOfTick(GetTick()); }
  RuleMarkType MarkType() const {
    const auto* base = dynamic_cast<const MusicObjectBase*>(object.get());
    return static_cast<RuleMarkType>(base ? base->GetSpace() : 1);
  }
  int XAdjust() const {
    const auto* base = dynamic_cast<const MusicObjectBase*>(object.get());
    return base ? base->GetXAdjust() : 0;
  }

  Expected<int> ObjectTickX() const { return GetLayout().GetXOfTick(GetTick(), MarkType(), Snap::On); }
  Expected<int> AdjustedTickX() const {
    Expected<int> x = ObjectTickX();
    if (!x) return x;
    return *x + XAdjust();
  }
  Expected<int> MiddleLineY(bool useClefAtTick) const {
    Expected<geom::Point<int>> point =
        GetLayout().CalcPosition(device, GetTick(), -1, GetStave(), RuleMarkType::AnyRight, useClefAtTick);
    if (!point) return Fail(std::move(point).error());
    return point->y;
  }
  Expected<int> StaveMiddleY() const { return MiddleLineY(true); }
  Expected<int> DisplayPitchY() const {
    Expected<int> y = MiddleLineY(false);
    if (!y) return y;
    return *y - static_cast<int>(std::lround(Gap() * (object->GetPitch() - 35) * 0.5));
  }
  int RulerTopGapY() const { return GetLayout().GetRulerTopOfTick(GetTick()) + Gap(); }
  // The ruler's x of the tick for the first mark type, else for the second.
  Expected<int> RulerX(const Ruler& ruler, RuleMarkType first, RuleMarkType second) const {
    Expected<int> x = ruler.GetXOfTick(GetTick(), first, Snap::On);
    if (x) return x;
    return ruler.GetXOfTick(GetTick(), second, Snap::On);
  }
  geom::Rect<int> ExtentsRect(geom::Point<int> at, const geom::Rect<int>& e) const {
    return {at.x + e.left, at.y + e.top, at.x + e.right, at.y + e.bottom};
  }
  geom::Rect<int> ExtentsRect(geom::Point<int> at) const { return ExtentsRect(at, object->GetExtents()); }
  void Make(Displays& out, geom::Point<int> at, const geom::Rect<int>& rect, DisplayObjectType type,
            const std::shared_ptr<Ruler>& ruler) const {
    out.push_back(DisplayObjectFactory::CreateDisplayObject(context, at, rect, object, type, ruler, -1));
  }
};

// One warning from an x part and a y part: "x is not valid " and
// "y is not valid" run together when both are missing.
bool PositionValid(const Expected<int>& x, const Expected<int>& y) {
  if (x && y) return true;
  std::string message;
  if (!x) message += "x is not valid ";
  if (!y) message += "y is not valid";
  debug::Warn(__FILE__, __LINE__, "DisplayObjectFactory::CreateDisplayObjects", message);
  return false;
}

void LogError(const Error& error) { QV_LOG_ERROR("{}", ErrorText(error)); }

Displays KeySigDisplays(const Placing& p) {
  Displays out;
  const Expected<int> x = p.AdjustedTickX();
  const Expected<int> y = p.StaveMiddleY();
  if (!PositionValid(x, y)) return out;
  const auto keySig = std::dynamic_pointer_cast<KeySig>(p.object);
  const geom::Point<int> at{*x, *y};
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
  const Expected<int> x = p.RulerX(*ruler, RuleMarkType::TimeSig, RuleMarkType::AnyLeft);
  if (!x) {
    LogError(x.error());
    return out;
  }
  bool first = true;
  for (std::shared_ptr<Stave> stave = p.GetLayout().GetNextStaveInRuler(p.device, nullptr); stave;
       stave = p.GetLayout().GetNextStaveInRuler(p.device, stave)) {
    const int y = ruler->GetTop() + stave->GetScreenOffset() + p.Gap() * (stave->GetSpaceAbove() + 2);
    p.Make(out, {*x, y}, p.ExtentsRect({*x, y}), first ? DisplayObjectType::TimeSig : DisplayObjectType::TimeSigExtra,
           ruler);
    first = false;
  }
  return out;
}

Displays TempoDisplays(const Placing& p) {
  Displays out;
  if (p.device != OutputDeviceType::Screen) return out;
  const Expected<int> x = p.ObjectTickX();
  if (!x) {
    debug::Warn(__FILE__, __LINE__, "DisplayObjectFactory::CreateDisplayObjects", "x is not valid ");
    return out;
  }
  const geom::Point<int> at{*x, p.RulerTopGapY()};
  // It is hit within its extents but repainted wherever it inks.
  p.Make(out, at, DisplayTempo::InkArea(at, p.Gap(), p.object->GetExtents()), DisplayObjectType::Tempo,
         p.RulerOfTick());
  out.back()->SetHitRect(p.ExtentsRect(at));
  return out;
}

// Events with data are shown on the screen only, and only those the
// Display.MidiEvents setting admits: above 127 all of them, 0 to 127 the
// plain events whose first byte it names.
bool EventAdmitted(const Placing& p, const EventImpl& event) {
  const EventImpl::Data& data = event.GetData();
  if (data.empty()) return true;
  if (p.device != OutputDeviceType::Screen) return false;
  const int setting = p.context->GetDisplayIni().midiEvents;
  if (p.object->GetObjectType() == ObjectType::Event) {
    return setting >= 0 && (setting > 127 || setting == static_cast<int>(data.front()));
  }
  return setting > 127;
}

Displays EventDisplays(const Placing& p) {
  Displays out;
  const auto event = std::dynamic_pointer_cast<EventImpl>(p.object);
  if (!event || !EventAdmitted(p, *event)) return out;
  const Expected<int> x = p.ObjectTickX();
  if (!x) {
    LogError(x.error());
    return out;
  }
  const geom::Point<int> at{*x, p.RulerTopGapY()};
  p.Make(out, at, p.ExtentsRect(at), event->GetDisplayType(), p.RulerOfTick());
  return out;
}

// Play markers and custom spaces stand at the bar line of their tick, else
// at its rightmost mark.
Displays AtBarDisplays(const Placing& p, DisplayObjectType type) {
  Displays out;
  const std::shared_ptr<Ruler> ruler = p.RulerOfTick();
  if (!ruler) return out;
  const Expected<int> x = p.RulerX(*ruler, RuleMarkType::Bar, RuleMarkType::AnyRight);
  if (!x) {
    LogError(x.error());
    return out;
  }
  const geom::Point<int> at{*x, p.RulerTopGapY()};
  p.Make(out, at, p.ExtentsRect(at), type, ruler);
  return out;
}

bool LayoutMarksShown(const Placing& p) {
  return p.device == OutputDeviceType::Screen && p.context->GetDisplayIni().layoutMarks != 0;
}

Displays PadDisplays(const Placing& p) {
  Displays out;
  if (!LayoutMarksShown(p)) return out;
  const std::shared_ptr<Ruler> ruler = p.RulerOfTick();
  if (!ruler) return out;
  const Expected<int> x1 = ruler->GetXOfTick(p.GetTick(), RuleMarkType::AnyLeft, Snap::On);
  const Expected<int> x2 = ruler->GetXOfTick(p.GetTick(), RuleMarkType::AnyRight, Snap::On);
  if (!x1 || !x2) {
    LogError(!x1 ? x1.error() : x2.error());
    return out;
  }
  const int y = p.RulerTopGapY();
  p.Make(out, {*x1, y}, p.ExtentsRect({*x1, y}), DisplayObjectType::Pad, ruler);
  p.Make(out, {*x2, y}, p.ExtentsRect({*x2, y}), DisplayObjectType::PadEnd, ruler);
  return out;
}

Displays OrnamentDisplays(const Placing& p) {
  Displays out;
  Expected<int> x = p.ObjectTickX();
  if (x) x = *x + p.XAdjust();
  const Expected<int> y = p.DisplayPitchY();
  if (!PositionValid(x, y)) return out;
  QV_LOG_INFO("y {}", *y);
  p.Make(out, {*x, *y}, p.ExtentsRect({*x, *y}), DisplayObjectType::Ornament, p.RulerOfTick());
  return out;
}

Displays SymbolDisplays(const Placing& p) {
  Displays out;
  const Expected<int> x = p.ObjectTickX();
  const Expected<int> y = p.DisplayPitchY();
  if (!y || !x) {
    LogError(!y ? y.error() : x.error());
    return out;
  }
  const geom::Rect<int> extents = p.object->GetExtents();
  if (extents.left == extents.right && extents.top == extents.bottom) return out;
  p.Make(out, {*x, *y}, p.ExtentsRect({*x, *y}, extents), DisplayObjectType::Symbol, p.RulerOfTick());
  return out;
}

// 0 every page, -1 odd pages, -2 even pages, -3 all but the first, n page n.
bool TextOnPage(int rule, int page) {
  switch (rule) {
    case 0: return true;
    case -1: return page % 2 == 1;
    case -2: return page % 2 == 0;
    case -3: return page > 1;
    default: return rule > 0 && rule == page;
  }
}

Displays TextDisplays(const Placing& p) {
  Displays out;
  const auto text = std::dynamic_pointer_cast<Text>(p.object);
  if (!text) return out;
  const IQVContext* textContext = text->GetContext();
  const int page = (textContext ? textContext : p.context)->GetCurrentPage();
  if (!TextOnPage(text->GetOnPages(), page)) return out;
  const std::optional<std::int32_t> x = text->GetWhereX();
  const std::optional<std::int32_t> y = text->GetWhereY();
  if (!x || !y) {
    QV_LOG_ERROR("{}", !x ? "text has no page x" : "text has no page y");
    return out;
  }
  if (*x < 0 || *y < 0) return out;
  p.Make(out, {*x, *y}, p.ExtentsRect({*x, *y}), DisplayObjectType::Text, nullptr);
  return out;
}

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
  PlaceOnEveryStave(p, out, *ruler, *x, DisplayObjectType::EndOfSong, DisplayObjectType::EndOfSongExtra, p.Gap(),
                    tick);
  return out;
}

// A sung syllable at the beginning or in the middle of a word: a hyphen
// follows it.
bool NeedsHyphen(const LyricImpl& syllable) {
  return syllable.GetObjectType() == ObjectType::Lyric &&
         (syllable.GetSyllabic() == Syllabic::Begin || syllable.GetSyllabic() == Syllabic::Middle);
}

Displays LyricDisplays(const Placing& p) {
  Displays out;
  const auto lyric = std::dynamic_pointer_cast<LyricImpl>(p.object);
  if (!lyric) return out;
  const Expected<int> x = p.ObjectTickX();
  const Expected<int> y = p.DisplayPitchY();
  if (!PositionValid(x, y)) return out;
  const Layout& layout = p.GetLayout();
  const std::shared_ptr<Ruler> ruler = p.RulerOfTick();
  geom::Rect<int> ext = p.object->GetExtents();
  const int halfGap = p.Gap() / 2;

  // Verse numbers from the second verse: on the first syllable of the line,
  // or with the mode "All" on the first in each system.
  int mode = 1;
  if (const auto song = p.object->GetSong().lock()) {
    if (const SongProperties* properties = song->GetSongProperties()) mode = properties->verseNumberType;
  }
  const int number = lyric->GetLineNumber();
  bool verseNumber = false;
  if (mode != 0 && number > 1) {
    verseNumber = (mode == 2 && ruler) ? lyric->IsFirstSince(ruler->GetStartTick()) : lyric->IsFirstOnLine();
  }
  if (verseNumber) ext.left -= lyric->GetVerseNumberWidth(number);

  // A word broken over a system break: its hyphen opens this system.
  bool leadingHyphen = false;
  if (const auto prev = lyric->GetPreviousSyllable();
      prev && NeedsHyphen(*prev) && layout.GetRulerOfTick(prev->GetTick()) != ruler) {
    leadingHyphen = true;
    ext.left -= halfGap + lyric->GetHyphenWidth();
  }

  const auto next = lyric->GetNextSyllable();
  const bool nextHere = next && layout.GetRulerOfTick(next->GetTick()) == ruler;
  int extenderEnd = 0;
  bool noTrailingHyphen = false;
  if (lyric->GetExtend()) {
    std::optional<int> endX;
    bool noEnd = false;
    if (nextHere) {
      const auto* nextBase = static_cast<const MusicObjectBase*>(next.get());
      const Expected<int> nx =
          layout.GetXOfTick(next->GetTick(), static_cast<RuleMarkType>(nextBase->GetSpace()), Snap::On);
      if (nx) {
        endX = *nx + next->GetTextLeft();
      } else {
        noEnd = true;
      }
    }
    if (const std::optional<Tick> e = lyric->GetExtenderEnd(); e && layout.GetRulerOfTick(*e) == ruler) {
      const Expected<int> ex = layout.GetXOfTick(*e, p.MarkType(), Snap::On);
      if (ex) {
        endX = endX ? std::min(*endX, *ex) : *ex;
        noEnd = false;
      }
    }
    std::optional<int> end;
    if (endX) {
      end = *endX - halfGap;
    } else if (!noEnd && ruler) {
      end = ruler->GetRightXPos() - halfGap;
    }
    if (end && *end > *x) {
      extenderEnd = *end;
      ext.right = *end - *x;
    }
  } else if (next && !nextHere) {
    noTrailingHyphen = NeedsHyphen(*lyric);
  }

  const geom::Point<int> at{*x, *y};
  p.Make(out, at, p.ExtentsRect(at, ext), DisplayObjectType::Lyric, ruler);
  if (auto display = std::dynamic_pointer_cast<DisplayLyric>(out.back())) {
    if (verseNumber) display->m_verseNumber = number;
    if (extenderEnd > 0) display->m_extenderEnd = extenderEnd;
    display->m_suppressHyphen = noTrailingHyphen;
    display->m_leadingHyphen = leadingHyphen;
  }
  // Only the syllable's text is hit, not its number, hyphens or extender.
  out.back()->SetHitRect(p.ExtentsRect(at, lyric->GetTextRect()));
  return out;
}

// Two pieces: within one system the whole region and its end point; over a
// system break a start piece to the printable area's right edge and an end
// piece from the end system's start. Systems in between show nothing.
Displays RegionDisplays(const Placing& p) {
  Displays out;
  const auto region = std::dynamic_pointer_cast<RegionImpl>(p.object);
  if (!region) return out;
  if (const Expected<int> adjusted = p.AdjustedTickX(); !adjusted) {
    LogError(adjusted.error());
    return out;
  }
  Expected<geom::Point<int>> at = p.GetLayout().CalcPosition(p.device, p.GetTick(), p.object->GetPitch(),
                                                             p.GetStave(), RuleMarkType::AnyRight, false);
  if (!at) {
    LogError(at.error());
    return out;
  }
  const int y = at->y;
  const int gap = p.Gap();
  int rightEdge = 0;
  if (const IPageSize* page = p.context->GetPageSize()) rightEdge = page->GetSize().width - page->GetMargins().right;
  const Tick tick = p.GetTick();
  const Tick endTick = region->GetRegionEndTick();
  const Tick anchor = region->GetAnchorTick(tick);
  int sx = 0;
  int sy = 0;
  int ex = 0;
  int ey = 0;
  int endLeft = 0;
  const std::shared_ptr<Ruler> startRuler = p.GetLayout().GetRulerOfTick(tick);
  if (startRuler) {
    Expected<int> x = startRuler->GetXOfTick(tick, RuleMarkType::Bar, Snap::On);
    if (!x) x = startRuler->GetXOfTick(tick, RuleMarkType::AnyRight, Snap::On);
    if (!x) {
      LogError(x.error());
      return out;
    }
    sx = *x;
    sy = startRuler->GetYFromPitchOnStave(p.GetStave(), p.object->GetPitch(), anchor);
  }
  const std::shared_ptr<Ruler> endRuler = p.GetLayout().GetRulerOfTick(endTick);
  if (endRuler) {
    Expected<int> x = endRuler->GetXOfTick(endTick, RuleMarkType::Bar, Snap::On);
    if (!x) x = endRuler->GetXOfTick(endTick, RuleMarkType::AnyRight, Snap::On);
    if (endTick == endRuler->GetEndTick() || endTick == endRuler->GetEndTick() - 1) {
      ex = rightEdge;
    } else if (!x) {
      LogError(x.error());
      return out;
    } else {
      ex = *x;
    }
    ey = endRuler->GetYFromPitchOnStave(p.GetStave(), p.object->GetPitch(), anchor);
    const Expected<int> left = endRuler->GetXOfTick(endRuler->GetStartTick(), RuleMarkType::AnyRight, Snap::On);
    if (!left) {
      LogError(left.error());
      return out;
    }
    endLeft = *left;
  }
  if (!startRuler && !endRuler) return out;
  sx += gap / 4;
  ex -= gap / 4;
  if (sy == ey) {
    p.Make(out, {sx, y}, {sx - gap, y - 2 * gap, ex + gap, y + 2 * gap}, region->GetDisplayType(), startRuler);
    p.Make(out, {ex, y}, {ex, y, ex, y}, region->GetToDisplayType(), endRuler);
  } else {
    p.Make(out, {sx, y}, {sx - gap, y - 2 * gap, rightEdge + gap, y + 2 * gap}, region->GetStartDisplayType(),
           startRuler);
    p.Make(out, {ex, ey}, {endLeft - gap, ey - 2 * gap, ex + gap, ey + 2 * gap}, region->GetEndDisplayType(),
           endRuler);
  }
  return out;
}

// The diagram at the tick and the tab's name above it, centred on the tab's
// horizontal adjustment and one gap wider than the name on each side.
Displays GuitarTabDisplays(const Placing& p) {
  Displays out;
  const auto tab = std::dynamic_pointer_cast<GuitarTab>(p.object);
  if (!tab) return out;
  const Expected<int> x = p.ObjectTickX();
  Expected<int> y = p.MiddleLineY(true);
  if (y) y = *y - (p.Gap() / 2) * (p.object->GetPitch() - 35);
  if (!PositionValid(x, y)) return out;
  const geom::Point<int> at{*x, *y};
  const std::shared_ptr<Ruler> ruler = p.RulerOfTick();
  p.Make(out, at, p.ExtentsRect(at), DisplayObjectType::GuitarTab, ruler);

  const auto definition = FindGuitarTabDefinition(p.context->GetGuitarTabs(), tab->GetTabName());
  const std::string name = definition ? definition->GetDisplayTitle() : std::string("abc");
  geom::Size<int> size;
  if (const graphics::ITextMeasurer* measurer = p.context->GetTextMeasurer()) {
    size = measurer->MeasureText(name, GuitarTabNameFont(p.context->GetTabFont()));
  }
  const int gap = p.Gap();
  const int width = size.width + 2 * gap;
  const int left = p.XAdjust() - width / 2;
  p.Make(out, at, p.ExtentsRect(at, {left, -(size.height + gap), left + width, gap}),
         DisplayObjectType::GuitarTabName, ruler);
  return out;
}

}  // namespace scoreobject_displays_detail

using namespace scoreobject_displays_detail;

std::vector<DisplayablePtr> DisplayObjectFactory::CreateDisplaysFor(IQVCoreContext* context,
                                                                    const std::shared_ptr<IMusicObjectBase>& object,
                                                                    graphics::OutputDeviceType device) {
  if (object && std::dynamic_pointer_cast<Note>(object) && !object->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return {};
  }
  return CreateDisplayObjects(context, object, device);
}

std::vector<DisplayablePtr> DisplayObjectFactory::CreateDisplayObjects(
    IQVCoreContext* context, const std::shared_ptr<IMusicObjectBase>& object, graphics::OutputDeviceType device) {
  if (context == nullptr || !object || context->GetLayout() == nullptr) return {};
  const Placing p{context, object, device};
  switch (object->GetObjectType()) {
    case ObjectType::KeySig: return KeySigDisplays(p);
    case ObjectType::TimeSig: return TimeSigDisplays(p);
    case ObjectType::Tempo: return TempoDisplays(p);
    case ObjectType::Event:
    case ObjectType::ChannelPressure:
    case ObjectType::PitchWheel:
    case ObjectType::SysEx: return EventDisplays(p);
    case ObjectType::Text: return TextDisplays(p);
    case ObjectType::Lyric: return LyricDisplays(p);
    case ObjectType::GuitarTab: return GuitarTabDisplays(p);
    case ObjectType::Ornament: return OrnamentDisplays(p);
    case ObjectType::Note: {
      const auto note = std::dynamic_pointer_cast<Note>(object);
      return note ? NoteCreateDisplayObjects(*context, note, device) : Displays{};
    }
    case ObjectType::Beam: {
      const auto beam = std::dynamic_pointer_cast<Beam>(object);
      return beam ? BeamCreateDisplayObjects(*context, beam, device) : Displays{};
    }
    case ObjectType::Tie:
    case ObjectType::Slur:
    case ObjectType::Triplet: {
      const auto* connector = dynamic_cast<const TieImpl*>(object.get());
      return connector ? TieCreateDisplayObjects(*context, *connector, object, device) : Displays{};
    }
    case ObjectType::PlayMarker: return AtBarDisplays(p, DisplayObjectType::PlayMarker);
    case ObjectType::Pad: return PadDisplays(p);
    case ObjectType::CustomSpace:
      return LayoutMarksShown(p) ? AtBarDisplays(p, DisplayObjectType::CustomSpace) : Displays{};
    case ObjectType::Symbol: return SymbolDisplays(p);
    case ObjectType::Clef: return ClefDisplays(p);
    case ObjectType::Jump:
    case ObjectType::RepStart:
    case ObjectType::RepEnd:
    case ObjectType::DoubleLine: return JumpDisplays(p);
    case ObjectType::EndMark: return EndOfSongDisplays(p);
    case ObjectType::PedalRegion:
    case ObjectType::Crescendo:
    case ObjectType::Decrescendo:
    case ObjectType::LowOctave:
    case ObjectType::HighOctave:
    case ObjectType::RepeatRegion:
    case ObjectType::RepeatContinue:
    case ObjectType::PedalUpRegion:
    case ObjectType::MultiBarRestRegion: return RegionDisplays(p);
    default: return {};
  }
}

}  // namespace qv
