#include "qvcore/display/scoreobjectdisplays.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/debug.h"
#include "common/log.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/midieventimpl.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcore/display/displaylistrebuild.h"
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

// The parts of a note and of its beam that ink above its head.
bool InksAboveTheHead(DisplayObjectType type) {
  switch (type) {
    case DisplayObjectType::Note:
    case DisplayObjectType::NoteStem:
    case DisplayObjectType::NoteTail:
    case DisplayObjectType::NoteAccident:
    case DisplayObjectType::NoteLedgerLines:
    case DisplayObjectType::NoteDot:
    case DisplayObjectType::NoteAccent:
    case DisplayObjectType::Beam: return true;
    default: return false;
  }
}

// The top of the highest ink that the shown notes of the stave, and their
// beams, put between left and right in the system; nothing when none does.
// Heads stand about a gap either side of their tick's x, accidentals up to
// three gaps left of it and flags a gap or two right of it, so the notes
// looked at are those of the ticks within three gaps of the span.
std::optional<int> NotesInkTop(const Placing& p, const Ruler& ruler, const Stave& stave, int left, int right) {
  const std::shared_ptr<ISong> song = p.object->GetSong().lock();
  if (song == nullptr) return std::nullopt;
  const int reach = 3 * p.Gap();
  const Tick first = std::max(ruler.GetStartTick(), ruler.GetTickOfX(left - reach, Snap::Off));
  const Tick last = std::min(ruler.GetEndTick() - 1, ruler.GetTickOfX(right + reach, Snap::Off) + 1);
  std::optional<int> top;
  const auto take = [&top, left, right](const Displays& displays) {
    for (const DisplayablePtr& display : displays) {
      const geom::Rect<int> rect = display->GetRect();
      if (!InksAboveTheHead(display->GetType()) || rect.right < left || rect.left > right) continue;
      top = top ? std::min(*top, rect.top) : rect.top;
    }
  };
  std::vector<const Beam*> beams;
  const auto [from, to] = ListRangeForTicks(song->GetNoteList(), first, last);
  for (auto it = from; it != to; ++it) {
    const auto note = std::dynamic_pointer_cast<Note>(it->second);
    if (!note || note->GetTick() < first || note->GetTick() > last || note->IsHidden()) continue;
    if (note->GetStave().get() != &stave) continue;
    // The notes the page draws on this device: a track left off it does not
    // push the mark up.
    if (const auto track = note->GetTrack(); track && !TrackShown(*track, p.device)) continue;
    take(DisplayObjectFactory::CreateDisplaysFor(p.context, note, p.device));
    const auto beam = std::dynamic_pointer_cast<Beam>(note->GetBeam());
    if (beam && std::find(beams.begin(), beams.end(), beam.get()) == beams.end()) {
      beams.push_back(beam.get());
      take(DisplayObjectFactory::CreateDisplaysFor(p.context, beam, p.device));
    }
  }
  return top;
}

// Clear of the stave's notes under it: where they ink higher than the mark
// would stand, its label's baseline (its lowest ink) stands a third of a
// gap above their highest ink, but the mark never rises above the page.
geom::Point<int> TempoMarkClearOfNotes(const Placing& p, const Ruler& ruler, geom::Point<int> at, int tempo) {
  const std::shared_ptr<Stave> stave = p.GetLayout().GetNextStaveInRuler(p.device, nullptr);
  if (stave == nullptr) return at;
  const geom::Rect<int> ink = DisplayTempo::InkArea(at, p.Gap(), p.object->GetExtents(), tempo);
  const std::optional<int> notesTop = NotesInkTop(p, ruler, *stave, ink.left, ink.right);
  const int lifted = notesTop ? *notesTop - p.Gap() / 3 - DisplayTempo::LabelDrop(p.Gap()) : at.y;
  if (lifted >= at.y) return at;
  const int above = at.y - ink.top;
  return {at.x, std::max(lifted, above)};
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
  const geom::Point<int> at = TempoMarkClearOfNotes(p, *ruler, {*x, TempoMarkY(p, *ruler)}, tempo->GetTempo());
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
