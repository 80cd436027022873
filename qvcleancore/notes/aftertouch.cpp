#include "qvcleancore/notes/aftertouch.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "qvcleancore/values/text_parsing.h"

namespace qv {

AfterTouch::AfterTouch(Tick tick, std::int32_t pressure) : m_tick(tick), m_pressure(pressure) {}

ListType AfterTouch::GetListType() const { return ListType::None; }

int AfterTouch::GetClassId() const { return kClassId; }

ObjectType AfterTouch::GetObjectType() const { return ObjectType::AfterTouch; }

std::string AfterTouch::GetTypeName() const { return "aftertouch"; }

std::string AfterTouch::GetDisplayName() const { return "Aftertouch"; }

std::uint64_t AfterTouch::hashValue() const { return static_cast<std::uint32_t>(m_id); }

bool AfterTouch::IsSameObject(const IPersistable& other) const { return other.GetId() == m_id; }

std::uint64_t AfterTouch::GetId() const { return m_id; }

void AfterTouch::SetId(std::uint64_t id) { m_id = id; }

std::int64_t AfterTouch::GetLastOpCount() const { return m_lastOpCount; }

void AfterTouch::NotifyRemoved() const {}

PropertyMap AfterTouch::GetProperties() const {
  PropertyMap properties;
  properties["id"] = std::to_string(m_id);
  properties["m_tick"] = std::to_string(m_tick);
  properties["m_pressure"] = std::to_string(m_pressure);
  return properties;
}

bool AfterTouch::IsLastOpCount(int operationNumber) const {
  return m_lastOpCount == static_cast<std::int64_t>(operationNumber);
}

std::pair<std::string, std::string> AfterTouch::ToProperty(const AfterTouch& sample) {
  return {std::to_string(sample.m_tick), std::to_string(sample.m_pressure)};
}

namespace {

// A hexadecimal number as the standard conversions read it (leading white
// space, a sign and a 0x prefix accepted, stopping at the first character
// that is not a hexadecimal digit), held to 32 bits on every platform:
// std::stol would read 64 bits where long is 64-bit.
std::int32_t ReadHex32(const std::string& text) {
  const long long value = std::stoll(text, nullptr, 16);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    throw std::out_of_range("hexadecimal number out of range: \"" + text + "\"");
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

void AppendAfterTouchFromToken(std::string_view token, AfterTouchList& list) {
  const std::string text(token);
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    // Read only so that a token which is no number fails the whole text.
    static_cast<void>(ReadHex32(text));
    return;
  }
  const Tick tick = ReadHex32(text.substr(0, colon));
  const std::int32_t pressure = ReadHex32(text.substr(colon + 1));
  list.emplace_back(tick, pressure & 0xFF);
}

AfterTouchList ParseAfterTouchList(std::string_view text) {
  AfterTouchList list;
  for (const std::string_view token : SplitString(text, " \t, ;-")) {
    AppendAfterTouchFromToken(token, list);
  }
  return list;
}

std::string AfterTouchListToText(const AfterTouchList& list) {
  std::string text;
  for (const AfterTouch& sample : list) {
    text += fmt::format("{:04X}:{:02X} ", sample.GetTick(), sample.GetPressure());
  }
  return text;
}

}  // namespace qv
