#include "qvcore/display/notedisplayobjects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaynote.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/notegeometry.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"

namespace qv {
namespace notedisplay_detail {

int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

// The head of a note and its accidental as placed beside that head alone.
struct AccidentalPlace {
  const Note* note = nullptr;
  std::uint64_t id = 0;
  int headInkLeft = 0;  // the head glyph's ink, Q wide about its centre
  int headY = 0;
  bool drawn = false;      // an accidental glyph the note shows
  bool twoGlyphs = false;  // a double flat, or a double sharp drawn as two sharps
  Accidental accidental = Accidental::None;
  int ax = 0;          // left edge of the (right-hand) glyph's object
  int inkWidth = 0;    // of one glyph
  int inkAbove = 0;    // how far the glyph's ink reaches above and below the
  int inkBelow = 0;    // head's centre
};

bool HasAccidentalGlyph(Accidental accidental) {
  return accidental == Accidental::Flat || accidental == Accidental::Sharp || accidental == Accidental::Natural ||
         accidental == Accidental::DoubleFlat || accidental == Accidental::DoubleSharp;
}

int AccidentalGlyphOf(Accidental accidental, bool doubleSharpSymbol) {
  if (accidental == Accidental::Flat || accidental == Accidental::DoubleFlat) return 110;
  if (accidental == Accidental::Natural) return 111;
  if (accidental == Accidental::DoubleSharp && doubleSharpSymbol) return 112;
  return 109;
}

// Where the head and accidental of the note at (x0, y0) stand, with the line
// gap g and head width hw in force; `headFlipped` is whether the head is
// shown on the other side of its stem.
AccidentalPlace PlaceAccidentalAlone(const Note& note, int x0, int y0, int g, int hw, const ControlFlags& flags,
                                     bool allowDoubleDots, bool headFlipped) {
  AccidentalPlace place;
  place.note = &note;
  place.id = note.GetId();
  const NoteTypeAndDots typeAndDots = note.GetNoteTypeFromDuration(note.GetDuration(), allowDoubleDots);
  const int noteType = static_cast<int>(typeAndDots.type);
  const int headType = static_cast<int>(note.GetHeadType());
  const bool bravura = flags.musicFontName == "Bravura";
  const int q = GetNoteheadGlyphWidth(flags.musicFontName,
                                      GetNoteheadGlyph(noteType, headType, flags, note.GetHeadSymbol()), g, hw);
  int headX = x0;
  if (headFlipped) headX += note.GetStemOrientation() == 1 ? q : -q;
  const bool normalWholeOrBreve = headType == 1 && (noteType == 6 || noteType == 7);
  const int hx = normalWholeOrBreve ? g * 3 / 2 : (bravura ? q / 2 : g);
  place.headInkLeft = headX - q / 2;
  place.headY = y0;

  const Accidental accidental = note.GetAccidental().accidental;
  place.accidental = accidental;
  if (!HasAccidentalGlyph(accidental)) return place;
  const int glyph = AccidentalGlyphOf(accidental, flags.useDoubleSharpSymbol);
  int d = g / 2 + hx;
  if (bravura) {
    const double w = BravuraAccidentalFactor(flags.musicFontName, glyph);
    int headHalf = q / 2;
    if (headType == 1 && noteType == 7) {
      headHalf += g / 2;
    } else if (headType == 1 && noteType == 6) {
      headHalf += g / 4;
    }
    if (w > 0) d = RoundHalfAway(g * 0.25) + RoundHalfAway(g * w) + headHalf;
  }
  place.ax = headX + note.GetAccidentalOffset() - d;
  place.twoGlyphs = accidental == Accidental::DoubleFlat ||
                    (accidental == Accidental::DoubleSharp && !flags.useDoubleSharpSymbol);
  place.drawn = note.GetShowAccidental();
  // The program's own music font has the same accidental glyphs as Bravura.
  place.inkWidth = RoundHalfAway(g * BravuraAccidentalFactor("Bravura", glyph));
  // Flats reach high above their centre and little below; sharps and
  // naturals about one and a half gaps each way, so two of them a seventh
  // apart share a column; the double-sharp cross is small.
  if (glyph == 110) {
    place.inkAbove = g * 9 / 5;
    place.inkBelow = g * 7 / 10;
  } else if (glyph == 112) {
    place.inkAbove = g * 11 / 20;
    place.inkBelow = g * 11 / 20;
  } else {
    place.inkAbove = g * 3 / 2;
    place.inkBelow = g * 3 / 2;
  }
  return place;
}

// No more entries of the song at one tick than this are looked at, and a
// chord of more notes than the second keeps every accidental where it
// stands alone: each note's objects cost the same whatever the song holds.
constexpr std::size_t kMaxEntriesAtATick = 512;
constexpr std::size_t kMaxChordNotes = 64;

// The other notes of the note's chord, of every track: the same stave, tick,
// size (grace or not) and x, each with its y. Empty when there are none, or
// too many.
std::vector<std::pair<std::shared_ptr<Note>, int>> ChordPartners(const IQVCoreContext& context, const Note& note,
                                                                 int x0, graphics::OutputDeviceType device) {
  std::vector<std::pair<std::shared_ptr<Note>, int>> partners;
  const std::shared_ptr<ISong> song = note.GetSong().lock();
  if (!song) return partners;
  const Tick tick = note.GetTick();
  const auto [first, last] = ListRangeForTicks(song->GetNoteList(), tick, tick);
  std::size_t looked = 0;
  for (auto entry = first; entry != last; ++entry) {
    if (++looked > kMaxEntriesAtATick) return {};
    auto other = std::dynamic_pointer_cast<Note>(entry->second);
    if (!other || other.get() == &note || other->GetTick() != tick || other->GetStave() != note.GetStave() ||
        other->GetGraceType() != note.GetGraceType()) {
      continue;
    }
    const Expected<int> x = GetNoteX(context, *other);
    if (!x || DrawableCoordinate(*x) != x0) continue;
    const Expected<int> y = GetNoteY(context, *other, device);
    if (!y) continue;
    if (partners.size() + 1 >= kMaxChordNotes) return {};
    partners.emplace_back(std::move(other), DrawableCoordinate(*y));
  }
  return partners;
}

// Whether the note's head is shown on the other side of its stem. A head
// flipped in the song is; so is, for one not flipped, the upper note of a
// second whose lower note belongs to another track at the same tick on the
// stave: each track's seconds are flipped within the track alone, and the two
// heads would otherwise be drawn over each other. A note of a second within
// its own track keeps what its track gave it, and a lower note shown
// flipped already stands aside.
bool ShownHeadFlipped(const Note& note, const std::vector<const Note*>& chord) {
  if (note.IsHeadFlipped()) return true;
  const NotePitch pitch = note.GetPitch();
  const std::shared_ptr<ITrack> track = note.GetTrack();
  bool belowOnAnotherTrack = false;
  for (const Note* other : chord) {
    if (other == &note) continue;
    const NotePitch step = other->GetPitch() - pitch;
    if (step != 1 && step != -1) continue;
    const std::shared_ptr<ITrack> otherTrack = other->GetTrack();
    if (otherTrack == track) return false;
    if (step == -1 && !other->IsHeadFlipped()) belowOnAnotherTrack = true;
  }
  return belowOnAnotherTrack;
}

// The left edge of the note's accidental glyph in its chord (`chord` holds
// every note of it, the note among them). The accidentals are taken from the
// top of the chord down, each as far right as it can stand: left of every
// head its ink reaches (its own too: with the program's own font the place
// beside the head alone leaves the glyph touching it) and of every
// accidental placed before it whose ink it would touch, a quarter gap
// apart. The same glyph of a doubled note shares its place.
int StackedAccidentalLeft(const AccidentalPlace& own, std::vector<AccidentalPlace> chord, int g) {
  const int space = RoundHalfAway(g * 0.25);
  std::sort(chord.begin(), chord.end(), [](const AccidentalPlace& a, const AccidentalPlace& b) {
    return a.headY != b.headY ? a.headY < b.headY : a.id < b.id;
  });
  struct Placed {
    int left;
    int right;
    int top;
    int bottom;
    int glyph;
  };
  std::vector<Placed> placed;
  for (const AccidentalPlace& a : chord) {
    if (!a.drawn) continue;
    const int top = a.headY - a.inkAbove;
    const int bottom = a.headY + a.inkBelow;
    const int extra = a.twoGlyphs ? g : 0;  // the second glyph stands a gap further left
    const int glyph = static_cast<int>(a.accidental);
    int right = a.ax + a.inkWidth;
    for (const AccidentalPlace& head : chord) {
      if (head.headY - g / 2 < bottom && top < head.headY + g / 2) {
        right = std::min(right, head.headInkLeft - space);
      }
    }
    bool doubled = false;
    for (bool moved = true; moved && !doubled;) {
      moved = false;
      for (const Placed& p : placed) {
        const int left = right - a.inkWidth - extra;
        if (p.top == top && p.glyph == glyph) {
          right = p.right;  // the same accidental at the same height
          doubled = true;
          break;
        }
        if (p.top < bottom && top < p.bottom && p.left < right + space && left - space < p.right) {
          right = p.left - space;
          moved = true;
        }
      }
    }
    if (a.note == own.note) return right - a.inkWidth;
    if (!doubled) placed.push_back({right - a.inkWidth - extra, right, top, bottom, glyph});
  }
  return own.ax;
}

// Everything the parts of one note are placed from: the note, its place,
// the sizes in force (a grace note's halved, the stave's at full size) and
// what its type and the settings say.
struct NoteParts {
  IQVCoreContext& context;
  const std::shared_ptr<Note>& note;
  graphics::OutputDeviceType device;
  std::shared_ptr<Ruler> ruler;
  std::vector<DisplayablePtr>& objects;
  int x0 = 0;
  int y0 = 0;
  int fullGap = 0;
  int g = 0;
  int hw = 0;
  bool grace = false;
  bool allowDoubleDots = false;
  int noteType = 0;
  int dots = 0;
  int headType = 0;
  bool bravura = false;
  int q = 0;  // the head glyph's width
  bool headFlipped = false;  // the head shown on the other side of the stem
  int headX = 0;
  int headY = 0;
  int stemDir = 0;
  int staveTop = 0;
  int staveBottom = 0;

  void Make(geom::Point<int> position, geom::Rect<int> rect, DisplayObjectType type) const {
    const std::shared_ptr<IMusicObjectBase> object = note;
    objects.push_back(DisplayObjectFactory::CreateDisplayObject(&context, position, rect, object, type, ruler, -1));
  }
};

// The note's type, head and stave values, read with the note's sizes in
// force.
void ReadNoteSizes(NoteParts& n, const Layout& layout) {
  const ControlFlags& flags = n.context.GetControlFlags();
  n.g = n.context.GetLineGap();
  n.hw = n.context.GetHeadWidth();
  n.allowDoubleDots = n.context.GetDisplayIni().allowDoubleDottedNotes == 1;
  const NoteTypeAndDots typeAndDots = n.note->GetNoteTypeFromDuration(n.note->GetDuration(), n.allowDoubleDots);
  n.noteType = static_cast<int>(typeAndDots.type);
  n.dots = typeAndDots.dots;
  n.headType = static_cast<int>(n.note->GetHeadType());
  n.bravura = flags.musicFontName == "Bravura";
  n.q = GetNoteheadGlyphWidth(flags.musicFontName,
                              GetNoteheadGlyph(n.noteType, n.headType, flags, n.note->GetHeadSymbol()), n.g, n.hw);
  n.headX = n.x0;
  n.headY = n.y0;
  if (n.headFlipped) n.headX += n.stemDir == 1 ? n.q : -n.q;
  n.staveTop = layout.GetRulerTopOfTick(n.note->GetTick());
  if (const auto stave = std::dynamic_pointer_cast<Stave>(n.note->GetStave())) {
    n.staveTop += n.fullGap * stave->GetSpaceAbove() + stave->GetScreenOffset();
  }
  n.staveBottom = n.staveTop + 4 * n.fullGap;
}

void MakeLedgerLines(const NoteParts& n) {
  const int gap = n.fullGap;
  if (n.y0 < n.staveTop) {
    n.Make({n.x0, n.staveTop}, {n.headX - gap - 5, n.y0 - gap / 4, n.headX + gap + 5, n.staveTop},
           DisplayObjectType::NoteLedgerLines);
  } else if (n.y0 > n.staveBottom) {
    n.Make({n.headX, n.staveBottom}, {n.headX - gap - 5, n.staveBottom, n.headX + gap + 5, n.y0 + gap / 4},
           DisplayObjectType::NoteLedgerLines);
  }
}

void MakeHead(const NoteParts& n) {
  const bool normalWholeOrBreve = n.headType == 1 && (n.noteType == 6 || n.noteType == 7);
  const int hx = normalWholeOrBreve ? n.g * 3 / 2 : (n.bravura ? n.q / 2 : n.g);
  const int hy = n.g / 2;
  n.Make({n.headX, n.headY}, {n.headX - hx, n.headY - hy - 1, n.headX + hx, n.headY + hy + 1}, DisplayObjectType::Note);
}

// Clear of its head; in a chord, stacked with the others left of the heads.
void MakeAccidental(const NoteParts& n, const std::vector<std::pair<std::shared_ptr<Note>, int>>& partners) {
  const ControlFlags& flags = n.context.GetControlFlags();
  const int g = n.g;
  const AccidentalPlace alone =
      PlaceAccidentalAlone(*n.note, n.x0, n.y0, g, n.hw, flags, n.allowDoubleDots, n.headFlipped);
  if (!HasAccidentalGlyph(alone.accidental)) return;
  int ax = alone.ax;
  if (alone.drawn) {
    std::vector<const Note*> notes{n.note.get()};
    for (const auto& partner : partners) notes.push_back(partner.first.get());
    std::vector<AccidentalPlace> chord{alone};
    for (const auto& [other, y] : partners) {
      chord.push_back(PlaceAccidentalAlone(*other, n.x0, y, g, n.hw, flags, n.allowDoubleDots,
                                           ShownHeadFlipped(*other, notes)));
    }
    ax = StackedAccidentalLeft(alone, std::move(chord), g);
  }
  if (alone.twoGlyphs) {
    n.Make({ax - g + g / 2, n.headY}, {ax - g, n.headY - 2 * g, ax, n.headY + 2 * g}, DisplayObjectType::NoteAccident);
  }
  n.Make({ax + g / 2, n.headY}, {ax, n.headY - 2 * g, ax + g, n.headY + 2 * g}, DisplayObjectType::NoteAccident);
}

// A head on a line has its dots in the space above.
void MakeDots(const NoteParts& n) {
  if (n.dots != 1 && n.dots != 2) return;
  const int g = n.g;
  const int dotLeft = n.headX + n.q / 2;
  int dotY = n.headY;
  const int k = (n.headY - n.staveTop + g / 2) / g;
  if (std::abs(n.headY - g * k - n.staveTop) < g / 4) dotY -= g / 2;
  const int x = n.headX - n.hw / 2;
  if (n.dots == 1) {
    n.Make({x, dotY + g / 2}, {dotLeft, dotY - g / 2, dotLeft + g, dotY + g / 2}, DisplayObjectType::NoteDot);
  } else {
    const int step = (2 * g) / 3;
    n.Make({x, dotY + g / 2}, {dotLeft, dotY - g / 2, dotLeft + step, dotY + g / 2}, DisplayObjectType::NoteDot);
    const int left2 = dotLeft + step;
    n.Make({x + step, dotY + g / 2}, {left2, dotY - g / 2 - 5, left2 + g + 5, dotY + g / 2 + 5},
           DisplayObjectType::NoteDot);
  }
}

// The stem and the tail beside it; a beamed note's stem belongs to its beam.
void MakeStemAndTail(const NoteParts& n) {
  if (n.noteType == 6 || n.noteType == 7 || n.note->GetBeam()) return;
  const int g = n.g;
  int sw = display_style::TenthsToPage(n.context.GetDisplayIni().stemLineThickness);
  if (n.grace) sw /= 2;
  int dy = n.headType == 2 ? g / 2 : (n.headFlipped ? -(g / 10) : g / 10);
  int dx = (n.q - sw) / 2;
  if (n.note->GetOrientation() == 0) {
    dx = -dx;
    dy = -dy;
  }
  const geom::Point<int> stemPos{n.x0 + dx, n.y0 + dy};
  const int stemEnd = n.y0 - n.note->GetStemLength(n.allowDoubleDots);
  const int top = std::min(stemEnd, stemPos.y);
  const int bottom = std::max(stemEnd, stemPos.y);
  n.Make(stemPos, {stemPos.x - n.fullGap / 2, top, stemPos.x + n.fullGap / 2, bottom}, DisplayObjectType::NoteStem);

  if (n.noteType >= 0 && n.noteType <= 3 && !n.note->IsTailHidden()) {
    const int flag = GetFlagGlyph(n.noteType, n.note->GetOrientation());
    const int xOffset = n.bravura ? dx - GetStemOffset(flag, g) : -(n.hw / 2);
    n.Make({n.x0 + xOffset, n.y0 + g / 2 + 1}, {stemPos.x - n.fullGap / 2, top, stemPos.x + 2 * g, bottom},
           DisplayObjectType::NoteTail);
  }
}

// On the head side away from the stem.
void MakeAccent(const NoteParts& n) {
  const Accent accent = n.note->GetAccent();
  if (accent == Accent::None) return;
  const int g = n.g;
  int ay = n.headY;
  int ax = n.headX;
  const int towardsHead = n.stemDir == 1 ? g : -g;
  if ((n.headY - n.staveTop) % g < g / 4) ay += towardsHead / 2;
  if (accent == Accent::Staccato || accent == Accent::Tenuto || accent == Accent::Marcato) {
    ay += towardsHead;
  } else if (n.stemDir == 1) {
    // Just beyond the end of the up stem.
    const Expected<int> stemY = GetNoteStemY(n.context, *n.note, n.device, n.allowDoubleDots);
    if (stemY) {
      ax = n.x0 + n.q / 2;
      ay = *stemY - g / 2;
    } else {
      QV_LOG_ERROR("{}", ErrorText(stemY.error()));
      ay += g;
    }
  } else {
    ay -= g;
  }
  n.Make({ax - n.q / 2, ay + g / 2}, {ax - g, ay - g, ax + g, ay + g}, DisplayObjectType::NoteAccent);
}

// The note's page point, held far inside the int range (the parts add
// offsets to both); nothing, with the error logged, when it has none.
std::optional<geom::Point<int>> NoteOrigin(const IQVCoreContext& context, const Note& note,
                                           graphics::OutputDeviceType device) {
  const Expected<int> noteX = GetNoteX(context, note);
  if (!noteX) {
    QV_LOG_ERROR("{}", ErrorText(noteX.error()));
    return std::nullopt;
  }
  const Expected<int> noteY = GetNoteY(context, note, device);
  if (!noteY) {
    QV_LOG_ERROR("{}", ErrorText(noteY.error()));
    return std::nullopt;
  }
  return geom::Point<int>{DrawableCoordinate(*noteX), DrawableCoordinate(*noteY)};
}

}  // namespace notedisplay_detail

using namespace notedisplay_detail;

std::vector<DisplayablePtr> NoteCreateDisplayObjects(IQVCoreContext& context, const std::shared_ptr<Note>& note,
                                                     graphics::OutputDeviceType device) {
  std::vector<DisplayablePtr> objects;
  const Layout* layout = context.GetLayout();
  if (layout == nullptr || !note) return objects;
  std::shared_ptr<Ruler> ruler = layout->GetRulerHoldingTick(note->GetTick());
  if (!ruler) return objects;
  const std::optional<geom::Point<int>> origin = NoteOrigin(context, *note, device);
  if (!origin) return objects;

  // The other notes of the note's chord, placed before a grace note's sizes
  // come into force, as the note itself is.
  const std::vector<std::pair<std::shared_ptr<Note>, int>> partners = ChordPartners(context, *note, origin->x, device);
  std::vector<const Note*> chord{note.get()};
  for (const auto& partner : partners) chord.push_back(partner.first.get());

  NoteParts parts{context, note, device, std::move(ruler), objects};
  parts.x0 = origin->x;
  parts.y0 = origin->y;
  parts.stemDir = note->GetStemOrientation();
  parts.fullGap = context.GetLineGap();
  parts.grace = note->GetGraceType() == 1;
  parts.headFlipped = ShownHeadFlipped(*note, chord);
  const GraceSizeScope graceSize(context, parts.grace);
  ReadNoteSizes(parts, *layout);

  MakeLedgerLines(parts);
  MakeHead(parts);
  MakeAccidental(parts, partners);
  MakeDots(parts);
  MakeStemAndTail(parts);
  MakeAccent(parts);
  return objects;
}

}  // namespace qv
