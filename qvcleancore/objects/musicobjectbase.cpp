/*
 * Holds the placement, look and links of a score object and carries out the changes made to them.
 * A typical setter refuses a locked track or an equal value, takes the undo copy, stores the value
 * and publishes a change; the copy must come before the store, or undo would bring back the new
 * state. Tick and pitch also decide where the song's list keeps the object, so they go through
 * Refile, which detaches it, stores, publishes and files it again. RegisterUndoCopy keeps one copy
 * per undo operation, and RestoreFromCopy puts such a copy back with the same detach and re-file
 * steps.
 */
#include "qvcleancore/objects/musicobjectbase.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/object_timing.h"
#include "qvcleancore/objects/object_type_names.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/undo/undo_suspension.h"
#include "qvcleancore/values/accidental_names.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcleancore/values/pitch.h"

namespace qv {
namespace {

// An error line under the name of the function that called the shared
// helper, so that the log tells which class's operation failed.
void LogScoreObjectErrorAt(const std::source_location& where, std::string_view text) {
  // The level is checked first, so that a message that would be dropped costs neither the lock nor
  // a stored name.
  spdlog::logger* logger = spdlog::default_logger_raw();
  if (logger == nullptr || !logger->should_log(spdlog::level::err)) {
    return;
  }
  // The logger keeps only a pointer to the function name: the names are
  // kept for the life of the program (there are a few dozen callers).
  static std::mutex namesLock;
  static std::set<std::string, std::less<>> names;
  const char* function = nullptr;
  {
    const std::lock_guard guard(namesLock);
    // Inserting into a set does not move the elements already there, so the pointer stays good
    // after the lock is released and while other threads add names. A name met before is found
    // again, so the set grows with the number of callers and not with the number of messages.
    function = names.insert(log::QualifiedFunctionName(where.function_name())).first->c_str();
  }
  logger->log(spdlog::source_loc{where.file_name(), static_cast<int>(where.line()), function}, spdlog::level::err,
              text);
}

}  // namespace

// Puts a re-filed object back into its song when the setter ends, on every
// path.
class MusicObjectBase::ReinsertGuard {
 public:
  // A null object or song makes a guard that does nothing; the callers pass null for an object
  // that was in no list.
  ReinsertGuard(std::shared_ptr<MusicObjectBase> object, std::shared_ptr<ISong> song)
      : m_object(std::move(object)), m_song(std::move(song)) {}
  // This also runs while an exception unwinds the stack, which is why ReinsertIntoSong is noexcept
  // and logs a failure instead of passing it on.
  ~ReinsertGuard() {
    if (m_object && m_song) {
      ReinsertIntoSong(m_object, m_song);
    }
  }
  // A copied guard would file the same object twice.
  ReinsertGuard(const ReinsertGuard&) = delete;
  ReinsertGuard& operator=(const ReinsertGuard&) = delete;

 private:
  // Keeps the object alive until it is back in its list.
  std::shared_ptr<MusicObjectBase> m_object;
  std::shared_ptr<ISong> m_song;
};

MusicObjectBase::MusicObjectBase(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                                 IUndoManager* undoManager, std::weak_ptr<ITrack> track, std::weak_ptr<IStave> stave,
                                 Tick tick, NotePitch pitch, ObjectType objectType, ObjectAttributes attributes,
                                 int tripletFlag, int graceType, int playTickOffset, int playDurationTickOffset,
                                 int xAdjust, bool isTailHidden)
    : m_song(std::move(song)),
      m_notifier(notifier),
      m_undoManager(undoManager),
      m_accidental(attributes.accidental),
      m_isVisible(attributes.isVisible),
      m_isPrintable(attributes.isPrintable),
      m_isEditable(attributes.isEditable),
      m_context(context),
      m_tick(tick),
      m_playTickOffset(playTickOffset),
      m_playDurationTickOffset(playDurationTickOffset),
      m_graceType(graceType),
      m_xAdjust(xAdjust),
      m_pitch(pitch),
      m_objectType(objectType),
      m_track(std::move(track)),
      m_stave(std::move(stave)),
      m_tripletFlag(tripletFlag),
      m_isTailHidden(isTailHidden) {}

MusicObjectBase::MusicObjectBase() = default;

MusicObjectBase::~MusicObjectBase() = default;

const std::vector<int>& MusicObjectBase::SharedEditFields() {
  static const std::vector<int> fields{10, 11, 12, 13, 14, 15, 16, 17};
  return fields;
}

// Lists the seven links by the ids of the objects they lead to. An object whose only link is a
// beam with id 12 gives "<unknown>" for the first six and ends with "beam 12".
std::string MusicObjectBase::LinksToString(const Links& links) {
  const auto id = [](const Link& link) { return link ? std::to_string(link->GetId()) : std::string("<unknown>"); };
  std::string text;
  text += "tieLeft " + id(links.tieLeft());
  text += " tieRight " + id(links.tieRight());
  text += " slurLeft " + id(links.slurLeft());
  text += " slurRight " + id(links.slurRight());
  text += " tripletLeft " + id(links.tripletLeft());
  text += " tripletRight " + id(links.tripletRight());
  text += " beam " + id(links.beam());
  return text;
}

ListType MusicObjectBase::GetListType() const { return ListType::NoteList; }

ObjectType MusicObjectBase::GetObjectType() const { return m_objectType; }

// Compares ids, not addresses, so two separate instances that carry one id count as the same
// object.
bool MusicObjectBase::IsSameObject(const IPersistable& other) const { return other.GetId() == m_id; }

std::uint64_t MusicObjectBase::GetId() const { return m_id; }

void MusicObjectBase::SetId(std::uint64_t id) { m_id = id; }

std::int64_t MusicObjectBase::GetLastOpCount() const { return m_lastOpCount; }

bool MusicObjectBase::IsLastOpCount(int operationNumber) const {
  return m_lastOpCount == static_cast<std::int64_t>(operationNumber);
}

void MusicObjectBase::GatherEditValues(EditSelectedValues& /*values*/) const {}

bool MusicObjectBase::IsGroupSelection() const { return false; }

Tick MusicObjectBase::GetTick() const { return m_tick; }

Tick MusicObjectBase::GetPlayTick() const {
  // Wraps like the 32-bit sum it stands for instead of overflowing.
  return static_cast<Tick>(static_cast<std::uint32_t>(m_tick) + static_cast<std::uint32_t>(m_playTickOffset));
}

// The object does not own its stave or its track: both getters lock a weak reference and answer
// null once the target has gone or when none was set.
std::shared_ptr<IStave> MusicObjectBase::GetStave() const { return m_stave.lock(); }

std::shared_ptr<ITrack> MusicObjectBase::GetTrack() const { return m_track.lock(); }

NotePitch MusicObjectBase::GetPitch() const { return m_pitch; }

bool MusicObjectBase::IsHidden() const { return !m_isVisible; }

bool MusicObjectBase::IsMidiObject() const { return false; }

bool MusicObjectBase::IsNote() const { return false; }

bool MusicObjectBase::IsTieable() const { return false; }

IQVContext* MusicObjectBase::GetContext() const { return m_context; }

std::weak_ptr<ISong> MusicObjectBase::GetSong() const { return m_song; }

bool MusicObjectBase::OccupiesSpace() const { return false; }

bool MusicObjectBase::CanTie() const { return false; }

bool MusicObjectBase::CanBeam() const { return false; }

bool MusicObjectBase::IsText() const { return false; }

MusicObjectBase::Link MusicObjectBase::GetTieLeft() const { return m_links.tieLeft(); }
MusicObjectBase::Link MusicObjectBase::GetTieRight() const { return m_links.tieRight(); }
MusicObjectBase::Link MusicObjectBase::GetSlurLeft() const { return m_links.slurLeft(); }
MusicObjectBase::Link MusicObjectBase::GetSlurRight() const { return m_links.slurRight(); }
MusicObjectBase::Link MusicObjectBase::GetTripletLeft() const { return m_links.tripletLeft(); }
MusicObjectBase::Link MusicObjectBase::GetTripletRight() const { return m_links.tripletRight(); }
MusicObjectBase::Link MusicObjectBase::GetBeam() const { return m_links.beam(); }

// The common body of the seven link setters. With triplet set, the flag follows the link: 1 for a
// link, 0 for null. SetTripletFlag asks for an undo copy and publishes a notice itself when the
// flag changes, so such a change is published twice, the second time with everything in place.
void MusicObjectBase::SetLink(const Link& current, const Link& link, void (Links::*setter)(Link), bool triplet) {
  if (!IsTrackEditable() || current == link) {
    return;
  }
  BuildUndoObject();
  (m_links.*setter)(link);
  if (triplet) {
    SetTripletFlag(link ? 1 : 0);
  }
  NotifyChanged();
}

void MusicObjectBase::SetTieLeft(const Link& link) { SetLink(m_links.tieLeft(), link, &Links::SetTieLeft, false); }
void MusicObjectBase::SetTieRight(const Link& link) { SetLink(m_links.tieRight(), link, &Links::SetTieRight, false); }
void MusicObjectBase::SetSlurLeft(const Link& link) { SetLink(m_links.slurLeft(), link, &Links::SetSlurLeft, false); }
void MusicObjectBase::SetSlurRight(const Link& link) {
  SetLink(m_links.slurRight(), link, &Links::SetSlurRight, false);
}
void MusicObjectBase::SetTripletLeft(const Link& link) {
  SetLink(m_links.tripletLeft(), link, &Links::SetTripletLeft, true);
}
void MusicObjectBase::SetTripletRight(const Link& link) {
  SetLink(m_links.tripletRight(), link, &Links::SetTripletRight, true);
}
void MusicObjectBase::SetBeam(const Link& link) { SetLink(m_links.beam(), link, &Links::SetBeam, false); }

void MusicObjectBase::SetTrack(const std::shared_ptr<ITrack>& track) {
  if (!IsTrackEditable()) {
    return;
  }
  // Only objects of the note, extras and text lists change track; for the other list types the
  // call does nothing.
  const ListType listType = GetListType();
  if (listType != ListType::NoteList && listType != ListType::ExtrasList && listType != ListType::TextList) {
    return;
  }
  // A current track that is unset or gone never counts as equal, so the call then goes on even
  // when the new track is null.
  if (const auto current = m_track.lock(); current && current == track) {
    return;
  }
  // A locked track takes nothing in, as it gives nothing up.
  if (track && !track->IsEditable()) {
    return;
  }
  BuildUndoObject();
  m_track = track;
  NotifyChanged();
}

void MusicObjectBase::SetStave(const std::shared_ptr<IStave>& stave) {
  if (!IsTrackEditable()) {
    return;
  }
  if (const auto current = m_stave.lock(); current && current == stave) {
    return;
  }
  BuildUndoObject();
  m_stave = stave;
  // The stave is part of the placement, along with the tick and the object type. The count is
  // raised before the notice goes out, so a listener that asks for PlacementGeneration already
  // sees the new number.
  PlacementChanged();
  NotifyChanged();
}

void MusicObjectBase::ReinsertIntoSong(const std::shared_ptr<MusicObjectBase>& object,
                                       const std::shared_ptr<ISong>& song) noexcept {
  try {
    // Putting the object back is a step within a change whose old state is already saved, so undo
    // is suspended while the song files it.
    UndoSuspension suspension(object->m_undoManager);
    song->AddToList(object, 0);
  } catch (const std::exception& e) {
    QV_LOG_ERROR("could not put object {} back into its list: {}", object->GetId(), e.what());
  }
}

// Changes a field that the list files the object by. Moving from tick 480 to 960, the object is
// detached while its tick is still 480, store writes 960, the change is published, and the guard
// files it under 960 on leaving. Callers take the undo copy beforehand, since undo is suspended
// for the detach and the re-filing.
template <typename Store>
void MusicObjectBase::Refile(const std::shared_ptr<ISong>& song, Store store) {
  // An object the song has not yet taken (a tool's copy being prepared) has
  // no id and is in no list: looking for it would search the whole list.
  if (GetId() == 0) {
    store();
    NotifyChanged();
    LinksChanged();
    return;
  }
  // The list may hold the last reference to the object, so this one keeps it alive while it is out
  // of the list.
  const std::shared_ptr<MusicObjectBase> self = GetSharedThis();
  int removed = 0;
  {
    UndoSuspension suspension(m_undoManager);
    // This must run before the store, while the object still has the key it was filed under. A
    // count of 0 means that it was in no list; the guard then gets null, so a change of tick or
    // pitch does not add it to one.
    removed = song->DetachFromList(self, ShouldDelete::Keep);
  }
  // Declared after the detach so that it puts the object back last, after
  // the change has been published.
  ReinsertGuard guard(removed >= 1 ? self : nullptr, song);
  store();
  NotifyChanged();
  LinksChanged();
}

// The song is looked for before anything else: without it there is no list to re-file in, so
// neither an undo copy nor a change is made.
void MusicObjectBase::SetTick(Tick tick) {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  if (!IsTrackEditable() || tick == m_tick) {
    return;
  }
  BuildUndoObject();
  Refile(song, [this, tick] { m_tick = tick; });
}

void MusicObjectBase::SetPitchAndAccidental(NotePitch pitch, Accidental accidental) {
  if (!IsTrackEditable() || (pitch == m_pitch && accidental == m_accidental)) {
    return;
  }
  // The copy has to be taken here, before the accidental is stored. SetPitch asks for one again,
  // but by then the accidental is new; RegisterUndoCopy keeps only the first copy of an operation,
  // which holds both old values.
  BuildUndoObject();
  // The accidental is stored first, so that the change that re-filing under
  // the new pitch publishes already carries it.
  const bool accidentalChanges = accidental != m_accidental;
  m_accidental = accidental;
  // SetPitch publishes the change itself through Refile, so a notice is sent from here only when
  // the accidental alone changes.
  if (pitch != m_pitch) {
    SetPitch(pitch);
  } else if (accidentalChanges) {
    NotifyChanged();
  }
}

void MusicObjectBase::SetAccidental(Accidental accidental) {
  if (!IsTrackEditable() || accidental == m_accidental) {
    return;
  }
  BuildUndoObject();
  m_accidental = accidental;
  NotifyChanged();
}

// Clears each link that leads to the given object, compared by address. It writes the links
// directly: there is no check of the track, no undo copy and no notice, and the triplet flag keeps
// its value, so a caller that needs any of these must see to it.
void MusicObjectBase::DropLinksTo(const MusicObjectBase* connector) {
  if (connector == nullptr) {
    return;
  }
  const auto drop = [this, connector](const Link& current, void (Links::*setter)(Link)) {
    if (current.get() == connector) {
      (m_links.*setter)(nullptr);
    }
  };
  drop(m_links.tieLeft(), &Links::SetTieLeft);
  drop(m_links.tieRight(), &Links::SetTieRight);
  drop(m_links.slurLeft(), &Links::SetSlurLeft);
  drop(m_links.slurRight(), &Links::SetSlurRight);
  drop(m_links.tripletLeft(), &Links::SetTripletLeft);
  drop(m_links.tripletRight(), &Links::SetTripletRight);
  drop(m_links.beam(), &Links::SetBeam);
}

void MusicObjectBase::SetPitch(NotePitch pitch) {
  // The marks of the globals list have no pitch; the bar arithmetic finds
  // them by a list key that relies on it staying below 200.
  if (!IsTrackEditable() || pitch == m_pitch || GetListType() == ListType::GlobalsList) {
    return;
  }
  BuildUndoObject();
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // The pitch is part of the key the list files by, as the tick is, so it may change only while
  // the object is out of the list. The accidental stays as it was.
  Refile(song, [this, pitch] { m_pitch = pitch; });
}

// Turns the tick into a bar position, adds the delta there and turns the sum back into a tick.
// Ticks cannot simply be added, because the length of a bar depends on the marks in the globals
// list and, where they say nothing, on the default meter. A result before the song's start, say
// -240, becomes 0.
void MusicObjectBase::Shift(const BarBeatTick& delta) {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const DefaultMeter meter = DefaultMeterOf(m_context);
  const ObjectList& globals = song->GetGlobalsList();
  const int crotchet = song->GetCrotchetDuration();
  const BarBeatTick position =
      BarBeatTick::Add(TickToBarPosition(globals, m_tick, crotchet, meter.numerator, meter.denominator, 1), delta);
  const Tick tick = BarPositionToTick(globals, position, crotchet, meter.numerator, meter.denominator);
  SetTick(tick < 0 ? 0 : tick);
}

void MusicObjectBase::Shift(int bars, int beats, Tick ticks) {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // The sum is kept in 64 bits so that a large shift cannot overflow before it is brought back
  // into the range of a Tick. A negative result becomes 0.
  const std::int64_t tick = ShiftedTick(*song, m_context, m_tick, bars, beats, ticks);
  SetTick(tick < 0 ? 0 : HoldToTick(tick));
}

// Moves this object and passes the shift on along the tie links: to the right with direction 1, to
// the left with any other value, until a link is empty. The walk goes on even when SetTick refuses
// the change here, for instance on a locked track.
void MusicObjectBase::ShiftTick(Tick delta, int direction) {
  // When the context lets only selected notes be dragged, the call ends here: neither this object
  // nor its neighbours are moved.
  if (m_context != nullptr && m_context->GetDragOnlySelectedNotes()) {
    return;
  }
  SetTick(HoldToTick(static_cast<std::int64_t>(m_tick) + delta));
  const Link ahead = direction == 1 ? m_links.tieRight() : m_links.tieLeft();
  const Link behind = direction == 1 ? m_links.tieLeft() : m_links.tieRight();
  if (ahead) {
    ahead->ShiftTick(delta, direction);
  }
  // The neighbour behind is told of a change but not shifted. Shifted in the same direction, it
  // would pass the shift back to this object where the links are mutual, and the two would call
  // each other without end.
  if (behind && m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Change, behind.get());
  }
}

// Walks the ties as ShiftTick does. Pitches are diatonic steps, so a delta of 2 takes middle C,
// 35, to 37, the E above it; the accidental is not touched.
void MusicObjectBase::ShiftPitch(int delta, int direction) {
  SetPitch(AddPitchDelta(m_pitch, delta));
  const Link ahead = direction == 1 ? m_links.tieRight() : m_links.tieLeft();
  const Link behind = direction == 1 ? m_links.tieLeft() : m_links.tieRight();
  if (ahead) {
    ahead->ShiftPitch(delta, direction);
  }
  if (behind && m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Change, behind.get());
  }
}

// Walks the ties as ShiftTick does, handing the same stave to the objects ahead, so that a tied
// chain does not end up split between two staves. SetStave does nothing for an object that is
// already there, and the walk still goes on.
void MusicObjectBase::ShiftStave(const std::shared_ptr<IStave>& stave, int direction) {
  SetStave(stave);
  const Link ahead = direction == 1 ? m_links.tieRight() : m_links.tieLeft();
  const Link behind = direction == 1 ? m_links.tieLeft() : m_links.tieRight();
  if (ahead) {
    ahead->ShiftStave(stave, direction);
  }
  if (behind && m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Change, behind.get());
  }
}

// The setters call this before they store a value. A class that leaves it as it is gets a warning
// in the log and no undo copy, so its changes cannot be undone; an override normally calls
// TakeUndoCopy.
void MusicObjectBase::BuildUndoObject() {
  QV_LOG_WARN("warning: Undefined BuildUndoObject called for object type m_objectType.");
}

void MusicObjectBase::Disconnect() {}

// An object of this base has no length, so it ends at the tick where it starts.
Tick MusicObjectBase::GetEndTick() const { return m_tick; }

TickAndSpace MusicObjectBase::GetTickAndSpace() const { return TickAndSpace{m_tick, 1}; }

// The stored pitch is only a stave step, so its sound depends on the key signature in force at
// this tick on this stave and on the accidental: the same step can be F in one key and F sharp in
// another. Without a song or a stave the key cannot be found and the answer is 0.
int MusicObjectBase::GetMidiPitch() const {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_DEBUG("attempting to lock song");
    return 0;
  }
  const std::shared_ptr<IStave> stave = m_stave.lock();
  if (!stave) {
    QV_LOG_ERROR("object {} has no stave", m_id);
    return 0;
  }
  const KeySigDetails key(KeyInForce(*song, m_tick, *stave), KeySigMode::Major);
  return key.GetMidiPitch(SpelledPitch{m_pitch, m_accidental});
}

void MusicObjectBase::Quantise(const QuantiseArgs& /*args*/) {}

void MusicObjectBase::AutoQuantise(const SmartQuantiseOptions& /*options*/, Tick /*crotchet*/) {}

void MusicObjectBase::VisualQuantise(const SmartQuantiseOptions& /*options*/, Tick /*crotchet*/,
                                     std::vector<std::uint64_t>& /*ids*/) {}

void MusicObjectBase::EditNote(const NoteEditValues& /*values*/, int /*allowDoubleDots*/) {}

void MusicObjectBase::EditSelected(const dlg::EditSelectedValues& values, int /*allowDoubleDots*/) {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  if (m_objectType == ObjectType::Invalid || m_objectType == ObjectType::Track) {
    return;
  }
  // One copy is taken before the three possible changes. The setters below ask again, but within
  // one operation only this first copy is kept, so a single undo takes back position, track and
  // stave together.
  BuildUndoObject();
  // The value kMultiple leaves a field as it is, here and for the track and stave below. An object
  // with a negative tick, such as a palette template at -1, has no position to move from.
  if (values.beatValue != dlg::kMultiple && m_tick >= 0) {
    try {
      // A relative position moves the object from where it is; a move to
      // before the song's start leaves it at the start, as a shift does.
      const std::int64_t tick = PositionTick(*song, m_context, m_tick, BarBeatTick::Parse(values.beatValue));
      // The clamp to 0 is done in 64 bits, before the value is narrowed to a Tick: a position
      // worked out as -120 gives 0.
      SetTick(HoldToTick(std::max<std::int64_t>(tick, 0)));
    } catch (const std::exception& e) {
      // The dialog checks the text; one that still cannot be read leaves the
      // object where it is and lets the track and stave still apply.
      QV_LOG_ERROR("unable to read position {}: {}", values.beatValue, e.what());
    }
  }
  if (values.track != dlg::kMultiple) {
    SetTrackFromName(values.track);
  }
  if (values.stave != dlg::kMultiple) {
    SetStaveFromName(values.stave);
  }
}

void MusicObjectBase::UpdatePitchFrom(const dlg::EditSelectedValues& /*values*/) {}

void MusicObjectBase::SelectSpecial(const SelectCriteria& /*criteria*/) {}

int MusicObjectBase::GetOrientation() const { return 0; }

void MusicObjectBase::SetOrientation(int /*orientation*/) {}

void MusicObjectBase::NotifyLinkedObjects() {}

int MusicObjectBase::GetSpace() const { return 1; }

// Stores the tick and nothing more: no check of the track, no undo copy, no notice and no
// re-filing. The caller must make sure that an object in a list is not left there under its old
// tick.
void MusicObjectBase::SetTickValue(Tick tick) {
  if (tick != m_tick) {
    m_tick = tick;
    PlacementChanged();
  }
}

// A hook that Refile calls after the change has been published; a re-filed object is not yet back
// in its list at that moment.
void MusicObjectBase::LinksChanged() {}

void MusicObjectBase::NotifyChanged() const {
  if (m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Change, this);
  }
}

INotifier* MusicObjectBase::GetNotifier() const { return m_notifier; }

IUndoManager* MusicObjectBase::GetUndoManager() const { return m_undoManager; }

// Despite the name, this answers the accidental together with the visible, printable and editable
// flags.
ObjectAttributes MusicObjectBase::GetAccidental() const {
  return ObjectAttributes{m_accidental, m_isVisible, m_isPrintable, m_isEditable};
}

int MusicObjectBase::GetXAdjust() const { return m_xAdjust; }

int MusicObjectBase::GetGraceType() const { return m_graceType; }

bool MusicObjectBase::IsTailHidden() const { return m_isTailHidden; }

void MusicObjectBase::SetGraceType(int graceType) {
  if (!IsTrackEditable() || graceType == m_graceType) {
    return;
  }
  BuildUndoObject();
  m_graceType = graceType;
  NotifyChanged();
}

void MusicObjectBase::SetObjectType(ObjectType objectType) {
  if (!IsTrackEditable() || objectType == m_objectType) {
    return;
  }
  BuildUndoObject();
  m_objectType = objectType;
  // The object type counts as part of the placement, as CopyFrom's test shows, so the count rises
  // before listeners hear of the change.
  PlacementChanged();
  NotifyChanged();
}

// The written tick stays where it is; GetPlayTick adds the offset to it. With tick 480 and an
// offset of -10 the object plays at 470.
void MusicObjectBase::SetPlayTickOffset(int offset) {
  if (!IsTrackEditable() || offset == m_playTickOffset) {
    return;
  }
  BuildUndoObject();
  m_playTickOffset = offset;
  NotifyChanged();
}

void MusicObjectBase::SetPlayDurationTickOffset(int offset) {
  if (!IsTrackEditable() || offset == m_playDurationTickOffset) {
    return;
  }
  BuildUndoObject();
  m_playDurationTickOffset = offset;
  NotifyChanged();
}

void MusicObjectBase::SetXAdjust(double xAdjust) {
  // NaN and the infinities are refused here, because they cannot be turned into an int.
  if (!IsTrackEditable() || !std::isfinite(xAdjust) || xAdjust == static_cast<double>(m_xAdjust)) {
    return;
  }
  constexpr double kLow = std::numeric_limits<int>::min();
  constexpr double kHigh = std::numeric_limits<int>::max();
  // The value is held within the range of int before it is rounded, as converting a larger number
  // would be undefined: 1e12 becomes 2147483647. Halves round away from zero, so 2.5 gives 3 and
  // -2.5 gives -3.
  const double held = xAdjust < kLow ? kLow : (xAdjust > kHigh ? kHigh : xAdjust);
  BuildUndoObject();
  m_xAdjust = static_cast<int>(std::lround(held));
  NotifyChanged();
}

void MusicObjectBase::SetTripletFlag(int tripletFlag) {
  if (!IsTrackEditable() || tripletFlag == m_tripletFlag) {
    return;
  }
  BuildUndoObject();
  m_tripletFlag = tripletFlag;
  NotifyChanged();
}

void MusicObjectBase::SetTailHidden(bool hidden) {
  if (!IsTrackEditable() || hidden == m_isTailHidden) {
    return;
  }
  BuildUndoObject();
  m_isTailHidden = hidden;
  NotifyChanged();
}

// The object stores the opposite, whether it is visible. This setter and the two for printable and
// editable do not ask whether the track may be edited, so these flags can change on a locked track
// too.
void MusicObjectBase::SetHidden(bool hidden) {
  if (IsHidden() == hidden) {
    return;
  }
  BuildUndoObject();
  m_isVisible = !hidden;
  NotifyChanged();
}

void MusicObjectBase::SetPrintable(bool printable) {
  if (printable == m_isPrintable) {
    return;
  }
  BuildUndoObject();
  m_isPrintable = printable;
  NotifyChanged();
}

void MusicObjectBase::SetEditable(bool editable) {
  if (editable == m_isEditable) {
    return;
  }
  BuildUndoObject();
  m_isEditable = editable;
  NotifyChanged();
}

// A name that no stave has leaves the object where it is. A stave that is found still goes through
// SetStave and its checks.
void MusicObjectBase::SetStaveFromName(const std::string& name) {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  if (const std::shared_ptr<Stave> stave = StaveList::FindByName(song->GetStaves(), name)) {
    SetStave(stave);
  }
}

void MusicObjectBase::SetTrackFromName(const std::string& name) {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // Names are compared without regard to the case of ASCII letters, so "Piano" finds "PIANO".
  const std::string wanted = AsciiLowerCase(name);
  for (const std::shared_ptr<Track>& track : song->GetTracks()) {
    if (track && AsciiLowerCase(track->GetTrackName()) == wanted) {
      // The first track with the name ends the search, even when it is of another class and is not
      // taken; a later track of the same name is never tried.
      if (track->GetClassId() == Track::kClassId) {
        SetTrack(track);
      }
      return;
    }
  }
}

void MusicObjectBase::CopyFrom(const MusicObjectBase& other) {
  if (&other != this) {
    // The comparison must come before the assignment, since afterwards both objects hold the same
    // values. The count is raised only when the tick, the object type or the stave differs, so
    // copying a mere change of look does not touch it.
    const bool moves =
        other.m_tick != m_tick || other.m_objectType != m_objectType || other.m_stave.lock() != m_stave.lock();
    *this = other;
    if (moves) {
      PlacementChanged();
    }
  }
}

namespace {
// One counter for the whole program: a change in one song is seen by users of another as well.
// Relaxed order is enough because only the number itself matters; it is not used to hand other
// data between threads.
std::atomic<std::uint64_t> placementGeneration{0};
}  // namespace

std::uint64_t MusicObjectBase::PlacementGeneration() { return placementGeneration.load(std::memory_order_relaxed); }

void MusicObjectBase::PlacementChanged() { placementGeneration.fetch_add(1, std::memory_order_relaxed); }

PropertyMap MusicObjectBase::GetBaseProperties() const {
  const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
  PropertyMap properties;
  properties["id"] = std::to_string(m_id);
  properties["accidental"] = AccidentalName(m_accidental);
  properties["isVisible"] = flag(m_isVisible);
  properties["isPrintable"] = flag(m_isPrintable);
  properties["isEditable"] = flag(m_isEditable);
  properties["tick"] = std::to_string(m_tick);
  properties["playTickOffset"] = std::to_string(m_playTickOffset);
  properties["playDurationTickOffset"] = std::to_string(m_playDurationTickOffset);
  // 0 and 1 have names; any other grace type gives an empty text.
  properties["graceType"] = m_graceType == 0 ? "NormalNote" : (m_graceType == 1 ? "GraceNote" : "");
  properties["xAdjust"] = std::to_string(m_xAdjust);
  properties["pitch"] = std::to_string(m_pitch);
  properties["objectType"] = ObjectTypePropertyName(m_objectType);
  properties["isObjectChanged"] = flag(m_isObjectChanged);
  const std::shared_ptr<ITrack> track = m_track.lock();
  properties["track"] = track ? track->GetTrackName() : "<unknown>";
  const std::shared_ptr<IStave> stave = m_stave.lock();
  properties["stave"] = stave ? stave->GetStaveName() : "<unknown>";
  properties["tripletFlag"] = std::to_string(m_tripletFlag);
  properties["isTailHidden"] = flag(m_isTailHidden);
  properties["links"] = LinksToString(m_links);
  return properties;
}

// Saves the state before the first change of an operation, and answers whether it did. In
// operation 7 the first setter registers a copy and sets the last-copy number to 7; later setters
// in that operation find 7 and add nothing, as their copy would hold a half-changed object.
// Objects without an id, and those added as new in the same operation, get no copy.
bool MusicObjectBase::RegisterUndoCopy() {
  if (m_undoManager == nullptr || !m_undoManager->IsUndoEnabled() || m_id == 0) {
    return false;
  }
  const int operationNumber = m_undoManager->GetOperationNumber();
  IUndo* undo = m_undoManager->GetUndo();
  if (IsLastOpCount(operationNumber) || undo == nullptr || m_addedAsNewIn == operationNumber) {
    return false;
  }
  std::shared_ptr<const IUndoable> copy = Clone();
  undo->Register(GetSharedThis(), copy, "");
  // The number is stored only once Register has returned: if making or registering the copy
  // throws, the next change in the operation tries again.
  m_lastOpCount = operationNumber;
  return true;
}

// Gives no result, so the calling setter goes on with its change even when no copy was taken. The
// location passed in makes the log line name the class's own function rather than this helper.
void MusicObjectBase::TakeUndoCopy(std::source_location where) {
  if (!SongAlive()) {
    LogScoreObjectErrorAt(where, "attempting to lock song");
    return;
  }
  RegisterUndoCopy();
}

void MusicObjectBase::RestoreFromCopy(const std::shared_ptr<const IUndoable>& copy, std::source_location where) {
  const std::shared_ptr<ISong> song = m_song.lock();
  // Signatures, clefs, tempo marks and the other marks of the globals list
  // carry all they need in their own fields; the rest are re-filed in their
  // song's lists and wait for it.
  const ListType listType = GetListType();
  const bool needsSong = listType != ListType::GlobalsList && listType != ListType::KeySigList;
  if (!song && needsSong) {
    LogScoreObjectErrorAt(where, "unable to lock song.");
    return;
  }
  const auto* saved = dynamic_cast<const MusicObjectBase*>(copy.get());
  // The classes must match exactly; a base or derived class is not enough. With a null copy or one
  // of another class nothing is copied, but the last-copy number below is still set.
  if (saved != nullptr && typeid(*saved) == typeid(*this)) {
    std::shared_ptr<MusicObjectBase> refiled;
    if (song) {
      // An object in a list must be filed again when the restore changes its
      // key (an undone tick or pitch change), or the list would keep it under
      // the key of the undone state; and when its track changes.
      const std::shared_ptr<ITrack> ownTrack = GetTrack();
      const std::shared_ptr<ITrack> savedTrack = saved->GetTrack();
      // A track that is unset or gone on either side does not count as a change of track.
      const bool trackChanges = ownTrack && savedTrack && ownTrack != savedTrack;
      const bool keyChanges = saved->hashValue() != hashValue();
      if (trackChanges || keyChanges) {
        const std::shared_ptr<MusicObjectBase> self = GetSharedThis();
        UndoSuspension suspension(m_undoManager);
        // The object has to leave the list before CopyFrom gives it the saved key, or it would be
        // looked for in the wrong place. One that was in no list is not added to one by the
        // restore.
        if (song->DetachFromList(self, ShouldDelete::Keep) >= 1) {
          refiled = self;
        }
      }
    }
    // Standing before the copy, the guard files the object again when the function ends, under the
    // restored key, and does so even if copying throws.
    ReinsertGuard guard(refiled, song);
    // The cast picks the overload for persistable objects, which derived classes override to copy
    // their own fields as well, such as the data bytes of a MIDI event. The overload for this base
    // would restore only the fields kept here.
    CopyFrom(static_cast<const IPersistable&>(*saved));
  }
  if (m_undoManager != nullptr) {
    // One less than the current number makes IsLastOpCount false, so the next change takes a fresh
    // copy of the restored state even if the operation number has not moved on: in operation 7
    // this stores 6. The number is widened first, so the subtraction cannot overflow.
    m_lastOpCount = static_cast<std::int64_t>(m_undoManager->GetOperationNumber()) - 1;
  }
}

// An object without a track, such as a palette template, or one whose track has gone, counts as
// editable; only a living track can refuse a change.
bool MusicObjectBase::IsTrackEditable() const {
  const std::shared_ptr<ITrack> track = m_track.lock();
  return !track || track->IsEditable();
}

}  // namespace qv
