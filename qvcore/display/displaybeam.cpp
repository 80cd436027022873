/*
 * Builds the display objects of a beam, draws it one system at a time, and turns double clicks and
 * drags into changes of the beam. BeamCreateDisplayObjects makes a body for each piece the page
 * shows, plus handles at the beam's ends when those are enabled; when painted, a body finds its
 * piece again through m_ruler. Draw either gives a one-column piece a single stem or collects the
 * stems and joins them with bars. During a drag, DragWithPitch puts a preview line in m_dragLine,
 * raises m_dragging and calls Draw. StartDrag opens the song operation that FinishDrag's commit
 * then belongs to, so it has to run first.
 */
#include "qvcore/display/displaybeam.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include <gsl/util>

#include "common/debug.h"
#include "common/log.h"
#include "common/saturate.h"
#include "common/text_forms.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/beamdragoperations.h"
#include "qvcore/display/displaynote.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/display/notegeometry.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/layout_math.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"

namespace qv {
namespace displaybeam_detail {

using Point = geom::Point<int>;

// Resource ids of the texts that name the song operations opened by LButtonDblClk and StartDrag.
constexpr int kFlipBeamString = 376;
constexpr int kMoveBeamString = 377;
constexpr int kAdjustBeamString = 378;

// One stem of the beam: a note, or the notes of a chord at one x.
struct StemPosition {
  // Passed through DrawableCoordinate, as headY is and as Draw does with the beam line, so stems
  // and bars meet in the same coordinates.
  int x = 0;
  // The head farthest from the beam.
  int headY = 0;
  int tails = 0;
  // Tick and duration stay 0 for the first stem of a piece. DrawSegment reads that as having no
  // neighbour on the left and points the partial bar forward.
  Tick tick = 0;
  Tick duration = 0;
  bool tailHidden = false;
};

// A Note counts its tails under the double-dot setting; other tieables have just the plain count.
int TailCountOf(const ITieable& note, bool allowDoubleDots) {
  if (const auto* concrete = dynamic_cast<const Note*>(&note)) return concrete->GetTailCount(allowDoubleDots);
  return note.GetTailCount();
}

// Used for log text; an object that is not persistable gives an empty name.
std::string DisplayNameOf(const ITieable& object) {
  if (const auto* persistable = dynamic_cast<const IPersistable*>(&object)) return persistable->GetDisplayName();
  return {};
}

// Collects over the notes of the piece rather than the whole beam, so first, last, highest and
// lowest belong to one system.
BeamNoteExtremes PieceExtremes(const BeamPiece& piece) {
  BeamNoteList list(piece.notes.begin(), piece.notes.end());
  return BeamNotes::Collect(list);
}

// The corners are the line's two ends as they stand, not a normalised rectangle: top is greater
// than bottom when the beam rises to the right.
geom::Rect<int> LineRect(const BeamLine& line) { return {line.x1, line.y1, line.x2, line.y2}; }

// Length of a partial bar: half the way to the neighbouring stem, capped at one and a half line
// gaps. With a gap of 10, stems 40 apart give min(20, 15) = 15 and stems 20 apart give 10.
int HalfDistance(int xa, int xb, int gap) {
  const std::int64_t half = (std::int64_t{xb} - xa) / 2;
  return SaturateToInt(std::min<std::int64_t>(half, (std::int64_t{gap} * 3) / 2));
}

// Sizes are read once the grace scaling is in force; positions before it.
struct BarPainter {
  graphics::IRenderer& renderer;
  BeamLine line;
  int orientation;
  Colour colour;
  int gap;
  int headWidth;

  void Bars(int count, int xFrom, int xTo) const {
    // DrawBeamBars moves the line it is given; each call gets a fresh copy.
    geom::Rect<int> beamLine = LineRect(line);
    DrawBeamBars(renderer, beamLine, count, xFrom, xTo, orientation, colour, gap, headWidth);
  }
};

// Draws the bars between neighbouring stems a and b. fullBefore carries the number of full bars
// that joined a to the stem before it, and leaves holding the number joining a to b, so the
// segments must be drawn left to right starting from 0. For tails 1 then 2 as the whole piece, one
// full bar joins the stems and the last stem gets two short bars pointing back, of which the
// second is the visible stub.
void DrawSegment(const BarPainter& painter, const StemPosition& a, const StemPosition& b, int& fullBefore,
                 bool last) {
  const int gap = painter.gap;
  // Stem a has more tails than the bars reaching it from the left, so it may need a partial bar of
  // its own. Where the full bars drawn below cover the same levels, the partial bar disappears
  // under them.
  if (fullBefore < a.tails) {
    const int length = HalfDistance(a.x, b.x, gap);
    // The first stem comes here because its tick was left at 0. The test also keeps a zero
    // duration out of the remainder below, which would divide by zero.
    if (a.tick < 1 || a.duration < 1) {
      if (!a.tailHidden) painter.Bars(a.tails, a.x, SaturatedAdd(a.x, length));
    } else if (a.tick % (std::int64_t{2} * a.duration) != 0) {
      // An off-beat of its own length: the partial bar points back.
      if (!a.tailHidden && fullBefore >= b.tails) painter.Bars(a.tails, SaturatedAdd(a.x, -std::int64_t{length}), a.x);
    } else if (!a.tailHidden) {
      // On a multiple of twice its length the note opens a pair, so its bar points forward. A note
      // of duration 24 at tick 96 gives 96 % 48 = 0 and points forward; at tick 72 the remainder
      // is 24 and the branch above applies.
      painter.Bars(a.tails, a.x, SaturatedAdd(a.x, length));
    }
  }
  const int full = std::min(a.tails, b.tails);
  painter.Bars(full, a.x, b.x);
  fullBefore = full;
  // The last stem has no segment after it to draw its surplus tails, so they are drawn here,
  // pointing back.
  if (last && full < b.tails && !b.tailHidden) {
    painter.Bars(b.tails, SaturatedAdd(b.x, -std::int64_t{HalfDistance(a.x, b.x, gap)}), b.x);
  }
}

// What drawing one piece of a beam works from.
struct BeamDrawing {
  // The struct holds references, ends among them, so it must not outlive the locals of Draw that
  // it is built from.
  IQVCoreContext& context;
  graphics::IRenderer& renderer;
  const BeamNoteExtremes& ends;
  Colour colour;
  int orientation;
  // This and up are derived from the members above by their initialisers, so they must stay
  // declared after renderer and orientation.
  graphics::OutputDeviceType device = renderer.GetOutputDeviceType();
  bool up = orientation == Beam::kOrientationUp;
};

// A beam whose notes all stand at one x: the end on the stem side carries
// the stem and flag; a line joins the other heads to it.
void DrawSinglePositionBeam(const BeamDrawing& b) {
  IQVCoreContext& context = b.context;
  graphics::IRenderer& renderer = b.renderer;
  const BeamNoteExtremes& ends = b.ends;
  const bool up = b.up;
  const Expected<int> highX = GetTieableX(context, *ends.highest);
  const Expected<int> highY = GetTieableY(context, *ends.highest, b.device);
  const Expected<int> lowX = GetTieableX(context, *ends.lowest);
  const Expected<int> lowY = GetTieableY(context, *ends.lowest, b.device);
  // A failed position is logged but does not stop the drawing; each later step checks the values
  // it needs.
  for (const Expected<int>* value : {&highX, &highY, &lowX, &lowY}) {
    if (!*value) QV_LOG_ERROR("{}", ErrorText(value->error()));
  }
  // Placed after the position lookups on purpose: from here on the line gap and head width are
  // read at grace size, while positions must be found at the full gap.
  const GraceSizeScope graceSize(context, ends.first->GetGraceType() == 1);
  const int gap = context.GetLineGap();
  const int headWidth0 = context.GetHeadWidth();
  int headWidth = headWidth0;
  if (const auto firstNote = std::dynamic_pointer_cast<Note>(ends.first)) {
    headWidth = GetNoteHeadWidth(context, *firstNote, gap, headWidth0);
  }
  const graphics::Pen pen = GlyphPen(b.colour, static_cast<float>(static_cast<int>(headWidth0 * 0.16 / 2.6)));
  // Offset from the head's x to the joining line: half the head less about half the pen's
  // thickness, which keeps the line within the head's edge. With both widths 52, the pen is
  // int(3.2) = 3 and u is 26 - 1 = 25.
  const int u = headWidth / 2 - static_cast<int>(headWidth0 * 0.08 / 2.6);
  const std::shared_ptr<ITieable>& stemEnd = up ? ends.highest : ends.lowest;
  const auto stemNote = std::dynamic_pointer_cast<Note>(stemEnd);
  // Without a Note at the stem end there is no stem to draw, and the joining line is left out too.
  if (!stemNote) {
    QV_LOG_WARN("beam connected to {}", DisplayNameOf(*stemEnd));
    return;
  }
  const Expected<int>& stemX = up ? highX : lowX;
  const Expected<int>& stemY = up ? highY : lowY;
  if (stemX && stemY) DrawNoteStemAndFlag(context, renderer, stemNote, {*stemX, *stemY}, true);
  if (!highY || !lowY) return;
  // A nudge of a tenth of a line gap, applied to both ends of the joining line. It goes towards
  // the stem side, and the other way when the head farthest from the stem end is flipped. With a
  // gap of 10 an up beam gets -1, or 1 if its lowest head is flipped.
  int v = -(gap / 10);
  if (up && ends.lowest->IsHeadFlipped()) v = gap / 10;
  if (!up) v = ends.highest->IsHeadFlipped() ? -(gap / 10) : gap / 10;
  SetPageWorld(context, renderer);
  // The line stands at the x of the head farthest from the stem end, to its right for an up beam
  // and to its left for a down beam, and spans the lowest to the highest head.
  if (up && lowX) {
    renderer.Line({SaturatedAdd(*lowX, u), SaturatedAdd(*lowY, v)}, {SaturatedAdd(*lowX, u), SaturatedAdd(*highY, v)},
                  pen);
  } else if (!up && highX) {
    renderer.Line({SaturatedAdd(*highX, -std::int64_t{u}), SaturatedAdd(*highY, v)},
                  {SaturatedAdd(*highX, -std::int64_t{u}), SaturatedAdd(*lowY, v)}, pen);
  }
}

// The stems of the piece left to right, the notes of a chord at one x
// joined into one stem; notes without a position are left out (logged).
std::vector<StemPosition> CollectStems(const BeamDrawing& b, const BeamPiece& piece) {
  const bool allowDoubleDots = b.context.GetDisplayIni().allowDoubleDottedNotes == 1;
  std::vector<StemPosition> stems;
  for (const std::shared_ptr<ITieable>& note : piece.notes) {
    if (note->GetClassId() != Note::kClassId) continue;
    const Expected<int> x = GetTieableX(b.context, *note);
    if (!x) {
      // A failure before the first stem is reported as a debug warning, later ones go to the log;
      // either way the note is skipped.
      if (stems.empty()) {
        debug::Warn(__FILE__, __LINE__, "Draw", "FindXPos() is invalid");
      } else {
        QV_LOG_ERROR("{}", ErrorText(x.error()));
      }
      continue;
    }
    const Expected<int> y = GetTieableY(b.context, *note, b.device);
    if (!y) {
      QV_LOG_ERROR("{}", ErrorText(y.error()));
      continue;
    }
    const int tails = TailCountOf(*note, allowDoubleDots);
    // Compares with the last stem alone, so notes of a chord merge only when they follow one
    // another in beam order.
    if (!stems.empty() && stems.back().x == DrawableCoordinate(*x)) {
      StemPosition& chord = stems.back();
      // The joined stem takes the largest tail count and the head farthest from the beam: the
      // greatest y for an up beam, since y grows downwards. Its tick, duration and hidden-tail
      // state remain those of the chord's first note.
      chord.tails = std::max(chord.tails, tails);
      const int headY = DrawableCoordinate(*y);
      chord.headY = b.up ? std::max(chord.headY, headY) : std::min(chord.headY, headY);
      continue;
    }
    StemPosition stem;
    stem.x = DrawableCoordinate(*x);
    stem.headY = DrawableCoordinate(*y);
    stem.tails = tails;
    stem.tailHidden = note->IsTailHidden();
    if (!stems.empty()) {
      stem.tick = note->GetTick();
      stem.duration = note->GetDuration();
    }
    stems.push_back(stem);
  }
  return stems;
}

// Each stem up to the beam line, and the bars between each pair of stems,
// at the grace sizes when the piece starts with a grace note.
void DrawStemsAndBars(const BeamDrawing& b, const BeamLine& line, const std::vector<StemPosition>& stems) {
  // The line and stems come in already computed, so the grace scope below changes sizes only and
  // moves nothing.
  IQVCoreContext& context = b.context;
  const GraceSizeScope graceSize(context, b.ends.first->GetGraceType() == 1);
  const int gap = context.GetLineGap();
  int headWidth = context.GetHeadWidth();
  if (const auto firstNote = std::dynamic_pointer_cast<Note>(b.ends.first)) {
    headWidth = GetNoteHeadWidth(context, *firstNote, gap, context.GetHeadWidth());
  }
  const double stemThickness = context.GetDisplayIni().stemLineThickness;
  const BarPainter painter{b.renderer, line, b.orientation, b.colour, gap, headWidth};
  int fullBefore = 0;
  for (std::size_t k = 0; k < stems.size(); ++k) {
    DrawBeamStem(b.renderer, LineRect(line), {stems[k].x, stems[k].headY}, b.orientation, b.colour, gap, headWidth,
                 stemThickness);
    // Each pass joins its stem to the one before, so a single stem gets no bars. fullBefore must
    // live outside the loop to reach the next segment.
    if (k > 0) DrawSegment(painter, stems[k - 1], stems[k], fullBefore, k + 1 == stems.size());
  }
}

}  // namespace displaybeam_detail

using namespace displaybeam_detail;

// Converts a vertical drag into pitch steps, two to a line gap because a step is a line or a
// space. Downwards is positive, so callers subtract the result from a pitch. With a gap of 10,
// dragging from y 100 to 85 gives 2 * -15 / 10 = -3, which raises the beam by 3. A gap of 0 gives
// 0 instead of a division by zero.
int BeamDragSteps(int fromY, int toY, int lineGap) {
  if (lineGap == 0) return 0;
  return layout_math::RoundToInt(2.0 * (static_cast<double>(toY) - fromY) / lineGap);
}

// Finds the piece this object stands for: the whole beam, or the piece in m_ruler's system. If
// neither matches, the first piece is used, and a beam without live notes gives an empty piece, so
// callers must check its ends.
BeamPiece DisplayBeam::GetPiece(const Beam& beam) const {
  std::vector<BeamPiece> pieces = BeamGeometry::GetPieces(*m_context, beam);
  for (BeamPiece& piece : pieces) {
    // The loop variable is a reference, so without the move the piece and its note list would be
    // copied.
    if (piece.IsWhole() || (m_ruler && piece.ruler == m_ruler)) return std::move(piece);
  }
  return pieces.empty() ? BeamPiece{} : std::move(pieces.front());
}

// Does nothing, because the feedback of a beam drag follows the pitch and is drawn by
// DragWithPitch.
void DisplayBeam::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)renderer;
  (void)unused;
  (void)cursor;
  (void)dragType;
}

// Position and tick are ignored: the place comes from the notes, or from m_dragLine during a drag.
void DisplayBeam::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)position;
  (void)tick;
  const auto beam = std::dynamic_pointer_cast<Beam>(m_musicObject);
  if (!beam || m_context == nullptr) return;
  // The lock is just a test that the song still exists; the pointer is not kept.
  if (!beam->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // In a page paint the body draws the beam and the end handles draw nothing, otherwise the beam
  // would be painted again for each handle. During a drag a handle may draw, since it is the
  // object showing the preview.
  if (m_type != DisplayObjectType::Beam && !m_dragging) return;
  if (beam->IsEmpty()) {
    QV_LOG_WARN("attempting to display beam with no attachments");
    return;
  }
  if (beam->GetNoteCount() == 1) {
    QV_LOG_WARN("attempting to display beam attached to single object");
    return;
  }
  IQVCoreContext& context = *m_context;
  const BeamPiece piece = GetPiece(*beam);
  const BeamNoteExtremes ends = PieceExtremes(piece);
  if (!ends.first || !ends.last || !ends.highest || !ends.lowest) return;
  const BeamDrawing drawing{context, renderer, ends, qv::TrackColourOrInk(renderer, beam->GetTrack()),
                            beam->GetOrientation()};

  // Every position is found at the full line gap, before the grace sizes.
  const bool singlePosition =
      ends.first->GetTick() == ends.last->GetTick() && ends.first->GetXAdjust() == ends.last->GetXAdjust();
  // Also taken by a piece with a single note in its system, where first and last coincide; that
  // note still needs its stem and flag.
  if (singlePosition) {
    DrawSinglePositionBeam(drawing);
    return;
  }

  // While m_dragging is set the preview line replaces the stored heights, and the stems run to it.
  BeamLine line = m_dragging ? m_dragLine : BeamGeometry::CalcPieceLine(context, *beam, drawing.device, piece);
  line = {DrawableCoordinate(line.x1), DrawableCoordinate(line.y1), DrawableCoordinate(line.x2),
          DrawableCoordinate(line.y2)};
  int beamable = 0;
  for (const std::shared_ptr<ITieable>& note : piece.notes) beamable += note->CanBeam() ? 1 : 0;
  // One note that can be beamed has nothing to be joined to, so neither stems nor bars are drawn
  // here.
  if (beamable < 2) return;
  const std::vector<StemPosition> stems = CollectStems(drawing, piece);
  DrawStemsAndBars(drawing, line, stems);
}

// Previews the drag without touching the beam: it computes the moved line, then lets Draw paint
// with it. Nothing is shown for a cursor off the score, a tick in no ruler, or a beam with fewer
// than two notes.
void DisplayBeam::DragWithPitch(graphics::IRenderer& renderer, const CursorPos& cursor, int dragType) {
  const auto beam = std::dynamic_pointer_cast<Beam>(m_musicObject);
  if (!beam || m_context == nullptr || !cursor.scorePos.IsValid() || beam->IsZeroLength()) return;
  const Layout* layout = m_context->GetLayout();
  if (layout == nullptr || !layout->GetRulerOfTick(cursor.scorePos.GetTick()) || beam->GetNoteCount() < 2) return;
  const BeamPiece piece = GetPiece(*beam);
  if (!piece.first || !piece.last) return;
  const graphics::OutputDeviceType device = renderer.GetOutputDeviceType();
  BeamLine line = BeamGeometry::CalcPieceLine(*m_context, *beam, device, piece);
  const int steps = BeamDragSteps(cursor.mouseDownPt.y, cursor.rawPt.y, m_context->GetLineGap());
  // The preview shows the heights the commit will store.
  const auto moved = [steps](NotePitch pitch) {
    // Widened to 64 bits so that a large step count cannot overflow before clamping to 0..127.
    // Pitch 64 with -3 steps becomes 67; pitch 60 with 70 steps stops at 0.
    return static_cast<NotePitch>(std::clamp<std::int64_t>(std::int64_t{pitch} - steps, 0, 127));
  };
  // The left end moves unless the right handle is held, and the reverse below, so dragging the
  // body moves both ends.
  if (dragType != static_cast<int>(DisplayObjectType::BeamRight)) {
    const Expected<int> y = BeamGeometry::FindYPos(*m_context, *beam, device,
                                                   std::dynamic_pointer_cast<const Stave>(piece.first->GetStave()),
                                                   piece.first->GetTick(), moved(piece.leftPitch));
    // If the lookup fails the end keeps its undragged height.
    if (y) line.y1 = *y;
  }
  if (dragType != static_cast<int>(DisplayObjectType::BeamLeft)) {
    const Expected<int> y = BeamGeometry::FindYPos(*m_context, *beam, device,
                                                   std::dynamic_pointer_cast<const Stave>(piece.last->GetStave()),
                                                   piece.last->GetTick(), moved(piece.rightPitch));
    if (y) line.y2 = *y;
  }
  m_dragLine = line;
  m_dragging = true;
  // Clears the flag on every way out, exceptions included. If it stayed set, later paints would
  // use the stale preview line and the handles would draw as well.
  const auto stopDragging = gsl::finally([this] { m_dragging = false; });
  Draw(renderer, GetPosition(), -1);
}

// Flips the beam to the other side of its notes. Point and type are ignored, so a double click on
// an end handle does the same as one on the body.
void DisplayBeam::LButtonDblClk(geom::Point<int> point, DisplayObjectType type) {
  (void)point;
  (void)type;
  const auto beam = std::dynamic_pointer_cast<Beam>(m_musicObject);
  if (!beam || m_context == nullptr) return;
  const std::shared_ptr<ISong> song = beam->GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  // Opened before the change, so that the new orientation falls into this operation.
  song->StartNewOperation(display_style::ResourceText(m_context, kFlipBeamString), 1);
  beam->SetOrientation(beam->GetOrientation() == Beam::kOrientationUp ? Beam::kOrientationDown
                                                                       : Beam::kOrientationUp);
}

// Opens the operation under a name that fits the part held: a move for the body, an adjustment for
// either end. Other types open none, and the beam itself is not changed here.
void DisplayBeam::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  const auto beam = std::dynamic_pointer_cast<Beam>(m_musicObject);
  if (!beam || m_context == nullptr || beam->IsZeroLength()) return;
  const std::shared_ptr<ISong> song = beam->GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  if (dragType == DisplayObjectType::Beam) {
    song->StartNewOperation(display_style::ResourceText(m_context, kMoveBeamString), 1);
  } else if (dragType == DisplayObjectType::BeamLeft || dragType == DisplayObjectType::BeamRight) {
    song->StartNewOperation(display_style::ResourceText(m_context, kAdjustBeamString), 1);
  }
}

// The pitch argument is ignored; the commit works from the distance the pointer travelled in
// steps. m_type tells it which part was dragged.
void DisplayBeam::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                             const std::shared_ptr<IDisplayable>& self) {
  (void)pitch;
  (void)self;
  const auto beam = std::dynamic_pointer_cast<Beam>(m_musicObject);
  if (!beam || m_context == nullptr) return;
  const IQVContext* own = beam->GetContext();
  // The beam's own context decides the gap, and the display's context serves when the beam has
  // none.
  const int gap = own != nullptr ? own->GetLineGap() : m_context->GetLineGap();
  BeamDragOperations::CommitBeamDrag(*m_context, beam, device, BeamDragSteps(cursor.mouseDownPt.y, cursor.rawPt.y, gap),
                                     m_type);
}

// Gives an empty list when the beam has no notes to place, the device is of another kind, the
// first note's stave is hidden there, or there is no layout. The first note's stave decides for
// the whole beam.
std::vector<DisplayablePtr> BeamCreateDisplayObjects(IQVCoreContext& context, const std::shared_ptr<Beam>& beam,
                                                     graphics::OutputDeviceType device) {
  std::vector<DisplayablePtr> objects;
  if (!beam || beam->IsEmpty()) return objects;
  const BeamNoteExtremes all = BeamNotes::Collect(beam->GetNotes());
  if (!all.first || !all.last || !all.highest || !all.lowest) return objects;
  if (device != graphics::OutputDeviceType::Screen && device != graphics::OutputDeviceType::Printer &&
      device != graphics::OutputDeviceType::Metafile) {
    return objects;
  }
  const auto firstStave = std::dynamic_pointer_cast<const Stave>(all.first->GetStave());
  if (!firstStave || !firstStave->IsShown(device)) return objects;
  const Layout* layout = context.GetLayout();
  if (layout == nullptr) return objects;
  // Without page details the range is left wide open, so the page test rejects no ordinary tick.
  std::pair<Tick, Tick> page{INT32_MIN, INT32_MAX};
  if (const PageDetails* details = context.GetPageDetails()) page = details->GetPageTicks(context.GetCurrentPage());
  // Includes the page's end tick; the ruler test in the loop drops a piece that has no system
  // here.
  const auto onPage = [&page](Tick tick) { return page.first <= tick && tick <= page.second; };
  const std::shared_ptr<IMusicObjectBase> object = beam;
  const int orientation = beam->GetOrientation();
  const bool up = orientation == Beam::kOrientationUp;

  for (const BeamPiece& piece : BeamGeometry::GetPieces(context, *beam)) {
    // A beam whose notes all stand at the tick the page's last system ends
    // at (a chord beamed on its own) belongs to the next page.
    const std::shared_ptr<Ruler>& ruler = piece.ruler;
    if (!ruler) continue;
    const BeamNoteExtremes ends = PieceExtremes(piece);
    if (!ends.first || !ends.last || !ends.highest || !ends.lowest) continue;
    const Tick firstTick = ends.first->GetTick();
    const Tick lastTick = ends.last->GetTick();
    // A piece is left out whole when its lowest note has no y or either of its end notes is off
    // the page.
    if (!GetTieableY(context, *ends.lowest, device) || !onPage(firstTick) || !onPage(lastTick)) continue;
    BeamLine line = BeamGeometry::CalcPieceLine(context, *beam, device, piece);
    int gap = context.GetLineGap();
    int headWidth = context.GetHeadWidth();
    // Halved by hand because nothing is drawn here that would need the grace scope.
    if (ends.first->GetGraceType() == 1) {
      gap /= 2;
      headWidth /= 2;
    }
    int w = headWidth;
    if (const auto firstNote = std::dynamic_pointer_cast<Note>(ends.first)) {
      w = GetNoteHeadWidth(context, *firstNote, gap, headWidth);
    }
    // Stems stand right of the heads on an up beam and left on a down beam. A width of 26 shifts
    // both ends by 13 or by -13.
    if (!up) w = -w;
    // The ends sit over the stem side of the heads.
    line.x1 = SaturatedAdd(line.x1, w / 2);
    line.x2 = SaturatedAdd(line.x2, w / 2);
    // The head farthest from the beam, up to which the body's bounds must reach.
    const Expected<int> headY = GetTieableY(context, up ? *ends.lowest : *ends.highest, device);
    if (!headY) {
      QV_LOG_ERROR("{}", ErrorText(headY.error()));
      continue;
    }
    const std::int64_t g = gap;
    const std::int64_t yTop = std::min(line.y1, line.y2);
    const std::int64_t yBottom = std::max(line.y1, line.y2);
    // The hit band reaches half a gap beyond the beam on its outer side and two gaps towards the
    // heads. For end heights 100 and 110 and a gap of 10 it runs from 95 to 130 on an up beam, and
    // from 80 to 115 on a down beam.
    const std::int64_t bandTop = up ? yTop - g / 2 : yTop - 2 * g;
    const std::int64_t bandBottom = up ? yBottom + 2 * g : yBottom + g / 2;
    const std::int64_t left = std::int64_t{std::min(line.x1, line.x2)} - (3 * g) / 2;
    const std::int64_t right = std::int64_t{std::max(line.x1, line.x2)} + (3 * g) / 2;
    const Point middle{SaturateToInt((std::int64_t{line.x1} + line.x2) / 2),
                       SaturateToInt((std::int64_t{line.y1} + line.y2) / 2)};
    // The bounds stretch the band to the farthest head and half a gap past it. With the up beam
    // above and that head at y 150, the bottom becomes max(130, 155) = 155.
    const geom::Rect<int> rect{SaturateToInt(left), SaturateToInt(std::min(bandTop, std::int64_t{*headY} - g / 2)),
                               SaturateToInt(right), SaturateToInt(std::max(bandBottom, std::int64_t{*headY} + g / 2))};
    DisplayablePtr body =
        DisplayObjectFactory::CreateDisplayObject(&context, middle, rect, object, DisplayObjectType::Beam, ruler, -1);
    // Hit tests use the band alone, so a point among heads more than two gaps from the beam does
    // not hit it.
    body->SetHitRect({SaturateToInt(left), SaturateToInt(bandTop), SaturateToInt(right), SaturateToInt(bandBottom)});
    objects.push_back(std::move(body));

    const bool oneColumn = firstTick == lastTick && ends.first->GetXAdjust() == ends.last->GetXAdjust();
    // A one-column beam has no separate ends to drag, so it gets the body only.
    if (!context.GetControlFlags().selectBeamEnds || oneColumn) continue;
    // Only the system that holds an end of the beam gets that end's handle.
    const int halfGap = gap / 2;
    // The handle lies outside the beam's end, one gap wide and about one gap high. With the end at
    // (100, 50) and a gap of 10 it covers x 90 to 100 and y 45 to 55; the right handle mirrors it
    // outwards.
    if (piece.startsBeam) {
      objects.push_back(DisplayObjectFactory::CreateDisplayObject(
          &context, {line.x1, line.y1},
          {SaturatedAdd(line.x1, -g), SaturatedAdd(line.y1, -halfGap), line.x1, SaturatedAdd(line.y1, halfGap)}, object,
          DisplayObjectType::BeamLeft, ruler, -1));
    }
    if (piece.endsBeam) {
      objects.push_back(DisplayObjectFactory::CreateDisplayObject(
          &context, {line.x2, line.y2},
          {line.x2, SaturatedAdd(line.y2, -halfGap), SaturatedAdd(line.x2, g), SaturatedAdd(line.y2, halfGap)}, object,
          DisplayObjectType::BeamRight, ruler, -1));
    }
  }
  return objects;
}

}  // namespace qv
