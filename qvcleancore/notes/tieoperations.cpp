/*
 * Checks and creates the connectors between two notes: ties, slurs, tuplet brackets and beams.
 * Each Add function runs the same checks as its CanAdd partner, and problems go to the caller's
 * handler as warnings. Ties, slurs and tuplets share PassesCommonChecks and LinkAndFile, with a
 * ConnectorLinks value choosing which links of the notes are read and set. Beams have their own
 * checks, and AddBeam then merges two beams, makes a new one or extends the one that exists. The
 * functions dereference both notes without a test, so neither may be null.
 */
#include "qvcleancore/notes/tieoperations.h"

#include "common/log.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/itrack.h"

namespace qv::TieOperations {
namespace {

using Link = ITieable::Link;

constexpr int kOrientationUp = 1;
constexpr int kTieGap = 2;
constexpr int kTieMidOffset = 4;
constexpr int kSlurGap = 15;
constexpr int kSlurMidOffset = 20;
// Only fills the argument of Triplet::Create; AddTuplet sets the requested number straight
// afterwards.
constexpr int kDefaultNumberToShow = 3;
// The distance of a new beam's ends above their notes.
constexpr NotePitch kNewBeamHeight = 8;

// An object without a context counts as not playing, so it does not block an edit.
bool IsPlaying(const ITieable& object) {
  const IQVContext* context = object.GetContext();
  return context != nullptr && context->GetPlayerStatus() == PlayerStatus::Playing;
}

// A warning that stops: the handler hears it, its answer does not count.
bool Refuse(const TieHandler& handler, TieWarning warning) {
  handler(warning);
  return false;
}

bool Refuse(const BeamHandler& handler, BeamWarning warning) {
  handler(warning);
  return false;
}

// The checks that every tie, slur and tuplet bracket passes, in this order.
bool PassesCommonChecks(const ITieable& first, const ITieable& second, const ConnectorLinks& kind,
                        const TieHandler& handler) {
  // Playback and locked tracks refuse without a call to the handler, so the caller sees false and
  // no warning.
  if (IsPlaying(first) || !OnEditableTrack(first) || !OnEditableTrack(second)) {
    return false;
  }
  // The member pointers in kind select the links to test, so a note that already ends a tie can
  // still end a slur.
  if ((second.*kind.getLeft)()) {
    return Refuse(handler, TieWarning::LaterAlreadyEnds);
  }
  if ((first.*kind.getRight)()) {
    return Refuse(handler, TieWarning::EarlierAlreadyStarts);
  }
  if (first.GetTrack() != second.GetTrack()) {
    return Refuse(handler, TieWarning::DifferentTracks);
  }
  if (first.GetStave() != second.GetStave()) {
    return Refuse(handler, TieWarning::DifferentStaves);
  }
  // This test comes last, so one object passed twice reports an existing link first and SameObject
  // only when it has none of this kind.
  if (&first == &second) {
    return Refuse(handler, TieWarning::SameObject);
  }
  return true;
}

// The object's reference to its song is locked here for the length of the operation. If the song
// has gone, the error is logged and the caller gets null, which it must test.
std::shared_ptr<ISong> LockSong(const ITieable& object) {
  std::shared_ptr<ISong> song = object.GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
  }
  return song;
}

// Ties and slurs bow away from the first object's stem.
int OppositeOfStem(const ITieable& first) { return first.GetOrientation() == kOrientationUp ? 0 : kOrientationUp; }

// Links both ends to the connector and files it.
void LinkAndFile(ISong& song, const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
                 const ConnectorLinks& kind, const Link& connector) {
  ((*first).*kind.setRight)(connector);
  ((*second).*kind.setLeft)(connector);
  // Filing comes after both ends are linked, so the connector is already reachable from its notes
  // when the song receives it.
  song.AddToList(connector);
}

void RemoveFromSelection(ISong& song, const Beam& beam) {
  if (ISelectList* selection = song.GetSelectList(); selection != nullptr) {
    selection->RemoveObject(static_cast<const ISelectable*>(&beam));
  }
}

// Whether two notes of which at least one is a crotchet or longer may share
// a beam: only as partners of one chord.
bool AreChordPartners(const ITieable& first, const ITieable& second, const Beam* firstBeam, Tick crotchet) {
  // A beam that exists already is represented by its first note, which second must match in tick
  // and duration. If the beam is empty or that note has gone, the answer is false.
  if (firstBeam != nullptr) {
    const BeamNoteList& notes = firstBeam->GetNotes();
    const std::shared_ptr<ITieable> head = notes.empty() ? nullptr : notes.front().lock();
    return head && head->GetTick() == second.GetTick() && head->GetDuration() == second.GetDuration();
  }
  // Without a first beam the pair must also be shorter than four crotchets. With a crotchet of
  // 480, two notes of 960 at one tick pass and two of 1920 do not. The 64-bit product cannot
  // overflow.
  return first.GetTick() == second.GetTick() && first.GetDuration() == second.GetDuration() &&
         static_cast<std::int64_t>(first.GetDuration()) < 4 * static_cast<std::int64_t>(crotchet);
}

// The second beam's notes move into the first, and the second beam leaves
// the song.
void MergeBeams(ISong& song, const std::shared_ptr<Beam>& into, const std::shared_ptr<Beam>& from,
                const ITieable& first, const ITieable& second) {
  // The transfer runs first, because its outcome decides whether the second beam may leave the
  // song at all.
  from->TransferNotesTo(into);
  // A beam that kept notes (they could not move) stays in the song, so that
  // no note points at a beam outside it.
  if (!from->GetNotes().empty()) {
    return;
  }
  // The removal is announced and the selection cleared while the beam is still in the song's list;
  // detaching it comes after both.
  from->NotifyRemoved();
  RemoveFromSelection(song, *from);
  song.DetachFromList(from, ShouldDelete::Delete);
  // Merging regroups the beam and sends the notices in every case, since AddBeam does not pass its
  // autoBeam choice on to this function.
  into->AutoBeam();
  into->NotifyChanged();
  first.NotifyChanged();
  second.NotifyChanged();
}

// Builds a beam over two notes that have none. Its ends start 8 above the notes, so pitches 60 and
// 64 give 68 and 72, and it takes its track, stave and orientation from the first note.
void MakeBeam(const std::shared_ptr<ISong>& song, const std::shared_ptr<ITieable>& first,
              const std::shared_ptr<ITieable>& second, bool autoBeam) {
  const std::shared_ptr<Beam> beam =
      Beam::Create(first->GetContext(), song, first->GetNotifier(), first->GetUndoManager(),
                   first->GetTrack(), first->GetStave(), first->GetPitch() + kNewBeamHeight,
                   second->GetPitch() + kNewBeamHeight, first->GetOrientation());
  song->AddToList(beam);
  // The link is kept on both sides: each note is told its beam, and the beam is given each note.
  // Setting only one side would leave them disagreeing.
  first->SetBeam(beam);
  second->SetBeam(beam);
  beam->AddNote(first);
  beam->AddNote(second);
  if (autoBeam) {
    beam->AutoBeam();
  }
  // A new beam never stays in the selection, whatever put it there.
  RemoveFromSelection(*song, *beam);
  // Without autoBeam this function neither regroups the beam nor sends change notices itself.
  if (autoBeam) {
    beam->NotifyChanged();
    first->NotifyChanged();
    second->NotifyChanged();
  }
}

// Adds one unbeamed note to an existing beam, again linking both sides. The regrouping and the
// notices depend on autoBeam, as they do for a new beam.
void JoinBeam(const std::shared_ptr<Beam>& beam, const std::shared_ptr<ITieable>& joining, bool autoBeam) {
  joining->SetBeam(beam);
  beam->AddNote(joining);
  if (autoBeam) {
    beam->AutoBeam();
    beam->NotifyChanged();
    joining->NotifyChanged();
  }
}

}  // namespace

// An object without a track counts as editable, so only a track that reports itself as not
// editable blocks a change.
bool OnEditableTrack(const ITieable& object) {
  const std::shared_ptr<ITrack> track = object.GetTrack();
  return !track || track->IsEditable();
}

// The common checks refuse outright, but the warnings raised here are questions: true from the
// handler lets the tie go on. One call may ask twice, first about pitch or accidental and then
// about adjacency.
bool CanAddTie(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
               const TieHandler& handler) {
  if (!PassesCommonChecks(*first, *second, kTieLinks, handler)) {
    return false;
  }
  if (first->GetPitch() != second->GetPitch()) {
    if (!handler(TieWarning::PitchesDiffer)) {
      // The accidentals are compared only when the pitches agree, so a pair never raises both of
      // these warnings.
      return false;
    }
  } else if (first->GetAccidental().accidental != second->GetAccidental().accidental) {
    if (!handler(TieWarning::AccidentalsDiffer)) {
      return false;
    }
  }
  // The second note should start exactly where the first stops sounding: tick 480 with a play
  // duration of 240 expects 720. Both a gap and an overlap raise the warning. The 64-bit sum
  // cannot overflow.
  const std::int64_t soundingEnd =
      static_cast<std::int64_t>(first->GetTick()) + static_cast<std::int64_t>(first->GetPlayDuration());
  return second->GetTick() == soundingEnd || handler(TieWarning::NotAdjacent);
}

bool AddTie(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
            const TieHandler& handler) {
  // The handler is asked during this check, before anything changes, so a refused tie leaves the
  // notes and the song as they were.
  if (!CanAddTie(first, second, handler)) {
    return false;
  }
  const std::shared_ptr<ISong> song = LockSong(*first);
  if (!song) {
    return false;
  }
  const auto tie = Tie::Create(first->GetContext(), song, first->GetNotifier(), first->GetUndoManager(),
                               first->GetTrack(), first->GetStave(), first, second, OppositeOfStem(*first), kTieGap,
                               kTieGap, kTieMidOffset);
  LinkAndFile(*song, first, second, kTieLinks, tie);
  return true;
}

// Slurs need neither equal pitches nor adjacent notes, so the handler's answer never matters here:
// each warning it hears is a refusal.
bool CanAddSlur(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
                const TieHandler& handler) {
  return PassesCommonChecks(*first, *second, kSlurLinks, handler);
}

bool AddSlur(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
             const TieHandler& handler) {
  if (!PassesCommonChecks(*first, *second, kSlurLinks, handler)) {
    return false;
  }
  const std::shared_ptr<ISong> song = LockSong(*first);
  if (!song) {
    return false;
  }
  const auto slur = Slur::Create(first->GetContext(), song, first->GetNotifier(), first->GetUndoManager(),
                                 first->GetTrack(), first->GetStave(), first, second, OppositeOfStem(*first),
                                 kSlurGap, kSlurGap, kSlurMidOffset);
  LinkAndFile(*song, first, second, kSlurLinks, slur);
  return true;
}

bool CanAddTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
                  const TieHandler& handler) {
  return PassesCommonChecks(*first, *second, kTripletLinks, handler);
}

bool AddTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
               std::int16_t number, bool visible, const TieHandler& handler) {
  if (!PassesCommonChecks(*first, *second, kTripletLinks, handler)) {
    return false;
  }
  const std::shared_ptr<ISong> song = LockSong(*first);
  if (!song) {
    return false;
  }
  // The visible argument affects only this flag of the bracket; the links and the song's list are
  // the same for a hidden tuplet.
  const ObjectAttributes flags{Accidental::None, visible, true, true};
  const auto tuplet = Triplet::Create(first->GetContext(), song, first->GetNotifier(), first->GetUndoManager(),
                                      first->GetTrack(), first->GetStave(), first, second, flags,
                                      first->GetOrientation(), kSlurGap, kSlurGap, kSlurMidOffset,
                                      kDefaultNumberToShow);
  // Replaces the default of 3, so a number of 5 shows 5. This happens before the tuplet is linked
  // and filed.
  tuplet->SetNumberToShow(static_cast<int>(number));
  LinkAndFile(*song, first, second, kTripletLinks, tuplet);
  return true;
}

// Takes a tuplet the caller has already made, so its number, visibility and offsets are not set
// here. If a check fails, it is neither linked nor filed.
bool AddTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
               const std::shared_ptr<Triplet>& tuplet, const TieHandler& handler) {
  if (!PassesCommonChecks(*first, *second, kTripletLinks, handler)) {
    return false;
  }
  const std::shared_ptr<ISong> song = LockSong(*first);
  if (!song) {
    return false;
  }
  LinkAndFile(*song, first, second, kTripletLinks, tuplet);
  return true;
}

bool CanAddBeam(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
                const BeamHandler& handler) {
  // The song is needed for the crotchet length below, so a note without one is refused before any
  // warning can be raised.
  const std::shared_ptr<ISong> song = LockSong(*first);
  if (!song) {
    return false;
  }
  if (IsPlaying(*first) || !OnEditableTrack(*first) || !OnEditableTrack(*second)) {
    return false;
  }
  const auto firstBeam = std::dynamic_pointer_cast<Beam>(first->GetBeam());
  const auto secondBeam = std::dynamic_pointer_cast<Beam>(second->GetBeam());
  // The test for a first beam matters: two unbeamed notes both give null, which would otherwise
  // compare as the same beam.
  if (firstBeam && secondBeam == firstBeam) {
    return Refuse(handler, BeamWarning::AlreadyInSameBeam);
  }
  if (first->GetTrack() != second->GetTrack()) {
    return Refuse(handler, BeamWarning::DifferentTracks);
  }
  if (first->GetStave() != second->GetStave()) {
    return Refuse(handler, BeamWarning::DifferentStaves);
  }
  if (first == second) {
    return Refuse(handler, BeamWarning::SameObject);
  }
  const Tick crotchet = song->GetCrotchetDuration();
  // Two notes shorter than a crotchet can be joined if their grace types agree. With a crotchet of
  // 480, a pair of 240s takes this branch, while 240 with 480 must pass as chord partners.
  if (first->GetDuration() < crotchet && second->GetDuration() < crotchet) {
    if (first->GetGraceType() != second->GetGraceType()) {
      return Refuse(handler, BeamWarning::GraceMismatch);
    }
  } else if (!AreChordPartners(*first, *second, firstBeam.get(), crotchet)) {
    return Refuse(handler, BeamWarning::NoTailsToJoin);
  }
  return true;
}

bool AddBeam(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second, bool autoBeam,
             const BeamHandler& handler) {
  // All refusals happen here, so the beams are read and changed only after the pair has been
  // accepted.
  if (!CanAddBeam(first, second, handler)) {
    return false;
  }
  const std::shared_ptr<ISong> song = first->GetSong().lock();
  const auto firstBeam = std::dynamic_pointer_cast<Beam>(first->GetBeam());
  const auto secondBeam = std::dynamic_pointer_cast<Beam>(second->GetBeam());
  // Two beams here are different ones, because CanAddBeam has refused a shared beam. The first
  // note's beam survives and takes over the other's notes.
  if (firstBeam && secondBeam) {
    MergeBeams(*song, firstBeam, secondBeam, *first, *second);
  } else if (!firstBeam && !secondBeam) {
    MakeBeam(song, first, second, autoBeam);
  } else if (firstBeam) {
    JoinBeam(firstBeam, second, autoBeam);
  } else {
    // Only the second note has a beam, so the first one joins it; the roles are the reverse of the
    // case above.
    JoinBeam(secondBeam, first, autoBeam);
  }
  return true;
}

}  // namespace qv::TieOperations
