#pragma once

// The copy of a selection as a native document in a file, and the pastes
// that merge such a copy back into the open song: the clipboard's copy, and
// the replicating paste that lays a run of copies one after the other.
//
// A copy stores the selected objects with the earliest selected tick as its
// origin, so its content starts at tick 0 and lands wherever a paste puts
// it. The pastes record with the context's undo manager into the caller's
// operation: the caller opens it (one undo step for a whole run of copies)
// and refreshes the page afterwards. All run on the user-interface thread.

#include <filesystem>
#include <memory>
#include <optional>

#include "file/io/file_io.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class Filter;
class IQVCoreContext;
class ISong;

// Writes the song's selection to `path` (the native format's current
// revision, the context's "Default" filter, origin = the earliest selected
// tick). The song's save flags are set from the selection on the way. Answers
// the origin; empty when nothing is selected or the file was not written.
std::optional<Tick> WriteSelectionCopy(IQVCoreContext& context, ISong& song, const std::filesystem::path& path);

// Reads the copy at `path` with `filter` (absent: everything) and merges it
// into the context's song on the current page: every stored tick lands
// `tick` later, and the start of bar `bar` later too when `atBar`. Tracks
// and staves are matched by name (see MergeObjects). False, with nothing
// merged, when the file cannot be read or every track of the song is locked.
bool PasteSelectionCopy(IQVCoreContext& context, const std::filesystem::path& path, Bar bar, Tick tick, bool atBar,
                        const Filter* filter);

// Where copy `index` (1 for the first copy after the original) of a
// selection that starts at `start` lands: index times `bars` bars and
// `beats` beats later, measured in the song's bars and beats at the start.
// Empty when that lies beyond the last tick a song can hold.
std::optional<Tick> ReplicaTick(const ISong& song, const IQVCoreContext& context, Tick start, int bars, int beats,
                                int index);

// The replicating paste: `count` copies of the copy at `path`, copy i at
// ReplicaTick(start, bars, beats, i), each read as its own paste (at a bar,
// a new tick per copy). Stops at the first copy that cannot land or merge.
// Answers how many copies were merged.
int ReplicatePaste(IQVCoreContext& context, const std::filesystem::path& path, Tick start, int bars, int beats,
                   int count, const Filter* filter);

}  // namespace qv
