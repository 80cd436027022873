#include "qvcore/display/notedisplayobjects.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaynote.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/notegeometry.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"

namespace qv {
namespace notedisplay_detail {

int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

// Runs its action when it goes out of scope, however the scope ends: the
// note's objects give the context back its line gap and head width.
class RestoreOnExit {
 public:
  explicit RestoreOnExit(std::function<void()> restore) : m_restore(std::move(restore)) {}
  ~RestoreOnExit() { m_restore(); }
  RestoreOnExit(const RestoreOnExit&) = delete;
  RestoreOnExit& operator=(const RestoreOnExit&) = delete;

 private:
  std::function<void()> m_restore;
};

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
// gap g and head width hw in force.
AccidentalPlace PlaceAccidentalAlone(const Note& note, int x0, int y0, int g, int hw, const ControlFlags& flags,
                                     bool allowDoubleDots) {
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
  if (note.IsHeadFlipped()) headX += note.GetStemOrientation() == 1 ? q : -q;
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

// The other notes of the note's chord: the same stave, tick, size (grace or
// not) and x, each with its y. Empty when there are none, or too many.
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

}  // namespace notedisplay_detail

using namespace notedisplay_detail;

std::vector<DisplayablePtr> NoteCreateDisplayObjects(IQVCoreContext& context, const std::shared_ptr<Note>& note,
                                                     graphics::OutputDeviceType device) {
  std::vector<DisplayablePtr> objects;
  const Layout* layout = context.GetLayout();
  if (layout == nullptr || !note) return objects;
  const std::shared_ptr<Ruler> ruler = layout->GetRulerOfTick(note->GetTick());
  if (!ruler) return objects;
  const Expected<int> noteX = GetNoteX(context, *note);
  if (!noteX) {
    QV_LOG_ERROR("{}", ErrorText(noteX.error()));
    return objects;
  }
  const Expected<int> noteY = GetNoteY(context, *note, device);
  if (!noteY) {
    QV_LOG_ERROR("{}", ErrorText(noteY.error()));
    return objects;
  }
  // Held far inside the int range: the parts add offsets to both.
  const int x0 = DrawableCoordinate(*noteX);
  const int y0 = DrawableCoordinate(*noteY);

  // The other notes of the note's chord, placed before a grace note's sizes
  // come into force, as the note itself is.
  const bool accidentalShown = HasAccidentalGlyph(note->GetAccidental().accidental) && note->GetShowAccidental();
  const std::vector<std::pair<std::shared_ptr<Note>, int>> partners =
      accidentalShown ? ChordPartners(context, *note, x0, device) : std::vector<std::pair<std::shared_ptr<Note>, int>>{};

  const int stemDir = note->GetStemOrientation();
  const int fullGap = context.GetLineGap();
  const bool grace = note->GetGraceType() == 1;
  // Released in reverse order: head width first, then the line gap.
  context.SetLineGap(grace ? fullGap / 2 : fullGap);
  const RestoreOnExit lineGapBack([&context, fullGap] { context.SetLineGap(fullGap); });
  const int fullHeadWidth = context.GetHeadWidth();
  context.SetHeadWidth(grace ? fullHeadWidth / 2 : fullHeadWidth);
  const RestoreOnExit headWidthBack([&context, fullHeadWidth] { context.SetHeadWidth(fullHeadWidth); });
  const int g = context.GetLineGap();
  const int hw = context.GetHeadWidth();

  const ControlFlags& flags = context.GetControlFlags();
  const bool allowDoubleDots = context.GetDisplayIni().allowDoubleDottedNotes == 1;
  const NoteTypeAndDots typeAndDots = note->GetNoteTypeFromDuration(note->GetDuration(), allowDoubleDots);
  const int noteType = static_cast<int>(typeAndDots.type);
  const int dots = typeAndDots.dots;
  const int headType = static_cast<int>(note->GetHeadType());
  const bool bravura = flags.musicFontName == "Bravura";
  const int q = GetNoteheadGlyphWidth(flags.musicFontName,
                                      GetNoteheadGlyph(noteType, headType, flags, note->GetHeadSymbol()), g, hw);
  int headX = x0;
  const int headY = y0;
  if (note->IsHeadFlipped()) headX += stemDir == 1 ? q : -q;

  int staveTop = layout->GetRulerTopOfTick(note->GetTick());
  if (const auto stave = std::dynamic_pointer_cast<Stave>(note->GetStave())) {
    staveTop += fullGap * stave->GetSpaceAbove() + stave->GetScreenOffset();
  }
  const int staveBottom = staveTop + 4 * fullGap;

  const std::shared_ptr<IMusicObjectBase> object = note;
  auto make = [&](geom::Point<int> position, geom::Rect<int> rect, DisplayObjectType type) {
    objects.push_back(DisplayObjectFactory::CreateDisplayObject(&context, position, rect, object, type, ruler, -1));
  };

  // Ledger lines.
  if (y0 < staveTop) {
    make({x0, staveTop}, {headX - fullGap - 5, y0 - fullGap / 4, headX + fullGap + 5, staveTop},
         DisplayObjectType::NoteLedgerLines);
  } else if (y0 > staveBottom) {
    make({headX, staveBottom}, {headX - fullGap - 5, staveBottom, headX + fullGap + 5, y0 + fullGap / 4},
         DisplayObjectType::NoteLedgerLines);
  }

  // Head.
  const bool normalWholeOrBreve = headType == 1 && (noteType == 6 || noteType == 7);
  const int hx = normalWholeOrBreve ? g * 3 / 2 : (bravura ? q / 2 : g);
  const int hy = g / 2;
  make({headX, headY}, {headX - hx, headY - hy - 1, headX + hx, headY + hy + 1}, DisplayObjectType::Note);

  // Accidental, clear of its head; in a chord, stacked with the others left
  // of the heads.
  const AccidentalPlace alone = PlaceAccidentalAlone(*note, x0, y0, g, hw, flags, allowDoubleDots);
  if (HasAccidentalGlyph(alone.accidental)) {
    int ax = alone.ax;
    if (alone.drawn) {
      std::vector<AccidentalPlace> chord{alone};
      for (const auto& [other, y] : partners) {
        chord.push_back(PlaceAccidentalAlone(*other, x0, y, g, hw, flags, allowDoubleDots));
      }
      ax = StackedAccidentalLeft(alone, std::move(chord), g);
    }
    if (alone.twoGlyphs) {
      make({ax - g + g / 2, headY}, {ax - g, headY - 2 * g, ax, headY + 2 * g}, DisplayObjectType::NoteAccident);
    }
    make({ax + g / 2, headY}, {ax, headY - 2 * g, ax + g, headY + 2 * g}, DisplayObjectType::NoteAccident);
  }

  // Dots; a head on a line has its dots in the space above.
  if (dots == 1 || dots == 2) {
    const int dotLeft = headX + q / 2;
    int dotY = headY;
    const int k = (headY - staveTop + g / 2) / g;
    if (std::abs(headY - g * k - staveTop) < g / 4) dotY -= g / 2;
    const int x = headX - hw / 2;
    if (dots == 1) {
      make({x, dotY + g / 2}, {dotLeft, dotY - g / 2, dotLeft + g, dotY + g / 2}, DisplayObjectType::NoteDot);
    } else {
      const int step = (2 * g) / 3;
      make({x, dotY + g / 2}, {dotLeft, dotY - g / 2, dotLeft + step, dotY + g / 2}, DisplayObjectType::NoteDot);
      const int left2 = dotLeft + step;
      make({x + step, dotY + g / 2}, {left2, dotY - g / 2 - 5, left2 + g + 5, dotY + g / 2 + 5},
           DisplayObjectType::NoteDot);
    }
  }

  // Stem, and the tail beside it; a beamed note's stem belongs to its beam.
  if (noteType != 6 && noteType != 7 && !note->GetBeam()) {
    int sw = static_cast<int>(context.GetDisplayIni().stemLineThickness * 50.0 / 10.0);
    if (grace) sw /= 2;
    int dy = headType == 2 ? g / 2 : (note->IsHeadFlipped() ? -(g / 10) : g / 10);
    int dx = (q - sw) / 2;
    if (note->GetOrientation() == 0) {
      dx = -dx;
      dy = -dy;
    }
    const geom::Point<int> stemPos{x0 + dx, y0 + dy};
    const int stemEnd = y0 - note->GetStemLength(allowDoubleDots);
    const int top = std::min(stemEnd, stemPos.y);
    const int bottom = std::max(stemEnd, stemPos.y);
    make(stemPos, {stemPos.x - fullGap / 2, top, stemPos.x + fullGap / 2, bottom}, DisplayObjectType::NoteStem);

    if (noteType >= 0 && noteType <= 3 && !note->IsTailHidden()) {
      const int flag = GetFlagGlyph(noteType, note->GetOrientation());
      const int xOffset = bravura ? dx - GetStemOffset(flag, g) : -(hw / 2);
      make({x0 + xOffset, y0 + g / 2 + 1}, {stemPos.x - fullGap / 2, top, stemPos.x + 2 * g, bottom},
           DisplayObjectType::NoteTail);
    }
  }

  // Accent, on the head side away from the stem.
  const Accent accent = note->GetAccent();
  if (accent != Accent::None) {
    int ay = headY;
    int ax = headX;
    const int towardsHead = stemDir == 1 ? g : -g;
    if ((headY - staveTop) % g < g / 4) ay += towardsHead / 2;
    if (accent == Accent::Staccato || accent == Accent::Tenuto || accent == Accent::Marcato) {
      ay += towardsHead;
    } else if (stemDir == 1) {
      // Just beyond the end of the up stem.
      const Expected<int> stemY = GetNoteStemY(context, *note, device, allowDoubleDots);
      if (stemY) {
        ax = x0 + q / 2;
        ay = *stemY - g / 2;
      } else {
        QV_LOG_ERROR("{}", ErrorText(stemY.error()));
        ay += g;
      }
    } else {
      ay -= g;
    }
    make({ax - q / 2, ay + g / 2}, {ax - g, ay - g, ax + g, ay + g}, DisplayObjectType::NoteAccent);
  }
  return objects;
}

}  // namespace qv
