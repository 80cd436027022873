/*
 * Keeps a beam's weak note list in order, works out the heights of its two ends and passes changes
 * on to its notes. A typical edit takes the undo copy, changes the list or a field, lets AutoBeam
 * store the ends that EndsFor computes, and then announces the change. Membership has two halves,
 * the entry in m_notes and the note's own beam link: AttachNote and KeepNotesWhere change both,
 * while AddNote, RemoveNote and Disconnect change one and leave the other. Loops that call into
 * notes run over LiveNotes, whose strong references keep the notes alive meanwhile.
 */
#include "qvcleancore/connectors/beam.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/log.h"
#include "qvcleancore/connectors/connector_undo.h"
#include "qvcleancore/connectors/large_clear.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/scoreobjectframe.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv {
namespace {

// ApplyOrientation hands the orientation only to members with this class id.
constexpr int kNoteClassId = 299;
constexpr NotePitch kLowestEnd = 0;
constexpr NotePitch kHighestEnd = 127;

// Null when the note is null or does not implement ISelectable, so callers test the result.
std::shared_ptr<const ISelectable> AsSelectable(const std::shared_ptr<ITieable>& note) {
  return std::dynamic_pointer_cast<const ISelectable>(note);
}

// The order of a beam's notes: by tick, then pitch (a note that has gone
// sorts first; see SortNotes).
bool BeamNoteBefore(const ITieable& a, const ITieable& b) {
  if (a.GetTick() != b.GetTick()) {
    return a.GetTick() < b.GetTick();
  }
  return a.GetPitch() < b.GetPitch();
}

// An expired entry matches nothing, not even a null note, so erasing with this test leaves the
// entries of notes that have gone.
bool Refers(const std::weak_ptr<ITieable>& entry, const ITieable* note) {
  const std::shared_ptr<ITieable> locked = entry.lock();
  return locked && locked.get() == note;
}

}  // namespace

// make_shared needs a public constructor; the private CreateKey type keeps that constructor for
// this function.
std::shared_ptr<Beam> Beam::Create(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                                   IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                                   const std::shared_ptr<IStave>& stave, NotePitch leftPitch, NotePitch rightPitch,
                                   int orientation) {
  return std::make_shared<Beam>(CreateKey{}, context, song, notifier, undoManager, track, stave, leftPitch, rightPitch,
                                orientation);
}

Beam::Beam(CreateKey, IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
           IUndoManager* undoManager, const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
           NotePitch leftPitch, NotePitch rightPitch, int orientation)
    : MusicObjectBase(context, song, notifier, undoManager, track, stave, -1, -1, ObjectType::Beam, ObjectAttributes{},
                      0, 0, 0, 0, 0, false),
      m_orientation(orientation),
      m_leftPitch(leftPitch),
      m_rightPitch(rightPitch) {}

// The enable_shared_from_this base starts fresh instead of being copied: the copy is a separate
// object with owners of its own.
Beam::Beam(const Beam& other)
    : std::enable_shared_from_this<Beam>(),
      MusicObjectBase(other),
      m_notes(other.m_notes),
      m_orientation(other.m_orientation),
      m_leftPitch(other.m_leftPitch),
      m_rightPitch(other.m_rightPitch) {}

Beam::~Beam() = default;

std::uint64_t Beam::hashValue() const { return ScoreObjectKey(GetTick(), GetPitch()); }

std::vector<std::shared_ptr<ITieable>> Beam::LiveNotes() const {
  std::vector<std::shared_ptr<ITieable>> notes;
  notes.reserve(m_notes.size());
  for (const auto& entry : m_notes) {
    if (std::shared_ptr<ITieable> note = entry.lock()) {
      notes.push_back(std::move(note));
    }
  }
  return notes;
}

void Beam::SortNotes() {
  // Each reference is locked once; a note that has gone sorts first.
  std::vector<std::pair<std::shared_ptr<ITieable>, std::weak_ptr<ITieable>>> keyed;
  keyed.reserve(m_notes.size());
  for (auto& entry : m_notes) {
    // std::move is only a cast here; the entry is emptied inside emplace_back, after lock() has
    // given its result.
    keyed.emplace_back(entry.lock(), std::move(entry));
  }
  // Two notes that have gone compare as equal, which the sort needs for a consistent order.
  const auto before = [](const auto& a, const auto& b) {
    if (!a.first || !b.first) {
      return !a.first && b.first;
    }
    return BeamNoteBefore(*a.first, *b.first);
  };
  // Notes mostly arrive in order: a list that is already sorted is left as
  // it is, so that beaming a long run stays cheap.
  if (!std::is_sorted(keyed.begin(), keyed.end(), before)) {
    // Stable, so notes with the same tick and pitch stay in the order in which they were added.
    std::stable_sort(keyed.begin(), keyed.end(), before);
  }
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    m_notes[i] = std::move(keyed[i].second);
  }
}

// The existing entries are checked as well as the new note, because a tick or pitch may have
// changed since the last sort. With live entries at ticks 0, 480, 240 the answer is false even for
// a note at tick 960, and InsertNote then sorts the whole list.
bool Beam::SortsLast(const ITieable& note) const {
  std::shared_ptr<ITieable> previous;
  for (const auto& entry : m_notes) {
    std::shared_ptr<ITieable> current = entry.lock();
    if (!current) {
      // A note that has gone belongs before every live one.
      if (previous) {
        return false;
      }
      continue;
    }
    if (previous && BeamNoteBefore(*current, *previous)) {
      return false;
    }
    previous = std::move(current);
  }
  // A tie counts as last: a note at tick 480, pitch 60 goes behind an entry with the same values,
  // just where the stable sort would leave it.
  return !previous || !BeamNoteBefore(note, *previous);
}

void Beam::InsertNote(const std::shared_ptr<ITieable>& note) {
  // Notes mostly arrive in order (a document read, a run beamed): then the
  // sort would leave the new note last, and the list is not copied to find
  // that out.
  const bool last = note && SortsLast(*note);
  m_notes.emplace_back(note);
  if (!last) {
    SortNotes();
  }
}

void Beam::AddNote(const std::shared_ptr<ITieable>& note) {
  // Taken before the insertion, so that the copy holds the list without the new note.
  BuildUndoObject();
  InsertNote(note);
}

void Beam::RemoveNote(const std::shared_ptr<ITieable>& note) {
  BuildUndoObject();
  std::erase_if(m_notes, [&note](const std::weak_ptr<ITieable>& entry) { return Refers(entry, note.get()); });
  // Asked after the erase, so it concerns the remaining notes only. It is also true when none
  // remain, which is why the condition below tests for an empty list separately.
  const bool allSelected = CheckIfAllNotesSelected();
  const IQVContext* context = GetContext();
  const bool selectedMode = context != nullptr && context->GetEditMode() == EditMode::Selected;
  if (allSelected && selectedMode && !m_notes.empty()) {
    // The whole selection is being worked on: the beam is settled once the
    // selection has been handled.
    return;
  }
  if (!m_notes.empty()) {
    AutoBeam();
  }
  NotifyChanged();
}

// The note's link decides whether there is work to do, so a second call with the same beam adds no
// second entry. A beam the note was linked to before keeps its entry; the caller clears that list,
// as TransferNotesTo does.
void Beam::AttachNote(const std::shared_ptr<ITieable>& note, const std::shared_ptr<Beam>& beam) {
  if (!beam || !note || note->GetBeam().get() == beam.get()) {
    return;
  }
  note->SetBeam(beam);
  beam->BuildUndoObject();
  beam->InsertNote(note);
  note->NotifyChanged();
}

void Beam::ResortNote(const std::shared_ptr<ITieable>& note) {
  if (!IsTrackEditable()) {
    return;
  }
  BuildUndoObject();
  // Erased first, since InsertNote would otherwise add a second entry. A note that was not listed
  // is simply added.
  std::erase_if(m_notes, [&note](const std::weak_ptr<ITieable>& entry) { return Refers(entry, note.get()); });
  InsertNote(note);
  AutoBeam();
  NotifyChanged();
}

void Beam::TransferNotesTo(const std::shared_ptr<Beam>& target) {
  // Without a target (or onto itself) the notes would stay linked to a beam
  // that no longer lists them.
  if (!target || target.get() == this || !IsTrackEditable()) {
    return;
  }
  // Each relinked note gives up its strong hold on this beam, so the caller must hold a reference
  // of its own until the call returns.
  for (const std::shared_ptr<ITieable>& note : LiveNotes()) {
    AttachNote(note, target);
  }
  // The copy is taken while the list is still full, so an undo brings the entries back.
  BuildUndoObject();
  m_notes.clear();
  target->AutoBeam();
}

// Clears the note's half only; a caller that also wants the entry gone erases it, as
// KeepNotesWhere does.
void Beam::RemoveNoteLink(const std::shared_ptr<ITieable>& note) {
  if (!note) {
    return;
  }
  note->SetBeam(nullptr);
  if (!LargeClearInProgress()) {
    note->NotifyChanged();
  }
}

void Beam::Disconnect() {
  // The notes let go of this beam one by one, so the caller needs its own reference to it here
  // too.
  for (const std::shared_ptr<ITieable>& note : LiveNotes()) {
    RemoveNoteLink(note);
  }
}

std::shared_ptr<ITieable> Beam::GetFirstNote() const {
  for (const auto& entry : m_notes) {
    if (std::shared_ptr<ITieable> note = entry.lock()) {
      return note;
    }
  }
  return nullptr;
}

std::shared_ptr<ITieable> Beam::FindNote() const {
  for (const auto& entry : m_notes) {
    std::shared_ptr<ITieable> note = entry.lock();
    if (note && (note->GetTieLeft() || note->GetTieRight())) {
      return note;
    }
  }
  return nullptr;
}

bool Beam::IsZeroLength() const {
  if (m_notes.empty()) {
    return true;
  }
  const std::shared_ptr<ITieable> first = m_notes.front().lock();
  const std::shared_ptr<ITieable> last = m_notes.back().lock();
  if (!first || !last) {
    return true;
  }
  return first->GetTick() == last->GetTick() && first->GetXAdjust() == last->GetXAdjust();
}

bool Beam::CheckAllNotesOnSameStave() const {
  const std::shared_ptr<ITieable> first = GetFirstNote();
  if (!first) {
    return true;
  }
  const std::shared_ptr<IStave> stave = first->GetStave();
  const auto notes = LiveNotes();
  return std::all_of(notes.begin(), notes.end(), [&stave](const auto& note) { return note->GetStave() == stave; });
}

bool Beam::CheckAllNotesOnSameTrack() const {
  const std::shared_ptr<ITieable> first = GetFirstNote();
  if (!first) {
    return true;
  }
  const std::shared_ptr<ITrack> track = first->GetTrack();
  const auto notes = LiveNotes();
  return std::all_of(notes.begin(), notes.end(), [&track](const auto& note) { return note->GetTrack() == track; });
}

// Settles the stave first and the track second, the second step seeing only the notes the first
// has kept. Example: the first note is on stave B, two beamable ones are on stave A, and all share
// the beam's track. The two are let go, one live note is left, the beam moves to B and the answer
// is kRepairTooFewOnStave, one of the kRepairMustGo bits.
int Beam::RepairAfterSplit() {
  int result = 0;
  if (CheckAllNotesOnSameStave()) {
    // Without a live note the stave check above is true, so this is where an empty beam ends up;
    // the track step then finds the same and sets the same bit again.
    if (const std::shared_ptr<ITieable> first = GetFirstNote(); !first) {
      Disconnect();
      result = kRepairNoNoteLeft;
    } else if (first->GetStave() != GetStave()) {
      // The base setter: the notes stay where they are.
      MusicObjectBase::SetStave(first->GetStave());
      result = kRepairMovedToStave;
    }
  } else if (const std::shared_ptr<ITieable> first = GetFirstNote()) {
    // kRepairMovedToStave is not set here although the beam takes the first note's stave: that bit
    // stands for notes that were all on one stave.
    result = KeepNotesOnStave(first->GetStave());
    MusicObjectBase::SetStave(first->GetStave());
  }
  if (CheckAllNotesOnSameTrack()) {
    const std::shared_ptr<ITieable> first = GetFirstNote();
    if (!first) {
      Disconnect();
      return result | kRepairNoNoteLeft;
    }
    if (first->GetTrack() != GetTrack()) {
      MusicObjectBase::SetTrack(first->GetTrack());
      return result | kRepairSetTrack;
    }
  } else if (const std::shared_ptr<ITieable> first = GetFirstNote()) {
    result |= KeepNotesOnTrack(first->GetTrack()) | kRepairSetTrack;
    MusicObjectBase::SetTrack(first->GetTrack());
  }
  return result;
}

int Beam::KeepNotesOnStave(const std::shared_ptr<IStave>& stave) {
  // Members that cannot beam stay whatever their stave, and they count towards the two that must
  // remain. The track version makes no such exception.
  return KeepNotesWhere([&stave](const ITieable& note) { return !note.CanBeam() || note.GetStave() == stave; })
             ? 0
             : kRepairTooFewOnStave;
}

int Beam::KeepNotesOnTrack(const std::shared_ptr<ITrack>& track) {
  return KeepNotesWhere([&track](const ITieable& note) { return note.GetTrack() == track; }) ? 0
                                                                                              : kRepairTooFewOnTrack;
}

// Entries of notes that have gone stay in the list but do not count: of three entries, one gone,
// one refused and one kept, two remain and the answer is false.
bool Beam::KeepNotesWhere(const std::function<bool(const ITieable&)>& keep) {
  BuildUndoObject();
  std::vector<std::shared_ptr<ITieable>> letGo;
  std::size_t live = 0;
  std::erase_if(m_notes, [&](const std::weak_ptr<ITieable>& entry) {
    const std::shared_ptr<ITieable> note = entry.lock();
    if (!note) {
      return false;
    }
    if (keep(*note)) {
      ++live;
      return false;
    }
    letGo.push_back(note);
    return true;
  });
  // Links are cleared only after the erase has finished, because each call may announce a change,
  // and whoever reacts to it should find the list already complete.
  for (const std::shared_ptr<ITieable>& note : letGo) {
    RemoveNoteLink(note);
  }
  return live >= 2;
}

bool Beam::SetEnd(NotePitch& field, NotePitch pitch) {
  if (!IsTrackEditable()) {
    return false;
  }
  // Clamped before the comparison, so asking for 130 when the end is already at 127 changes
  // nothing and takes no undo copy.
  const NotePitch clamped = std::clamp(pitch, kLowestEnd, kHighestEnd);
  if (clamped == field) {
    return false;
  }
  BuildUndoObject();
  field = clamped;
  NotifyChanged();
  return true;
}

bool Beam::SetLeftPitch(NotePitch pitch) { return SetEnd(m_leftPitch, pitch); }

bool Beam::SetRightPitch(NotePitch pitch) { return SetEnd(m_rightPitch, pitch); }

void Beam::SetOrientation(int orientation) {
  if (!IsTrackEditable() || orientation == m_orientation) {
    return;
  }
  ApplyOrientation(orientation);
}

void Beam::ApplyOrientation(int orientation) {
  if (!IsTrackEditable()) {
    return;
  }
  BuildUndoObject();
  m_orientation = orientation;
  // Needs the new m_orientation, which EndsFor reads through this call, and so has to follow the
  // assignment.
  AutoBeam();
  for (const std::shared_ptr<ITieable>& note : LiveNotes()) {
    if (note->GetClassId() != kNoteClassId) {
      continue;
    }
    // A member that is not a MusicObjectBase keeps its orientation but still announces a change.
    if (auto* object = dynamic_cast<MusicObjectBase*>(note.get())) {
      object->SetOrientation(orientation);
    }
    note->NotifyChanged();
  }
  NotifyChanged();
  NotifyLinkedObjects();
}

void Beam::SetStave(const std::shared_ptr<IStave>& stave) {
  if (!IsTrackEditable()) {
    return;
  }
  // The base setter moves just the beam; the notes follow one at a time below.
  MusicObjectBase::SetStave(stave);
  for (const std::shared_ptr<ITieable>& note : LiveNotes()) {
    note->SetStave(stave);
  }
}

void Beam::SetTrack(const std::shared_ptr<ITrack>& track) {
  if (!IsTrackEditable()) {
    return;
  }
  MusicObjectBase::SetTrack(track);
  for (const std::shared_ptr<ITieable>& note : LiveNotes()) {
    note->SetTrack(track);
  }
}

void Beam::AutoBeam() {
  BuildUndoObject();
  // No result means the ends keep their values. Each setter compares, copies for undo and
  // announces on its own, so an end that stays put causes no notice.
  if (const std::optional<std::pair<NotePitch, NotePitch>> ends = EndsFor(m_orientation)) {
    SetLeftPitch(ends->first);
    SetRightPitch(ends->second);
  }
}

// Example for Up with an extension of 8: the first chord gives pitch 60 at tick 0, the last 64 at
// tick 480, the farthest note 67 at tick 240. The base is 75 and the slope 4, so left is 75 - 2 =
// 73 and right 77. They are more than 2 apart, so left rises to 75 and the answer is 75 and 77.
std::optional<std::pair<NotePitch, NotePitch>> Beam::EndsFor(int orientation) const {
  const IQVContext* context = GetContext();
  int extension = context != nullptr ? context->GetDisplayIni().defaultBeamExtension : 8;
  const std::shared_ptr<ITieable> firstNote = GetFirstNote();
  if (!firstNote) {
    return std::nullopt;
  }
  if (firstNote->GetGraceType() == 1) {
    // Integer division: 8 becomes 4, and 9 becomes 4 as well.
    extension /= 2;
  }
  const bool up = orientation == kOrientationUp;
  const BeamNoteLine line = BeamNotes::Line(m_notes, up);
  const std::shared_ptr<ITieable>& first = line.first;
  const std::shared_ptr<ITieable>& last = line.last;
  const std::shared_ptr<ITieable>& extreme = line.farthest;
  if (!first || !last || !extreme) {
    // Only when no note of a chord lies within the searched steps.
    return std::nullopt;
  }
  // Everything in double: exact for these integers and free of overflow;
  // the ends are held to 0..127.
  const double p1 = first->GetPitch();
  const double p2 = last->GetPitch();
  const double t1 = first->GetTick();
  const double t2 = last->GetTick();
  const double te = extreme->GetTick();
  double base = static_cast<double>(extreme->GetPitch()) + (up ? extension : -extension);
  const auto toPitch = [](double value) {
    return static_cast<NotePitch>(std::clamp(value, static_cast<double>(kLowestEnd), static_cast<double>(kHighestEnd)));
  };

  // Also keeps the division below from having a zero divisor; notes that share a tick take the
  // flat case further down.
  if (t2 != t1) {
    const double slope = p2 - p1;
    // Truncating towards zero treats rising and falling beams alike: 2.5 becomes 2 and -2.5
    // becomes -2.
    double left = base - std::trunc(slope * (te - t1) / (t2 - t1));
    double right = left + slope;
    if (std::fabs(right - left) > 2) {
      // The end nearer to the notes moves away from them.
      if (up) {
        if (left > right) {
          right = left - 2;
        } else {
          left = right - 2;
        }
      } else if (left > right) {
        // Down, the end with the higher pitch is the one nearer the notes: 46 and 40 become 42 and
        // 40.
        left = right + 2;
      } else {
        right = left + 2;
      }
    }
    // The ends are clamped separately, so near the limits the slope can flatten: 126 and 128
    // become 126 and 127.
    return std::make_pair(toPitch(left), toPitch(right));
  }

  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return std::nullopt;
  }
  // Looks at the first entry, not the first live note: if that note has gone, the beam is not
  // moved further out. The division is in whole ticks, so a crotchet of 480 gives a limit of 60.
  if (const std::shared_ptr<ITieable> front = m_notes.front().lock();
      front && front->GetDuration() <= song->GetCrotchetDuration() / 8) {
    // Short notes carry more beam lines: the beam stands further out.
    base += up ? 2 : -2;
  }
  // With an extension of 8, Up over a farthest pitch of 67 gives 74, or 76 for short notes; Down
  // under 60 gives 52, or 50.
  const double height = up ? base - 1 : base;
  return std::make_pair(toPitch(height), toPitch(height));
}

// The song is handed back through the parameter because the selection is a raw pointer obtained
// from it: the caller's shared_ptr keeps the song alive while the pointer is used.
ISelectList* Beam::LockedSelection(std::shared_ptr<ISong>& song) const {
  song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return nullptr;
  }
  return song->GetSelectList();
}

void Beam::SelectAttachedNotes() {
  std::shared_ptr<ISong> song;
  ISelectList* selection = LockedSelection(song);
  if (selection == nullptr) {
    return;
  }
  for (const std::shared_ptr<ITieable>& note : LiveNotes()) {
    if (const auto selectable = AsSelectable(note)) {
      selection->AddObject(selectable);
    }
  }
}

void Beam::DeSelectAttachedNotes() {
  std::shared_ptr<ISong> song;
  ISelectList* selection = LockedSelection(song);
  if (selection == nullptr) {
    return;
  }
  for (const std::shared_ptr<ITieable>& note : LiveNotes()) {
    if (const auto selectable = AsSelectable(note)) {
      selection->RemoveObject(selectable);
    }
  }
}

bool Beam::CheckIfAllNotesSelected() const {
  std::shared_ptr<ISong> song;
  const ISelectList* selection = LockedSelection(song);
  // Tests the song and not the selection, so a beam without live notes answers true even if the
  // song gives no selection.
  if (!song) {
    return false;
  }
  const auto notes = LiveNotes();
  return std::all_of(notes.begin(), notes.end(), [selection](const std::shared_ptr<ITieable>& note) {
    const auto selectable = AsSelectable(note);
    // A note that is not selectable counts as not selected, and so does every note when there is
    // no selection.
    return selection != nullptr && selectable && selection->Contains(selectable);
  });
}

void Beam::SelectSpecial(const SelectCriteria& /*criteria*/) {
  std::shared_ptr<ISong> song;
  ISelectList* selection = LockedSelection(song);
  if (selection == nullptr) {
    return;
  }
  const auto notes = LiveNotes();
  const bool anySelected = std::any_of(notes.begin(), notes.end(), [selection](const std::shared_ptr<ITieable>& note) {
    const auto selectable = AsSelectable(note);
    return selectable && selection->Contains(selectable);
  });
  if (anySelected) {
    selection->AddObject(std::static_pointer_cast<const IMusicObjectBase>(shared_from_this()));
  }
}

void Beam::NotifyRemoved() const {
  if (GetNotifier() != nullptr) {
    GetNotifier()->Notify(ActionType::Remove, this);
  }
}

void Beam::NotifyLinkedObjects() {
  // Each note tells of its connectors, in the note's order, leaving this beam
  // out.
  for (const std::shared_ptr<ITieable>& note : LiveNotes()) {
    // The notice goes through the note's own notifier, not the beam's; a note without one is
    // passed over.
    INotifier* notifier = note->GetNotifier();
    if (notifier == nullptr) {
      continue;
    }
    const Link links[] = {note->GetBeam(),      note->GetTieLeft(),     note->GetTieRight(),    note->GetSlurLeft(),
                          note->GetSlurRight(), note->GetTripletLeft(), note->GetTripletRight()};
    for (const Link& link : links) {
      // A connector shared by two of the notes is announced once for each of them.
      if (link && link.get() != this) {
        notifier->Notify(ActionType::Change, link.get());
      }
    }
  }
}

void Beam::LinksChanged() { NotifyLinkedObjects(); }

void Beam::BuildUndoObject() {
  if (!SongAlive()) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  RegisterUndoCopy();
}

// The copy holds the notes weakly too, so an undo copy does not keep a removed note alive.
std::shared_ptr<IUndoable> Beam::Clone() const { return std::make_shared<Beam>(*this); }

void Beam::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  if (const auto* saved = dynamic_cast<const Beam*>(copy.get())) {
    const std::shared_ptr<ITrack> ownTrack = GetTrack();
    const std::shared_ptr<ITrack> savedTrack = saved->GetTrack();
    // Compared by identity and before CopyFrom runs, while the beam still has its present track.
    const bool otherTrack = ownTrack && savedTrack && ownTrack != savedTrack;
    // Lives until the end of this block, so it is set up before the copy and torn down after it;
    // with the track unchanged it is given no beam.
    ConnectorRefileGuard guard(otherTrack ? GetSharedThis() : nullptr, song, GetUndoManager());
    CopyFrom(static_cast<const IPersistable&>(*saved));
  }
  if (GetUndoManager() != nullptr) {
    // Operation 12 stores 11, so the number differs from the current operation's. The cast comes
    // before the subtraction so that operation 0 gives -1 and cannot wrap.
    SetLastOpCount(static_cast<std::int64_t>(GetUndoManager()->GetOperationNumber()) - 1);
  }
}

IPersistable& Beam::CopyFrom(const IPersistable& other) {
  // The cast throws before anything is changed, so a failed copy leaves the beam as it was.
  const auto& beam = dynamic_cast<const Beam&>(other);
  if (&beam != this) {
    MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(beam));
    m_orientation = beam.m_orientation;
    m_leftPitch = beam.m_leftPitch;
    m_rightPitch = beam.m_rightPitch;
    m_notes = beam.m_notes;
  }
  // Announced even when the beam is copied onto itself.
  NotifyChanged();
  return *this;
}

PropertyMap Beam::GetProperties() const {
  PropertyMap properties = GetBaseProperties();
  properties["leftPitch"] = std::to_string(m_leftPitch);
  properties["rightPitch"] = std::to_string(m_rightPitch);
  properties["orientation"] =
      m_orientation == kOrientationDown ? "Down" : (m_orientation == kOrientationUp ? "Up" : "");
  std::string ids;
  for (const auto& entry : m_notes) {
    // Compares addresses to spot the first entry, which gets no comma. A list whose first note has
    // gone, followed by ids 12 and 15, gives "0,12,15".
    if (&entry != &m_notes.front()) {
      ids += ',';
    }
    const std::shared_ptr<ITieable> note = entry.lock();
    ids += note ? std::to_string(note->GetId()) : "0";
  }
  properties["notes"] = ids;
  return properties;
}

}  // namespace qv
