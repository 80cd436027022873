#pragma once

// The work that both selection lists share: deleting the selected objects
// from the song, and finding the earliest and latest selected objects and
// their ticks. Entries are compared by address.

#include <functional>
#include <memory>
#include <utility>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/edit_values.h"
#include "qvcleancore/song/iselectlist.h"

namespace qv::SelectionUtils {

using Entry = ISelectList::Entry;
using Entries = ISelectList::Entries;
using EntryCallback = std::function<void(const Entry&)>;

// Every entry's edit values (ISelectable::GatherEditValues) in selection
// order into one record that starts empty.
EditSelectedValues GetEditSelectedArgs(const Entries& selection);

// Detaches the selected objects from their song (ShouldDelete::Delete), in
// selection order, and fills deleted with them (cleared first). Works on a
// snapshot of the selection, so every entry present at the start is seen
// once even when the selection changes meanwhile. The callback is called
// for every entry before anything else, also for those that are kept:
// - a clef at tick 0 is kept unless its stave is selected too;
// - a time signature at tick 0 is always kept;
// - an object on a locked track is kept.
// Each object is detached from the song that holds it (its own song);
// entries without a song, or that are not persistable, are left alone.
// Ends with the selection emptied (moved out, then released), the kept
// entries included. Starts no undo operation: the caller does.
void DeleteSelected(Entries& deleted, Entries& selection, const EntryCallback& callback);

// The latest and the earliest selected score objects with a tick other than
// -1: the latest is the last selected among equal ticks, the earliest the
// first selected. Both empty when none qualifies.
ISelectList::ObjectPair GetLastAndFirst(const Entries& selection);
// (tick of the latest, tick of the earliest) as GetLastAndFirst picks them;
// (0, 0) when none qualifies.
std::pair<Tick, Tick> GetTickRange(const Entries& selection);
// The earliest selected score object with a tick other than -1, the first
// selected among equal ticks; empty when none.
std::shared_ptr<IMusicObjectBase> GetFirst(const Entries& selection);
// The earliest selected score object that has a stave (tick -1 counts);
// empty when none.
std::shared_ptr<IMusicObjectBase> GetFirstOnStave(const Entries& selection);

// Remove every entry with the object's address; the others keep their order.
void Remove(Entries& selection, const Entry& object);
void Remove(Entries& selection, const ISelectable* object);

}  // namespace qv::SelectionUtils
