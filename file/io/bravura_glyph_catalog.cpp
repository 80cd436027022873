#include "file/io/bravura_glyph_catalog.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <limits>
#include <sstream>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/file_text.h"

namespace qv::io {
namespace {

using Json = nlohmann::json;

constexpr std::uint64_t kHighestCodepoint = 0x10FFFF;

// The library's own complaint about a value of the wrong type.
[[noreturn]] void ThrowWrongGlyphType(const char* expected, const Json& value) {
  throw Json::type_error::create(302, fmt::format("type must be {}, but is {}", expected, value.type_name()), &value);
}

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A code point written as text: an optional "U+" or "u+", then a hexadecimal
// number as the C library reads one (white space before it, a sign and "0x"
// allowed), with nothing after it.
Expected<std::uint32_t> ParseCodepointText(const std::string& written) {
  std::string digits = written;
  if (digits.size() >= 2 && (digits[0] == 'U' || digits[0] == 'u') && digits[1] == '+') {
    digits.erase(0, 2);
  }
  const Error invalid("Bravura catalog: invalid codepoint");
  const char* begin = digits.c_str();
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(begin, &end, 16);
  // A NUL inside the text stops the conversion early: that is something
  // left after the number.
  if (end == begin || end != begin + digits.size()) {
    return Fail(invalid);
  }
  // The C library wraps a negative number around; any of them but zero
  // lies beyond the last code point.
  std::size_t first = 0;
  while (first < digits.size() && IsCSpace(digits[first])) {
    ++first;
  }
  const bool negative = first < digits.size() && digits[first] == '-';
  if (errno == ERANGE || value > kHighestCodepoint || (negative && value != 0)) {
    return Fail(invalid);
  }
  return static_cast<std::uint32_t>(value);
}

Expected<std::uint32_t> ParseCodepoint(const Json& value) {
  std::uint32_t codepoint = 0;
  if (value.is_string()) {
    Expected<std::uint32_t> parsed = ParseCodepointText(value.get_ref<const std::string&>());
    if (!parsed) {
      return parsed;
    }
    codepoint = *parsed;
  } else if (value.is_number_integer()) {  // signed or unsigned
    const bool negative = !value.is_number_unsigned() && value.get<std::int64_t>() < 0;
    if (negative || value.get<std::uint64_t>() > kHighestCodepoint) {
      return Fail(Error("Bravura catalog: codepoint out of range"));
    }
    codepoint = static_cast<std::uint32_t>(value.get<std::uint64_t>());
  } else {
    return Fail(Error("Bravura catalog: codepoint is not a number or string"));
  }
  if (codepoint >= 0xD800 && codepoint <= 0xDFFF) {
    return Fail(Error("Bravura catalog: codepoint is a surrogate"));
  }
  return codepoint;
}

// A number or boolean as a float. A value beyond the float range has no
// float to become: an Error rather than a conversion the language leaves
// undefined.
Expected<float> ReadFloat(const Json& value) {
  if (value.is_boolean()) {
    return value.get<bool>() ? 1.0f : 0.0f;
  }
  if (!value.is_number()) {
    ThrowWrongGlyphType("number", value);
  }
  const double number = value.get<double>();
  if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    return Fail(Error("Bravura catalog: number out of range"));
  }
  return static_cast<float>(number);
}

Expected<std::vector<BravuraGlyph>> ReadGlyphs(const Json& glyphs) {
  std::vector<BravuraGlyph> list;
  list.reserve(glyphs.size());
  for (const Json& element : glyphs) {
    if (!element.is_object()) {
      continue;
    }
    BravuraGlyph glyph;
    glyph.name = element.value("name", std::string());
    if (glyph.name.empty()) {
      continue;
    }
    Expected<std::uint32_t> codepoint = ParseCodepoint(element.at("codepoint"));
    if (!codepoint) {
      return Fail(codepoint.error());
    }
    glyph.codepoint = *codepoint;
    glyph.description = element.value("description", glyph.name);
    glyph.category = element.value("category", std::string("Other"));
    if (const auto advance = element.find("advance"); advance != element.end()) {
      Expected<float> width = ReadFloat(*advance);
      if (!width) {
        return Fail(width.error());
      }
      glyph.advance = *width;
    }
    if (const auto bbox = element.find("bbox"); bbox != element.end() && bbox->is_array() && bbox->size() == 4) {
      for (std::size_t i = 0; i < 4; ++i) {
        Expected<float> corner = ReadFloat((*bbox)[i]);
        if (!corner) {
          return Fail(corner.error());
        }
        glyph.bbox[i] = *corner;
      }
    }
    list.push_back(std::move(glyph));
  }
  return list;
}

}  // namespace

Expected<std::vector<BravuraGlyph>> BravuraGlyphCatalog::Load(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) {
    return Fail(Error("Bravura catalog file not found"));
  }
  std::string text;
  try {
    text = ReadFileToString(path);
  } catch (const std::exception& error) {
    return Fail(Error(error.what()));
  }
  std::istringstream input(std::move(text));
  return BravuraGlyphCatalog(input).ParseFile();
}

Expected<std::vector<BravuraGlyph>> BravuraGlyphCatalog::ParseFile() const {
  // A stream that fails part-way is the catalog's error, never an exception
  // and never a catalog made of what was read.
  std::string text;
  try {
    text = ReadStreamToString(m_input);
  } catch (const std::exception& error) {
    return Fail(Error(std::string("Bravura catalog cannot be read: ") + error.what()));
  }
  try {
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    const Json& glyphs = root.at("glyphs");
    if (!glyphs.is_array()) {
      return Fail(Error("Bravura catalog: `glyphs` is not an array"));
    }
    return ReadGlyphs(glyphs);
  } catch (const Json::exception& error) {
    return Fail(Error(error.what()));
  }
}

}  // namespace qv::io
