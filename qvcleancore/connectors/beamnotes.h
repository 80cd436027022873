#pragma once

// Queries over a beam's note list: its first and last notes, its highest and
// lowest notes, the top and bottom notes of its first and last chords, and
// the note that stands farthest from the line joining the ends. A chord is a
// run of notes of the list that share a tick.
//
// The list holds weak references; every query walks it in order, locks each
// reference once and skips the notes that have gone. Heights are compared as
// NotePitch steps. Nothing is changed and nothing fails: with no live note
// every answer is empty.

#include <memory>
#include <vector>

#include "qvcleancore/objects/itieable.h"

namespace qv {

using BeamNoteList = std::vector<std::weak_ptr<ITieable>>;

struct BeamNoteExtremes {
  std::shared_ptr<ITieable> first;    // the first live note
  std::shared_ptr<ITieable> last;     // the last live note
  std::shared_ptr<ITieable> highest;  // greatest step, the earlier on equal steps
  std::shared_ptr<ITieable> lowest;   // smallest step, the earlier on equal steps
};

// The two ends of a beam's line and the note farthest beyond it, as the
// chord and line queries below answer them, from one walk of the list.
struct BeamNoteLine {
  std::shared_ptr<ITieable> first;     // FirstChordTop (FirstChordBottom below)
  std::shared_ptr<ITieable> last;      // LastChordTop (LastChordBottom below)
  std::shared_ptr<ITieable> farthest;  // FarthestAboveLine (FarthestBelowLine below)
};

class BeamNotes {
 public:
  // The running maximum starts at step 0 and the minimum at 9999, so a note
  // at step 0 or below is never `highest` and one at 9999 or above never
  // `lowest`.
  static BeamNoteExtremes Collect(const BeamNoteList& notes);

  // The highest (lowest) note at the tick of the first live note; the
  // earliest of equal steps. FirstChordTop answers the first live note when
  // no note of the chord is above step 0; FirstChordBottom answers empty
  // when none is below 9999.
  static std::shared_ptr<ITieable> FirstChordTop(const BeamNoteList& notes);
  static std::shared_ptr<ITieable> FirstChordBottom(const BeamNoteList& notes);

  // The highest (lowest) note of the last run of notes that share a tick,
  // the earliest of equal steps. When that run is the first chord, only a
  // note above step 0 (below 9999) qualifies, else the answer is empty; a
  // later run always answers one of its notes.
  static std::shared_ptr<ITieable> LastChordTop(const BeamNoteList& notes);
  static std::shared_ptr<ITieable> LastChordBottom(const BeamNoteList& notes);

  // The note farthest above the exact line from the first chord's top to the
  // last chord's top (the earliest of equally distant notes). The first
  // chord's top when the last chord does not lie after the first; empty when
  // either chord query is empty.
  static std::shared_ptr<ITieable> FarthestAboveLine(const BeamNoteList& notes);
  // The note farthest below the line from the first chord's bottom to the
  // last chord's bottom, the line rounded to whole steps (halves away from
  // zero); otherwise as FarthestAboveLine.
  static std::shared_ptr<ITieable> FarthestBelowLine(const BeamNoteList& notes);

  // The three answers above the line (above) or below it, the list locked
  // once for all of them.
  static BeamNoteLine Line(const BeamNoteList& notes, bool above);
};

}  // namespace qv
