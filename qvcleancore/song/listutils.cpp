#include "qvcleancore/song/listutils.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/object_id.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/thread_hash.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv {
namespace {

// Gives the object an id when it has none and returns it (0 when it had one).
// An id brought along (read, pasted) keeps the counter above it, so later ids
// cannot collide with it.
std::uint64_t EnsureId(IPersistable& object) {
  if (object.GetId() == 0) {
    const std::uint64_t id = GenerateObjectId();
    object.SetId(id);
    return id;
  }
  ReserveObjectId(object.GetId());
  return 0;
}

bool IsSharedMidiEventType(ObjectType type) {
  return type == ObjectType::Event || type == ObjectType::ChannelPressure || type == ObjectType::PitchWheel ||
         type == ObjectType::SysEx;
}

// A MIDI event must be inserted through the shared pointer that owns it; a
// node holding a pointer of another owner group would keep a reference that
// the object's own block does not count. Only logged: the insertion goes on.
void CheckInsertedBlock(const std::shared_ptr<IPersistable>& object) {
  // The type first: the cast costs more than the rest of an insert, and
  // only MIDI events are checked.
  if (!IsSharedMidiEventType(object->GetObjectType())) {
    return;
  }
  MusicObjectBase* music = AsMusicObject(object.get());
  if (music == nullptr) {
    return;
  }
  std::shared_ptr<MusicObjectBase> own;
  try {
    own = music->GetSharedThis();
  } catch (const std::bad_weak_ptr&) {
  }
  if (!own) {
    QV_LOG_ERROR("song: a type {} (id {}) is being inserted with no block of its own - no shared_ptr has ever owned it",
                 static_cast<int>(music->GetObjectType()), music->GetId());
    return;
  }
  if (own.owner_before(object) || object.owner_before(own)) {
    QV_LOG_ERROR(
        "song: a type {} (id {}) is being inserted with a SECOND control block - its own is {}, the incoming one is {} "
        "- so the node below will hold a reference its block does not count",
        static_cast<int>(music->GetObjectType()), music->GetId(), fmt::ptr(own.get()), fmt::ptr(object.get()));
  }
}

// The merge of an incoming object into an equivalent one already listed.
// Returns the listed object, or empty when it cannot take the data.
std::shared_ptr<IPersistable> MergeInto(const std::shared_ptr<IPersistable>& existing,
                                        const std::shared_ptr<IPersistable>& incoming) {
  auto* undoable = dynamic_cast<IUndoable*>(existing.get());
  auto* music = dynamic_cast<MusicObjectBase*>(existing.get());
  if (undoable == nullptr || music == nullptr) {
    QV_LOG_ERROR("converting IPersistable to undoable music object");
    return nullptr;
  }
  music->BuildUndoObject();
  incoming->SetId(existing->GetId());
  undoable->CopyFrom(*incoming);
  return existing;
}

void Insert(ObjectList& list, const std::shared_ptr<IPersistable>& object) {
  CheckInsertedBlock(object);
  // A multimap inserts after the entries of an equal key. Loading and
  // recording add in key order: the end is then the place, found without a
  // search.
  const std::uint64_t key = object->hashValue();
  if (list.empty() || std::prev(list.end())->first <= key) {
    list.emplace_hint(list.end(), key, object);
  } else {
    list.emplace(key, object);
  }
}

}  // namespace

namespace bl::ListUtils {

std::shared_ptr<IPersistable> Add(ObjectList& list, INotifier& notifier, IUndoManager& undoManager,
                                  const std::shared_ptr<IPersistable>& object, int mode) {
  if (ScoreFaceOf(object.get()) == nullptr) {
    return nullptr;
  }
  if (mode == kMergeMode && !list.empty()) {
    if (const auto node = FindEquivalent(list, object); node != list.end()) {
      return MergeInto(node->second, object);
    }
  }
  AddWithId(list, notifier, undoManager, object);
  return object;
}

std::uint64_t Add(ObjectList& list, const std::shared_ptr<IPersistable>& object, int mode) {
  const std::uint64_t given = EnsureId(*object);
  if (mode == kMergeMode) {
    if (const auto node = FindEquivalent(list, object); node != list.end()) {
      return MergeInto(node->second, object) ? given : 0;
    }
  }
  Insert(list, object);
  return given;
}

std::uint64_t AddWithId(ObjectList& list, INotifier& notifier, IUndoManager& undoManager,
                        const std::shared_ptr<IPersistable>& object) {
  const std::uint64_t given = EnsureId(*object);
  Insert(list, object);
  notifier.Notify(ActionType::Add, object.get());
  const int operationNumber = undoManager.GetOperationNumber();
  if (!object->IsLastOpCount(operationNumber) && undoManager.IsUndoEnabled()) {
    if (IUndo* undo = undoManager.GetUndo(); undo != nullptr) {
      undo->Register(UndoableOf(object), nullptr, "");
      // An object that came without an id was never in the song: the record
      // just made undoes all of it, so its later changes in this operation
      // need no copies (a run that makes thousands of notes, ties and beams
      // and then edits them would otherwise copy each one again).
      if (given != 0) {
        if (MusicObjectBase* music = AsMusicObject(object.get()); music != nullptr) {
          music->MarkAddedAsNew(operationNumber);
        }
      }
    }
  }
  return given;
}

std::uint64_t GiveId(IPersistable& object) { return EnsureId(object); }

void AddAllWithIds(ObjectList& list, INotifier& notifier, IUndoManager& undoManager,
                   const std::vector<std::shared_ptr<IPersistable>>& objects) {
  // The objects come as runs already in key order (a reader of k tracks
  // hands over k of them, one after another). The runs are merged straight
  // into the list through a heap of their heads: n log k steps, and no
  // sorted copy of the objects (whose memory a large document would touch
  // only to throw it away).
  struct Head {
    std::uint64_t key;
    std::size_t run;   // runs are numbered in the order given
    std::size_t next;  // the object at the head of the run
    std::size_t end;
  };
  std::vector<Head> heads;
  for (std::size_t i = 0; i < objects.size();) {
    const std::size_t first = i;
    std::uint64_t key = objects[i]->hashValue();
    const std::uint64_t firstKey = key;
    while (++i < objects.size()) {
      const std::uint64_t nextKey = objects[i]->hashValue();
      if (nextKey < key) {
        break;
      }
      key = nextKey;
    }
    heads.push_back({firstKey, heads.size(), first, i});
  }
  // The smallest key first; among equal keys the earlier run, so equal keys
  // keep the order given.
  const auto later = [](const Head& left, const Head& right) {
    return left.key != right.key ? left.key > right.key : left.run > right.run;
  };
  std::make_heap(heads.begin(), heads.end(), later);
  while (!heads.empty()) {
    std::pop_heap(heads.begin(), heads.end(), later);
    Head& head = heads.back();
    AddWithId(list, notifier, undoManager, objects[head.next]);
    if (++head.next < head.end) {
      head.key = objects[head.next]->hashValue();
      std::push_heap(heads.begin(), heads.end(), later);
    } else {
      heads.pop_back();
    }
  }
}

bool Detach(ObjectList& list, INotifier& notifier, IUndoManager& undoManager,
            const std::shared_ptr<const IPersistable>& object, ShouldDelete shouldDelete) {
  if (!object) {
    return false;
  }
  std::shared_ptr<const IUndoable> undoCopy;
  if (undoManager.IsUndoEnabled()) {
    undoCopy = UndoableOf(object);
    if (undoCopy) {
      // The list holds the song's own, changeable object; detaching it from
      // its connectors is part of taking it out.
      if (const MusicObjectBase* music = AsMusicObject(object.get()); music != nullptr) {
        const_cast<MusicObjectBase*>(music)->Disconnect();
      }
      if (shouldDelete == ShouldDelete::Keep) {
        QV_LOG_ERROR("attempt detach {}", 358);
      }
    }
  }
  const std::uint64_t key = object->hashValue();
  auto node = list.end();
  // Every connector shares one key, so a range can hold thousands of
  // entries; an edit or an undo mostly removes the newest or the oldest of
  // them, so the range is searched from both ends at once.
  for (auto [low, high] = list.equal_range(key); low != high;) {
    if (low->second.get() == object.get()) {
      node = low;
      break;
    }
    if (++low == high) {
      break;
    }
    --high;
    if (high->second.get() == object.get()) {
      node = high;
      break;
    }
  }
  if (node == list.end()) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->second.get() == object.get()) {
        node = it;
        break;
      }
    }
    if (node == list.end()) {
      return false;
    }
    QV_LOG_ERROR(
        "a node for object {} (id {}) was found only by identity - the node's key is {} and the object's is {} "
        "(thread {})",
        object->GetTypeName(), object->GetId(), node->first, key, CurrentThreadHash());
  }
  notifier.Notify(ActionType::Remove, object.get());
  list.erase(node);
  if (undoCopy) {
    if (IUndo* undo = undoManager.GetUndo(); undo != nullptr) {
      undo->Register(nullptr, undoCopy, "");
    }
  }
  return true;
}

ObjectList::iterator FindEquivalent(ObjectList& list, const std::shared_ptr<const IPersistable>& object) {
  const MusicObjectBase* music = AsMusicObject(object.get());
  if (music == nullptr) {
    return list.end();
  }
  return list.FindEquivalent(*music);
}

}  // namespace bl::ListUtils
}  // namespace qv
