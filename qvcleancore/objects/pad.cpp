/*
 * Gives a score object without track or stave one value of its own, m_padSpace, and carries it
 * through editing, property listing, cloning and undo. The setter leaves the change test to
 * SetField, while undo copies and restores go through the frame's TakeUndoCopy and
 * RestoreFromCopy. The lower limit of 1 is applied by the setter alone, so construction and
 * copying can leave a smaller value in place.
 */
#include "qvcleancore/objects/pad.h"

#include <algorithm>

#include "common/log.h"

namespace qv {

Pad::Pad(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
         Tick tick, int padSpace)
    : ScoreObjectFrame<Pad>(context, song, notifier, undoManager, std::weak_ptr<ITrack>(), std::weak_ptr<IStave>(),
                            tick, -1, ObjectType::Pad, ObjectAttributes{}, 0, 0, 0, 0, 0, false),
      m_padSpace(padSpace) {}

// A line gap of 8 gives (-16, -8, 16, 8).
geom::Rect<int> Pad::ExtentsForLineGap(int lineGap) { return {-2 * lineGap, -lineGap, 2 * lineGap, lineGap}; }

void Pad::SetPadSpace(int value) {
  // Held first: a request below 1 on a pad already at 1 is no change, and
  // must leave no empty step in the undo list.
  SetField(m_padSpace, std::max(value, 1));
}

void Pad::SetTrack(const std::shared_ptr<ITrack>& /*track*/) {}

void Pad::SetStave(const std::shared_ptr<IStave>& /*stave*/) {}

geom::Rect<int> Pad::GetExtents() const { return ExtentsForLineGap(FrameLineGap(GetContext())); }

PropertyMap Pad::GetProperties() const {
  return MergeClassProperties(GetBaseProperties(), {{"padSpace", std::to_string(m_padSpace)}});
}

void Pad::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> Pad::Clone() const { return std::make_shared<Pad>(*this); }

IPersistable& Pad::CopyFrom(const IPersistable& other) {
  const auto& source = dynamic_cast<const Pad&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  m_padSpace = source.m_padSpace;
  // Published last, so that a listener finds the base fields and m_padSpace already from the same
  // source.
  NotifyChanged();
  return *this;
}

void Pad::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
