#include "qvcleancore/song/song_merge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/object_id.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv {
namespace {

// The common part of a score object as it is to be in the target song: the
// object's own values with another song, notifier, undo manager, track and
// stave. The references of the common part have no setter of their own that
// stores without an undo copy and a notice, so an object moving to another
// song takes them over from this carrier with MusicObjectBase::CopyFrom.
// Base-qualified reads give the stored values, not a class's overrides.
class RehomedFields final : public MusicObjectBase {
 public:
  RehomedFields(const MusicObjectBase& object, std::weak_ptr<ISong> song, INotifier* notifier,
                IUndoManager* undoManager, std::weak_ptr<ITrack> track, std::weak_ptr<IStave> stave)
      : MusicObjectBase(object.MusicObjectBase::GetContext(), std::move(song), notifier, undoManager, std::move(track),
                        std::move(stave), object.MusicObjectBase::GetTick(), object.MusicObjectBase::GetPitch(),
                        object.MusicObjectBase::GetObjectType(), object.MusicObjectBase::GetAccidental(),
                        object.GetTripletFlag(), object.MusicObjectBase::GetGraceType(), object.GetPlayTickOffset(),
                        object.GetPlayDurationTickOffset(), object.MusicObjectBase::GetXAdjust(),
                        object.MusicObjectBase::IsTailHidden()) {
    SetLinksField(object.GetLinks());
    MusicObjectBase::SetId(object.MusicObjectBase::GetId());
    // The source song's operation numbers mean nothing in the target: a
    // number carried over could equal the target's running operation and
    // keep the object out of its undo record. No operation has this one.
    SetLastOpCount(std::numeric_limits<std::int64_t>::min());
  }

  int GetClassId() const override { return 0; }
  std::uint64_t hashValue() const override { return 0; }
  void NotifyRemoved() const override {}
  std::string GetTypeName() const override { return {}; }
  std::string GetDisplayName() const override { return {}; }
  PropertyMap GetProperties() const override { return GetBaseProperties(); }
  std::shared_ptr<IUndoable> Clone() const override { return nullptr; }
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& /*copy*/) override {}
  IPersistable& CopyFrom(const IPersistable& /*other*/) override { return *this; }
  using MusicObjectBase::CopyFrom;
  int GetCategory() const override { return 0; }
  std::vector<int> GetEditFields() const override { return {}; }
  geom::Rect<int> GetExtents() const override { return {}; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Note; }
  std::shared_ptr<MusicObjectBase> GetSharedThis() override { throw std::bad_weak_ptr(); }
};

// How one merge places the source's objects in the target.
class Merger {
 public:
  Merger(const std::shared_ptr<ISong>& target, std::int64_t offset, int page, INotifier* notifier,
         IUndoManager* undoManager)
      : m_target(target), m_offset(offset), m_page(page), m_notifier(notifier), m_undoManager(undoManager) {}

  void MergeList(const ObjectList& source, ObjectList& target) {
    for (const auto& [key, entry] : source) {
      auto object = std::dynamic_pointer_cast<MusicObjectBase>(entry);
      if (!object) {
        QV_LOG_WARN("merge: passing over a {} that is no score object", entry->GetTypeName());
        continue;
      }
      MakeOwn(*object, IsTrackFollowing(object->GetListType()));
      const Tick tick = object->GetTick();
      if (tick != -1) {
        object->SetTickValue(Moved(tick));
      }
      target.emplace(object->hashValue(), object);
      Published(object);
    }
  }

  // Before a source's globals (key signatures) are added: each source object
  // takes the place of the first target object of its type at the tick where
  // it lands, with the same stave object (or both without a stave).
  void ReplaceMatching(const ObjectList& source, ObjectList& target) {
    for (const auto& [key, entry] : source) {
      const auto* incoming = dynamic_cast<const MusicObjectBase*>(entry.get());
      if (incoming == nullptr) {
        continue;
      }
      const Tick landing = incoming->GetTick() == -1 ? -1 : Moved(incoming->GetTick());
      const std::shared_ptr<IStave> stave = incoming->GetStave();
      const auto match = std::find_if(target.begin(), target.end(), [&](const ObjectList::value_type& node) {
        const auto* present = dynamic_cast<const MusicObjectBase*>(node.second.get());
        return present != nullptr && present->GetObjectType() == incoming->GetObjectType() &&
               present->GetTick() == landing && present->GetStave() == stave;
      });
      if (match != target.end()) {
        Replace(target, match);
      }
    }
  }

  void MergeTexts(const ISong::TextList& source, ISong::TextList& target) {
    for (const std::shared_ptr<IPersistable>& entry : source) {
      auto object = std::dynamic_pointer_cast<MusicObjectBase>(entry);
      if (!object) {
        QV_LOG_WARN("merge: passing over a {} that is no score object", entry->GetTypeName());
        continue;
      }
      MakeOwn(*object, true, false);
      target.push_back(object);
      Published(object);
      if (auto* text = dynamic_cast<Text*>(object.get()); text != nullptr && text->GetOnPages() > 0) {
        text->SetOnPages(m_page);
      }
    }
  }

 private:
  static bool IsTrackFollowing(ListType type) {
    return type == ListType::NoteList || type == ListType::ExtrasList || type == ListType::TextList;
  }

  // The target's track of that name, else its first track; a locked one
  // takes nothing in, so the object goes to the first track that is not
  // locked instead (the caller has made sure there is one).
  std::shared_ptr<Track> TargetTrack(const std::string& name) const {
    const TrackVector& tracks = m_target->GetTracks();
    std::shared_ptr<Track> found = bl::TrackListUtils::GetTrack(tracks, name);
    if (!found) {
      found = bl::TrackListUtils::GetFirstTrack(tracks);
    }
    if (found && !found->IsEditable()) {
      found = bl::TrackListUtils::GetFirstEditableTrack(tracks);
    }
    return found;
  }

  Tick Moved(Tick tick) const {
    const std::int64_t moved = tick + m_offset;
    return static_cast<Tick>(
        std::clamp<std::int64_t>(moved, std::numeric_limits<Tick>::min(), std::numeric_limits<Tick>::max()));
  }

  // A new id, the target as song, the target's stave and (when following)
  // track of the same name, and the caller's bus and undo manager.
  void MakeOwn(MusicObjectBase& object, bool followTrack, bool followStave = true) {
    object.SetId(GenerateObjectId());
    std::weak_ptr<IStave> stave = object.MusicObjectBase::GetStave();
    if (const std::shared_ptr<IStave> present = object.MusicObjectBase::GetStave(); present && followStave) {
      std::shared_ptr<Stave> found = StaveList::FindByName(m_target->GetStaves(), present->GetStaveName());
      if (!found) {
        found = StaveList::FindByNumber(m_target->GetStaves(), 0);
      }
      stave = found;
    }
    std::weak_ptr<ITrack> track = object.MusicObjectBase::GetTrack();
    if (const std::shared_ptr<ITrack> present = object.MusicObjectBase::GetTrack(); present && followTrack) {
      track = TargetTrack(present->GetTrackName());
    }
    INotifier* notifier = m_notifier != nullptr ? m_notifier : object.GetNotifier();
    IUndoManager* undoManager = m_undoManager != nullptr ? m_undoManager : object.GetUndoManager();
    const RehomedFields fields(object, m_target, notifier, undoManager, std::move(track), std::move(stave));
    object.MusicObjectBase::CopyFrom(fields);
  }

  // The display hears of the new object, and undoing the caller's operation
  // takes it out again.
  void Published(const std::shared_ptr<MusicObjectBase>& object) {
    if (m_notifier != nullptr) {
      m_notifier->Notify(ActionType::Add, object.get());
    }
    if (m_undoManager == nullptr || object->IsLastOpCount(m_undoManager->GetOperationNumber()) ||
        !m_undoManager->IsUndoEnabled()) {
      return;
    }
    if (IUndo* undo = m_undoManager->GetUndo(); undo != nullptr) {
      undo->Register(std::dynamic_pointer_cast<IUndoable>(object), nullptr, "");
    }
  }

  // The replaced object leaves the page and comes back when the merge is
  // undone.
  void Replace(ObjectList& target, ObjectList::iterator node) {
    const std::shared_ptr<IPersistable> replaced = node->second;
    if (m_notifier != nullptr && m_undoManager != nullptr) {
      bl::ListUtils::Detach(target, *m_notifier, *m_undoManager, replaced, ShouldDelete::Delete);
      return;
    }
    target.erase(node);
    if (m_notifier != nullptr) {
      m_notifier->Notify(ActionType::Remove, replaced.get());
    }
  }

  std::shared_ptr<ISong> m_target;
  std::int64_t m_offset;
  int m_page;
  INotifier* m_notifier;
  IUndoManager* m_undoManager;
};

// Whether any object of the source's note, extras and text lists is on a
// track: such an object needs a track of the target to land on.
bool HasTrackBoundObjects(ISong& source) {
  const auto onTrack = [](const std::shared_ptr<IPersistable>& entry) {
    const auto* object = dynamic_cast<const MusicObjectBase*>(entry.get());
    return object != nullptr && object->MusicObjectBase::GetTrack() != nullptr;
  };
  for (const ObjectList* list : {&source.GetNoteList(), &source.GetExtrasList()}) {
    if (std::any_of(list->begin(), list->end(), [&](const ObjectList::value_type& node) { return onTrack(node.second); })) {
      return true;
    }
  }
  const ISong::TextList& texts = source.GetTextList();
  return std::any_of(texts.begin(), texts.end(), onTrack);
}

}  // namespace

std::shared_ptr<ISong> MergeObjects(std::shared_ptr<ISong> target, ISong* source, Tick at, int page,
                                    INotifier* notifier, IUndoManager* undoManager) {
  if (!target || source == nullptr) {
    return target;
  }
  if (source == target.get()) {
    // Walking a list while filling the same list would never end.
    QV_LOG_ERROR("merge: a song cannot be merged into itself");
    return target;
  }
  if (!target->GetTracks().empty() && !bl::TrackListUtils::GetFirstEditableTrack(target->GetTracks()) && HasTrackBoundObjects(*source)) {
    QV_LOG_ERROR("merge: every track of the song is locked; nothing was merged");
    return nullptr;
  }
  const std::optional<Tick> lowest = source->GetLowestTick();
  const std::int64_t offset = static_cast<std::int64_t>(at) - (lowest ? *lowest : 0);
  Merger merger(target, offset, page, notifier, undoManager);
  merger.MergeList(source->GetNoteList(), target->GetNoteList());
  merger.MergeList(source->GetExtrasList(), target->GetExtrasList());
  merger.ReplaceMatching(source->GetGlobalsList(), target->GetGlobalsList());
  merger.MergeList(source->GetGlobalsList(), target->GetGlobalsList());
  merger.ReplaceMatching(source->GetKeySigList(), target->GetKeySigList());
  merger.MergeList(source->GetKeySigList(), target->GetKeySigList());
  merger.MergeTexts(source->GetTextList(), target->GetTextList());
  return target;
}

void RemoveObjectsIf(const std::shared_ptr<ISong>& song,
                     const std::function<bool(const std::shared_ptr<MusicObjectBase>&)>& predicate,
                     NoteListWalk notes) {
  if (!song || !predicate) {
    return;
  }
  for (ObjectList* list :
       {&song->GetNoteList(), &song->GetExtrasList(), &song->GetKeySigList(), &song->GetGlobalsList()}) {
    if (notes == NoteListWalk::Skip && list == &song->GetNoteList()) {
      continue;
    }
    // Erased by node, so an object whose key went stale still leaves.
    std::vector<ObjectList::iterator> accepted;
    for (auto node = list->begin(); node != list->end(); ++node) {
      if (auto object = AsMusicObject(node->second); object && predicate(object)) {
        accepted.push_back(node);
      }
    }
    for (const ObjectList::iterator node : accepted) {
      list->erase(node);
    }
  }
  ISong::TextList& texts = song->GetTextList();
  std::vector<const IPersistable*> accepted;
  for (const std::shared_ptr<IPersistable>& entry : texts) {
    if (auto object = AsMusicObject(entry); object && predicate(object)) {
      accepted.push_back(entry.get());
    }
  }
  for (const IPersistable* object : accepted) {
    const auto found = std::find_if(texts.begin(), texts.end(),
                                    [object](const std::shared_ptr<IPersistable>& e) { return e.get() == object; });
    if (found != texts.end()) {
      texts.erase(found);
    }
  }
}

void RefreshNotifier(const ISong* song, INotifier* notifier) {
  if (song == nullptr || notifier == nullptr) {
    return;
  }
  notifier->Notify(SignalType::TracksChanged);
  notifier->Notify(SignalType::StavesChanged);
}

}  // namespace qv
