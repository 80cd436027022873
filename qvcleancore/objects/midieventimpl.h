#pragma once

// The common base of the MIDI event objects of a score (control change,
// channel pressure, pitch wheel, system exclusive). An event stands on a
// stave at a tick and carries one MIDI message: the status byte (channel
// nibble clear) and the channel, kept by the note base and set only by the
// constructors, and the data bytes that follow the status byte. An event has
// no pitch: its pitch stays -1 whatever is asked of it.
//
// Only the kinds (midievents.h) are made; each answers its class id, names,
// display type and glyph, and makes copies of itself for another placement.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/notes/basenoteimpl.h"

namespace qv {

class EventImpl : public BaseNoteImpl {
 public:
  using Data = std::vector<std::uint8_t>;

  ~EventImpl() override = default;

  // The data bytes in message order.
  const Data& GetData() const { return m_data; }
  // Replaces the data bytes: nothing when the track refuses changes or the
  // bytes are the same; otherwise a change notice. It takes no undo copy:
  // the event editors take it before they apply a dialog.
  void SetData(const Data& data);

  // "0x" and two upper-case hexadecimal digits ("0x0A") with hex, the
  // decimal number ("10") without.
  static std::string FormatByte(bool hex, std::uint8_t value);
  // Whether an event with at least one data byte is drawn: never on a
  // printer or metafile; a generic event (object type 6) when the
  // "Display.MidiEvents" value is above 127, or equals its first data byte
  // (the controller number); every other kind only when the value is above
  // 127. A negative value shows none.
  static bool ShouldShow(graphics::OutputDeviceType device, ObjectType objectType, int midiEvents,
                         std::uint8_t firstByte);

  // The kind's class id, on every face (the note base leaves it open on
  // both the score-object and the connector face).
  int GetClassId() const override = 0;

  // A new event of the same kind with the same message (status, channel,
  // data bytes) at another placement, everything else as in a new object;
  // not filed. Empty, and "attempting to lock song" logged, when the song has
  // gone.
  virtual std::shared_ptr<EventImpl> Clone(const std::shared_ptr<ITrack>& track,
                                           const std::shared_ptr<IStave>& stave, Tick tick) const = 0;
  using MusicObjectBase::Clone;
  // The type of the kind's display object.
  virtual DisplayObjectType GetDisplayType() const = 0;
  // The symbol id of the kind's glyph in the font symbol map.
  virtual int GetCharCode() const = 0;

  // An event has no pitch: these do nothing (no undo copy, no notice), so a
  // transposition leaves the pitch at -1 and the accidental as it was.
  void SetPitch(NotePitch pitch) override;
  void SetPitchAndAccidental(NotePitch pitch, Accidental accidental) override;
  using BaseNoteImpl::SetPitch;

  int GetCategory() const override { return 4; }
  bool IsMidiObject() const override { return true; }
  // MidiEvent for every kind (the kind's own type is GetDisplayType).
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::MidiEvent; }
  // (-2g, -2g, 2g, 2g) for the context's line gap g.
  geom::Rect<int> GetExtents() const override;
  // The common entries and, when there are data bytes, "data": every byte in
  // decimal, in order, separated by single spaces ("7 100").
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  // Copies the data bytes and the note base's fields from another event,
  // then publishes the change; std::bad_cast (nothing copied, nothing
  // published) for any other object.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Puts the saved event back, re-filing it in the song's list when its tick
  // or track changes; logs "unable to lock song." and changes nothing when
  // the song has gone. A copy of another kind is not copied. Either way the
  // last-copy number becomes the operation number minus 1.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 protected:
  // An event at a placement with its message; the data bytes are copied.
  EventImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
            const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, Tick tick,
            std::uint8_t channel, std::uint8_t status, const Data& data, ObjectType objectType);
  // A template event of the palette: no track or stave, tick -1, the track's
  // channel (255), no data bytes.
  EventImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
            ObjectType objectType, std::uint8_t status);
  EventImpl(const EventImpl& other) = default;

 private:
  Data m_data;
};

}  // namespace qv
