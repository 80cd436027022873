/*
 * Works out where a beam lies on the page and how high it is at a given tick. The beam is first
 * cut into pieces, one per system its notes fall in, each with end notes and end pitches; a piece
 * becomes a screen line by turning note ticks into x and pitches into y. Height and zone queries
 * pick the piece for their tick, build its line and interpolate or compare along it. Nothing is
 * cached, so each query follows the beam's current pitches and the context's current layout.
 */
#include "qvcore/display/beamgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "common/log.h"
#include "common/saturate.h"
#include "common/text_forms.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/context/context_views.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/notegeometry.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/layout_math.h"
#include "qvcore/layout/ruler.h"

namespace qv {
namespace beamgeometry_detail {

// The beam holds its notes weakly: expired ones are dropped, the order is kept, and the returned
// pointers keep the rest alive while the caller works.
std::vector<std::shared_ptr<ITieable>> LiveBeamNotes(const Beam& beam) {
  std::vector<std::shared_ptr<ITieable>> notes;
  for (const std::weak_ptr<ITieable>& entry : beam.GetNotes()) {
    if (std::shared_ptr<ITieable> note = entry.lock()) notes.push_back(std::move(note));
  }
  return notes;
}

BeamPiece WholeBeam(const Beam& beam, std::vector<std::shared_ptr<ITieable>> notes) {
  BeamPiece piece;
  // The ends are copied before the list is moved from. With no live notes they stay null, which
  // CalcPieceLine answers with a default line.
  if (!notes.empty()) {
    piece.first = notes.front();
    piece.last = notes.back();
  }
  piece.notes = std::move(notes);
  piece.leftPitch = beam.GetLeftPitch();
  piece.rightPitch = beam.GetRightPitch();
  return piece;
}

int BeamLineGap(const IDisplayContext& context, const Beam& beam) {
  const IQVContext* own = beam.GetContext();
  return own != nullptr ? own->GetLineGap() : context.GetLineGap();
}

// A tick after the piece's last note counts as that note's; one before its
// first note as the first's.
Tick ClampTickToPiece(const BeamPiece& piece, Tick tick) {
  if (!piece.first || !piece.last) return tick;
  if (tick > piece.last->GetTick()) return piece.last->GetTick();
  if (tick < piece.first->GetTick()) return piece.first->GetTick();
  return tick;
}

}  // namespace beamgeometry_detail

using namespace beamgeometry_detail;

// One pitch step is half a line gap, and a higher pitch gives a smaller y. With a gap of 8, pitch
// 35 adds nothing to the stave's clef-shifted reference height, while pitch 39 adds 8 * (35 - 39)
// / 2 = -16, two gaps further up. The sum is built in 64 bits and saturated at the end, so extreme
// offsets cannot wrap round.
Expected<int> BeamGeometry::FindYPos(const IDisplayContext& context, const Beam& beam,
                                     graphics::OutputDeviceType device, const std::shared_ptr<const Stave>& stave,
                                     Tick tick, NotePitch pitch) {
  (void)device;
  if (!stave) return Fail(Error("no stave in BeamGeometry::FindYPos"));
  const std::shared_ptr<ISong> song = stave->GetSong().lock();
  if (!song) return Fail(Error("unable to lock song"));
  const Layout* layout = context.GetLayout();
  if (layout == nullptr) return Fail(Error("no layout in BeamGeometry::FindYPos"));
  const std::int64_t rulerTop = layout->GetRulerTopOfTick(tick);
  const std::int64_t gap = BeamLineGap(context, beam);
  Expected<std::shared_ptr<Clef>> clef = ClefInForce(context.GetLayout(), *song, tick, *stave);
  if (!clef) return Fail(std::move(clef).error());
  const int midC = bl::KeySigUtils::MidCOffset(*stave, (*clef)->GetClef(), tick);
  // The clef's offset is counted in half gaps too, so it shifts the same scale that the pitch is
  // measured on.
  const std::int64_t clefShift = layout_math::TruncToInt(std::round(midC * static_cast<double>(gap) * 0.5));
  const std::int64_t y = rulerTop + stave->GetScreenOffset() + (std::int64_t{stave->GetSpaceAbove()} + 2) * gap +
                         clefShift + (gap * (35 - std::int64_t{pitch})) / 2;
  return SaturateToInt(y);
}

BeamLine BeamGeometry::CalcBeamPos(const IDisplayContext& context, const Beam& beam,
                                   graphics::OutputDeviceType device, const std::shared_ptr<ITieable>& first,
                                   const std::shared_ptr<ITieable>& last) {
  // The note list stays empty because CalcPieceLine reads only the end notes and their pitches.
  BeamPiece piece;
  piece.first = first;
  piece.last = last;
  piece.leftPitch = beam.GetLeftPitch();
  piece.rightPitch = beam.GetRightPitch();
  return CalcPieceLine(context, beam, device, piece);
}

BeamLine BeamGeometry::CalcPieceLine(const IDisplayContext& context, const Beam& beam,
                                     graphics::OutputDeviceType device, const BeamPiece& piece) {
  if (!piece.first || !piece.last) return {};
  // A failed lookup is logged here and becomes a default line, so callers get no error to test;
  // the line's fields are filled only once all four coordinates are known.
  const auto fail = [](const Error& error) {
    QV_LOG_ERROR("{}", ErrorText(error));
    return BeamLine{};
  };
  BeamLine line;
  const Expected<int> x1 = GetTieableX(context, *piece.first);
  if (!x1) return fail(x1.error());
  const Expected<int> y1 = FindYPos(context, beam, device, std::dynamic_pointer_cast<const Stave>(piece.first->GetStave()),
                                    piece.first->GetTick(), piece.leftPitch);
  if (!y1) return fail(y1.error());
  const Expected<int> x2 = GetTieableX(context, *piece.last);
  if (!x2) return fail(x2.error());
  const Expected<int> y2 = FindYPos(context, beam, device, std::dynamic_pointer_cast<const Stave>(piece.last->GetStave()),
                                    piece.last->GetTick(), piece.rightPitch);
  if (!y2) return fail(y2.error());
  line.x1 = *x1;
  line.y1 = *y1;
  line.x2 = *x2;
  line.y2 = *y2;
  return line;
}

NotePitch BeamGeometry::GetPitchAtTick(const Beam& beam, Tick tick) {
  const BeamNoteExtremes ends = BeamNotes::Collect(beam.GetNotes());
  const std::shared_ptr<ITieable>& first = ends.first;
  const std::shared_ptr<ITieable>& last = ends.last;
  if (!first || !last) return beam.GetLeftPitch();
  const double t0 = first->GetTick();
  const double span = static_cast<double>(last->GetTick()) - t0;
  // Ends at the same tick have no slope, and the division below would be by zero.
  if (span <= 0.0) return beam.GetLeftPitch();
  // Ticks outside the beam take the nearer end's pitch. With pitches 40 and 48 at ticks 0 and 96,
  // tick 24 is a quarter along and gives 42.
  const double along = std::clamp((tick - t0) / span, 0.0, 1.0);
  const double left = beam.GetLeftPitch();
  return layout_math::RoundToInt(left + (beam.GetRightPitch() - left) * along);
}

std::vector<BeamPiece> BeamGeometry::GetPieces(const IDisplayContext& context, const Beam& beam) {
  std::vector<std::shared_ptr<ITieable>> notes = LiveBeamNotes(beam);
  std::vector<BeamPiece> pieces;
  if (notes.empty()) return pieces;
  const Layout* layout = context.GetLayout();
  // Without a layout there are no systems to split by, so the beam stays whole and its ruler is
  // left null.
  if (layout == nullptr || IsSameRuler(context, notes.front()->GetTick(), notes.back()->GetTick())) {
    BeamPiece whole = WholeBeam(beam, std::move(notes));
    if (layout != nullptr) whole.ruler = layout->GetRulerHoldingTick(whole.first->GetTick());
    pieces.push_back(std::move(whole));
    return pieces;
  }
  // The notes are in beam order, so the notes of one system follow each
  // other. A note at the tick the page's last system ends at belongs to the
  // next page: its stem and beam are left out here.
  const std::shared_ptr<ITieable> beamFirst = notes.front();
  const std::shared_ptr<ITieable> beamLast = notes.back();
  for (const std::shared_ptr<ITieable>& note : notes) {
    std::shared_ptr<Ruler> ruler = layout->GetRulerHoldingTick(note->GetTick());
    if (!ruler) continue;
    // Comparing with the latest piece alone is enough only because the notes of one system are
    // adjacent.
    if (pieces.empty() || pieces.back().ruler != ruler) {
      BeamPiece piece;
      piece.ruler = std::move(ruler);
      piece.first = note;
      piece.startsBeam = note == beamFirst;
      pieces.push_back(std::move(piece));
    }
    BeamPiece& piece = pieces.back();
    piece.notes.push_back(note);
    piece.last = note;
    // Overwritten for every note, so the flag ends up describing the piece's last one.
    piece.endsBeam = note == beamLast;
  }
  for (BeamPiece& piece : pieces) {
    // Cut ends take their pitch from the whole beam's slope, so every piece keeps to the same
    // slant; only the beam's real ends use the stored pitches. If the first or last note was
    // skipped above, the end next to it counts as cut.
    piece.leftPitch = piece.startsBeam ? beam.GetLeftPitch() : GetPitchAtTick(beam, piece.first->GetTick());
    piece.rightPitch = piece.endsBeam ? beam.GetRightPitch() : GetPitchAtTick(beam, piece.last->GetTick());
  }
  return pieces;
}

BeamPiece BeamGeometry::GetPieceAtTick(const IDisplayContext& context, const Beam& beam, Tick tick) {
  std::vector<BeamPiece> pieces = GetPieces(context, beam);
  if (pieces.size() == 1 && pieces.front().IsWhole()) return std::move(pieces.front());
  const Layout* layout = context.GetLayout();
  const std::shared_ptr<Ruler> ruler = layout != nullptr ? layout->GetRulerOfTick(tick) : nullptr;
  for (BeamPiece& piece : pieces) {
    if (ruler && piece.ruler == ruler) return std::move(piece);
  }
  // No piece lies in the tick's system, or there is no layout: the answer falls back to the
  // undivided beam.
  return WholeBeam(beam, LiveBeamNotes(beam));
}

Expected<int> BeamGeometry::GetBeamYAtTick(const IDisplayContext& context, const Beam& beam,
                                           graphics::OutputDeviceType device, Tick tick) {
  const BeamPiece piece = GetPieceAtTick(context, beam, tick);
  const BeamLine line = CalcPieceLine(context, beam, device, piece);
  // A line of no width cannot be interpolated. As y grows downwards, the larger y of an upward
  // beam, or the smaller of a downward one, is the end nearer the notes.
  if (line.x1 == line.x2) {
    return beam.GetOrientation() == Beam::kOrientationUp ? std::max(line.y1, line.y2) : std::min(line.y1, line.y2);
  }
  // Must come before the x lookup: a tick beyond the piece could otherwise be looked up in another
  // system, where x values mean something else.
  tick = ClampTickToPiece(piece, tick);
  const Layout* layout = context.GetLayout();
  if (layout == nullptr) return Fail(Error("no layout in BeamGeometry::GetBeamYAtTick"));
  const Expected<int> x = layout->GetXOfTick(tick, RuleMarkType::AnyRight, Snap::On);
  if (!x) return Fail(x.error());
  const double x1 = line.x1;
  const double x2 = line.x2;
  // The snapped x may fall outside the line's ends; clamping keeps the result between y1 and y2.
  // For a line from (100, 50) to (200, 70), x 125 gives 55.
  const double at = std::clamp(static_cast<double>(*x), std::min(x1, x2), std::max(x1, x2));
  const double y1 = line.y1;
  return layout_math::RoundToInt(y1 + (line.y2 - y1) * ((at - x1) / (x2 - x1)));
}

// Returns 0 for the first quarter of the beam, 2 for the last and 1 for the middle. CommitBeamDrag
// pushes the left end, the right end or both accordingly, so 1 is also the answer when the
// position cannot be determined.
int BeamGeometry::GetBeamZoneAtTick(const IDisplayContext& context, const Beam& beam,
                                    graphics::OutputDeviceType device, Tick tick) {
  const BeamPiece piece = GetPieceAtTick(context, beam, tick);
  if (!piece.IsWhole()) {
    // Systems apart, x values do not compare: the quarters are counted in
    // ticks of the whole beam.
    const BeamNoteExtremes ends = BeamNotes::Collect(beam.GetNotes());
    if (!ends.first || !ends.last) return 1;
    const std::int64_t t1 = ends.first->GetTick();
    const std::int64_t t2 = ends.last->GetTick();
    const std::int64_t t = std::clamp<std::int64_t>(tick, std::min(t1, t2), std::max(t1, t2));
    // For a beam from tick 0 to 96 the quarter is 24: ticks up to 24 give 0, 25 to 71 give 1, and
    // 72 onwards give 2.
    const std::int64_t q = (t2 - t1) / 4;
    if (t <= t1 + q) return 0;
    if (t < t2 - q) return 1;
    return 2;
  }
  const BeamLine line = CalcPieceLine(context, beam, device, piece);
  if (line.x1 == line.x2) return 1;
  tick = ClampTickToPiece(piece, tick);
  const Layout* layout = context.GetLayout();
  if (layout == nullptr) return 1;
  const Expected<int> found = layout->GetXOfTick(tick, RuleMarkType::AnyRight, Snap::On);
  if (!found) return 1;
  const std::int64_t x1 = line.x1;
  const std::int64_t x2 = line.x2;
  const std::int64_t x = std::clamp<std::int64_t>(*found, std::min(x1, x2), std::max(x1, x2));
  // The same split in x. When the ends are less than 4 apart the quarter is 0, so only x1 itself
  // gives 0 and x2 gives 2.
  const std::int64_t q = (x2 - x1) / 4;
  if (x <= x1 + q) return 0;
  if (x1 + q < x && x < x2 - q) return 1;
  return 2;
}

}  // namespace qv
