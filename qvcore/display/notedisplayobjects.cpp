#include "qvcore/display/notedisplayobjects.h"

#include <algorithm>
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

  // Accidental.
  const Accidental accidental = note->GetAccidental().accidental;
  if (accidental == Accidental::Flat || accidental == Accidental::Sharp || accidental == Accidental::Natural ||
      accidental == Accidental::DoubleFlat || accidental == Accidental::DoubleSharp) {
    int d = g / 2 + hx;
    if (bravura) {
      int glyph = 109;
      if (accidental == Accidental::Flat || accidental == Accidental::DoubleFlat) {
        glyph = 110;
      } else if (accidental == Accidental::Natural) {
        glyph = 111;
      } else if (accidental == Accidental::DoubleSharp && flags.useDoubleSharpSymbol) {
        glyph = 112;
      }
      const double w = BravuraAccidentalFactor(flags.musicFontName, glyph);
      int headHalf = q / 2;
      if (headType == 1 && noteType == 7) {
        headHalf += g / 2;
      } else if (headType == 1 && noteType == 6) {
        headHalf += g / 4;
      }
      if (w > 0) d = RoundHalfAway(g * 0.25) + RoundHalfAway(g * w) + headHalf;
    }
    const int ax = headX + note->GetAccidentalOffset() - d;
    const bool twoGlyphs = accidental == Accidental::DoubleFlat ||
                           (accidental == Accidental::DoubleSharp && !flags.useDoubleSharpSymbol);
    if (twoGlyphs) {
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
