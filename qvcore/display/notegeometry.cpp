/*
 * Places notes and other tieable objects on the page and picks head and flag glyphs with their
 * widths. X values share one path, which asks the layout for the tick's x and adds the object's
 * own adjustment; stem ends build on the head y or on the beam. In the position functions a
 * missing layout or a failed query comes back as an error, so the result must be tested before
 * use. Head width runs through a chain: duration to note type, note type and head type to glyph,
 * glyph to width.
 */
#include "qvcore/display/notegeometry.h"

#include <cmath>

#include <algorithm>
#include <cstdint>

#include "common/saturate.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/context/context_views.h"
#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/symbols/glyph_table.h"
#include "qvcore/display/beamgeometry.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/layout_math.h"
#include "qvcore/layout/ruler.h"

namespace qv {
namespace notegeometry_detail {

Error NoLayoutError(const char* operation) {
  return Error(fmt::format("no layout in {}", operation));
}

// Widths in stave spaces of the shaped heads 230 to 259.
constexpr double kShapedHeadWidths[30] = {0.98,  1.172, 1.18,  1.54,  0.996, 1.252, 0.98,  1.664, 2.304, 1.14,
                                          1.276, 1.932, 1.168, 1.672, 2.384, 1.0,   0.996, 1.688, 1.252, 2.004,
                                          1.168, 1.14,  1.276, 1.932, 1.26,  1.26,  0.996, 1.044, 1.14,  1.892};

// The operation name only goes into the error text, so a missing layout can be traced to the
// public function that was called.
Expected<int> TickX(const IDisplayContext& context, Tick tick, int space, int xAdjust, const char* operation) {
  const Layout* layout = context.GetLayout();
  if (layout == nullptr) return Fail(NoLayoutError(operation));
  Expected<int> x = layout->GetXOfTick(tick, static_cast<RuleMarkType>(space), Snap::On);
  if (!x) return x;
  return SaturatedAdd(*x, xAdjust);
}

}  // namespace notegeometry_detail

using namespace notegeometry_detail;

Expected<int> GetNoteX(const IDisplayContext& context, const Note& note) {
  return TickX(context, note.GetTick(), note.GetSpace(), note.GetXAdjust(), "GetNoteX");
}

Expected<int> GetTieableX(const IDisplayContext& context, const ITieable& tieable) {
  return TickX(context, tieable.GetTick(), tieable.GetSpace(), tieable.GetXAdjust(), "GetTieableX");
}

Expected<int> GetNoteY(const IDisplayContext& context, const Note& note, graphics::OutputDeviceType device) {
  const Layout* layout = context.GetLayout();
  if (layout == nullptr) return Fail(NoLayoutError("GetNoteY"));
  // The cast gives null for a missing stave or one of another class, and that null is passed on to
  // CalcPosition.
  const std::shared_ptr<const Stave> stave = std::dynamic_pointer_cast<const Stave>(note.GetStave());
  Expected<geom::Point<int>> point =
      layout->CalcPosition(device, note.GetTick(), note.GetPitch(), stave, RuleMarkType::AnyRight, true);
  if (!point) return Fail(std::move(point).error());
  return point->y;
}

Expected<int> GetTieableY(const IDisplayContext& context, const ITieable& tieable, graphics::OutputDeviceType device) {
  // Notes leave here because their y comes from the layout with the pitch included. Other objects
  // ask for a position with pitch -1 and add their own pitch offset below.
  if (const auto* note = dynamic_cast<const Note*>(&tieable)) return GetNoteY(context, *note, device);
  const Layout* layout = context.GetLayout();
  if (layout == nullptr) return Fail(NoLayoutError("GetTieableY"));
  const std::shared_ptr<const Stave> stave = std::dynamic_pointer_cast<const Stave>(tieable.GetStave());
  Expected<geom::Point<int>> point =
      layout->CalcPosition(device, tieable.GetTick(), -1, stave, RuleMarkType::AnyRight, false);
  if (!point) return Fail(std::move(point).error());
  // Each pitch step is half a line gap. With a gap of 10, pitch 37 gives 10 * 2 * 0.5 = 10, and
  // the object stands 10 units above the point of pitch 35.
  const int offset = layout_math::RoundToInt(context.GetLineGap() * (static_cast<double>(tieable.GetPitch()) - 35.0) * 0.5);
  // Page y grows downward, so a higher pitch is subtracted. INT32_MIN has no positive counterpart
  // in an int, so its negation is replaced by INT32_MAX.
  return SaturatedAdd(point->y, offset == INT32_MIN ? INT32_MAX : -offset);
}

Expected<int> GetNoteStemY(const IDisplayContext& context, const Note& note, graphics::OutputDeviceType device,
                           bool allowDoubleDots) {
  // The beam decides before the note's own stem length is looked at, so allowDoubleDots has no
  // effect on a beamed note.
  if (const auto beam = std::dynamic_pointer_cast<Beam>(note.GetBeam())) {
    return BeamGeometry::GetBeamYAtTick(context, *beam, device, note.GetTick());
  }
  Expected<int> y = GetNoteY(context, note, device);
  if (!y) return y;
  // The sign of the length gives the direction: from a head at y 200, a length of 35 ends at 165,
  // above the head, and -35 ends at 235, below it.
  return SaturatedAdd(*y, -note.GetStemLength(allowDoubleDots));
}

Expected<int> GetTieableStemY(const IDisplayContext& context, const ITieable& tieable,
                              graphics::OutputDeviceType device, bool allowDoubleDots) {
  if (const auto* note = dynamic_cast<const Note*>(&tieable)) {
    return GetNoteStemY(context, *note, device, allowDoubleDots);
  }
  return GetTieableY(context, tieable, device);
}

bool IsSameRuler(const IDisplayContext& context, Tick a, Tick b) {
  const Layout* layout = context.GetLayout();
  // Without a layout the ticks count as being together, so a true result does not prove that a
  // layout or a ruler exists.
  if (layout == nullptr) return true;
  const std::shared_ptr<Ruler> rulerB = layout->GetRulerHoldingTick(b);
  return layout->GetRulerHoldingTick(a) == rulerB;
}

int GetNoteheadGlyph(int noteType, int headType, const ControlFlags& flags, int headSymbol) {
  // A head symbol overrides both the head type and the note type, so such a head looks the same
  // for every duration.
  if (headSymbol != 0) return headSymbol;
  if (headType == 1) {
    switch (noteType) {
      case 5: return flags.minimHead;
      case 6: return flags.semiBreveHead;
      case 7: return flags.breveHead;
      default: return flags.crotchetHead;
    }
  }
  // This test also keeps the row index headType - 3 within the nine rows of the table below.
  if (headType < 3 || headType > 11) return flags.drumHead;
  // Columns: note types 0 to 4, minim, semibreve, breve.
  static constexpr int kShaped[9][4] = {{230, 236, 237, 238}, {231, 239, 240, 241}, {232, 242, 243, 244},
                                        {233, 233, 233, 233}, {234, 245, 246, 247}, {235, 248, 248, 249},
                                        {250, 251, 252, 253}, {254, 255, 255, 255}, {256, 257, 258, 259}};
  // Head type 4 with note type 6 reads row 1, column 2, which is glyph 240. Note types outside 5
  // to 7 share column 0.
  const int column = (noteType >= 5 && noteType <= 7) ? noteType - 4 : 0;
  return kShaped[headType - 3][column];
}

bool IsNoteheadGlyphCode(int glyph) { return glyph >= 230 && glyph <= GlyphTable::kLastId; }

// The glyph table is asked first, then the shaped heads, then the font's own measures. Measured
// widths are rounded up, so the result is not narrower than the glyph.
int GetNoteheadGlyphWidth(const std::string& musicFontName, int glyph, int baseWidth, int defaultWidth) {
  if (glyph >= GlyphTable::kFirstId && glyph <= GlyphTable::kLastId) {
    return static_cast<int>(std::ceil(GlyphTable::GetAdvanceWidth(glyph) * static_cast<float>(baseWidth)));
  }
  if (glyph >= 230 && glyph <= 259) {
    // Glyph 231 at a base width of 10 gives 1.172 * 10 = 11.72, rounded up to 12. The array must
    // keep one entry for each id from 230 to 259, in order.
    return static_cast<int>(std::ceil(baseWidth * kShapedHeadWidths[glyph - 230]));
  }
  if (musicFontName == "Bravura") {
    if (glyph == 98 || glyph == 99) return static_cast<int>(std::ceil(baseWidth * 1.18));
    if (glyph == 100) return static_cast<int>(std::ceil(baseWidth * 1.16));
  }
  return defaultWidth;
}

int GetNoteHeadWidth(const IDisplayContext& context, const Note& note, int baseWidth, int defaultWidth) {
  const bool allowDoubleDots = context.GetDisplayIni().allowDoubleDottedNotes == 1;
  return GetContextNoteHeadWidth(context, note, allowDoubleDots, baseWidth, defaultWidth);
}

int GetContextNoteHeadWidth(const IDisplayContext& context, const Note& note, bool allowDoubleDots) {
  return GetContextNoteHeadWidth(context, note, allowDoubleDots, context.GetLineGap(), context.GetHeadWidth());
}

int GetContextNoteHeadWidth(const IDisplayContext& context, const Note& note, bool allowDoubleDots, int baseWidth,
                            int defaultWidth) {
  const ControlFlags& flags = context.GetControlFlags();
  // The note type is worked out from the duration on each call, so changing a note's duration can
  // change its glyph and width too.
  const int noteType = static_cast<int>(note.GetNoteTypeFromDuration(note.GetDuration(), allowDoubleDots).type);
  const int glyph =
      GetNoteheadGlyph(noteType, static_cast<int>(note.GetHeadType()), flags, note.GetHeadSymbol());
  return GetNoteheadGlyphWidth(flags.musicFontName, glyph, baseWidth, defaultWidth);
}

// This does not tell whether a note has a flag: types other than 1 to 3 all get the default pair,
// so the caller must decide that first. An orientation other than 1 counts as down.
int GetFlagGlyph(int noteType, int orientation) {
  const bool up = orientation == 1;
  switch (noteType) {
    case 3: return up ? 103 : 76;
    case 2: return up ? 104 : 77;
    case 1: return up ? 105 : 78;
    default: return up ? 106 : 79;
  }
}

int GetStemOffset(int glyph, int lineGap) {
  return -FontSymbolMap::GetScaledLayoutOffset(glyph, static_cast<float>(4 * lineGap)).first;
}

// 0.0 means that no factor is known here, not that the glyph has no width. For 109 and a stave
// space of 10 the width is 9.96.
double BravuraAccidentalFactor(const std::string& musicFontName, int glyph) {
  if (musicFontName != "Bravura") return 0.0;
  switch (glyph) {
    case 109: return 0.996;
    case 110: return 0.904;
    case 111: return 0.672;
    case 112: return 0.988;
    default: return 0.0;
  }
}

}  // namespace qv
