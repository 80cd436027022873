/*
 * Gives bar-line marks their default display types and their undo and copy steps, mostly by
 * handing over to inherited helpers.
 */
#include "qvcleancore/objects/jumpimpl.h"

#include "common/log.h"

namespace qv {

// With pitch -1, TransposeUtils::TransposeNotePitch would return the pitch unchanged.
JumpImpl::JumpImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                   IUndoManager* undoManager, Tick tick, ObjectType objectType)
    : ScoreObjectFrame<JumpImpl>(context, song, notifier, undoManager, std::weak_ptr<ITrack>(), std::weak_ptr<IStave>(),
                                 tick, -1, objectType, ObjectAttributes{}, 0, 0, 0, 0, 0, false) {}

DisplayObjectType JumpImpl::GetDisplayType() const { return DisplayObjectType::Jump; }

DisplayObjectType JumpImpl::GetExtraDisplayType() const { return DisplayObjectType::JumpExtra; }

PropertyMap JumpImpl::GetProperties() const { return GetBaseProperties(); }

void JumpImpl::BuildUndoObject() { TakeUndoCopy(); }

IPersistable& JumpImpl::CopyFrom(const IPersistable& other) {
  // Casting to the family base lets a RepeatStart copy from a DoubleBar; the reference cast throws
  // before any field changes.
  const auto& source = dynamic_cast<const JumpImpl&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  // Comes after the copy so that listeners find the new values.
  NotifyChanged();
  return *this;
}

void JumpImpl::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
