/*
 * Maps each reason for refusing a beam to one fixed English sentence through a single switch,
 * keeping no state.
 */
#include "qvcore/commands/beam_warning_text.h"

#include "qvcleancore/notes/tieoperations.h"

namespace qv {

std::string BeamWarningText(BeamWarning warning) {
  switch (warning) {
    case BeamWarning::AlreadyInSameBeam:
      return "Notes are already beamed.";
    case BeamWarning::DifferentTracks:
      return "All objects must be on the same track.";
    case BeamWarning::DifferentStaves:
      return "All objects must be on the same stave.";
    case BeamWarning::SameObject:
      return "Cannot beam note to itself.";
    case BeamWarning::NoTailsToJoin:
      return "Cannot beam notes without tails.";
    case BeamWarning::GraceMismatch:
      return "Cannot beam a grace note to an ordinary note.";
  }
  // Reached by a value that matches no case; with no default label, compilers that check enum
  // switches can point out an unhandled reason.
  return "Those notes cannot be beamed.";
}

}  // namespace qv
