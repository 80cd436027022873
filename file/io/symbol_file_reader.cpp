#include "file/io/symbol_file_reader.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/file_text.h"
#include "qvcleancore/symbols/unicode_text.h"

namespace qv::io {
namespace {

using Json = nlohmann::json;

constexpr double kLowestInt32 = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kHighestInt32 = static_cast<double>(std::numeric_limits<std::int32_t>::max());

// The library's own complaint about a value of the wrong type, for the types
// it would convert without one (a boolean read as a number).
[[noreturn]] void ThrowWrongType(const char* expected, const Json& value) {
  throw Json::type_error::create(302, fmt::format("type must be {}, but is {}", expected, value.type_name()), &value);
}

// An integer member as a 32-bit number; nothing when it does not fit.
std::optional<std::int32_t> IntegerToInt32(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
  }
  const auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(number);
}

// A whole double (already cut or rounded) as a 32-bit number; nothing when
// it does not fit.
std::optional<std::int32_t> WholeToInt32(double whole) {
  if (!(whole >= kLowestInt32 && whole <= kHighestInt32)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(whole);
}

// "pointSize": integers as they are, other numbers cut toward zero, true 1,
// false 0.
std::optional<std::int32_t> ReadPointSize(const Json& value) {
  if (value.is_boolean()) {
    return value.get<bool>() ? 1 : 0;
  }
  if (!value.is_number()) {
    ThrowWrongType("number", value);
  }
  if (value.is_number_float()) {
    return WholeToInt32(std::trunc(value.get<double>()));
  }
  return IntegerToInt32(value);
}

// "xOffset" and "yOffset": numbers only, rounded half away from zero.
std::optional<std::int32_t> ReadOffset(const Json& value) {
  if (!value.is_number()) {
    ThrowWrongType("number", value);
  }
  if (value.is_number_float()) {
    return WholeToInt32(std::round(value.get<double>()));
  }
  return IntegerToInt32(value);
}

// A numeric "string": the low 16 bits of the rounded number, as one code
// unit. fmod is exact for every double, so huge and negative numbers keep
// their true low bits.
char16_t NumberToCodeUnit(const Json& value) {
  if (value.is_number_unsigned()) {
    return static_cast<char16_t>(value.get<std::uint64_t>() & 0xFFFFu);
  }
  if (value.is_number_integer()) {
    return static_cast<char16_t>(static_cast<std::uint64_t>(value.get<std::int64_t>()) & 0xFFFFu);
  }
  double low = std::fmod(std::round(value.get<double>()), 65536.0);
  if (low < 0) {
    low += 65536.0;
  }
  return static_cast<char16_t>(static_cast<std::uint32_t>(low));
}

// One entry, or nothing when a member is missing. Throws the library's
// exceptions for a member of the wrong type; returns an Error for a value it
// cannot take.
Expected<std::optional<SymbolDefinition>> ReadEntry(const Json& entry) {
  using Absent = std::optional<SymbolDefinition>;
  if (!entry.is_object()) {
    return Absent();
  }
  const auto name = entry.find("name");
  if (name == entry.end()) {
    return Absent();
  }
  std::string title = name->get<std::string>();
  const auto font = entry.find("font");
  if (font == entry.end()) {
    return Absent();
  }
  std::string fontName = font->get<std::string>();

  const auto size = entry.find("pointSize");
  if (size == entry.end()) {
    return Absent();
  }
  const std::optional<std::int32_t> pointSize = ReadPointSize(*size);
  if (!pointSize) {
    return Fail(Error(fmt::format("symbol '{}': pointSize {} is out of range", title, size->dump())));
  }

  const auto string = entry.find("string");
  if (string == entry.end()) {
    return Absent();
  }
  std::u16string text;
  if (string->is_string()) {
    std::optional<std::u16string> converted = Utf8ToUtf16(string->get_ref<const std::string&>());
    if (!converted) {
      return Fail(Error(fmt::format("symbol '{}': its string is not valid UTF-8", title)));
    }
    text = std::move(*converted);
  } else if (string->is_number()) {
    text.assign(1, NumberToCodeUnit(*string));
  } else {
    ThrowWrongType("string", *string);
  }

  std::int32_t offsets[2] = {0, 0};
  const char* const offsetNames[2] = {"xOffset", "yOffset"};
  for (int i = 0; i < 2; ++i) {
    const auto member = entry.find(offsetNames[i]);
    if (member == entry.end()) {
      return Absent();
    }
    const std::optional<std::int32_t> offset = ReadOffset(*member);
    if (!offset) {
      return Fail(Error(fmt::format("symbol '{}': {} {} is out of range", title, offsetNames[i], member->dump())));
    }
    offsets[i] = *offset;
  }
  return Absent(SymbolDefinition(std::move(title), std::move(fontName), *pointSize, std::move(text),
                                 SymbolDefinition::Offset{offsets[0], offsets[1]}));
}

Expected<SymbolDefinitionList> ReadEntries(const Json& entries) {
  SymbolDefinitionList list;
  // An object's members come in name order: the library keeps them sorted.
  // A single value or null holds no entries.
  if (!entries.is_array() && !entries.is_object()) {
    return list;
  }
  for (const Json& entry : entries) {
    Expected<std::optional<SymbolDefinition>> definition = ReadEntry(entry);
    if (!definition) {
      return Fail(definition.error());
    }
    if (definition->has_value()) {
      list.push_back(std::make_shared<SymbolDefinition>(std::move(**definition)));
    }
  }
  return list;
}

}  // namespace

Expected<SymbolDefinitionList> SymbolFileReader::ParseFile() const {
  std::string text;
  try {
    text = ReadStreamToString(m_input);
  } catch (const std::exception& error) {
    return Fail(Error(std::string("the symbol map could not be read: ") + error.what()));
  }
  try {
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    if (root.is_null() || (root.is_object() && !root.contains("quillotoneSymbolMap"))) {
      return SymbolDefinitionList();
    }
    // Any other root has no members: at() says so in the library's words.
    return ReadEntries(root.at("quillotoneSymbolMap"));
  } catch (const Json::exception& error) {
    return Fail(Error(error.what()));
  }
}

}  // namespace qv::io
