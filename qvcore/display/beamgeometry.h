#pragma once

// A beam as a straight line on the page. The beam stores no page
// coordinates: the heights of its two ends as stave pitches, and its x
// extent follows its first and last notes. Every user of a beam's position
// (a beamed note's stem end, the beam's drawing and hit band, the commit of
// a beam drag) goes through these functions, so they all agree.
//
// A beam whose notes the layout puts in two or more systems is drawn in
// pieces, one per system: each piece runs over the beam's notes of one
// system, and its end heights are the beam's end heights interpolated by
// tick, so that the pieces keep the slope the user gave. Nothing here edits
// the beam or its notes. User-interface thread only; nothing is cached.

#include <memory>
#include <vector>

#include "common/error.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class Beam;
class IDisplayContext;
class ITieable;
class Ruler;
class Stave;

// Page units; all zero when the line cannot be computed.
struct BeamLine {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;

  bool IsZero() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }
  friend bool operator==(const BeamLine&, const BeamLine&) = default;
};

// The notes of a beam drawn together in one system.
struct BeamPiece {
  // The live notes of the piece, in beam order.
  std::vector<std::shared_ptr<ITieable>> notes;
  std::shared_ptr<ITieable> first;
  std::shared_ptr<ITieable> last;
  NotePitch leftPitch = 0;
  NotePitch rightPitch = 0;
  // The system of the piece; empty when the beam is drawn whole without
  // rulers to go by.
  std::shared_ptr<Ruler> ruler;
  // The piece holds the beam's first (last) live note.
  bool startsBeam = true;
  bool endsBeam = true;
  // The piece is the whole beam.
  bool IsWhole() const { return startsBeam && endsBeam; }
};

class BeamGeometry {
 public:
  // The y of a pitch on the stave at the tick, with the clef in force there
  // and the line gap of the beam's context. "unable to lock song" when the
  // stave's song has gone; layout and clef errors pass through.
  static Expected<int> FindYPos(const IDisplayContext& context, const Beam& beam, graphics::OutputDeviceType device,
                                const std::shared_ptr<const Stave>& stave, Tick tick, NotePitch pitch);
  // The line from the first note at the beam's left height to the last at
  // its right height. A missing end or a failed lookup (logged) gives the
  // zero line.
  static BeamLine CalcBeamPos(const IDisplayContext& context, const Beam& beam, graphics::OutputDeviceType device,
                              const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& last);
  // The same over a piece's ends and heights.
  static BeamLine CalcPieceLine(const IDisplayContext& context, const Beam& beam, graphics::OutputDeviceType device,
                                const BeamPiece& piece);

  // The beam cut by systems: one whole piece when the first and last live
  // notes lie in one ruler, else one piece per run of notes in one ruler of
  // the layout (notes in no ruler, off the page laid out, are left out).
  // Empty when the beam has no live note.
  static std::vector<BeamPiece> GetPieces(const IDisplayContext& context, const Beam& beam);
  // The piece whose system holds the tick; the whole beam when none does.
  static BeamPiece GetPieceAtTick(const IDisplayContext& context, const Beam& beam, Tick tick);
  // The beam's height at the tick after the interpolation of the beam's end
  // heights, rounded to a pitch: the height a piece end takes.
  static NotePitch GetPitchAtTick(const Beam& beam, Tick tick);

  // The y of the beam line above or below the tick (clamped to the piece's
  // ends): with both ends at one x, the lower end for an up beam and the
  // upper one otherwise.
  static Expected<int> GetBeamYAtTick(const IDisplayContext& context, const Beam& beam,
                                      graphics::OutputDeviceType device, Tick tick);
  // 0 in the left quarter of the beam, 2 in the right quarter, 1 between,
  // and 1 for a zero-length line or a failed lookup. A beam drawn in pieces
  // is divided by ticks.
  static int GetBeamZoneAtTick(const IDisplayContext& context, const Beam& beam, graphics::OutputDeviceType device,
                               Tick tick);
};

}  // namespace qv
