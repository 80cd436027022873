#include "qvcore/display/scoreobjectdisplays.h"

#include "common/debug.h"
#include "common/log.h"
#include "qvcleancore/objects/midieventimpl.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/display/displaytempo.h"

namespace qv::score_displays {

namespace markdisplays_detail {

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

// The tempo mark's baseline: half a gap above the top line of the system's
// first shown stave, below that stave's name; a gap below the system's top
// when it shows no stave.
int TempoMarkY(const Placing& p, const Ruler& ruler) {
  const std::shared_ptr<Stave> stave = p.GetLayout().GetNextStaveInRuler(p.device, nullptr);
  if (stave == nullptr) return p.RulerTopGapY();
  return ruler.GetTop() + stave->GetScreenOffset() + p.Gap() * stave->GetSpaceAbove() - p.Gap() / 2;
}

// How many entries of the globals list are passed over looking for the
// previous tempo mark: time signatures, pads and the like between two
// tempo marks are few.
constexpr int kTempoLookBack = 8;

// Whether the tempo mark filed just before this one stands in the same
// system so near that the two marks would overlap: of a run of close
// tempo changes (a ritardando written as hundreds of them) the first is
// shown.
bool CrowdedByPreviousTempo(const Placing& p, const Ruler& ruler, int x) {
  const std::shared_ptr<ISong> song = p.object->GetSong().lock();
  if (song == nullptr) return false;
  const auto* persistable = dynamic_cast<const IPersistable*>(p.object.get());
  if (persistable == nullptr) return false;
  const ObjectList& list = song->GetGlobalsList();
  auto [node, last] = list.equal_range(persistable->hashValue());
  while (node != last && dynamic_cast<const IMusicObjectBase*>(node->second.get()) != p.object.get()) ++node;
  if (node == last) return false;
  for (int step = 0; step < kTempoLookBack && node != list.begin(); ++step) {
    --node;
    const auto* previous = dynamic_cast<const Tempo*>(node->second.get());
    if (previous == nullptr) continue;
    if (p.GetLayout().GetRulerOfTick(previous->GetTick()).get() != &ruler) return false;
    const Expected<int> previousX = p.GetLayout().GetXOfTick(previous->GetTick(), p.MarkType(), Snap::On);
    if (!previousX) return false;
    // Half a gap apart at least.
    const int end = DisplayTempo::LabelEnd(*previousX, p.Gap(), previous->GetTempo());
    return DisplayTempo::MarkStart(x, p.Gap()) < end + p.Gap() / 2;
  }
  return false;
}

}  // namespace markdisplays_detail

using namespace markdisplays_detail;

Displays TempoDisplays(const Placing& p) {
  Displays out;
  if (p.device != OutputDeviceType::Screen) return out;
  const auto* tempo = dynamic_cast<const Tempo*>(p.object.get());
  if (tempo == nullptr) return out;
  const Expected<int> x = p.ObjectTickX();
  if (!x) {
    debug::Warn(__FILE__, __LINE__, "DisplayObjectFactory::CreateDisplayObjects", "x is not valid ");
    return out;
  }
  const std::shared_ptr<Ruler> ruler = p.RulerOfTick();
  if (ruler == nullptr || CrowdedByPreviousTempo(p, *ruler, *x)) return out;
  const geom::Point<int> at{*x, TempoMarkY(p, *ruler)};
  // It is hit within its extents but repainted wherever it inks.
  p.Make(out, at, DisplayTempo::InkArea(at, p.Gap(), p.object->GetExtents(), tempo->GetTempo()),
         DisplayObjectType::Tempo, ruler);
  out.back()->SetHitRect(p.ExtentsRect(at));
  return out;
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

}  // namespace qv::score_displays
