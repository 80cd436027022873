/*
 * Joins notes with ties, slurs, tuplets or beams, by a drag from one note to another or over a
 * whole selection. In a drag, LButtonDownHandle stores the first note, MouseMoveHandle draws a
 * line to the pointer, and LButtonUpHandle finds the second note and passes both to JoinTwo or
 * MakeTuplet. A rubber band ends in ApplyConnectorToSelection, which works on the song's select
 * list. The tool's kind, set at construction, picks the checks, the texts and the cursor.
 */
#include "qvcore/tools/connectortool.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/song/simpleselectlist.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/song/tuplet_math.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/dragfeedback.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/musictoolfactory.h"
#include "qvcore/tools/musictoolregistrations.h"
#include "qvcore/tools/tiebeamchecks.h"
#include "qvcore/tools/track_refusal.h"

namespace qv {

namespace connector_tool_detail {

// The result of EditObject that MakeTupletOver takes as a confirmed dialog; it drops the tuplet on
// any other.
constexpr int kEditApplied = 2;

// The texts and names of one kind, by string resource number.
struct ConnectorTexts {
  int pressMessage;
  int releaseMessage;
  // Names the undo step of a join made by dragging; selectionUndoName is the one for a join over
  // the selection.
  int undoName;
  // Stands in when the resource text is empty, so the undo step still has a name.
  const char* undoFallback;
  int selectionUndoName;
  const char* selectionUndoFallback;
};

ConnectorTexts TextsOf(ConnectorKind kind) {
  switch (kind) {
    case ConnectorKind::Tie:
      return {244, 245, 246, "Tie Notes", 386, "Tie Selected Notes"};
    case ConnectorKind::Slur:
      return {259, 260, 387, "Slur Selected Notes", 387, "Slur Selected Notes"};
    case ConnectorKind::Tuplet:
      return {272, 273, 274, "Triplet Notes", 274, "Triplet Notes"};
    case ConnectorKind::Beam:
      // Leaves the switch for the return below, which also catches a value outside the
      // enumeration, so each path returns texts.
      break;
  }
  return {285, 286, 287, "Beam Notes", 385, "Beam Selected Notes"};
}

// Whether the object already carries a connector of the kind on both sides.
bool ConnectedOnBothSides(const IMusicObjectBase& object, ConnectorKind kind) {
  switch (kind) {
    case ConnectorKind::Tie:
      return object.GetTieLeft() && object.GetTieRight();
    case ConnectorKind::Slur:
      return object.GetSlurLeft() && object.GetSlurRight();
    case ConnectorKind::Tuplet:
      return object.GetTripletLeft() && object.GetTripletRight();
    case ConnectorKind::Beam:
      // Beams have no two-sided test here; MayCarry settles them with CanBeam before it would ask
      // this function.
      break;
  }
  return false;
}

std::string ConnectorUndoName(int textId, const char* fallback) {
  const std::string text = ResourceInterface().GetString(textId);
  return text.empty() ? std::string(fallback) : text;
}

// Brackets the notes from first to last as a tuplet of the step's notes once
// the user confirms the tuplet's dialog; the notes are re-timed and
// bracketed as one undo step of their own.
void MakeTupletOver(IQVCoreContext* context, INotifier* notifier, const ToolWarningCallback& warning, bool inverted,
                    const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& last, Tick step,
                    ISelectList& notes) {
  const std::shared_ptr<ISong> song = context->GetSong();
  if (!song) return;
  IStateFactory* states = context->GetStateFactory();
  // The stave under the cursor is preferred; without a state factory or a cursor stave, the first
  // note's own stave is used further down.
  const std::shared_ptr<IStave> stave = states != nullptr ? states->GetState().m_cursor.GetStave() : nullptr;
  const ObjectAttributes flags{Accidental::None, true, true, true};
  const std::shared_ptr<Triplet> tuplet =
      Triplet::Create(context, song, notifier, context->GetUndoManager(), bl::TrackListUtils::GetCurrentTrack(*song),
                      stave ? stave : first->GetStave(), first, last, flags, first->GetOrientation(), 15, 15, 20, 3);
  // The number is set before the dialog opens, so the dialog works on a tuplet that already has
  // its count.
  tuplet->SetNumberToShow(static_cast<int>(TupletNoteCount(step, first, last)));
  auto* frame = dynamic_cast<IQVBaseWindow*>(context->GetFrameWindow());
  // Up to this point only the new tuplet object has been set up, so leaving here opens no undo
  // step. A frame window that is not an IQVBaseWindow ends the attempt as a cancelled dialog does.
  if (frame == nullptr || frame->EditObject(*tuplet, DisplayObjectType{}) != kEditApplied) return;
  const TieOperations::TieHandler handler = MakeTieWarningHandler(context, warning);
  // The check and its questions come after the dialog but before the undo step, so a refusal
  // leaves no empty step behind.
  if (!TieOperations::CanAddTuplet(first, last, handler)) return;
  const ConnectorTexts texts = TextsOf(ConnectorKind::Tuplet);
  song->StartNewOperation(ConnectorUndoName(texts.undoName, texts.undoFallback), 1);
  song->TupletSelected(static_cast<int>(step), tuplet, notes, inverted ? 1 : 0, handler);
}

}  // namespace connector_tool_detail

using namespace connector_tool_detail;

void RegisterConnectorTools(std::vector<MusicToolClass>& table) {
  // Each row pairs a tool type with the factory of its class. A plain kind and its inverted form
  // are separate classes and need a row each.
  table.push_back({MusicToolType::Tie, &MakeMusicTool<TieTool>});
  table.push_back({MusicToolType::InvertedTie, &MakeMusicTool<InvertedTieTool>});
  table.push_back({MusicToolType::Slur, &MakeMusicTool<SlurTool>});
  table.push_back({MusicToolType::InvertedSlur, &MakeMusicTool<InvertedSlurTool>});
  table.push_back({MusicToolType::Tuplet, &MakeMusicTool<TripletTool>});
  table.push_back({MusicToolType::InvertedTuplet, &MakeMusicTool<InvertedTripletTool>});
  table.push_back({MusicToolType::Beam, &MakeMusicTool<BeamTool>});
  table.push_back({MusicToolType::InvertedBeam, &MakeMusicTool<InvertedBeamTool>});
}

ConnectorTool::ConnectorTool(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning,
                             ConnectorKind kind, bool inverted)
    : PointerTool(context, notifier, std::move(warning)), m_kind(kind), m_inverted(inverted) {
  // While the constructor runs, a call cannot reach a derived class's override; the qualified name
  // makes that plain.
  ConnectorTool::SetDefaultCursor();
}

ConnectorTool::~ConnectorTool() = default;

MusicToolType ConnectorTool::GetToolType() const {
  const int plain = m_kind == ConnectorKind::Tie    ? static_cast<int>(MusicToolType::Tie)
                    : m_kind == ConnectorKind::Slur ? static_cast<int>(MusicToolType::Slur)
                    : m_kind == ConnectorKind::Tuplet ? static_cast<int>(MusicToolType::Tuplet)
                                                      : static_cast<int>(MusicToolType::Beam);
  // The sum is right only while each inverted type directly follows its plain one in
  // MusicToolType, so new values must not be put between the two.
  return static_cast<MusicToolType>(plain + IsInverted());
}

void ConnectorTool::SetDefaultCursor() {
  switch (m_kind) {
    case ConnectorKind::Tie:
      m_cursorId = kCursorTie;
      break;
    case ConnectorKind::Slur:
      m_cursorId = kCursorSlur;
      break;
    case ConnectorKind::Tuplet:
      m_cursorId = kCursorTriplet;
      break;
    case ConnectorKind::Beam:
      m_cursorId = kCursorBeam;
      break;
  }
}

bool ConnectorTool::RButtonDown(graphics::IRenderer& /*renderer*/, const Point& /*point*/,
                                MouseModifier /*modifier*/) {
  return false;
}

void ConnectorTool::ShowRefusal(int textId) const {
  ResourceInterface().ShowMessage(Context()->GetFrameWindow(), textId, kProgramTitleStringId, message_box::kButtonsOk,
                                  message_box::kIconWarning);
}

bool ConnectorTool::TrackAllowsJoin(const IMusicObjectBase& object) const {
  const std::shared_ptr<ITrack> track = object.GetTrack();
  // An object without a track has nothing to lock it and is allowed, without a message.
  if (!track || track->IsEditable()) return true;
  // From here the answer is no, and the user is told why. Some callers ignore the result and call
  // this only for the message, after LockedObjectIn has found the object.
  const std::string text = TrackRefusalText(track.get(), HiddenTrack::Allowed);
  QV_LOG_INFO("{}", text);
  ResourceInterface().ShowMessage(Context()->GetFrameWindow(), text, kProgramTitleStringId, message_box::kButtonsOk,
                                  message_box::kIconWarning);
  return false;
}

bool ConnectorTool::MayCarry(const IMusicObjectBase& object, bool atPress) const {
  if (m_kind == ConnectorKind::Beam) return object.CanBeam();
  if (!object.CanTie()) return false;
  // Only the start of a drag is refused for being connected on both sides. A note with a left and
  // a right tie cannot begin a new tie, but it passes this test as the end of one; with a left tie
  // alone it passes both.
  return !atPress || !ConnectedOnBothSides(object, m_kind);
}

std::string ConnectorTool::UndoName(int textId, const char* fallback) const {
  return ConnectorUndoName(textId, fallback);
}

bool ConnectorTool::LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) {
  // A press on a note of a locked track (which cannot be picked) is told,
  // not turned into a rubber band.
  DisplayList* list = Context()->GetDisplayList();
  const geom::Rect<int> square = PickSquare(renderer, point);
  // Without a display list no locked object is looked for, and the press takes the ordinary path.
  const std::shared_ptr<IMusicObjectBase> locked = list != nullptr ? LockedObjectIn(square) : nullptr;
  if (locked) {
    const DisplayList::Objects near = list->GetObjectsInRect(square);
    // A locked note near the pointer must not block a usable one beside it, so the square is
    // searched for other objects before the press is refused.
    const bool pickableHere = std::any_of(near.begin(), near.end(), [&square](const DisplayablePtr& shown) {
      const geom::Point<int> p = shown->GetPosition();
      // Being listed for the square is not enough: the object's position must lie in it, edges
      // included. In a square from 10 to 20, an x of 20 counts and one of 21 does not.
      return p.x >= square.left && p.x <= square.right && p.y >= square.top && p.y <= square.bottom;
    });
    if (!pickableHere) {
      TrackAllowsJoin(*locked);
      // Returning without the base class's handling keeps this press from starting a drag or a
      // selection.
      return true;
    }
  }
  return PointerTool::LButtonDown(renderer, point, modifier);
}

bool ConnectorTool::LButtonDownHandle(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  std::shared_ptr<IMusicObjectBase> object = m_dragDisplayObject ? m_dragDisplayObject->GetMusicObject() : nullptr;
  // The drag starts on the note under the pointer, as it ends on one.
  if (const DisplayList* list = Context()->GetDisplayList()) {
    if (const DisplayablePtr under = NoteUnderPointer(*list, PickSquare(renderer, point), point)) {
      // The note nearest the pointer takes precedence over the object picked for the drag, which
      // stays the choice when no note lies in the square.
      object = under->GetMusicObject();
    }
  }
  // The cast of a null pointer gives null, so a missing object and one that cannot be joined both
  // end in the same refusal.
  auto tieable = std::dynamic_pointer_cast<ITieable>(object);
  if (!object || !tieable || !MayCarry(*object, true)) {
    ShowRefusal(TextsOf(m_kind).pressMessage);
    return false;
  }
  if (!TrackAllowsJoin(*object)) return false;
  // The drag's state is set only after the checks have passed. The release handler depends on
  // m_firstNote, and the line is drawn from m_pressPoint.
  m_firstNote = std::move(tieable);
  m_objectPressed = true;
  m_pressPoint = point;
  return true;
}

bool ConnectorTool::MouseMoveHandle(graphics::IRenderer& renderer, const CursorPos& cursor,
                                    DeltaPitch /*pitchOffset*/, MouseModifier /*modifier*/) {
  IWindowPeer* peer = PagePeer();
  // The line of the previous move is removed before the next is drawn, so one line at a time
  // follows the pointer.
  if (m_lineShown) feedback::ClearFeedback(peer);
  if (PageWindow* page = Page()) page->SetWorld(renderer);
  feedback::AddLineFeedback(peer, renderer, m_pressPoint, cursor.rawPt,
                            Colour::FromColorRef(Context()->GetHighlightColour()), false);
  m_userCursorLocation = cursor;
  // Tells the next move, or the release, that there is a line to remove.
  m_lineShown = true;
  return true;
}

void ConnectorTool::LButtonUpHandle(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  // The line is removed before any of the early returns below, so a refused or missed release does
  // not leave it on the page.
  if (m_lineShown) {
    feedback::ClearFeedback(PagePeer());
    m_lineShown = false;
  }
  DisplayList* list = Context()->GetDisplayList();
  if (list == nullptr || !m_firstNote) return;
  DisplayablePtr hit = NoteUnderPointer(*list, PickSquare(renderer, point), point);
  // With no joinable note in the square, the ordinary pick may still find some other object. That
  // one then fails the test below and gives the release message, whereas a release on nothing ends
  // quietly.
  if (!hit) hit = list->LButtonDown(PickSquare(renderer, point), point);
  const std::shared_ptr<IMusicObjectBase> object = hit ? hit->GetMusicObject() : nullptr;
  if (!hit) {
    // A note on a locked track cannot be hit; say why nothing happens.
    if (const std::shared_ptr<IMusicObjectBase> locked = LockedObjectIn(PickSquare(renderer, point))) {
      TrackAllowsJoin(*locked);
    }
    return;
  }
  auto second = std::dynamic_pointer_cast<ITieable>(object);
  if (!object || !second || !MayCarry(*object, false)) {
    ShowRefusal(TextsOf(m_kind).releaseMessage);
    return;
  }
  if (!TrackAllowsJoin(*object)) return;
  m_secondNote = std::move(second);
  // Ties, slurs and tuplets run from the earlier note to the later, whichever way the user
  // dragged: from tick 480 back to tick 240, the note at 240 becomes the first. Notes at equal
  // ticks keep the drag's order, and so do the two notes of a beam.
  if (m_kind != ConnectorKind::Beam && m_secondNote->GetTick() < m_firstNote->GetTick()) {
    std::swap(m_firstNote, m_secondNote);
  }
  if (m_kind != ConnectorKind::Tuplet) {
    JoinTwo(m_firstNote, m_secondNote);
    return;
  }
  // The step is the earlier note's duration, since the swap is already done. If that is 0, the
  // later note's is used: durations 0 and 240 give a step of 240. If both are 0, no tuplet is
  // made.
  const Tick step = m_firstNote->GetDuration() != 0 ? m_firstNote->GetDuration() : m_secondNote->GetDuration();
  if (step == 0) return;
  // The two notes are wrapped in a select list of their own, because the tuplet code takes its
  // notes as a list. The song's selection plays no part in a drag.
  SimpleSelectList pair(Context(), Context()->GetUndoManager(),
                        {std::dynamic_pointer_cast<const ISelectable>(m_firstNote),
                         std::dynamic_pointer_cast<const ISelectable>(m_secondNote)});
  MakeTuplet(m_firstNote, m_secondNote, step, pair);
}

DisplayablePtr ConnectorTool::NoteUnderPointer(const DisplayList& list, const geom::Rect<int>& square,
                                               const Point& point) {
  // More than one note can lie within the pick square: a semiquaver's head
  // and the next note's a few pixels on, under the semiquaver's stem and
  // flag. A head wins over the other parts of a note, then the one nearest
  // the pointer: neither the list's last nor the pick's smallest.
  DisplayablePtr nearest;
  std::pair<int, std::int64_t> nearestRank{1, std::numeric_limits<std::int64_t>::max()};
  const auto& objects = list.GetObjects();
  // The list is walked from its end and only a strictly better rank replaces the choice, so of two
  // equally good objects the later one in the list wins.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    const DisplayablePtr& shown = *it;
    if (!shown || !shown->IsInRect(square) || !std::dynamic_pointer_cast<ITieable>(shown->GetMusicObject())) continue;
    const geom::Point<int> at = shown->GetPosition();
    // The widening to 64 bits comes before the subtraction, so neither the differences nor their
    // squares overflow an int.
    const std::int64_t dx = std::int64_t{at.x} - point.x;
    const std::int64_t dy = std::int64_t{at.y} - point.y;
    // Pairs compare by their first number and then by their second. A head 6 pixels away ranks (0,
    // 36) and beats a stem 1 pixel away at (1, 1); among heads the smaller squared distance
    // decides.
    const std::pair<int, std::int64_t> rank{shown->GetType() == DisplayObjectType::Note ? 0 : 1, dx * dx + dy * dy};
    if (nearest == nullptr || rank < nearestRank) {
      nearestRank = rank;
      nearest = shown;
    }
  }
  return nearest;
}

void ConnectorTool::JoinTwo(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second) {
  const std::shared_ptr<ISong> song = Context()->GetSong();
  if (!song) return;
  const ConnectorTexts texts = TextsOf(m_kind);
  bool joined = false;
  // The checks (and the user's answers) come before the undo step opens:
  // a refused join leaves no step behind. The join then asks nothing again.
  if (m_kind == ConnectorKind::Beam) {
    // A beam has its own check and warning handler, separate from those of ties and slurs.
    if (!TieOperations::CanAddBeam(first, second, MakeBeamWarningHandler(Context(), GetWarningCallback()))) return;
    song->StartNewOperation(UndoName(texts.undoName, texts.undoFallback), 1);
    joined = TieOperations::AddBeam(first, second, true, MakeBeamWarningHandler(Context(), GetWarningCallback()));
  } else {
    const TieOperations::TieHandler handler = MakeTieWarningHandler(Context(), GetWarningCallback());
    // The user's questions have been answered in the check above, so this handler accepts each
    // warning without asking.
    const TieOperations::TieHandler agreed = [](const TieWarning&) { return true; };
    const bool tie = m_kind == ConnectorKind::Tie;
    if (!(tie ? TieOperations::CanAddTie(first, second, handler) : TieOperations::CanAddSlur(first, second, handler))) {
      return;
    }
    song->StartNewOperation(UndoName(texts.undoName, texts.undoFallback), 1);
    joined = tie ? TieOperations::AddTie(first, second, agreed) : TieOperations::AddSlur(first, second, agreed);
  }
  if (!joined) return;
  // The connector exists only after the join, so it is turned over afterwards, within the same
  // undo step. It is reached through the first note.
  if (m_inverted) Invert(first);
  QV_LOG_DEBUG("{}: tick {} to tick {}", UndoName(texts.undoName, texts.undoFallback), first->GetTick(),
               second->GetTick());
}

void ConnectorTool::Invert(const std::shared_ptr<ITieable>& first) const {
  // The right-hand link of the first note is the tie or slur just made towards the second. The
  // last branch is for beams; tuplets do not come here, as the release handler sends them to
  // MakeTuplet with the inversion as an argument.
  const ITieable::Link connector = m_kind == ConnectorKind::Tie    ? first->GetTieRight()
                                   : m_kind == ConnectorKind::Slur ? first->GetSlurRight()
                                                                   : first->GetBeam();
  // Orientation 0 becomes 1 and any other value becomes 0. A note without the link is left alone.
  if (connector) connector->SetOrientation(connector->GetOrientation() == 0 ? 1 : 0);
}

void ConnectorTool::MakeTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& last,
                               Tick step, ISelectList& notes) {
  MakeTupletOver(Context(), Notifier(), GetWarningCallback(), m_inverted, first, last, step, notes);
}

bool ConnectorTool::OnRubberBandSelection() {
  // Notes on a locked track are never selected, so they take no connector;
  // the user hears which track kept them.
  if (const std::shared_ptr<IMusicObjectBase> locked =
          LockedObjectIn({m_mouseDownPoint.x, m_mouseDownPoint.y, m_userCursorLocation.rawPt.x,
                          m_userCursorLocation.rawPt.y})) {
    TrackAllowsJoin(*locked);
  }
  return ApplyConnectorToSelection(Context(), Notifier(), GetWarningCallback(), m_kind, m_inverted);
}

bool ApplyConnectorToSelection(IQVCoreContext* context, INotifier* notifier, const ToolWarningCallback& warning,
                               ConnectorKind kind, bool inverted) {
  // A missing context, song or select list ends here with false, before any text is looked up.
  const std::shared_ptr<ISong> song = context != nullptr ? context->GetSong() : nullptr;
  ISelectList* selection = song ? song->GetSelectList() : nullptr;
  if (selection == nullptr) return false;
  const ConnectorTexts texts = TextsOf(kind);
  const std::string name = ConnectorUndoName(texts.selectionUndoName, texts.selectionUndoFallback);
  const int mode = inverted ? 1 : 0;
  // Ties, slurs and beams are left to the song, which gets the mode, the warning handler and the
  // undo name in one call. Tuplets leave the switch, since they need their end notes, a step and
  // the dialog first.
  switch (kind) {
    case ConnectorKind::Tie:
      song->TieSelected(mode, MakeTieWarningHandler(context, warning), name);
      return true;
    case ConnectorKind::Slur:
      song->SlurSelected(mode, MakeTieWarningHandler(context, warning), name);
      return true;
    case ConnectorKind::Beam:
      song->BeamSelected(mode, MakeBeamWarningHandler(context, warning), name);
      return true;
    case ConnectorKind::Tuplet:
      break;
  }
  std::shared_ptr<ITieable> first;
  std::shared_ptr<ITieable> last;
  Tick step = 0;
  for (const ISelectList::Entry& entry : selection->GetObjects()) {
    // The select list holds its objects as const, while the tuplet needs notes it can change, so
    // the const is cast away. Selected objects that are not ITieable are passed over.
    auto tieable = std::dynamic_pointer_cast<ITieable>(std::const_pointer_cast<ISelectable>(entry));
    if (!tieable) continue;
    // The step is the first non-zero duration in the list's order, not that of the earliest note.
    // Entries at ticks 480, 0 and 960 with durations 240, 120 and 240 give a step of 240, with the
    // notes at 0 and 960 as the ends.
    if (step == 0) step = tieable->GetDuration();
    // The strict comparisons keep the first entry met when several share the lowest or highest
    // tick, as the notes of a chord do. A single note becomes both first and last.
    if (!first || tieable->GetTick() < first->GetTick()) first = tieable;
    if (!last || tieable->GetTick() > last->GetTick()) last = tieable;
  }
  // Without a joinable note, or with only zero durations, there is no step to build on and the
  // dialog is not shown.
  if (!first || !last || step == 0) return false;
  MakeTupletOver(context, notifier, warning, inverted, first, last, step, *selection);
  return false;
}

}  // namespace qv
