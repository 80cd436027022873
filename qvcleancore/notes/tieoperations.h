#pragma once

// Joining two note-like objects with a new connector: a tie, a slur, a tuplet
// bracket or a beam. This is the one place that decides whether two objects
// may be joined; it reports why not through a warning value that the caller
// turns into a message or a question, creates the connector, links both ends
// to it and files it in the song. The operations take no state of their own
// and run inside the caller's operation, whose undo step groups every change.
//
// "first" is the earlier (left) object and "second" the later (right) one:
// the callers put them in tick order. Every operation answers true when it
// created (or re-used) and linked a connector, false otherwise. Nothing
// happens while the player is playing (no warning either). A warning that
// stops is still handed to the handler first (its answer is not used); an
// empty handler that has to be asked throws std::bad_function_call.

#include <cstdint>
#include <functional>
#include <memory>

#include "qvcleancore/objects/itieable.h"

namespace qv {

class Triplet;

// Why a tie, slur or tuplet bracket is refused or questioned.
enum class TieWarning : int {
  LaterAlreadyEnds = 0,      // the later object already ends a connector of the kind: stops
  EarlierAlreadyStarts = 1,  // the earlier object already starts one: stops
  DifferentTracks = 2,       // stops
  DifferentStaves = 3,       // stops
  PitchesDiffer = 4,         // ties only: asks (true goes on)
  AccidentalsDiffer = 5,     // ties only, same stave position: asks
  NotAdjacent = 6,           // ties only, the later object does not start where the earlier stops sounding: asks
  SameObject = 7,            // stops
};

// Whether the finding is a question whose answer decides the join, rather
// than a refusal.
constexpr bool IsTieQuestion(TieWarning warning) {
  return warning == TieWarning::PitchesDiffer || warning == TieWarning::AccidentalsDiffer ||
         warning == TieWarning::NotAdjacent;
}

// Why a beam is refused; every one stops.
enum class BeamWarning : int {
  AlreadyInSameBeam = 0,
  DifferentTracks = 1,
  DifferentStaves = 2,
  SameObject = 3,
  NoTailsToJoin = 4,  // a crotchet or longer that is not a chord partner of the other
  GraceMismatch = 5,  // one is a grace note and the other is not
};

namespace TieOperations {

// The left and right links of one connector kind on the ITieable face.
struct ConnectorLinks {
  ITieable::Link (ITieable::*getLeft)() const;
  ITieable::Link (ITieable::*getRight)() const;
  void (ITieable::*setLeft)(const ITieable::Link&);
  void (ITieable::*setRight)(const ITieable::Link&);
};

inline constexpr ConnectorLinks kTieLinks{&ITieable::GetTieLeft, &ITieable::GetTieRight, &ITieable::SetTieLeft,
                                          &ITieable::SetTieRight};
inline constexpr ConnectorLinks kSlurLinks{&ITieable::GetSlurLeft, &ITieable::GetSlurRight, &ITieable::SetSlurLeft,
                                           &ITieable::SetSlurRight};
inline constexpr ConnectorLinks kTripletLinks{&ITieable::GetTripletLeft, &ITieable::GetTripletRight,
                                              &ITieable::SetTripletLeft, &ITieable::SetTripletRight};

using TieHandler = std::function<bool(const TieWarning&)>;
using BeamHandler = std::function<bool(const BeamWarning&)>;

// Whether the object's links may change: true when it has no track or its
// track is editable. A note on a locked track refuses a connector's links,
// and a connector filed anyway would be an orphan: every operation below
// refuses, without a warning, when either object is on a locked track.
bool OnEditableTrack(const ITieable& object);

// The checks of AddTie, AddSlur and AddBeam without joining anything, the
// questions asked as they would be: a caller that opens an undo step only
// for a join that will be made asks first and then joins with a handler that
// answers yes.
bool CanAddTie(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
               const TieHandler& handler);
bool CanAddSlur(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
                const TieHandler& handler);
bool CanAddBeam(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
                const BeamHandler& handler);

// A tie (start gap 2, end gap 2, curve 4, bowing away from the first
// object's stem). Different pitches ask warning 4; equal pitches with other
// accidentals ask 5 instead; a second object that does not start where the
// first stops sounding (tick + play duration) asks 6.
bool AddTie(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
            const TieHandler& handler);
// A slur (gaps 15, curve 20): no pitch or distance questions.
bool AddSlur(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
             const TieHandler& handler);
// The checks that every tuplet bracket passes, without making one: so a
// caller can refuse before it changes any note. Answers whether they pass.
bool CanAddTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
                  const TieHandler& handler);
// A new tuplet bracket showing `number`, visible or hidden, with the first
// object's orientation.
bool AddTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
               std::int16_t number, bool visible, const TieHandler& handler);
// Links and files an existing bracket whose ends are already set; its ends
// are not changed.
bool AddTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second,
               const std::shared_ptr<Triplet>& tuplet, const TieHandler& handler);
// Beams two notes: a new beam when neither is beamed, the other note joins
// the beam of the one that is, and two beams merge into the first note's
// (the second beam leaves the song). Notes shorter than a crotchet may be
// beamed when both are grace notes or neither is; longer ones only as
// partners of one chord (same tick and duration, shorter than a breve). With
// autoBeam false (the automatic layout) a new or extended beam keeps its end
// heights and nothing is announced; a merge always re-beams and announces.
bool AddBeam(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second, bool autoBeam,
             const BeamHandler& handler);

}  // namespace TieOperations

}  // namespace qv
