/*
 * Works out where ties, slurs and triplet brackets start, end and peak on the page. A base point
 * comes first, taken from the end object's head or stem and set a little away from it. The
 * connector's stored gap and horizontal offset are then added, the middle is taken between the two
 * finished ends, and the apex is that middle moved by the curve's height. An end that cannot be
 * placed travels up through these steps as an error. The y axis grows downward, so a connector
 * that faces up subtracts its distances.
 */
#include "qvcore/display/tiegeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <string>

#include "common/log.h"
#include "common/saturate.h"
#include "common/text_forms.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/context/context_views.h"
#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/notegeometry.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/layout_math.h"

namespace qv {
namespace tiegeometry_detail {

using Point = geom::Point<int>;
using graphics::OutputDeviceType;

// round(L x tenths / 10.0), held in the int range.
int TieTenthsOfGap(int lineGap, int tenths) {
  // With a line gap of 8, 15 tenths give 12. Multiplying as double keeps a large product from
  // overflowing int before it is rounded.
  return layout_math::RoundToInt(lineGap * static_cast<double>(tenths) / 10.0);
}

// Any orientation other than 1 is treated as down here, whereas TieOnStemSide asks for exactly 0.
bool TieIsUp(int orientation) { return orientation == 1; }

// The layout's answers for the end objects. A note asks the note geometry;
// any other object stands at its tick and its pitch on its stave.
Expected<int> TieEndX(const IDisplayContext& context, const ITieable& object) {
  if (const auto* note = dynamic_cast<const Note*>(&object)) return GetNoteX(context, *note);
  const Layout* layout = context.GetLayout();
  if (layout == nullptr) return Fail(Error("no layout to place a connector's end"));
  // The object's space value is passed on as the mark type unchanged, and its own x adjustment is
  // added to the answer afterwards.
  Expected<int> x = layout->GetXOfTick(object.GetTick(), static_cast<RuleMarkType>(object.GetSpace()), Snap::On);
  if (!x) return x;
  return SaturateToInt(std::int64_t{*x} + object.GetXAdjust());
}

Expected<int> TieEndY(const IDisplayContext& context, const ITieable& object, OutputDeviceType device) {
  if (const auto* note = dynamic_cast<const Note*>(&object)) return GetNoteY(context, *note, device);
  const Layout* layout = context.GetLayout();
  if (layout == nullptr) return Fail(Error("no layout to place a connector's end"));
  const auto stave = std::dynamic_pointer_cast<const Stave>(object.GetStave());
  Expected<Point> point = layout->CalcPosition(device, object.GetTick(), -1, stave, RuleMarkType::AnyRight, false);
  if (!point) return Fail(std::move(point).error());
  // Pitch 35 sits on the height the layout returned, and each step is half a line gap. With a gap
  // of 8, pitch 37 is 2 steps, so y becomes 8 smaller.
  const double steps = static_cast<double>(object.GetPitch()) - 35.0;
  return SaturateToInt(std::int64_t{point->y} - layout_math::RoundToInt(context.GetLineGap() * steps * 0.5));
}

Expected<int> TieEndStemY(const IDisplayContext& context, const ITieable& object, OutputDeviceType device,
                          bool allowDoubleDots) {
  if (const auto* note = dynamic_cast<const Note*>(&object)) {
    return GetNoteStemY(context, *note, device, allowDoubleDots);
  }
  // An object that is not a note has no stem end to ask for, so its pitch height stands in and the
  // caller needs no special case.
  return TieEndY(context, object, device);
}

// The shift of a flipped head to the other side of the stem.
int TieFlipShift(const ITieable& object, int headWidth, bool atStart) {
  if (!object.IsHeadFlipped()) return 0;
  const int stem = object.GetStemOrientation();
  // For stem values 0 and 1 both ends shift alike, right for 1 and left for 0. Another nonzero
  // value shifts left at the start and right at the end.
  const bool right = atStart ? stem == 1 : stem != 0;
  return right ? headWidth : -headWidth;
}

// On the stem's side of its end: above a stem up, below a stem down.
bool TieOnStemSide(int orientation, int stem) {
  // Both values must be 1 or both 0; any other pairing counts as the head's side, and the point is
  // then measured from the head.
  return (orientation == 1 && stem == 1) || (orientation == 0 && stem == 0);
}

Expected<Point> TieNullContext(const char* site) {
  return Fail(Error(fmt::format("context cannot be null in {}", site)));
}

// Ties and slurs: the end's x (shifted for a flipped head) and half a gap
// from its head, or from its stem end for a slur on the stem's side.
Expected<Point> TieCurveBase(const IDisplayContext* context, const TieImpl& tie, const ITieable* object,
                             OutputDeviceType device, bool allowDoubleDots, bool atStart, bool slur, const char* site) {
  if (context == nullptr) return TieNullContext(site);
  if (object == nullptr) return Fail(Error(fmt::format("{}: the connector has lost that end", site)));
  Expected<int> x = TieEndX(*context, *object);
  if (!x) {
    // The log takes only the first failure of a site, but the caller receives the error every
    // time.
    ReportEndpointAskFailed(x.error(), site);
    return Fail(std::move(x).error());
  }
  Expected<int> y = TieEndY(*context, *object, device);
  if (!y) {
    ReportEndpointAskFailed(y.error(), site);
    return Fail(std::move(y).error());
  }
  const int orientation = tie.GetOrientation();
  // Integer division drops the odd unit: a gap of 9 gives 4.
  const int half = context->GetLineGap() / 2;
  const int headWidth = GetTieableHeadWidth(*context, *object, allowDoubleDots);
  const int px = SaturateToInt(std::int64_t{*x} + TieFlipShift(*object, headWidth, atStart));
  int from = *y;
  // A slur on the stem's side has to clear the stem, so its height is taken from the stem's end.
  // The x stays with the head, and a tie always keeps the head's height.
  if (slur && TieOnStemSide(orientation, object->GetStemOrientation())) {
    Expected<int> stem = TieEndStemY(*context, *object, device, allowDoubleDots);
    if (!stem) return Fail(std::move(stem).error());
    from = *stem;
  }
  // From 200 with a gap of 10, a curve facing up gets y 195 and one facing down 205.
  return Point{px, SaturateToInt(TieIsUp(orientation) ? std::int64_t{from} - half : std::int64_t{from} + half)};
}

// Brackets use one rule for both ends, so there is no start flag as in TieCurveBase. Errors go
// back to the caller without passing through ReportEndpointAskFailed.
Expected<Point> TieTripletBase(const IDisplayContext* context, const TieImpl& tie, const ITieable* object,
                               OutputDeviceType device, bool allowDoubleDots, const char* site) {
  if (context == nullptr) return TieNullContext(site);
  if (object == nullptr) return Fail(Error(fmt::format("{}: the bracket has lost that end", site)));
  Expected<int> x = TieEndX(*context, *object);
  if (!x) return Fail(std::move(x).error());
  Expected<int> y = TieEndY(*context, *object, device);
  if (!y) return Fail(std::move(y).error());
  const int orientation = tie.GetOrientation();
  const int stem = object->GetStemOrientation();
  const int gap = context->GetLineGap();
  const int headWidth = GetTieableHeadWidth(*context, *object, allowDoubleDots);
  std::int64_t px = *x;
  std::int64_t y0 = 0;
  if (TieOnStemSide(orientation, stem)) {
    Expected<int> stemY = TieEndStemY(*context, *object, device, allowDoubleDots);
    if (!stemY) return Fail(std::move(stemY).error());
    y0 = *stemY;
    // On the stem's side the point moves half a head, right when facing up and left when facing
    // down. A flipped head is not considered in this branch.
    px += TieIsUp(orientation) ? headWidth / 2 : -(headWidth / 2);
  } else {
    if (object->IsHeadFlipped()) px += stem == 1 ? headWidth : -headWidth;
    // On the head's side the bracket first keeps half a gap from the head; the quarter gap below
    // is added on both sides. With a gap of 10 and a head at 200, facing up gives 195 and then
    // 193, since 10 / 4 is 2.
    y0 = TieIsUp(orientation) ? std::int64_t{*y} - gap / 2 : std::int64_t{*y} + gap / 2;
  }
  const std::int64_t py = TieIsUp(orientation) ? y0 - gap / 4 : y0 + gap / 4;
  return Point{SaturateToInt(px), SaturateToInt(py)};
}

// The base point moved by the end's gap (away from the notes) and its
// horizontal offset.
Point TieAddGapAndOffset(Point base, int lineGap, int orientation, int gapTenths, int offsetTenths) {
  // A positive offset moves right at either end, whatever the orientation; only the gap changes
  // direction with it. With a line gap of 10, offset 5 and gap 20 take (100, 200) to (105, 180)
  // when facing up.
  const std::int64_t dx = TieTenthsOfGap(lineGap, offsetTenths);
  const std::int64_t dy = TieTenthsOfGap(lineGap, gapTenths);
  return Point{SaturateToInt(base.x + dx), SaturateToInt(TieIsUp(orientation) ? base.y - dy : base.y + dy)};
}

bool TieAllowDoubleDots(const IDisplayContext& context) { return context.GetDisplayIni().allowDoubleDottedNotes == 1; }

// This is the line gap of the connector's own context, not of the context passed in for drawing.
// Without one it is 0, which makes the curve's height and thickness 0 as well.
int TieConnectorLineGap(const TieImpl& tie) {
  const IQVContext* context = tie.GetContext();
  return context != nullptr ? context->GetLineGap() : 0;
}

// The difference is taken in 64 bits because two far apart ints could overflow. Division cuts
// toward zero, so the result leans to the first point: 0 and 5 give 2, but 5 and 0 give 3.
Point TieHalfway(Point a, Point b) {
  return Point{SaturateToInt(a.x + (std::int64_t{b.x} - a.x) / 2), SaturateToInt(a.y + (std::int64_t{b.y} - a.y) / 2)};
}

}  // namespace tiegeometry_detail

using namespace tiegeometry_detail;

int GetTieableHeadWidth(const IDisplayContext& context, const ITieable& object, bool allowDoubleDots) {
  const auto* note = dynamic_cast<const Note*>(&object);
  // An object that is not a note has no glyph to measure and takes the context's general head
  // width.
  if (note == nullptr) return context.GetHeadWidth();
  const ControlFlags& flags = context.GetControlFlags();
  // The note type follows from the duration, the type helps choose the glyph, and the glyph sets
  // the width. The double dot setting takes part in the first step, so callers should pass the
  // same value for both ends.
  const int noteType = static_cast<int>(note->GetNoteTypeFromDuration(note->GetDuration(), allowDoubleDots).type);
  const int glyph = GetNoteheadGlyph(noteType, static_cast<int>(note->GetHeadType()), flags, note->GetHeadSymbol());
  return GetNoteheadGlyphWidth(flags.musicFontName, glyph, context.GetLineGap(), context.GetHeadWidth());
}

void ReportEndpointAskFailed(const Error& error, std::string_view site) {
  // Lives to the end of the program; a drawing loop that fails on every
  // paint would otherwise fill the log.
  static std::mutex mutex;
  // The transparent comparison lets a string_view be looked up without building a string on each
  // failed paint.
  static std::set<std::string, std::less<>> reported;
  // The lock covers both the lookup and the insertion, so two threads failing at the same site
  // cannot both report it.
  const std::lock_guard<std::mutex> lock(mutex);
  if (reported.contains(site)) return;
  // The site alone is the key: a later failure there is not logged even when its error is a
  // different one.
  reported.emplace(site);
  QV_LOG_ERROR("tie geometry: {} could not place its endpoint (reported once per site)", site);
  QV_LOG_ERROR("{}", ErrorText(error));
}

Expected<Point> TieBaseStartPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device,
                                bool allowDoubleDots) {
  // The two flags say that this is the start end and not a slur, so the height comes from the head
  // even on the stem's side.
  return TieCurveBase(context, tie, tie.GetTieFrom().get(), device, allowDoubleDots, true, false, "TieBaseStartPos");
}

Expected<Point> TieBaseEndPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device,
                              bool allowDoubleDots) {
  return TieCurveBase(context, tie, tie.GetTieTo().get(), device, allowDoubleDots, false, false, "TieBaseEndPos");
}

Expected<Point> SlurBaseStartPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device,
                                 bool allowDoubleDots) {
  return TieCurveBase(context, tie, tie.GetTieFrom().get(), device, allowDoubleDots, true, true, "SlurBaseStartPos");
}

Expected<Point> SlurBaseEndPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device,
                               bool allowDoubleDots) {
  return TieCurveBase(context, tie, tie.GetTieTo().get(), device, allowDoubleDots, false, true, "SlurBaseEndPos");
}

Expected<Point> TripletBaseStartPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device,
                                    bool allowDoubleDots) {
  return TieTripletBase(context, tie, tie.GetTieFrom().get(), device, allowDoubleDots, "TripletBaseStartPos");
}

Expected<Point> TripletBaseEndPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device,
                                  bool allowDoubleDots) {
  return TieTripletBase(context, tie, tie.GetTieTo().get(), device, allowDoubleDots, "TripletBaseEndPos");
}

namespace TieGeometry {

Expected<Point> BaseStartPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device,
                             bool allowDoubleDots) {
  if (dynamic_cast<const Tie*>(&tie)) return TieBaseStartPos(context, tie, device, allowDoubleDots);
  if (dynamic_cast<const Slur*>(&tie)) return SlurBaseStartPos(context, tie, device, allowDoubleDots);
  if (dynamic_cast<const Triplet*>(&tie)) return TripletBaseStartPos(context, tie, device, allowDoubleDots);
  QV_LOG_ERROR("asked for the base start of a connection that is not a tie, slur or triplet");
  // The origin is returned as a success, so StartPos goes on to add the gap and offset to it
  // instead of stopping.
  return Point{0, 0};
}

Expected<Point> BaseEndPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device,
                           bool allowDoubleDots) {
  if (dynamic_cast<const Tie*>(&tie)) return TieBaseEndPos(context, tie, device, allowDoubleDots);
  if (dynamic_cast<const Slur*>(&tie)) return SlurBaseEndPos(context, tie, device, allowDoubleDots);
  if (dynamic_cast<const Triplet*>(&tie)) return TripletBaseEndPos(context, tie, device, allowDoubleDots);
  QV_LOG_ERROR("asked for the base end of a connection that is not a tie, slur or triplet");
  return Point{0, 0};
}

Expected<Point> StartPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device) {
  // The test has to come before the double dot setting is read, since that dereferences the
  // context.
  if (context == nullptr) return TieNullContext("TieGeometry::StartPos");
  Expected<Point> base = BaseStartPos(context, tie, device, TieAllowDoubleDots(*context));
  if (!base) return base;
  return TieAddGapAndOffset(*base, context->GetLineGap(), tie.GetOrientation(), tie.GetStartGap(),
                            tie.GetStartHorizOffset());
}

Expected<Point> EndPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device) {
  if (context == nullptr) return TieNullContext("TieGeometry::EndPos");
  Expected<Point> base = BaseEndPos(context, tie, device, TieAllowDoubleDots(*context));
  if (!base) return base;
  return TieAddGapAndOffset(*base, context->GetLineGap(), tie.GetOrientation(), tie.GetEndGap(),
                            tie.GetEndHorizOffset());
}

Expected<Point> MidPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device) {
  // Both ends are worked out afresh with their gaps and offsets, so the middle follows any change
  // of the stored shape. If both fail, the start's error is the one returned.
  Expected<Point> start = StartPos(context, tie, device);
  if (!start) return start;
  Expected<Point> end = EndPos(context, tie, device);
  if (!end) return end;
  return TieHalfway(*start, *end);
}

Expected<Point> ApexPos(const IDisplayContext* context, const TieImpl& tie, OutputDeviceType device) {
  Expected<Point> mid = MidPos(context, tie, device);
  if (!mid) return mid;
  // The apex keeps the middle's x. CurveHeight already carries its sign, so it is added for either
  // orientation.
  return Point{mid->x, SaturateToInt(std::int64_t{mid->y} + CurveHeight(tie))};
}

int CurveHeight(const TieImpl& tie) {
  // The product is made in 64 bits and the division drops the remainder, unlike the rounding in
  // TieTenthsOfGap: a gap of 9 with 3 tenths gives 27 / 10 = 2, not 3.
  const std::int64_t height = std::int64_t{TieConnectorLineGap(tie)} * tie.GetMidOffset() / 10;
  return SaturateToInt(TieIsUp(tie.GetOrientation()) ? -height : height);
}

// A line gap below 4 gives a thickness of 0.
int CurveThickness(const TieImpl& tie) { return TieConnectorLineGap(tie) / 4; }

int NaturalCurvature(Point start, Point end, int lineGap) {
  // Without a positive line gap the span cannot be divided by it, so 0 is returned.
  if (lineGap <= 0) return 0;
  const double span = std::hypot(static_cast<double>(end.x) - start.x, static_cast<double>(end.y) - start.y);
  // The height is a quarter of the span, counted in line gaps and held between 2 and 6, so the
  // result in tenths runs from 20 to 60. A span of 160 with a gap of 10 is 16 gaps, giving 4 and a
  // result of 40.
  const double v = std::clamp(span / lineGap * 0.25, 2.0, 6.0);
  return layout_math::RoundToInt(v * 10);
}

int GapToBand(Point point, const YBand& band, int orientation, int lineGap) {
  // Without a band nothing bounds the gap but the general limit of 200 tenths, which is 20 line
  // gaps.
  if (!band) return 200;
  if (lineGap <= 0) return 0;
  // This is the room left between the point and the band's edge in the direction the gap grows.
  // Facing up from y 200 with the band's first edge at 150 leaves 50, which is 50 tenths at a line
  // gap of 10.
  const std::int64_t d =
      TieIsUp(orientation) ? std::int64_t{point.y} - band->first : std::int64_t{band->second} - point.y;
  // A point on or beyond the edge has no room left, so its gap is held at 0 and never turns
  // negative.
  if (d <= 0) return 0;
  return std::min(layout_math::RoundToInt(static_cast<double>(d) * 10.0 / lineGap), 200);
}

}  // namespace TieGeometry
}  // namespace qv
