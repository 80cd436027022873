/*
 * Draws ties, slurs and tuplet brackets and turns a drag or double click on one into a single undo
 * step. SegmentToDraw is the geometry step shared by both Draw methods: it decides which stretch
 * of the connector this object shows, and they stroke it, DisplayTriplet adding its number. Drag
 * and FinishDrag both go through TieDragOperations::Tweak, with a last argument of true for the
 * preview and false for the commit. StartDrag has to come before FinishDrag, which otherwise
 * changes nothing.
 */
#include "qvcore/display/displaytie.h"

#include <algorithm>
#include <utility>

#include "common/log.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/display/tiedragoperations.h"
#include "qvcore/display/tiegeometry.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"

namespace qv {
namespace displaytie_detail {

constexpr double kTieArcSpan = 1.8;
constexpr double kBracketArcSpan = 1.98;
// Resource ids of the undo step names, looked up through display_style::ResourceText when a step
// is opened.
constexpr int kEditTieText = 36;
constexpr int kEditSlurText = 37;
constexpr int kEditTripletText = 38;
constexpr int kFlipTieText = 375;
// REGION1 to REGION9 follow this id.
constexpr int kTupletDigitBase = 210;

// A connector on a track that refuses changes is left alone: no undo step
// is opened for a change that cannot be made.
bool ConnectorMayChange(const TieImpl& connector) {
  // A connector without a track counts as changeable; only an existing track that is not editable
  // refuses.
  const std::shared_ptr<ITrack> track = connector.GetTrack();
  return !track || track->IsEditable();
}

}  // namespace displaytie_detail

using namespace displaytie_detail;

// A setting of 0 gives 2 points and one of 5000 gives 1024, while 64 passes unchanged.
int ClampCurveAccuracy(int setting) { return std::clamp(setting, kMinCurvePoints, kMaxCurvePoints); }

// Looks up the ruler that holds each end's tick and picks one of three lines: the whole connector
// when both ends share a ruler, the first half when this object sits on the starting ruler, and
// the closing half otherwise.
std::optional<DisplayTie::Segment> DisplayTie::SegmentToDraw(graphics::IRenderer& renderer, const TieImpl& tie) const {
  std::shared_ptr<ITieable> from = tie.GetTieFrom();
  std::shared_ptr<ITieable> to = tie.GetTieTo();
  if (!from || !to || m_context == nullptr || m_context->GetLayout() == nullptr) return std::nullopt;
  const graphics::OutputDeviceType device = renderer.GetOutputDeviceType();
  Expected<geom::Point<int>> s = TieGeometry::StartPos(m_context, tie, device);
  Expected<geom::Point<int>> e = TieGeometry::EndPos(m_context, tie, device);
  // Ends stored in the wrong order are drawn from the earlier one; the
  // connector itself is left as the document has it.
  if (to->GetTick() < from->GetTick()) {
    // Notes and points are swapped together so that `from` still belongs to `s` in the ruler tests
    // below. Ends at the same tick keep their stored order.
    std::swap(from, to);
    std::swap(s, e);
  }
  Segment segment;
  const Layout& layout = *m_context->GetLayout();
  const std::shared_ptr<Ruler> fromRuler = layout.GetRulerHoldingTick(from->GetTick());
  // Two null rulers also compare equal, so when no ruler holds either tick the line runs straight
  // between the two placed points.
  if (fromRuler == layout.GetRulerHoldingTick(to->GetTick())) {
    // Each branch tests just the ends it uses, so one half across two systems can still be drawn
    // when the other end has no position.
    if (!s || !e) return std::nullopt;
    segment.line = {s->x, s->y, e->x, e->y};
  } else if (fromRuler != nullptr && GetRuler() == fromRuler) {
    // The first half ends at its system's closing bar line.
    if (!s) return std::nullopt;
    // Both y values come from the start, which keeps this half's base line level up to the
    // system's right edge.
    segment.line = {s->x, s->y, fromRuler->GetRightXPos(), s->y};
  } else {
    if (!e) return std::nullopt;
    // The closing half starts at this object's own left edge and stays level at the end note's
    // height.
    segment.line = {m_rect.left, e->y, e->x, e->y};
  }
  segment.colour = qv::TrackColourOrInk(renderer, tie.GetTrack());
  segment.height = TieGeometry::CurveHeight(tie);
  segment.thickness = TieGeometry::CurveThickness(tie);
  segment.points = ClampCurveAccuracy(m_context->GetDisplayIni().curveAccuracy);
  return segment;
}

// The position and tick are ignored because the curve is placed from the connector's two ends.
// Objects of another type return at once, so the grab parts do not paint the curve a second time.
void DisplayTie::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)position;
  (void)tick;
  if (m_type != DisplayObjectType::Tie || !m_musicObject) return;
  if (!m_musicObject->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const auto* tie = dynamic_cast<const TieImpl*>(m_musicObject.get());
  if (tie == nullptr) return;
  const std::optional<Segment> segment = SegmentToDraw(renderer, *tie);
  if (!segment) return;
  DrawTieCurve(renderer, segment->colour, segment->line, segment->height, segment->thickness, segment->points,
               kTieArcSpan);
}

// Here the position matters: it is the point about which the number and the gap for it are laid
// out, while the bracket itself comes from the connector's ends.
void DisplayTriplet::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  if (!m_musicObject) return;
  if (!m_musicObject->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  if (m_type != DisplayObjectType::Triplet && m_type != DisplayObjectType::TripletExtra) return;
  const auto* triplet = dynamic_cast<const Triplet*>(m_musicObject.get());
  if (triplet == nullptr || triplet->IsHidden()) return;
  const DisplayIni& ini = m_context->GetDisplayIni();
  const std::optional<Segment> segment = SegmentToDraw(renderer, *triplet);
  if (!segment) return;
  const int L = m_context->GetLineGap();
  // Integer division rounds the half gap down: a line gap of 12 leaves 8 units on either side of
  // the position, one of 10 leaves 6.
  const int gapLeft = position.x - (2 * L) / 3;
  const int gapRight = position.x + (2 * L) / 3;
  if (ini.useSquareTriplets != 0) {
    DrawTupletBracketLines(renderer, segment->colour, segment->line, gapLeft, segment->height,
                           ini.squareTripletLineThickness);
  } else {
    DrawTupletBracket(renderer, segment->colour, segment->line, gapLeft, gapRight, segment->height, segment->thickness,
                      segment->points, L, kBracketArcSpan);
  }

  // The clamp keeps the glyph within the nine digits after the base: 3 gives 213, 0 gives 211 and
  // 12 gives 219.
  const int glyph = kTupletDigitBase + std::clamp(triplet->GetNumberToShow(), 1, 9);
  const ControlFlags& flags = m_context->GetControlFlags();
  const MusicSymbolFonts fonts = MusicSymbolFontsAt(flags, static_cast<float>(4 * L));
  geom::Point<int> at{position.x - L / 2, position.y + (2 * L) / 3};
  // The starting x assumes a digit about one line gap wide. For Bravura the measured width
  // replaces that guess, so a width of 14 starts the glyph 7 left of the position plus the font's
  // own offset; a width of 0 keeps the guess.
  if (flags.musicFontName == "Bravura") {
    const int width = renderer.MeasureGlyph(glyph, fonts.music, fonts.fallback).width;
    if (width > 0) {
      at.x = position.x - width / 2 + FontSymbolMap::GetScaledLayoutOffset(glyph, fonts.music.size).first;
    }
  }
  renderer.DrawGlyph(glyph, at, fonts.music, fonts.fallback, GlyphPen(segment->colour, 0.0f));
}

void DisplayTie::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  if (!cursor.scorePos.IsValid() || m_context == nullptr) return;
  const auto connector = std::dynamic_pointer_cast<TieImpl>(m_musicObject);
  if (!connector) return;
  // The final true asks for the preview points, leaving the connector as it is until FinishDrag.
  const TieDragPoints points =
      TieDragOperations::Tweak(m_context, *connector, renderer.GetOutputDeviceType(), cursor.pt, dragType, true);
  // A connector that cannot be placed answers the page's origin three
  // times: there is no shape to show.
  if (points == TieDragPoints{}) return;
  const Colour colour = Colour::FromColorRef(m_context->GetHighlightColour());
  DrawFeedbackLine(renderer, points.start, points.apex, colour);
  DrawFeedbackLine(renderer, points.apex, points.end, colour);
}

void DisplayTie::LButtonDblClk(geom::Point<int> point, DisplayObjectType type) {
  (void)point;
  (void)type;
  // The first cast that succeeds names the undo step; a connector that is neither a slur nor a tie
  // is left alone.
  if (const auto slur = std::dynamic_pointer_cast<Slur>(m_musicObject)) {
    FlipOrientation(*slur, fmt::format("Flip {}", slur->GetDisplayName()));
  } else if (const auto tie = std::dynamic_pointer_cast<Tie>(m_musicObject)) {
    FlipOrientation(*tie, display_style::ResourceText(m_context, kFlipTieText));
  }
}

// Every check comes before the undo step is opened, so a refused flip leaves no empty step behind.
// Orientation 1 becomes 0 and any other value becomes 1.
void DisplayTie::FlipOrientation(TieImpl& connector, const std::string& name) {
  const std::shared_ptr<ISong> song = connector.GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  if (!ConnectorMayChange(connector)) return;
  song->StartNewOperation(name, 1);
  // The setter keeps the undo copy and publishes the change, which rebuilds
  // the connector's display objects.
  connector.SetOrientation(connector.GetOrientation() == 1 ? 0 : 1);
}

void DisplayTie::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  // No undo step is opened yet: a press released on the same point must leave the undo list as it
  // was, so FinishDrag opens it once movement is certain.
  m_dragStarted = true;
}

bool DisplayTie::OpenDragOperation() const {
  const auto* connector = dynamic_cast<const TieImpl*>(m_musicObject.get());
  if (connector == nullptr) return false;
  const std::shared_ptr<ISong> song = connector->GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return false;
  }
  if (!ConnectorMayChange(*connector)) return false;
  // Tie is the fallback name. Triplet is tested before Slur, so a connector that matched both
  // would be named as a triplet.
  int text = kEditTieText;
  if (dynamic_cast<const Triplet*>(connector)) {
    text = kEditTripletText;
  } else if (dynamic_cast<const Slur*>(connector)) {
    text = kEditSlurText;
  }
  song->StartNewOperation(display_style::ResourceText(m_context, text), 1);
  return true;
}

void DisplayTie::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                            const std::shared_ptr<IDisplayable>& self) {
  (void)pitch;
  (void)self;
  // The flag is cleared before any early return, so an abandoned drag cannot let a later
  // FinishDrag commit without its own StartDrag.
  const bool started = std::exchange(m_dragStarted, false);
  const auto connector = std::dynamic_pointer_cast<TieImpl>(m_musicObject);
  if (!connector || !started || cursor.rawPt == cursor.mouseDownPt) return;
  // Without an undo step the setters would change the song outside any
  // operation; a locked track changes nothing anyway.
  if (!OpenDragOperation()) return;
  // The part being reshaped is this object's own type: the object that was grabbed decides whether
  // an end or the curve changes.
  TieDragOperations::Tweak(m_context, *connector, device, cursor.rawPt, static_cast<int>(m_type), false);
}

}  // namespace qv
