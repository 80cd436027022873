/*
 * Keeps the data bytes of an event placed on a stave, and decides whether such an event is shown.
 * An event has no pitch: the constructors pass -1 and both pitch setters do nothing. The bytes
 * change through SetData, which sends a notice, or through CopyFrom, which leaves the notice to
 * the note base.
 */
#include "qvcleancore/objects/midieventimpl.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdint>

#include "common/log.h"
#include "qvcleancore/objects/scoreobjectframe.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv {

EventImpl::EventImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                     IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                     const std::shared_ptr<IStave>& stave, Tick tick, std::uint8_t channel, std::uint8_t status,
                     const Data& data, ObjectType objectType)
    : BaseNoteImpl(context, song, notifier, undoManager, track, stave, tick, -1, channel, objectType, status,
                   ObjectAttributes{}, 0, 0, 0, 0, 0, Links{}, false),
      m_data(data) {}

// Builds an event that has no place yet: no track, no stave, tick -1 and no data bytes.
EventImpl::EventImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                     IUndoManager* undoManager, ObjectType objectType, std::uint8_t status)
    : EventImpl(context, song, notifier, undoManager, nullptr, nullptr, -1, kTrackChannel, status, Data{},
                objectType) {}

// Equal bytes return early, so setting the same data again sends no notice.
void EventImpl::SetData(const Data& data) {
  if (!IsTrackEditable() || data == m_data) {
    return;
  }
  m_data = data;
  NotifyChanged();
}

// The value 10 gives "0x0A" in hex, padded to two digits, and "10" otherwise.
std::string EventImpl::FormatByte(bool hex, std::uint8_t value) {
  return hex ? fmt::format("0x{:02X}", value) : fmt::format("{}", value);
}

bool EventImpl::ShouldShow(graphics::OutputDeviceType device, ObjectType objectType, int midiEvents,
                           std::uint8_t firstByte) {
  if (device != graphics::OutputDeviceType::Screen) {
    return false;
  }
  // Objects of another type have no first byte to match, so they appear only when the setting is
  // above 127, which shows everything.
  if (objectType != ObjectType::Event) {
    return midiEvents > 127;
  }
  if (midiEvents < 0) {
    return false;
  }
  // A setting from 0 to 127 picks out one kind of event: 7 shows those whose first byte is 7 and
  // hides one with 10.
  return midiEvents > 127 || midiEvents == firstByte;
}

void EventImpl::SetPitch(NotePitch /*pitch*/) {}

void EventImpl::SetPitchAndAccidental(NotePitch /*pitch*/, Accidental /*accidental*/) {}

geom::Rect<int> EventImpl::GetExtents() const {
  const int gap = FrameLineGap(GetContext());
  return {-2 * gap, -2 * gap, 2 * gap, 2 * gap};
}

PropertyMap EventImpl::GetProperties() const {
  PropertyMap properties = BaseNoteImpl::GetProperties();
  if (!m_data.empty()) {
    // The bytes are written in decimal with spaces between, such as "7 100". An event without
    // bytes gets no entry.
    properties.emplace("data", fmt::format("{}", fmt::join(m_data, " ")));
  }
  return properties;
}

void EventImpl::BuildUndoObject() { TakeUndoCopy(); }

IPersistable& EventImpl::CopyFrom(const IPersistable& other) {
  // The class is checked, and the bytes copied, before the note base copies
  // its fields and publishes the change.
  const auto& source = dynamic_cast<const EventImpl&>(other);
  if (&source != this) {
    m_data = source.m_data;
  }
  return BaseNoteImpl::CopyFrom(other);
}

void EventImpl::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
