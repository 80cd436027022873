// Moving the selection at the drop of a drag: every selected object on show
// moves by the dragged one's shift, clefs first, as one undo step.

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

namespace displaylist_move_detail {

constexpr int kNoteClassId = 299;
constexpr int kTextDisplayType = 51;
constexpr int kMoveSelectedObjectsText = 325;
constexpr int kEditNoteText = 324;
constexpr const char* kDetachQuestion =
    "Some notes have attachments. Do you wish to remove the notes from the attachments so that they can be moved "
    "to different beats?";

// The two passes of a move take ClefsOnly and AllButClefs, which split the moving objects without
// overlap. All covers both groups and is used to record the old clefs beforehand.
enum class ClefFilter { All = 0, ClefsOnly = 1, AllButClefs = 2 };

// Ties an object's id to the clef type that applied to it before anything moved, so that its old
// pitch can still be read correctly once the clefs themselves have shifted.
struct ClefAtObject {
  int clefType = 0;
  std::uint64_t objectId = 0;
};

using StaveChooser = std::function<std::shared_ptr<Stave>(const std::shared_ptr<IMusicObjectBase>&)>;
using Predicate = DisplayList::Predicate;

// One object's finished destination, kept until the whole pass has been worked out. The record
// holds its object and a display made for the move, so neither depends on the display list staying
// as it was.
struct MoveRecord {
  std::shared_ptr<IMusicObjectBase> object;
  CursorPos cursor;
  NotePitch pitch = 0;
  DisplayablePtr display;
};

// Puts the objects deselected for the move back into the selection however
// the move ends.
class ReselectGuard {
 public:
  ReselectGuard(ISelectList* selection, std::vector<ISelectList::Entry> deselected)
      : m_selection(selection), m_deselected(std::move(deselected)) {}
  ~ReselectGuard() {
    if (m_selection == nullptr) return;
    for (const auto& object : m_deselected) m_selection->AddObject(object);
  }
  // Copying is barred because a second guard would add the same objects again when it is
  // destroyed.
  ReselectGuard(const ReselectGuard&) = delete;
  ReselectGuard& operator=(const ReselectGuard&) = delete;

 private:
  ISelectList* m_selection;
  std::vector<ISelectList::Entry> m_deselected;
};

// Clears the context's bulk-move flag however the move ends.
class BulkMoveFlag {
 public:
  explicit BulkMoveFlag(IQVCoreContext* context) : m_context(context) { m_context->SetBulkMoving(true); }
  ~BulkMoveFlag() { Clear(); }
  BulkMoveFlag(const BulkMoveFlag&) = delete;
  BulkMoveFlag& operator=(const BulkMoveFlag&) = delete;
  // Lowers the flag early and forgets the context, so the destructor that follows finds null and
  // does not lower it a second time.
  void Clear() {
    if (m_context != nullptr) m_context->SetBulkMoving(false);
    m_context = nullptr;
  }

 private:
  IQVCoreContext* m_context;
};

std::uint64_t SelectableId(const ISelectable& object) { return object.GetId(); }

// Looks the clef up in the song's key signature list. A missing stave and a tick without a clef
// both give 0, so a caller cannot tell these two cases apart.
int ClefTypeAt(const ISong& song, Tick tick, const std::shared_ptr<Stave>& stave) {
  if (!stave) return 0;
  const auto clef = bl::KeySigUtils::ClefForTick(song.GetKeySigList(), tick, stave.get());
  if (!clef || !*clef) return 0;
  return static_cast<int>((*clef)->GetClef());
}

std::shared_ptr<Stave> StaveOf(const IMusicObjectBase& object) {
  return std::dynamic_pointer_cast<Stave>(object.GetStave());
}

// Builds the test for which displays take part in a move. The returned predicate reads the song
// and its selection anew at each call, so the answer follows the selection as it is then. It keeps
// the raw context pointer, which must outlive it; the dragged display is captured by value.
Predicate MakeFilter(IQVCoreContext* context, bool hasTick, bool pitched, bool textRule,
                     const DisplayablePtr& dragged, ClefFilter filter) {
  return [=](const DisplayablePtr& d) {
    const std::shared_ptr<IMusicObjectBase> o = d ? d->GetMusicObject() : nullptr;
    if (!o) return false;
    const std::shared_ptr<ISong> song = context->GetSong();
    const ISelectList* selection = song ? song->GetSelectList() : nullptr;
    if (selection == nullptr || !selection->Contains(static_cast<const ISelectable*>(o.get()))) return false;
    // An object may have several displays; only those of a primary type count, so secondary parts
    // do not add moves of their own.
    if (!IsPrimaryDisplayType(d->GetType())) return false;
    // -1 stands for no tick or no pitch. An object needs just one property in common with the
    // dragged one: with a pitched, timed object dragged, a selected object at tick -1 with pitch
    // 60 still passes by pitch.
    const bool byTick = hasTick && o->GetTick() != -1;
    const bool byPitch = pitched && o->GetPitch() != -1;
    const bool byText = textRule && static_cast<int>(dragged->GetType()) == kTextDisplayType;
    if (!byTick && !byPitch && !byText) return false;
    const ObjectType type = static_cast<const ISelectable&>(*o).GetObjectType();
    // Connectors are not moved by themselves, even when selected; they hang on the notes they join
    // and are reported as changed after the move.
    if (type == ObjectType::Beam || type == ObjectType::Slur || type == ObjectType::Tie ||
        type == ObjectType::Triplet) {
      return false;
    }
    switch (filter) {
      case ClefFilter::ClefsOnly:
        return type == ObjectType::Clef;
      case ClefFilter::AllButClefs:
        return type != ObjectType::Clef;
      case ClefFilter::All:
        break;
    }
    return true;
  };
}

// Must run before the first pass, since it reads the clefs at the objects' old ticks. The
// predicate also guards the loop body: it rejects displays without a music object, which is
// dereferenced here unchecked.
std::vector<ClefAtObject> CollectClefsInForce(const ISong& song, const DisplayList::Objects& objects,
                                              const Predicate& predicate) {
  std::vector<ClefAtObject> clefs;
  for (const DisplayablePtr& d : objects) {
    if (!predicate(d)) continue;
    const std::shared_ptr<IMusicObjectBase> o = d->GetMusicObject();
    clefs.push_back({ClefTypeAt(song, o->GetTick(), StaveOf(*o)), SelectableId(*o)});
  }
  return clefs;
}

// What both passes share. The context, song and clef list are borrowed pointers, so they have to
// stay alive until the second pass is done.
struct MoveValues {
  IQVCoreContext* context;
  const ISong* song;
  const std::vector<ClefAtObject>* clefs;
  StaveChooser chooseStave;
  Tick tickShift;
  DeltaPitch pitchShift;
  geom::Point<int> pointShift;
};

// Works out where one object lands without changing it. The pitch goes through a display pitch: it
// is read under the old clef, shifted, and turned back into a note pitch under the clef at the
// destination. The display passed in must have a music object, which the filter ensures.
MoveRecord MakeMoveRecord(const DisplayablePtr& d, const MoveValues& v) {
  // A separate display is made for the drop, so the one in the list is only read.
  DisplayablePtr fresh = DisplayObjectFactory::CreateDisplayObject(
      v.context, d->GetPosition(), d->GetRect(), d->GetMusicObject(), d->GetType(), d->GetRuler(), -1);
  const std::shared_ptr<IMusicObjectBase> o = fresh->GetMusicObject();
  const std::uint64_t id = SelectableId(*o);
  // The clef comes from the recorded list, not from the song, because in the second pass the
  // song's clefs have already moved. An object that was not recorded falls back to clef type 0.
  const auto old = std::find_if(v.clefs->begin(), v.clefs->end(), [id](const ClefAtObject& c) { return c.objectId == id; });
  const int oldClef = old != v.clefs->end() ? old->clefType : 0;
  const std::shared_ptr<Stave> target = v.chooseStave(o);
  const int newClef = target ? ClefTypeAt(*v.song, o->GetTick() + v.tickShift, target) : 0;
  const int category = o->GetCategory();
  const int oldDisplayPitch = PitchUtils::NotePitchToDisplayPitch(oldClef, category, o->GetPitch());
  // Objects of category 3 or 4 keep their pitch whatever the shift or the new clef.
  const NotePitch newPitch =
      category == 3 || category == 4
          ? o->GetPitch()
          : PitchUtils::DisplayPitchToNotePitch(newClef, category, AddPitchDelta(oldDisplayPitch, v.pitchShift));
  // Ticks never go below the start of the song: tick 100 with a shift of -300 becomes 0, not -200.
  const Tick newTick = std::max<Tick>(o->GetTick() + v.tickShift, 0);
  const geom::Point<int> at = fresh->GetPosition();
  const geom::Point<int> moved{at.x + v.pointShift.x, at.y + v.pointShift.y};
  // The cursor is built as if this object had been dragged on its own, from its own position to
  // the shifted one: (100, 50) with a shift of (20, -8) gives (120, 42). It carries the old
  // display pitch; the new note pitch is handed to FinishDrag separately.
  CursorPos cursor(at, moved, moved, ScorePos(newTick, nullptr, v.chooseStave(o), oldDisplayPitch));
  return {o, std::move(cursor), newPitch, std::move(fresh)};
}

void MoveFilteredObjects(const DisplayList::Objects& objects, const MoveValues& values, const Predicate& predicate) {
  // Every new position comes from the state before the pass; FinishDrag may
  // ask the list to refresh, so the walk is over before the first one.
  std::vector<MoveRecord> records;
  for (const DisplayablePtr& d : objects) {
    if (predicate(d)) records.push_back(MakeMoveRecord(d, values));
  }
  for (MoveRecord& record : records) {
    record.display->FinishDrag(graphics::OutputDeviceType::Screen, record.cursor, record.pitch, record.display);
  }
}

// Takes a note out of its beam, ties, slurs and tuplets, in that order. The song's list is changed
// as it goes, so callers should not be walking that list meanwhile.
void DetachNote(ISong& song, INotifier* notifier, const std::shared_ptr<Note>& note) {
  if (const auto beam = std::dynamic_pointer_cast<Beam>(note->GetBeam())) {
    beam->RemoveNote(note);
    note->SetBeam(nullptr);
    // A beam needs two notes. Taking one from a beam of two leaves one, so the beam is deleted and
    // the remaining note is reported as changed first, while the beam can still name it; a beam of
    // three keeps its other two.
    if (beam->GetNoteCount() <= 1) {
      for (const auto& weak : beam->GetNotes()) {
        const auto rest = std::dynamic_pointer_cast<const IPersistable>(weak.lock());
        if (rest && notifier != nullptr) notifier->Notify(ActionType::Change, rest.get());
      }
      song.DetachFromList(beam, ShouldDelete::Delete);
    }
  }
  // The braced list holds its own copies of the links, so detaching one connector may clear the
  // note's links without upsetting the loop.
  for (const IMusicObjectBase::Link& connector :
       {note->GetTieLeft(), note->GetTieRight(), note->GetSlurLeft(), note->GetSlurRight()}) {
    if (connector) song.DetachFromList(connector, ShouldDelete::Keep);
  }
  for (const IMusicObjectBase::Link& link : {note->GetTripletLeft(), note->GetTripletRight()}) {
    const auto bracket = std::dynamic_pointer_cast<TieImpl>(link);
    if (!bracket) continue;
    const std::shared_ptr<ITieable> from = bracket->GetTieFrom();
    const std::shared_ptr<ITieable> to = bracket->GetTieTo();
    // The tuplet is updated before its bracket is detached, while both ends are still known from
    // the bracket. If either end is gone, only the bracket is detached.
    if (from && to) song.UpdateTuplet(from, to, true);
    song.DetachFromList(bracket, ShouldDelete::Keep);
  }
  // The play duration offset is reset only for a note marked as part of a tuplet; other notes keep
  // theirs.
  if (note->GetTripletFlag() != 0) {
    note->SetPlayDurationTickOffset(0);
    note->SetTripletFlag(0);
  }
}

// Gives null for an empty entry or anything that is not a note, so callers can test the result
// alone. The selection holds its entries as const; the cast lifts that because detaching has to
// change the note.
std::shared_ptr<Note> AsNote(const ISelectList::Entry& entry) {
  if (!entry || entry->GetClassId() != kNoteClassId) return nullptr;
  return std::dynamic_pointer_cast<Note>(std::const_pointer_cast<ISelectable>(entry));
}

// The ids of everything the song still holds, for putting the selection back
// without a search of the song per object.
std::unordered_map<std::uint64_t, const IPersistable*> ObjectsById(const ISong& song) {
  std::unordered_map<std::uint64_t, const IPersistable*> byId;
  for (const ObjectList* list : {&song.GetNoteList(), &song.GetExtrasList(), &song.GetKeySigList(),
                                 &song.GetGlobalsList()}) {
    for (const auto& [key, object] : *list) {
      (void)key;
      if (object) byId.emplace(object->GetId(), object.get());
    }
  }
  for (const auto& stave : song.GetStaves()) byId.emplace(stave->GetId(), stave.get());
  for (const auto& track : song.GetTracks()) byId.emplace(track->GetId(), track.get());
  for (const auto& text : song.GetTextList()) {
    if (text) byId.emplace(text->GetId(), text.get());
  }
  if (const PlayMarkerSet* markers = song.GetPlayMarkers()) {
    for (const auto& marker : markers->GetMarkers()) {
      if (marker) byId.emplace(marker->GetId(), marker.get());
    }
  }
  return byId;
}

// Whether the move frees the selected notes from their attachments: asked
// when a note with attachments left out of the selection would move into
// another bar. Nothing when the answer is anything but Yes.
std::optional<bool> AskToDetach(const IQVCoreContext& context, const ISong& song, const ISelectList::Entries& snapshot,
                                Tick draggedTick, Tick dropTick) {
  // A dragged object without a tick has no shift in time, so the question does not come up for it.
  const Tick tickShift = draggedTick == -1 ? 0 : dropTick - draggedTick;
  const bool attachmentsLeftBehind = std::any_of(snapshot.begin(), snapshot.end(), [](const ISelectList::Entry& e) {
    const std::shared_ptr<Note> note = AsNote(e);
    return note && !note->CheckIfAllNotesSelected(false);
  });
  if (!attachmentsLeftBehind || tickShift == 0) return false;
  const ControlFlags& flags = context.GetControlFlags();
  const auto barOf = [&](Tick tick) {
    return TickToBarPosition(song.GetGlobalsList(), tick, song.GetCrotchetDuration(), flags.defaultNumerator,
                             flags.defaultDenominator, 0)
        .bar;
  };
  // A drop within the same bar keeps the attachments: moving from one beat of bar 3 to another
  // asks nothing, moving from bar 3 to bar 4 does.
  if (barOf(draggedTick) == barOf(dropTick)) return false;
  ResourceInterface* resources = context.GetResourceInterface();
  ResourceInterface fallback;
  const int answer =
      (resources != nullptr ? resources : &fallback)
          ->ShowMessage(context.GetFrameWindow(), kDetachQuestion, kProgramTitle, message_box::kButtonsYesNo,
                        message_box::kIconWarning);
  if (answer != message_box::kAnswerYes) return std::nullopt;
  return true;
}

// Frees every selected note from its attachments; only the dragged object
// moves, so the rest leave the selection. Returns what left it.
std::vector<ISelectList::Entry> DetachAllButDragged(ISong& song, ISelectList& selection,
                                                    const ISelectList::Entries& snapshot, INotifier* notifier,
                                                    const IMusicObjectBase& dragged) {
  // The snapshot is walked instead of the live selection, so nothing that detaching does to the
  // selection can disturb the loop.
  for (const ISelectList::Entry& entry : snapshot) {
    if (const std::shared_ptr<Note> note = AsNote(entry)) DetachNote(song, notifier, note);
  }
  std::vector<ISelectList::Entry> deselected;
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    // Compared by address, with both sides seen as ISelectable, since an object's base class
    // pointers may differ in value.
    if (entry.get() != static_cast<const ISelectable*>(&dragged)) deselected.push_back(entry);
  }
  // Removal waits until the list of leavers is complete, so the selection is not altered while it
  // is being walked.
  for (const ISelectList::Entry& entry : deselected) selection.RemoveObject(entry);
  return deselected;
}

// Every connector of the moved notes changed with them.
void NotifyConnectorsOfNotes(INotifier* notifier, const ISelectList::Entries& snapshot) {
  if (notifier == nullptr) return;
  for (const ISelectList::Entry& entry : snapshot) {
    const std::shared_ptr<Note> note = AsNote(entry);
    if (!note) continue;
    for (const IMusicObjectBase::Link& connector :
         {note->GetTieLeft(), note->GetTieRight(), note->GetSlurLeft(), note->GetSlurRight(), note->GetTripletLeft(),
          note->GetTripletRight(), note->GetBeam()}) {
      if (connector) notifier->Notify(ActionType::Change, static_cast<const IPersistable*>(connector.get()));
    }
  }
}

// Puts back into the selection what the move left out of it. Objects the
// move took out of the song (detached connectors) stay out. The song is
// searched only when the move left an object unselected: a plain move of a
// note on a long song costs no pass over the song.
void ReselectWhatIsLeft(const ISong& song, ISelectList& selection, const ISelectList::Entries& snapshot) {
  // Membership is tested against the live selection, entry by entry.
  if (std::all_of(snapshot.begin(), snapshot.end(),
                  [&selection](const ISelectList::Entry& entry) { return selection.Contains(entry); })) {
    return;
  }
  const auto present = ObjectsById(song);
  for (const ISelectList::Entry& entry : snapshot) {
    const auto found = present.find(entry->GetId());
    // An entry counts as present when the song holds a selectable object with the same id; the
    // entry from the snapshot is what goes back in.
    if (found == present.end() || dynamic_cast<const ISelectable*>(found->second) == nullptr) continue;
    if (!selection.Contains(entry)) selection.AddObject(entry);
  }
}

}  // namespace displaylist_move_detail

using namespace displaylist_move_detail;

// Carries out the drop: checks, the question about attachments, the undo step, the optional
// detaching, the recording of clefs, the two passes, then the clean-up of attachments, notices and
// selection. Every early return comes before the undo step opens, so a refused or empty move
// leaves no step behind.
void DisplayList::MoveSelectedObjects(const CursorPos& cursor, DeltaPitch pitchShift, const DisplayablePtr& dragged) {
  const std::shared_ptr<Stave> dropStave = cursor.scorePos.GetStave();
  QV_LOG_INFO("mouseDownPt {} pt {}", cursor.mouseDownPt, cursor.pt);
  const std::shared_ptr<IMusicObjectBase> m = dragged ? dragged->GetMusicObject() : nullptr;
  if (!m) {
    QV_LOG_ERROR("attempted to move something with invalid reference");
    return;
  }
  const std::shared_ptr<ISong> song = m_context->GetSong();
  ISelectList* selection = song ? song->GetSelectList() : nullptr;
  if (selection == nullptr) return;
  // A copy, because the selection may change during the move and is compared with this state at
  // the end.
  const ISelectList::Entries snapshot = selection->GetObjects();
  if (snapshot.empty()) return;

  const Tick dropTick = cursor.scorePos.GetTick();
  const Tick mTick = m->GetTick();
  // The shift of the dragged object applies to all: from tick 960 to 1440 it is 480, and an object
  // at 0 goes to 480 too.
  const Tick tickShift = mTick == -1 ? 0 : dropTick - mTick;
  const std::optional<bool> detach = AskToDetach(*m_context, *song, snapshot, mTick, dropTick);
  if (!detach) return;

  const std::shared_ptr<void> waitCursor = m_platform.waitCursor ? m_platform.waitCursor() : nullptr;
  BulkMoveFlag bulkMove(m_context);
  // The size is read before detaching shrinks the selection.
  const int nameId = selection->size() > 1 ? kMoveSelectedObjectsText : kEditNoteText;
  song->StartNewOperation(display_style::ResourceText(m_context, nameId), 1);
  std::vector<ISelectList::Entry> deselected;
  if (*detach) deselected = DetachAllButDragged(*song, *selection, snapshot, m_context->GetNotifier(), *m);
  ReselectGuard reselect(selection, deselected);

  const bool hasTick = mTick != -1;
  const int category = m->GetCategory();
  const bool pitched = m->GetPitch() != -1 && category != 3 && category != 4;
  // When the dragged object has no movable pitch, the others must not be transposed either, though
  // they may still pass the filter by tick.
  if (!pitched) pitchShift = 0;
  const bool textRule = mTick < 0 && m->GetPitch() == -1;
  const geom::Point<int> pointShift{cursor.pt.x - cursor.mouseDownPt.x, cursor.pt.y - cursor.mouseDownPt.y};
  // Dragging to another stave sends every moved object to the drop stave, whichever stave it was
  // on. Otherwise each object stays on its own.
  const bool staveChanged = StaveOf(*m) != dropStave;
  StaveChooser chooseStave = staveChanged ? StaveChooser([dropStave](const auto&) { return dropStave; })
                                          : StaveChooser([](const auto& object) { return StaveOf(*object); });

  // Uses the All filter so that objects of both passes find their old clef, and runs after
  // detaching, when the selection is final.
  const std::vector<ClefAtObject> clefs =
      CollectClefsInForce(*song, m_objects, MakeFilter(m_context, hasTick, pitched, textRule, dragged, ClefFilter::All));
  const MoveValues values{m_context, song.get(), &clefs, chooseStave, tickShift, pitchShift, pointShift};
  // Clefs first, so that every other object's pitch is read under the clef
  // at its destination.
  MoveFilteredObjects(m_objects, values,
                      MakeFilter(m_context, hasTick, pitched, textRule, dragged, ClefFilter::ClefsOnly));
  MoveFilteredObjects(m_objects, values,
                      MakeFilter(m_context, hasTick, pitched, textRule, dragged, ClefFilter::AllButClefs));

  // The flag goes down before the attachments are split and the connectors reported, so this work
  // is not treated as part of the bulk move.
  bulkMove.Clear();
  song->SplitAttachments();
  NotifyConnectorsOfNotes(m_context->GetNotifier(), snapshot);
  ReselectWhatIsLeft(*song, *selection, snapshot);
}

}  // namespace qv
