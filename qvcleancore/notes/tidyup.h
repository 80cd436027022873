#pragma once

// Repairs the beams of a song list that has just been filled, before the
// song is used: the document reader calls both operations on the song's
// extras list, AlignBeamsWithFirstNote first. Neither keeps state; both walk
// a copy of the list, so entries may go while they walk, and look only at
// beams (object type Beam).

#include "qvcleancore/song/object_list.h"

namespace qv::TidyUp {

// Each beam whose first entry's note still exists takes that note's stave
// and then its track, and passes both on to every note it holds; a beam
// whose first entry has gone, or that has no entries, is left alone.
void AlignBeamsWithFirstNote(ObjectList& list);

// Beams with fewer than two entries (counted whether their notes still exist
// or not) are logged as errors ("beam id {} attached to only one note pitch
// left {} right {} beat {}", "beam id {} has no attachments pitch left {}
// right {} beat {}") and every list entry with the beam's id is removed:
// a plain removal, without undo copy or notice. The note a one-note beam
// still holds loses its link to the beam (a guarded change of the note), so
// no note stays linked to a beam outside the song. Returns the number of
// beams removed; 0 for a list without such beams.
int RemoveEmptyBeamsMutable(ObjectList& list);

// AlignBeamsWithFirstNote, then RemoveEmptyBeamsMutable, over one walk of
// the list; returns the number of beams removed.
int AlignBeamsAndRemoveEmpty(ObjectList& list);

}  // namespace qv::TidyUp
