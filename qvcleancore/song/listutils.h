#pragma once

// The one place where score objects enter and leave the song's object lists:
// ids, merging a re-added object into an equivalent one, add and remove
// notices, undo records and a check of how an object is shared.
//
// Two objects are equivalent when both are score objects with the same tick,
// the same object type and the same stave (the same stave object, or none).
// The list's own index finds them (ObjectList::FindEquivalent); detaching
// uses the key range of the object's key first and walks the whole list only
// as the fallback for a stale key.

#include <cstdint>
#include <memory>
#include <vector>

#include "qvcleancore/song/object_list.h"

namespace qv {

class INotifier;
class IUndoManager;

namespace bl::ListUtils {

// Merge mode: an equivalent object already in the list takes the new data.
inline constexpr int kMergeMode = 2;
// Insert mode: the object itself goes in, beside any equivalent one.
inline constexpr int kInsertMode = 0;

// Refuses (empty result) an object without the score-object face. In merge
// mode, when an equivalent object is there, that one takes its undo copy,
// the incoming object is given its id, the data is copied over and the
// existing object is returned: nothing is inserted or published. Otherwise
// AddWithId, returning the incoming object. Empty also when a merge target
// cannot be copied into (logged).
std::shared_ptr<IPersistable> Add(ObjectList& list, INotifier& notifier, IUndoManager& undoManager,
                                  const std::shared_ptr<IPersistable>& object, int mode);
// For readers filling a song: gives an id when the object has none (and
// returns it, else 0), merges as above in merge mode, otherwise inserts.
// Publishes nothing, records no undo.
std::uint64_t Add(ObjectList& list, const std::shared_ptr<IPersistable>& object, int mode);
// Gives an id when the object has none (returns it, else 0), inserts the
// object after the others of its key, publishes Add and registers an added
// record when undo recording is on and the object took no copy in this
// operation.
std::uint64_t AddWithId(ObjectList& list, INotifier& notifier, IUndoManager& undoManager,
                        const std::shared_ptr<IPersistable>& object);
// Gives the object an id when it has none, as AddWithId does (returns it,
// else 0): for a reader that files the object later with AddAllWithIds, so
// that ids still follow the order the objects were read in.
std::uint64_t GiveId(IPersistable& object);
// AddWithId for each object in turn, with the same result: equal keys keep
// the order given, each after those of its key already listed. The objects
// are put in key order first, so that each is placed beside the one before
// it without a search of the list (a reader of many tracks reads the notes
// of one track after another).
void AddAllWithIds(ObjectList& list, INotifier& notifier, IUndoManager& undoManager,
                   const std::vector<std::shared_ptr<IPersistable>>& objects);
// Takes the object itself (by identity) out of the list: Remove is
// published, and with undo recording on the object is first disconnected
// from its connectors (also when it is not in the list) and a removed record
// registered. A node whose key no longer matches the object is still found,
// with an error logged. Returns whether a node was removed.
bool Detach(ObjectList& list, INotifier& notifier, IUndoManager& undoManager,
            const std::shared_ptr<const IPersistable>& object, ShouldDelete shouldDelete);
// The node of an object equivalent to this one; the list's end when none.
ObjectList::iterator FindEquivalent(ObjectList& list, const std::shared_ptr<const IPersistable>& object);

}  // namespace bl::ListUtils
}  // namespace qv
