#pragma once

// Deleting a set of selected objects from the song and bringing the page up
// to date as cheaply as the deletion allows: when an object that takes room
// of its own in the layout goes (a clef, a key or time signature, a double
// bar, the end of the song, a pad or a custom space), every position on the
// page may move and the whole page is laid out again; otherwise only the
// deleted objects' display objects are removed. The caller opens the undo
// step. User-interface thread only.

#include "qvcleancore/song/selectlistutils.h"

namespace qv {

class IQVCoreContext;

// `selection` is a copy of the song's selection; the callback is called once
// for every entry, before anything is deleted.
void RefreshSelectionDisplay(SelectionUtils::Entries selection, IQVCoreContext& context,
                             const SelectionUtils::EntryCallback& callback);

}  // namespace qv
