/*
 * Draws a note in two ways and commits its drag. Draw handles one part per display object, from
 * that object's own position and rectangle, whereas DragWithPitch builds a complete note around
 * the cursor and leaves the stem and flag to DrawNoteStemAndFlag. Both share the helpers that
 * derive note type, head glyph, accidental and accent from the note, so part and preview choose
 * the same symbols. Sizes come from the context's line gap and head width, which GraceSizeScope
 * changes for a while; code that reads them must therefore run on the right side of that scope.
 */
#include "qvcore/display/displaynote.h"

#include <algorithm>
#include <cstdint>

#include "common/log.h"
#include "common/saturate.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/display/notegeometry.h"
#include "qvcore/display/pagesurface.h"
#include "qvcore/layout/scorepos.h"

namespace qv {
namespace displaynote_detail {

using Point = geom::Point<int>;

constexpr int kHeadDot = 101;
constexpr int kSharp = 109;
constexpr int kFlat = 110;
constexpr int kNatural = 111;
constexpr int kDoubleSharp = 112;
constexpr int kDrumHead = 100;
// More ledger lines than a stave's whole pitch range needs come only from a
// broken rectangle; drawing stops there.
constexpr int kMostLedgerLines = 128;

// The type is worked out from the duration at each call. DotsOf must pass the same double-dot
// setting, or type and dot count could describe different readings of one duration.
int NoteTypeOf(const IQVContext& context, const Note& note) {
  const bool allowDoubleDots = context.GetDisplayIni().allowDoubleDottedNotes == 1;
  return static_cast<int>(note.GetNoteTypeFromDuration(note.GetDuration(), allowDoubleDots).type);
}

int DotsOf(const IQVContext& context, const Note& note) {
  const bool allowDoubleDots = context.GetDisplayIni().allowDoubleDottedNotes == 1;
  return note.GetNoteTypeFromDuration(note.GetDuration(), allowDoubleDots).dots;
}

int HeadGlyphOf(const IQVContext& context, const Note& note) {
  return GetNoteheadGlyph(NoteTypeOf(context, note), static_cast<int>(note.GetHeadType()), context.GetControlFlags(),
                          note.GetHeadSymbol());
}

// Shaped and table heads come from Bravura whatever the music font.
graphics::FontSpec HeadFont(const MusicSymbolFonts& fonts, int glyph) {
  graphics::FontSpec font = fonts.music;
  if (IsNoteheadGlyphCode(glyph)) font.face = "Bravura";
  return font;
}

// Returns 0 for an accent without a glyph here; the callers test for that before they draw.
int AccentGlyph(Accent accent) {
  switch (accent) {
    case Accent::Staccato: return 72;
    case Accent::Staccatissimo: return 73;
    case Accent::Martelato: return 74;
    case Accent::Marcato: return 69;
    case Accent::Tenuto: return 75;
    default: return 0;
  }
}

// The glyph of one accidental part: a double flat and a double sharp drawn
// as two sharps are two parts of one glyph each.
int AccidentalGlyph(Accidental accidental, bool doubleSharpSymbol) {
  switch (accidental) {
    case Accidental::Flat:
    case Accidental::DoubleFlat: return kFlat;
    case Accidental::Sharp: return kSharp;
    case Accidental::Natural: return kNatural;
    case Accidental::DoubleSharp: return doubleSharpSymbol ? kDoubleSharp : kSharp;
    default: return 0;
  }
}

int TailGlyph(int noteType, int orientation) {
  // Types 4 to 7 carry no flag: 4 and 5 have a bare stem, 6 and 7 (semibreve and breve) not even
  // that.
  if (noteType >= 4 && noteType <= 7) return 0;
  return GetFlagGlyph(noteType, orientation);
}

// Bundles references for the length of one Draw call. The line gap is read through the context, so
// a grace note's halved size reaches the part functions too.
struct PartDrawing {
  IDisplayContext& context;
  graphics::IRenderer& renderer;
  const Note& note;
  Point position;
  geom::Rect<int> rect;
};

void DrawHead(const PartDrawing& d, const MusicSymbolFonts& fonts, const graphics::Pen& pen) {
  const ControlFlags& flags = d.context.GetControlFlags();
  const int gap = d.context.GetLineGap();
  const int noteType = NoteTypeOf(d.context, d.note);
  const int glyph = HeadGlyphOf(d.context, d.note);
  const int width = GetNoteheadGlyphWidth(flags.musicFontName, glyph, gap, d.context.GetHeadWidth());
  // The position is the head's centre, while the glyph is placed by its left side, half a gap
  // lower. Position (100, 200) with width 26 and gap 20 gives (87, 210).
  Point at{d.position.x - width / 2, d.position.y + gap / 2};
  // Only ordinary heads from the music font get this shift for the wide types; with gap 20 a type
  // 6 head moves 5 to the left and a type 7 head 10.
  if (d.note.GetHeadType() == HeadType::Normal && !IsNoteheadGlyphCode(glyph)) {
    if (noteType == 6) at.x -= gap / 4;
    if (noteType == 7) at.x -= gap / 2;
  }
  d.renderer.DrawGlyph(glyph, at, HeadFont(fonts, glyph), fonts.fallback, pen);
}

void DrawStemPart(const PartDrawing& d, const Colour& colour) {
  int width = display_style::TenthsToPage(d.context.GetDisplayIni().stemLineThickness);
  const bool grace = d.note.GetGraceType() == 1;
  // GraceSizeScope halves the line gap and head width but not this setting, so the stem's
  // thickness is halved here.
  if (grace) width /= 2;
  const graphics::Pen pen = GlyphPen(colour, static_cast<float>(width));
  // The rectangle may come with top and bottom swapped; sorting them keeps the inset below
  // pointing inwards. A stem from 100 to 170 with width 2 is drawn from 102 to 168.
  const int top = std::min(d.rect.top, d.rect.bottom);
  const int bottom = std::max(d.rect.top, d.rect.bottom);
  d.renderer.Line({d.position.x, SaturatedAdd(top, width)}, {d.position.x, SaturatedAdd(bottom, -width)}, pen);
  if (!grace || d.note.GetPlayTickOffset() >= 0) return;
  // The slash of a grace note played before its beat.
  const int cx = static_cast<int>((std::int64_t{d.rect.left} + d.rect.right) / 2);
  const int cy = static_cast<int>((std::int64_t{d.rect.top} + d.rect.bottom) / 2);
  // The slash spans the rectangle's width at 45 degrees around its centre. For left 100, right
  // 120, top 40 and bottom 100, h is 10, and a note whose orientation is not 0 gets a line from
  // (120, 60) to (100, 80). The sums are 64-bit because two large edges could overflow an int.
  const int h = static_cast<int>((std::int64_t{d.rect.right} - d.rect.left) / 2);
  if (d.note.GetOrientation() == 0) {
    d.renderer.Line({cx + h, cy + h}, {cx - h, cy - h}, pen);
  } else {
    d.renderer.Line({cx + h, cy - h}, {cx - h, cy + h}, pen);
  }
}

void DrawLedgerLines(IQVCoreContext& context, graphics::IRenderer& renderer, Point position,
                     const geom::Rect<int>& rect) {
  SetPageWorld(context, renderer);
  const int gap = context.GetLineGap();
  // With a gap of 0 the loop would not advance and would draw every line in the same place.
  if (gap <= 0) return;
  const graphics::Pen pen =
      GlyphPen(renderer.GetInkColour(),
               static_cast<float>(display_style::TenthsToPage(context.GetDisplayIni().ledgerLineThickness)));
  // The position marks the end nearest the stave: if it equals the top, the lines run down to the
  // bottom, otherwise up to the top. The first line lies one gap away, so position 100, bottom 125
  // and gap 10 give lines at 110 and 120.
  const bool downwards = position.y == rect.top;
  const std::int64_t step = downwards ? gap : -std::int64_t{gap};
  std::int64_t y = std::int64_t{position.y} + step;
  for (int count = 0; count < kMostLedgerLines; ++count, y += step) {
    // This test comes before the cast to int, so a y that has run past the rectangle is not
    // narrowed.
    if (downwards ? y > rect.bottom : y < rect.top) break;
    const int lineY = static_cast<int>(y);
    renderer.Line({SaturatedAdd(rect.left, 5), lineY}, {SaturatedAdd(rect.right, -5), lineY}, pen);
  }
}

}  // namespace displaynote_detail

using namespace displaynote_detail;

void SetPageWorld(IQVCoreContext& context, graphics::IRenderer& renderer) {
  if (IPageSurface* page = PageSurfaceOf(&context)) page->SetWorld(renderer);
}

int DrawableCoordinate(std::int64_t value) {
  constexpr std::int64_t kFarthest = std::int64_t{1} << 28;
  return static_cast<int>(std::clamp(value, -kFarthest, kFarthest));
}

geom::Point<int> DrawablePoint(geom::Point<int> point) {
  return {DrawableCoordinate(point.x), DrawableCoordinate(point.y)};
}

// Keeps the full sizes before halving them, since doubling could not restore an odd value: a gap
// of 15 becomes 7 and must return as 15. A scope nested in another would halve again.
GraceSizeScope::GraceSizeScope(IDisplayContext& context, bool grace)
    : m_context(context), m_grace(grace), m_lineGap(context.GetLineGap()), m_headWidth(context.GetHeadWidth()) {
  if (!m_grace) return;
  m_context.SetLineGap(m_lineGap / 2);
  m_context.SetHeadWidth(m_headWidth / 2);
}

GraceSizeScope::~GraceSizeScope() {
  if (!m_grace) return;
  m_context.SetHeadWidth(m_headWidth);
  m_context.SetLineGap(m_lineGap);
}

void DisplayNote::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)renderer;
  (void)unused;
  (void)cursor;
  (void)dragType;
}

void DisplayNote::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)position;
  (void)tick;
  const auto note = std::dynamic_pointer_cast<Note>(m_musicObject);
  if (!note || m_context == nullptr) return;
  // The note holds its song weakly, and a note whose song has gone is logged and not drawn.
  if (!note->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const Colour colour = qv::TrackColourOrInk(renderer, note->GetTrack());
  const PartDrawing d{*m_context, renderer, *note, GetPosition(), GetRect()};
  if (m_type == DisplayObjectType::NoteLedgerLines) {
    // Ledger lines keep the full size, also for grace notes.
    DrawLedgerLines(*m_context, renderer, d.position, d.rect);
    return;
  }
  // Must come after the ledger lines, which keep the full size, and before the gap is read below.
  // It lasts until the function returns, so it covers every part in the switch.
  const GraceSizeScope graceSize(*m_context, note->GetGraceType() == 1);
  const MusicSymbolFonts fonts = MusicSymbolFontsOf(*m_context);
  const graphics::Pen pen = GlyphPen(colour, 1.0f);
  const int gap = m_context->GetLineGap();
  switch (m_type) {
    case DisplayObjectType::Note: DrawHead(d, fonts, pen); break;
    case DisplayObjectType::NoteAccident: {
      if (!note->GetShowAccidental()) break;
      const int glyph =
          AccidentalGlyph(note->GetAccidental().accidental, m_context->GetControlFlags().useDoubleSharpSymbol);
      if (glyph != 0) {
        // Draws one sign only; the second sign of a double accidental is a display object of its
        // own, with its own position.
        renderer.DrawGlyph(glyph, {d.position.x - gap / 2, d.position.y + gap / 2}, fonts.music, fonts.fallback, pen);
      }
      break;
    }
    case DisplayObjectType::NoteTail: {
      const int glyph = TailGlyph(NoteTypeOf(*m_context, *note), note->GetOrientation());
      if (glyph != 0) renderer.DrawGlyph(glyph, d.position, fonts.music, fonts.fallback, pen);
      break;
    }
    case DisplayObjectType::NoteStem: DrawStemPart(d, colour); break;
    case DisplayObjectType::NoteDot: renderer.DrawGlyph(kHeadDot, d.position, fonts.music, fonts.fallback, pen); break;
    case DisplayObjectType::NoteAccent: {
      const int glyph = AccentGlyph(note->GetAccent());
      if (glyph != 0) renderer.DrawGlyph(glyph, d.position, fonts.music, fonts.fallback, pen);
      break;
    }
    default: break;
  }
}

void DisplayNote::DragWithPitch(graphics::IRenderer& renderer, const CursorPos& cursor, int dragType) {
  (void)dragType;
  const auto note = std::dynamic_pointer_cast<Note>(m_musicObject);
  if (!note || m_context == nullptr) return;
  const Colour colour = qv::TrackColourOrInk(renderer, note->GetTrack());
  const MusicSymbolFonts fonts = MusicSymbolFontsOf(*m_context);
  const graphics::Pen pen = GlyphPen(colour, 1.0f);
  const int e = m_context->GetLineGap();
  // The cursor point is clamped first, since all the offsets below are added to it in plain int.
  const Point d = DrawablePoint(cursor.pt);
  const int noteType = NoteTypeOf(*m_context, *note);
  const int dots = DotsOf(*m_context, *note);
  const int glyph = HeadGlyphOf(*m_context, *note);
  const int width =
      GetNoteheadGlyphWidth(m_context->GetControlFlags().musicFontName, glyph, e, m_context->GetHeadWidth());
  const Point h{d.x - width / 2, d.y + e / 2};
  const graphics::FontSpec headFont = HeadFont(fonts, glyph);
  // Shaped, table and drum heads are drawn without the sideways shifts that the wide types 6 and 7
  // get below.
  const bool normal = note->GetHeadType() == HeadType::Normal && !IsNoteheadGlyphCode(glyph) && glyph != kDrumHead;

  int dotX = h.x;
  if (noteType == 7) {
    renderer.DrawGlyph(glyph, normal && e != 0 ? Point{h.x - e, h.y} : h, headFont, fonts.fallback, pen);
    if (normal) dotX = h.x + e;
  } else if (noteType == 6) {
    renderer.DrawGlyph(glyph, normal ? Point{h.x - 3 * e / 4, h.y} : h, headFont, fonts.fallback, pen);
    if (normal) dotX = h.x + e / 2;
  } else {
    renderer.DrawGlyph(glyph, h, headFont, fonts.fallback, pen);
    // Takes the centre d, not the glyph corner h, because the stem is measured from the middle of
    // the head. Types 6 and 7 have no stem and do not come here.
    DrawNoteStemAndFlag(*m_context, renderer, note, d, false);
  }
  if (dots >= 1) renderer.DrawGlyph(kHeadDot, {dotX, h.y}, fonts.music, fonts.fallback, pen);
  // A double-dotted note has passed the test above as well, so this adds its second dot, 8 further
  // right for a gap of 12.
  if (dots == 2) renderer.DrawGlyph(kHeadDot, {dotX + 2 * e / 3, h.y}, fonts.music, fonts.fallback, pen);

  const Accidental accidental = note->GetAccidental().accidental;
  const bool doubleSharpSymbol = m_context->GetControlFlags().useDoubleSharpSymbol;
  const int accidentalGlyph = AccidentalGlyph(accidental, doubleSharpSymbol);
  if (accidentalGlyph != 0) {
    renderer.DrawGlyph(accidentalGlyph, {h.x - e, h.y}, fonts.music, fonts.fallback, pen);
    // Both signs of a double accidental are drawn here, as the preview has no separate part
    // objects: with h.x 100 and gap 12 they stand at 88 and 76.
    if (accidental == Accidental::DoubleFlat || (accidental == Accidental::DoubleSharp && !doubleSharpSymbol)) {
      renderer.DrawGlyph(accidentalGlyph, {h.x - 2 * e, h.y}, fonts.music, fonts.fallback, pen);
    }
  }

  const Accent accent = note->GetAccent();
  const int accentGlyph = AccentGlyph(accent);
  if (accentGlyph == 0) return;
  const bool up = note->GetOrientation() == 1;
  // By default the accent lies one gap from the head on the side away from the stem.
  Point at{h.x, up ? h.y + e : h.y - e};
  // On an up stem these two accents go to the stem's end instead. m counts half line gaps above
  // h.y and k moves the accent half a gap right, towards the stem. For type 4 and gap 12, m is 8,
  // so the accent is 48 above h.y, or 42 above the head's centre, exactly where that stem ends.
  if (up && (accent == Accent::Staccatissimo || accent == Accent::Martelato)) {
    const bool whole = noteType == 6 || noteType == 7;
    const int k = whole ? 0 : 1;
    int m = 11;
    if (whole) {
      m = 2;
    } else if (noteType >= 2 && noteType <= 5) {
      m = 8;
    } else if (noteType == 1) {
      m = 9;
    }
    at = {h.x + k * e / 2, h.y - m * e / 2};
  }
  renderer.DrawGlyph(accentGlyph, at, fonts.music, fonts.fallback, pen);
}

void DisplayNote::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                             const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)self;
  const auto note = std::dynamic_pointer_cast<Note>(m_musicObject);
  if (!note || m_context == nullptr) return;
  if (m_context->GetPlayerStatus() == PlayerStatus::Playing) return;
  if (!note->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  if (!stave) return;
  // The connectors can change along with the note, so their undo objects are built before the
  // first setter runs. Missing links are skipped.
  for (const auto& link : {note->GetBeam(), note->GetTieLeft(), note->GetTieRight(), note->GetSlurLeft(),
                           note->GetSlurRight(), note->GetTripletLeft(), note->GetTripletRight()}) {
    if (link) link->BuildUndoObject();
  }
  note->BuildUndoObject();
  note->SetPitch(pitch);
  note->SetStave(stave);
  // Comes last, so that the ties and beams are fixed with the new pitch and stave already in
  // place.
  note->SetBeatAndFixTiesAndBeams(cursor.scorePos.GetTick());
}

void DrawNoteStemAndFlag(IQVCoreContext& context, graphics::IRenderer& renderer, const std::shared_ptr<Note>& note,
                         geom::Point<int> head, bool useTieableOrientation) {
  if (!note) return;
  head = DrawablePoint(head);
  // While the pointer tool drags notes, the moving stems are drawn in ink.
  const bool pointerDragging = PointerToolDragging(context);
  const Colour colour = pointerDragging ? renderer.GetInkColour() : qv::TrackColourOrInk(renderer, note->GetTrack());
  const int headWidth = context.GetHeadWidth();
  const graphics::Pen stemPen = GlyphPen(colour, static_cast<float>(static_cast<int>(headWidth * 0.16 / 2.6)));
  const graphics::Pen glyphPen = GlyphPen(colour, 0.0f);
  const MusicSymbolFonts fonts = MusicSymbolFontsOf(context);
  const ControlFlags& flags = context.GetControlFlags();
  const int e = context.GetLineGap();
  const int noteType = NoteTypeOf(context, *note);
  const int glyph = HeadGlyphOf(context, *note);
  const int width = GetNoteheadGlyphWidth(flags.musicFontName, glyph, e, headWidth);
  // Roughly half the stem's thickness, used to keep the stem inside the head's edge. A head width
  // of 52 gives a stem of 3 and r of 1; with a glyph width of 52 the stem then stands 25 from the
  // centre.
  const int r = static_cast<int>(headWidth * 0.08 / 2.6);
  const int z = useTieableOrientation ? note->GetStemOrientation() : note->GetOrientation();
  const bool up = z == 1;
  // The stem's start lies slightly off the head's centre, towards the stem's end: a tenth of the
  // gap for normal heads, half a gap for others. A flipped head reverses the offset.
  int w = note->GetHeadType() == HeadType::Normal ? e / -10 : -(e / 2);
  if (!up) w = -w;
  if (note->IsHeadFlipped()) w = -w;
  const int s = up ? width / 2 - r : r - width / 2;
  const Point start{head.x + s, head.y + w};
  int end = 0;
  // The end is measured from the head's centre, so for type 3 and gap 20 an up stem ends 70 above
  // it and a down stem 80 below. Types 6 and 7 return before anything is drawn.
  switch (noteType) {
    case 1: end = up ? head.y - 9 * e / 2 : head.y + 9 * e / 2; break;
    case 2: end = up ? head.y - 4 * e : head.y + 4 * e; break;
    case 3: end = up ? head.y - 7 * e / 2 : head.y + 4 * e; break;
    case 4:
    case 5: end = up ? head.y - 7 * e / 2 : head.y + 7 * e / 2; break;
    case 6:
    case 7: return;
    default: end = up ? head.y - 5 * e : head.y + 11 * e / 2; break;
  }
  if (noteType != 4 && noteType != 5) {
    const int flag = GetFlagGlyph(noteType, z);
    // The flag is placed relative to the head, not the stem's end. With Bravura its x follows the
    // stem, less the glyph's own stem offset; other fonts start it half a head width left of the
    // centre.
    const int f = flags.musicFontName == "Bravura" ? s - GetStemOffset(flag, e) : -(headWidth / 2);
    renderer.DrawGlyph(flag, {head.x + f, head.y + e / 2}, fonts.music, fonts.fallback, glyphPen);
  }
  renderer.Line(start, {start.x, end}, stemPen);
}

}  // namespace qv
