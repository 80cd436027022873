/*
 * Supplies the test note's sort key, copying, removal notice and undo registration on top of
 * MusicObjectBase.
 */
#include "tests/qvcleancore/connectors/test_tieable.h"

#include "common/log.h"
#include "qvcleancore/notify/inotifier.h"

namespace qv::test {

TestTieable::TestTieable(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
                         const Shape& shape)
    : MusicObjectBase(context, std::move(song), notifier, undoManager, shape.track, shape.stave, shape.tick,
                      shape.pitch, ObjectType::Note, ObjectAttributes{}, 0, shape.graceType, 0, 0, shape.xAdjust,
                      false),
      m_duration(shape.duration) {}

std::uint64_t TestTieable::hashValue() const {
  // Orders by tick, then by pitch while pitches stay below 200: tick 480 with pitch 30 gives 96000
  // + 30 + 300 = 96330.
  return static_cast<std::uint32_t>(GetTick()) * 200u + static_cast<std::uint32_t>(GetPitch()) + 300u;
}

void TestTieable::NotifyRemoved() const {
  if (GetNotifier() != nullptr) {
    GetNotifier()->Notify(ActionType::Remove, this);
  }
}

IPersistable& TestTieable::CopyFrom(const IPersistable& other) {
  // Another class throws std::bad_cast here, before any field has changed.
  const auto& object = dynamic_cast<const TestTieable&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(object));
  m_classId = object.m_classId;
  m_duration = object.m_duration;
  m_orientation = object.m_orientation;
  NotifyChanged();
  return *this;
}

void TestTieable::BuildUndoObject() {
  // Without a song the failure is logged and no undo copy is registered.
  if (!MusicObjectBase::GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  RegisterUndoCopy();
}

}  // namespace qv::test
