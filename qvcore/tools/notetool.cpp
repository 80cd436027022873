/*
 * Lets the user place notes and other music objects with a ghost that follows the mouse.
 * PrepareNewObject sets the prototype and its display object; MouseMove snaps the point, sounds a
 * changed note and shows the ghost there. LButtonDown hides the ghost, clones the prototype and
 * hands the clone to PlacePlayMarker or PlaceObject, so the prototype stays ready for the next
 * click. m_lastPosition links these steps: showing the ghost and clicking write it, while sounding
 * a note and accepting a click read it.
 */
#include "qvcore/tools/notetool.h"

#include <cmath>
#include <utility>

#include "common/debug.h"
#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/midi/click_players.h"
#include "qvcleancore/notes/basenoteimpl.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/iselectable.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displayable.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/dragfeedback.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/layout/layout.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/musictoolfactory.h"
#include "qvcore/tools/musictoolregistrations.h"
#include "qvcore/tools/track_refusal.h"

namespace qv {

namespace note_tool_detail {

constexpr const char* kDragFlag = "drag";
constexpr const char* kLedgerFlag = "ledgerlines";
constexpr int kAddMarkerString = 370;

void TraceIf(const char* flag, const char* text) {
  if (debug::IsFlagSet(flag)) QV_LOG_TRACE("{}", text);
}

IQVBaseWindow* BaseWindowOf(IQVCoreContext* context) {
  return context != nullptr ? dynamic_cast<IQVBaseWindow*>(context->GetFrameWindow()) : nullptr;
}

// The object's editor through the main window: 1 when the user cancelled.
int EditThroughFrame(IQVCoreContext* context, MusicObjectBase& object) {
  IQVBaseWindow* frame = BaseWindowOf(context);
  // With no main window the result is 0, so callers go on as if the user had confirmed.
  return frame != nullptr ? frame->EditObject(object, static_cast<DisplayObjectType>(0)) : 0;
}

// The display pitch of a click made the object's pitch under the clef in
// force at its tick on its stave.
void ResolveDropPitch(MusicObjectBase& object, const ScorePos& position) {
  // The object must already have its tick and stave, since both select the clef. With no song, no
  // Stave or no clef found, its pitch stays as it was.
  const std::shared_ptr<ISong> song = object.GetSong().lock();
  const std::shared_ptr<IStave> istave = object.GetStave();
  const auto* stave = dynamic_cast<const Stave*>(istave.get());
  if (!song || stave == nullptr) return;
  const Expected<std::shared_ptr<Clef>> clef = bl::KeySigUtils::ClefForTick(song->GetKeySigList(), object.GetTick(),
                                                                            stave);
  if (!clef) {
    QV_LOG_ERROR("{}", clef.error().Message());
    return;
  }
  object.SetPitch(PitchUtils::DisplayPitchToNotePitch(static_cast<int>((*clef)->GetClef()), object.GetCategory(),
                                                      position.GetPitch()));
}

}  // namespace note_tool_detail

void RegisterNoteTools(std::vector<MusicToolClass>& table) {
  table.push_back({MusicToolType::Note, &MakeMusicTool<NoteTool>});
  table.push_back({MusicToolType::Marker, &MakeMusicTool<MarkerTool>});
}

NoteTool::~NoteTool() {
  // No ghost stays on the page when the tool is replaced.
  if (PagePeer() == nullptr) return;
  note_tool_detail::TraceIf(note_tool_detail::kDragFlag, "** unexpected call! about to HideUserCursor");
  // Virtual calls made inside a destructor stop at this class, and the qualified name makes that
  // plain.
  WithPageRenderer([this](graphics::IRenderer& renderer) { NoteTool::HideUserCursor(renderer); });
}

std::pair<ScorePos, IMusicTool::Point> NoteTool::Snap(graphics::IRenderer& renderer,
                                                      const std::shared_ptr<Stave>& hint, const Point& point) const {
  Layout* layout = Context()->GetLayout();
  // Without a layout the raw point comes back with an empty ScorePos. MouseMove and LButtonDown
  // both snap through here, so the ghost and the drop follow the same rules.
  if (layout == nullptr) return {ScorePos(), point};
  return layout->GetAdjustedPosition(renderer.GetOutputDeviceType(), Context()->GetLineGap(), Context()->GetSnap(),
                                     SnapMarkTypesOf(m_newObject.get()), hint, point);
}

void NoteTool::PrepareNewObject(std::shared_ptr<IMusicObjectBase> object) {
  // The whole change sits inside the renderer step: when WithPageRenderer runs nothing, the old
  // object and its ghost both stay. The object is captured by reference, so the step has to run
  // before this method returns.
  WithPageRenderer([this, &object](graphics::IRenderer& renderer) {
    const bool wasShown = m_userCursorShown;
    // The old ghost goes before m_newObject changes. HideUserCursor does nothing once the object
    // is empty, so clearing it first would leave the ghost marked as shown.
    if (wasShown) HideUserCursor(renderer);
    m_newObject = std::move(object);
    if (m_newObject) {
      QV_LOG_INFO("id {}", static_cast<const ISelectable&>(*m_newObject).GetId());
      m_dragDisplayObject =
          DisplayObjectFactory::CreateDisplayObject(Context(), m_newObject, m_newObject->GetDisplayObjectType());
    } else {
      m_dragDisplayObject.reset();
    }
    UpdateNewObjectPosition();
    // Comes after the object is set, because the player is made only for a note.
    EnsureNotePlayer();
    // HideUserCursor leaves m_userCursorLocation alone, so the new ghost appears where the old one
    // stood.
    if (wasShown) ShowUserCursor(renderer, m_userCursorLocation);
  });
}

bool NoteTool::MouseMove(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  if (!m_newObject || Context() == nullptr) return false;
  if (PageWindow* page = Page()) page->SetWorld(renderer);
  IStateFactory* states = Context()->GetStateFactory();
  PositionState* state = states != nullptr ? &states->GetState() : nullptr;
  // The hint is the stave of the cursor stored by the previous move; the new position is stored
  // next, so each move hands its stave on to the following one.
  const auto [position, snapped] = Snap(renderer, state != nullptr ? state->m_cursor.GetStave() : nullptr, point);
  if (state != nullptr) state->SetCursor(position);
  // Raw points are compared, so only a repeat of the very same mouse point is skipped. Another
  // point redraws the ghost even if it snaps to the same place. The score cursor has been updated
  // by then in either case.
  if (m_userCursorShown && point == m_userCursorLocation.rawPt) return true;
  HideUserCursor(renderer);
  const CursorPos location(m_mouseDownPoint, point, snapped, position);
  // Sounded before the ghost shows: the position it was last shown at
  // decides whether the note changed.
  SoundNote(position);
  ShowUserCursor(renderer, location);
  return true;
}

void NoteTool::SoundNote(const ScorePos& position) {
  if (!m_newObject || !m_newObject->IsNote() || !Context()->GetPlayNoteWhenDragging()) return;
  // Moving from tick 480, pitch 5 to tick 480, pitch 6 sounds the note; a further move that snaps
  // to 480 and 6 again is silent, so small mouse movements do not repeat it.
  const bool changed = position.GetTick() != m_lastPosition.GetTick() ||
                       position.GetPitch() != m_lastPosition.GetPitch();
  const std::shared_ptr<ISong> song = Context()->GetSong();
  if (!changed || !song) return;
  if (const std::shared_ptr<Track> track = bl::TrackListUtils::GetCurrentTrack(*song)) SoundPitchAt(*track, position);
}

void NoteTool::ShowUserCursor(graphics::IRenderer& renderer, const CursorPos& location) {
  if (m_userCursorShown) {
    if (location.rawPt == m_userCursorLocation.rawPt) return;
    QV_LOG_TRACE("user cursor diag");
    // Hiding invalidates the ghost at the old m_userCursorLocation, so it must run before that
    // field is overwritten below.
    HideUserCursor(renderer);
  }
  EnsureNotePlayer();
  m_lastPosition = location.scorePos;
  const Point device = renderer.LogicalToDevice(location.pt);
  note_tool_detail::TraceIf(note_tool_detail::kDragFlag, "** unexpected call! about to ShowUserCursor");
  ShowLedgerLines(renderer, location);
  PlaceUserCursor(renderer, location);
  m_userCursorShown = true;
  m_userCursorLocation = location;
  m_userCursorDevicePoint = device;
}

void NoteTool::PlaceUserCursor(graphics::IRenderer& renderer, const CursorPos& location) {
  note_tool_detail::TraceIf(note_tool_detail::kDragFlag, "showing user cursor");
  if (!m_dragDisplayObject) return;
  // Drag gets a copy, so the location that ShowUserCursor stores afterwards is the one it was
  // given.
  CursorPos at = location;
  m_dragDisplayObject->Drag(renderer, 0, at, m_pitchOffset);
  InvalidateGhost(renderer, location.pt);
}

void NoteTool::HideUserCursor(graphics::IRenderer& renderer) {
  // A repeated call does nothing, which lets MouseMove and LButtonDown call it without testing
  // whether the ghost is shown.
  if (!m_newObject || !m_userCursorShown) return;
  HideLedgerLines(renderer);
  note_tool_detail::TraceIf(note_tool_detail::kLedgerFlag, "hide user cursor");
  InvalidateGhost(renderer, m_userCursorLocation.pt);
  feedback::ClearFeedback(PagePeer());
  m_userCursorShown = false;
}

void NoteTool::DrawUserCursor(graphics::IRenderer& renderer) {
  // Draws at the location ShowUserCursor stored, so a repaint puts the ghost back where it was
  // last placed.
  if (m_dragDisplayObject) m_dragDisplayObject->DragWithPitch(renderer, m_userCursorLocation, m_pitchOffset);
}

bool NoteTool::RButtonDown(graphics::IRenderer& renderer, const Point& /*point*/, MouseModifier /*modifier*/) {
  // Only the ghost goes; m_newObject is kept, so the next MouseMove brings the ghost back.
  if (m_newObject) {
    note_tool_detail::TraceIf(note_tool_detail::kDragFlag, "** unexpected call! about to HideUserCursor");
    HideUserCursor(renderer);
  }
  return true;
}

std::string NoteTool::RefusalForTrack(const ISong& song) const {
  // An empty text means the track takes the object; PlaceObject stops on any other.
  const std::shared_ptr<Track> track = TrackToWriteInto(song);
  return track ? TrackRefusalText(track.get()) : NoTrackText();
}

bool NoteTool::LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  // A click needs the stave the ghost was last shown on, which also serves as the hint for
  // snapping the click.
  if (!m_lastPosition.GetStave() || !m_newObject || Context() == nullptr) return false;
  const auto [click, snapped] = Snap(renderer, m_lastPosition.GetStave(), point);
  (void)snapped;
  // SoundNote compares against this too, so a move after the drop that stays on the same tick and
  // pitch is silent.
  m_lastPosition = click;
  note_tool_detail::TraceIf(note_tool_detail::kDragFlag, "** unexpected call! about to HideUserCursor");
  HideUserCursor(renderer);
  // An object that is not IUndoable, or whose clone is not a MusicObjectBase, cannot be placed.
  // The ghost is already hidden by then, and the next mouse move shows it again.
  const auto prototype = std::dynamic_pointer_cast<IUndoable>(m_newObject);
  const auto copy = prototype ? std::dynamic_pointer_cast<MusicObjectBase>(prototype->Clone()) : nullptr;
  if (!copy) return false;
  // A copy is a new object: the song gives it its own id when it is added,
  // and nothing is recorded for it before then.
  copy->SetId(0);
  // A play marker changes a tick in the song's marker set instead of joining a list, so it takes
  // its own path.
  if (dynamic_cast<PlayMarker*>(copy.get()) != nullptr) return PlacePlayMarker(copy, click, point);
  return PlaceObject(renderer, copy, click);
}

bool NoteTool::PlacePlayMarker(const std::shared_ptr<MusicObjectBase>& copy, const ScorePos& click,
                               const Point& point) {
  // The copy is never added to the song. It gives the editor something to work on, and afterwards
  // its char code selects which marker moves.
  copy->SetTickValue(click.GetTick());
  copy->SetStave(click.GetStave());
  // Cancelling returns before an operation is started, so it leaves no undo step.
  if (note_tool_detail::EditThroughFrame(Context(), *copy) == 1) return false;
  const std::shared_ptr<ISong> song = copy->GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return true;
  }
  // The tick stored is the one returned here, not the click's own. Without one the marker set
  // stays as it was, yet the click still counts as handled.
  if (const std::optional<Tick> tick = Context()->GetTickWithinRuler(click.GetTick(), point.x)) {
    // A step of its own: the marker's old tick comes back with one undo.
    const ResourceInterface* resources = Context()->GetResourceInterface();
    const std::string name = resources != nullptr ? resources->GetString(note_tool_detail::kAddMarkerString) : "";
    // A missing or empty resource text falls back to the built-in name, so the undo step always
    // has one.
    song->StartNewOperation(name.empty() ? "Add Marker" : name, 1);
    PlayMarkerSet* markers = song->GetPlayMarkers();
    // The unchecked cast relies on LButtonDown having tested the copy for PlayMarker before
    // calling.
    const int code = static_cast<PlayMarker&>(*copy).GetCharCode();
    if (markers != nullptr) {
      switch (code) {
        case PlayMarker::kRecordFrom: markers->SetRecordFrom(*tick); break;
        case PlayMarker::kRecordTo: markers->SetRecordTo(*tick); break;
        case PlayMarker::kPlayFrom: markers->SetPlayFrom(*tick); break;
        case PlayMarker::kPlayTo: markers->SetPlayTo(*tick); break;
        default: break;
      }
    }
  }
  if (IWindowPeer* peer = PagePeer()) peer->Update();
  return true;
}

bool NoteTool::PlaceObject(graphics::IRenderer& /*renderer*/, const std::shared_ptr<MusicObjectBase>& copy,
                           const ScorePos& click) {
  copy->SetTickValue(click.GetTick());
  const std::shared_ptr<ISong> contextSong = Context()->GetSong();
  const ListType listType = copy->GetListType();
  // Objects of other lists skip the track test and are placed without a track being set here.
  const bool takesTrack =
      listType == ListType::NoteList || listType == ListType::ExtrasList || listType == ListType::TextList;
  if (takesTrack && contextSong) {
    // A locked or hidden track, or none, takes nothing in: say so, add nothing.
    if (const std::string refusal = RefusalForTrack(*contextSong); !refusal.empty()) {
      ReportRefusal(refusal);
      return false;
    }
    // Found the same way as in RefusalForTrack, so the track written into is the one that was
    // tested.
    copy->SetTrack(TrackToWriteInto(*contextSong));
  }
  // Nothing is added during playback. This comes after the track test, so a refused track is
  // reported even while the song plays.
  if (copy->GetContext() != nullptr && copy->GetContext()->GetPlayerStatus() == PlayerStatus::Playing) return false;
  const std::shared_ptr<ISong> song = copy->GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return false;
  }
  // ResolveDropPitch below reads this stave and the tick set at the top to find the clef, so both
  // must be in place first.
  copy->SetStave(click.GetStave());
  // A tempo mark and a system-exclusive message are placed as their editor
  // confirms them: a message the user gave no bytes is no event to keep.
  const bool edited = dynamic_cast<Tempo*>(copy.get()) != nullptr || dynamic_cast<SysEx*>(copy.get()) != nullptr;
  // The operation starts further down, so cancelling the editor leaves neither an object nor an
  // undo step.
  if (edited && note_tool_detail::EditThroughFrame(Context(), *copy) == 1) {
    return false;
  }
  auto* note = dynamic_cast<BaseNoteImpl*>(copy.get());
  Layout* layout = Context()->GetLayout();
  // A note whose tick has no ruler in the layout is not added, though the click counts as handled.
  // Other objects go on without a ruler.
  if (note != nullptr && (layout == nullptr || !layout->GetRulerOfTick(click.GetTick()))) return true;
  note_tool_detail::ResolveDropPitch(*copy, click);
  if (note != nullptr && copy->GetContext() != nullptr && copy->GetContext()->GetUseTriplets() &&
      Context()->GetAdjustNoteLengths()) {
    // The offset is minus a third of the duration, as a triplet note lasts two thirds of its plain
    // length: 480 gives -160, and 100 gives -33.3, rounded to -33.
    copy->SetPlayDurationTickOffset(static_cast<int>(std::lround(static_cast<double>(note->GetDuration()) / -3.0)));
    copy->SetTripletFlag(1);
  }
  // A copy that the selection list counts as its own is taken out, so the new object does not
  // enter the song selected.
  if (ISelectList* selection = song->GetSelectList(); selection != nullptr && selection->Contains(copy.get())) {
    selection->RemoveObject(copy.get());
  }
  // Opened before AddToList so that the addition falls into this undo step. The returns above all
  // come earlier, so a refused or cancelled drop starts no operation.
  song->StartNewOperation("Add " + copy->GetDisplayName(), 1);
  song->AddToList(copy);
  const std::shared_ptr<IStave> placedStave = copy->GetStave();
  QV_LOG_DEBUG("added {} id {} at tick {} pitch {} on stave {}", copy->GetDisplayName(), copy->GetId(),
               copy->GetTick(), copy->GetPitch(), placedStave ? placedStave->GetStaveName() : std::string("?"));
  if (INotifier* notifier = Context()->GetNotifier()) notifier->Notify(ActionType::Change, copy.get());
  // The display looks the object up by id, which was 0 until AddToList, so this cannot move above
  // the addition.
  if (DisplayList* list = Context()->GetDisplayList()) list->AddObjectToDisplay(copy->GetId());
  if (IWindowPeer* peer = PagePeer()) {
    peer->Invalidate({});
    peer->Update();
  }
  return true;
}

// A click with this tool adds nothing to the song: it hides the ghost of a note and counts as
// handled. With any other object, or none, the ghost is left alone.
bool MarkerTool::LButtonDown(graphics::IRenderer& renderer, const Point& /*point*/, MouseModifier /*modifier*/) {
  if (m_newObject && m_newObject->IsNote()) HideUserCursor(renderer);
  return true;
}

// Hides the ghost for notes only, whereas NoteTool's right click hides it for any object.
bool MarkerTool::RButtonDown(graphics::IRenderer& renderer, const Point& /*point*/, MouseModifier /*modifier*/) {
  if (m_newObject && m_newObject->IsNote()) HideUserCursor(renderer);
  return true;
}

}  // namespace qv
