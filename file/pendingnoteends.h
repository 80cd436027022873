#pragma once

// The messages that the standard MIDI file writer holds back while it walks a
// track: the note-off of every note it has switched on (NoteEnd) and one
// polyphonic key-pressure message for every after-touch sample of a note
// (TempAfterTouch). Each is due at its own song time; the writer keeps them
// in its chunk state and writes them, in time order, before the first object
// that comes at or after that time, and all that remain before the end of
// the chunk.
//
// They answer the persistable face like score objects (class id 260, type
// name "BaseEndNote", list type None) but never enter a song. The stave
// number and context come from BaseEndNote; the writer makes them without a
// context.

#include <cstdint>
#include <string>

#include "qvcleancore/midi/base_end_note.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class PendingEndNote : public BaseEndNote, public IPersistable {
 public:
  static constexpr int kClassId = 260;

  struct Values {
    Tick time = 0;
    // The MIDI key the message addresses (0 to 127).
    std::int32_t pitch = 0;
    // Already resolved: 0 to 15.
    std::uint8_t channel = 0;
    // The note's own accidental code (1 none).
    std::int32_t accidental = 1;
    // The note's velocity; 0 for after-touch.
    std::int32_t velocity = 0;
    std::int32_t staveNumber = 0;
  };

  ~PendingEndNote() override = default;

  // IPersistable.
  ListType GetListType() const override { return ListType::None; }
  int GetClassId() const override { return kClassId; }
  ObjectType GetObjectType() const override { return m_type; }
  std::string GetTypeName() const override { return "BaseEndNote"; }
  // pitch + time * 200 + 100 in unsigned 32-bit arithmetic.
  std::uint64_t hashValue() const override;
  bool IsSameObject(const IPersistable& other) const override { return other.GetId() == m_id; }
  std::uint64_t GetId() const override { return m_id; }
  void SetId(std::uint64_t id) override { m_id = id; }
  std::int64_t GetLastOpCount() const override { return m_lastOpCount; }
  // Nothing: a pending message is never published.
  void NotifyRemoved() const override {}
  bool IsLastOpCount(int operationNumber) const override { return operationNumber == m_lastOpCount; }

  Tick GetTime() const { return m_values.time; }
  std::int32_t GetPitch() const { return m_values.pitch; }
  std::uint8_t GetChannel() const { return m_values.channel; }
  std::int32_t GetAccidental() const { return m_values.accidental; }
  std::int32_t GetVelocity() const { return m_values.velocity; }

 protected:
  PendingEndNote(ObjectType type, const Values& values);

 private:
  std::uint64_t m_id = 0;
  std::int64_t m_lastOpCount = 0;
  Values m_values;
  ObjectType m_type;
};

// A note-off: 80 + channel, the key, the note's velocity held to 1..127.
class NoteEnd final : public PendingEndNote {
 public:
  explicit NoteEnd(const Values& values) : PendingEndNote(ObjectType::EndNote, values) {}

  std::string GetDisplayName() const override { return "Note End"; }
  // Empty.
  PropertyMap GetProperties() const override { return {}; }
};

// A polyphonic key pressure: A0 + channel, the key, the pressure. Its
// velocity and stave number are 0.
class TempAfterTouch final : public PendingEndNote {
 public:
  TempAfterTouch(const Values& values, std::uint8_t pressure)
      : PendingEndNote(ObjectType::AfterTouch, values), m_pressure(pressure) {}

  std::string GetDisplayName() const override { return "Temp AfterTouch"; }
  // Empty.
  PropertyMap GetProperties() const override { return {}; }

  std::uint8_t GetPressure() const { return m_pressure; }

 private:
  std::uint8_t m_pressure;
};

}  // namespace qv
