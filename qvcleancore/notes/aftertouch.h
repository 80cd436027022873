#pragma once

// One polyphonic key-pressure sample of a note: a tick offset from the
// note's start and a pressure. A small value held by value in the note's
// list; it is persistable (for the property list and the writers) but no
// score object: it has no song, track or stave and is never in a song list.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class AfterTouch final : public IPersistable {
 public:
  static constexpr int kClassId = 257;

  // Id 0 and last operation count 0.
  AfterTouch(Tick tick, std::int32_t pressure);
  AfterTouch(const AfterTouch&) = default;
  AfterTouch& operator=(const AfterTouch&) = default;
  ~AfterTouch() override = default;

  ListType GetListType() const override;  // ListType::None
  int GetClassId() const override;
  ObjectType GetObjectType() const override;  // ObjectType::AfterTouch
  std::string GetTypeName() const override;     // "aftertouch"
  std::string GetDisplayName() const override;  // "Aftertouch"
  // The low 32 bits of the id.
  std::uint64_t hashValue() const override;
  bool IsSameObject(const IPersistable& other) const override;
  std::uint64_t GetId() const override;
  void SetId(std::uint64_t id) override;
  std::int64_t GetLastOpCount() const override;
  // Does nothing: a sample is never published on its own.
  void NotifyRemoved() const override;
  // "id", "m_tick" and "m_pressure", each in decimal.
  PropertyMap GetProperties() const override;
  bool IsLastOpCount(int operationNumber) const override;

  Tick GetTick() const { return m_tick; }
  std::int32_t GetPressure() const { return m_pressure; }

  // The note's property entry of a sample: (tick, pressure), both decimal.
  static std::pair<std::string, std::string> ToProperty(const AfterTouch& sample);

 private:
  std::uint64_t m_id = 0;
  std::int64_t m_lastOpCount = 0;
  Tick m_tick = 0;
  std::int32_t m_pressure = 0;
};

using AfterTouchList = std::vector<AfterTouch>;

// Reads the note editor's text form: tokens split at any of " \t,;-" (empty
// tokens dropped); a token "tick:pressure" (both hexadecimal, pressure kept
// to its low 8 bits) makes a sample, a token without a colon is read as a
// hexadecimal number and dropped. Throws std::invalid_argument or
// std::out_of_range for a part that is not a hexadecimal number or does not
// fit; nothing of the text is returned then.
AfterTouchList ParseAfterTouchList(std::string_view text);

// Reads one token as above and appends its sample, if any, to the list.
// Throws as ParseAfterTouchList; the list is unchanged then.
void AppendAfterTouchFromToken(std::string_view token, AfterTouchList& list);

// The note editor's text form: "{:04X}:{:02X} " per sample, in list order.
std::string AfterTouchListToText(const AfterTouchList& list);

}  // namespace qv
