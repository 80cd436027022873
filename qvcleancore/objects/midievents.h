#pragma once

// The four MIDI event objects of a score:
// - Event, a control change (status 0xB0): data byte 0 the controller
//   number, data byte 1 its value;
// - ChannelPressure (0xD0): data byte 0 the pressure (an editor may add a
//   second byte, which is never sent);
// - PitchWheel (0xE0): the least and the most significant 7 bits of the
//   wheel position, kept as two bytes;
// - SysEx: the bytes after 0xF0, normally ending with 0xF7; its status byte
//   (0xF0, or 0xA0 from native documents) and channel take no part in the
//   message.
// None adds a field. MidiEventKind<Derived> answers the constants from
// Derived's kObjectType, kClassId, kTypeName, kDisplayName, kDisplayType and
// kCharCode.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "qvcleancore/objects/midieventimpl.h"

namespace qv {

template <typename Derived>
class MidiEventKind : public EventImpl {
 public:
  // An event at a placement with its message; the data bytes are copied.
  MidiEventKind(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                IUndoManager* undoManager, const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                Tick tick, std::uint8_t channel, std::uint8_t status, const Data& data)
      : EventImpl(context, song, notifier, undoManager, track, stave, tick, channel, status, data,
                  Derived::kObjectType) {}
  // The palette's template event: no placement (tick -1), channel 255, no
  // data bytes.
  MidiEventKind(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                IUndoManager* undoManager, std::uint8_t status)
      : EventImpl(context, song, notifier, undoManager, Derived::kObjectType, status) {}

  int GetClassId() const override { return Derived::kClassId; }
  std::string GetTypeName() const override { return std::string(Derived::kTypeName); }
  std::string GetDisplayName() const override { return std::string(Derived::kDisplayName); }
  DisplayObjectType GetDisplayType() const override { return Derived::kDisplayType; }
  int GetCharCode() const override { return Derived::kCharCode; }

  std::shared_ptr<IUndoable> Clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
  using EventImpl::Clone;

 protected:
  MidiEventKind(const MidiEventKind& other) = default;

  // The copy for another placement, once the song was found alive.
  std::shared_ptr<EventImpl> MakeCopyAt(const std::shared_ptr<ISong>& song, const std::shared_ptr<ITrack>& track,
                                        const std::shared_ptr<IStave>& stave, Tick tick) const {
    return std::make_shared<Derived>(GetContext(), song, GetNotifier(), GetUndoManager(), track, stave, tick,
                                     GetChannel(), GetStatus(), GetData());
  }
};

class Event final : public MidiEventKind<Event> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::Event;
  static constexpr int kClassId = 278;
  static constexpr std::string_view kTypeName = "Event";
  static constexpr std::string_view kDisplayName = "Event";
  static constexpr DisplayObjectType kDisplayType = DisplayObjectType::MidiEvent;
  static constexpr int kCharCode = 58;  // "midievent"
  static constexpr std::uint8_t kStatus = 0xB0;

  using MidiEventKind::MidiEventKind;
  std::shared_ptr<EventImpl> Clone(const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                                   Tick tick) const override;
  using MidiEventKind::Clone;
};

class ChannelPressure final : public MidiEventKind<ChannelPressure> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::ChannelPressure;
  static constexpr int kClassId = 270;
  static constexpr std::string_view kTypeName = "ChannelPressure";
  static constexpr std::string_view kDisplayName = "Channel Pressure";
  static constexpr DisplayObjectType kDisplayType = DisplayObjectType::ChannelPressure;
  static constexpr int kCharCode = 60;  // "channelpressure"
  static constexpr std::uint8_t kStatus = 0xD0;

  using MidiEventKind::MidiEventKind;
  std::shared_ptr<EventImpl> Clone(const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                                   Tick tick) const override;
  using MidiEventKind::Clone;
};

class PitchWheel final : public MidiEventKind<PitchWheel> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::PitchWheel;
  static constexpr int kClassId = 309;
  static constexpr std::string_view kTypeName = "PitchWheel";
  static constexpr std::string_view kDisplayName = "Pitch Wheel";
  static constexpr DisplayObjectType kDisplayType = DisplayObjectType::PitchWheel;
  static constexpr int kCharCode = 59;  // "pitchwheel"
  static constexpr std::uint8_t kStatus = 0xE0;

  using MidiEventKind::MidiEventKind;
  std::shared_ptr<EventImpl> Clone(const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                                   Tick tick) const override;
  using MidiEventKind::Clone;
};

class SysEx final : public MidiEventKind<SysEx> {
 public:
  static constexpr ObjectType kObjectType = ObjectType::SysEx;
  static constexpr int kClassId = 333;
  static constexpr std::string_view kTypeName = "SysEx";
  static constexpr std::string_view kDisplayName = "System Exclusive";
  static constexpr DisplayObjectType kDisplayType = DisplayObjectType::SysEx;
  static constexpr int kCharCode = 61;  // "sysex"
  static constexpr std::uint8_t kStatus = 0xF0;

  using MidiEventKind::MidiEventKind;
  std::shared_ptr<EventImpl> Clone(const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                                   Tick tick) const override;
  using MidiEventKind::Clone;
};

}  // namespace qv
