/*
 * Holds the settings as one TOML document in memory and reads and writes entries by dotted keys
 * such as "a.b.c". Getters look an entry up with FindNode and as a rule give the caller's default
 * when it is absent or of another type; setters go through StoreAt, which makes the tables on the
 * way. Load and MigrateFromInfoFile replace the whole document. Setters change memory alone, so a
 * change reaches a stream only when Save is called.
 */
#include "qvcleancore/settings/config.h"

#include <cmath>
#include <exception>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <utility>

#include "common/file_text.h"
#include "common/log.h"
#include "common/utf8.h"
#include "qvcleancore/settings/infomigration.h"
#include "qvcleancore/settings/nesting_depth.h"

namespace qv {

namespace {

constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";
constexpr std::string_view kIndeterminate = "indeterminate";

// Integers that a double holds exactly: +-2^53.
constexpr std::int64_t kLargestExactDouble = 9007199254740992;

// The key's segments: one more than it has dots; none for an empty key.
std::vector<std::string_view> SplitKey(std::string_view key) {
  std::vector<std::string_view> segments;
  if (key.empty()) {
    return segments;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = key.find('.', start);
    // The last segment is pushed even when it is empty: "a.b" gives "a" and "b", "a." gives "a"
    // and an empty one. StoreAt relies on the last segment being the entry's name.
    if (dot == std::string_view::npos) {
      segments.push_back(key.substr(start));
      return segments;
    }
    segments.push_back(key.substr(start, dot - start));
    start = dot + 1;
  }
}

// A float is whole when it is finite and equal to its truncation to 64 bits.
// Outside the 64-bit range the truncation itself would be undefined, and no
// caller's range reaches there, so such a float is not whole.
std::optional<std::int64_t> WholeFloat(double value) {
  // The limits are -2^63 and 2^63. The lower one fits in 64 bits and is let through; the upper one
  // is one more than the largest integer, hence the >=.
  if (!std::isfinite(value) || value < -9223372036854775808.0 || value >= 9223372036854775808.0) {
    return std::nullopt;
  }
  const auto truncated = static_cast<std::int64_t>(value);
  // 3.0 truncates to 3 and compares equal; 2.5 truncates to 2 and is turned down rather than
  // rounded.
  if (static_cast<double>(truncated) != value) {
    return std::nullopt;
  }
  return truncated;
}

// What the integer getters accept: an integer, a whole float, a boolean as 0
// or 1.
std::optional<std::int64_t> WholeNumber(const toml::node* node) {
  if (node == nullptr) {
    return std::nullopt;
  }
  if (const auto* integer = node->as_integer()) {
    return integer->get();
  }
  if (const auto* floating = node->as_floating_point()) {
    return WholeFloat(floating->get());
  }
  if (const auto* boolean = node->as_boolean()) {
    return boolean->get() ? 1 : 0;
  }
  return std::nullopt;
}

template <typename T>
T InRangeOr(std::optional<std::int64_t> number, T defaultValue) {
  // A number outside T's range gives the default and is not clamped or wrapped: for an 8-bit
  // unsigned T, 255 is returned, while 256 and -1 both give the default.
  if (number.has_value() && std::in_range<T>(*number)) {
    return static_cast<T>(*number);
  }
  return defaultValue;
}

// An entry as the settings file spells it, near enough for a warning: text
// in double quotes as it reads, a table, which spans lines there, as "{...}".
std::string StoredText(const toml::node& node) {
  if (node.is_table()) {
    return "{...}";
  }
  if (const auto* text = node.as_string()) {
    return "\"" + text->get() + "\"";
  }
  std::ostringstream out;
  node.visit([&out](const auto& value) { out << value; });
  return out.str();
}

std::string_view TriStateText(std::optional<bool> value) {
  if (!value.has_value()) {
    return kIndeterminate;
  }
  return *value ? kTrue : kFalse;
}

}  // namespace

std::shared_ptr<Config> Config::Create() { return std::make_shared<Config>(); }

Result<void, std::string> Config::Load(std::istream& in) {
  // A stream that cannot be read is an error: parsing what little it gave
  // would replace every setting by its default.
  if (!in) {
    return MakeUnexpected(std::string("the settings could not be read"));
  }
  try {
    const std::string text = ReadStreamToString(in);
    // The text is parsed into a local table, so a failure here leaves the settings already in the
    // store untouched.
    toml::table parsed = ParseTomlWithinDepth(text, "settings");
    // A key the writer cannot write back would make the next save unreadable.
    std::vector<std::string> dropped;
    RemoveUnwritableKeys(parsed, dropped);
    for (const std::string& key : dropped) {
      QV_LOG_WARN("setting {} cannot be stored in the settings file and is left out", key);
    }
    // Replaces the whole document and merges nothing: a setting absent from the loaded text is
    // gone from the store and reads as its default.
    m_document = std::move(parsed);
    return {};
  } catch (const toml::parse_error& error) {
    // toml::parse_error is itself a std::exception, so this handler has to stand before the
    // general one to be reached.
    return MakeUnexpected(std::string(error.description()));
  } catch (const std::exception& error) {
    return MakeUnexpected(std::string(error.what()));
  }
}

void Config::Save(std::ostream& out) const {
  // The writer returns the keys it left out. They are only reported here: Save is const, so the
  // document in memory still has them.
  for (const std::string& key : WriteTomlDocument(out, m_document)) {
    QV_LOG_WARN("setting {} cannot be stored in the settings file and is left out", key);
  }
}

// Walks the document one segment at a time. The result is null when a segment is missing or when a
// value that is not a table stands in the way, as for "a.b" when "a" is a number. An empty key has
// no segments and gives the root table, which the typed getters turn into their default. The
// pointer refers into the document, so it must not be kept across a setter or Load.
const toml::node* Config::FindNode(const std::string& key) const {
  const toml::node* node = &m_document;
  for (const std::string_view segment : SplitKey(key)) {
    const toml::table* table = node->as_table();
    if (table == nullptr) {
      return nullptr;
    }
    node = table->get(segment);
    if (node == nullptr) {
      return nullptr;
    }
  }
  return node;
}

// Stores the value under the last segment, making missing tables on the way, so "a.b.c" in an
// empty document creates "a" and "b" first. An empty key stores nothing. Whatever stood at the key
// is replaced, whatever its type, including a table with all its entries.
template <typename T>
void Config::StoreAt(const std::string& key, T&& value) {
  const auto segments = SplitKey(key);
  if (segments.empty()) {
    return;
  }
  toml::table* table = &m_document;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    toml::node* node = table->get(segments[i]);
    // A plain value in the place of a table gives way to an empty table: with "a" set to 5,
    // storing "a.b" drops the 5.
    if (node == nullptr || !node->is_table()) {
      node = &table->insert_or_assign(segments[i], toml::table{}).first->second;
    }
    table = node->as_table();
  }
  table->insert_or_assign(segments.back(), std::forward<T>(value));
}

std::vector<std::string> Config::GetStringList(const std::string& key,
                                               const std::vector<std::string>& defaultValue) const {
  const toml::node* node = FindNode(key);
  const toml::array* array = node != nullptr ? node->as_array() : nullptr;
  // Only a missing entry or one that is not an array gives the default. An empty array gives an
  // empty list, so a list the user emptied stays empty.
  if (array == nullptr) {
    return defaultValue;
  }
  std::vector<std::string> strings;
  for (const toml::node& element : *array) {
    // Elements that are not strings are skipped, so the result can be shorter than the stored
    // array.
    if (const auto* text = element.as_string()) {
      strings.push_back(text->get());
    }
  }
  return strings;
}

std::optional<bool> Config::GetTriState(const std::string& key, std::optional<bool> defaultValue) const {
  // The default travels as text and is turned back below, so a missing entry, or one that is not a
  // string, comes out as the default.
  const std::string text = GetString(key, std::string(TriStateText(defaultValue)));
  if (text == kTrue) {
    return true;
  }
  if (text == kFalse) {
    return false;
  }
  // Reached for "indeterminate" and also for text that is none of the three spellings, where the
  // default plays no part. The comparison is exact, so "True" ends here as well.
  return std::nullopt;
}

geom::Rect<int> Config::GetRect(const std::string& key, const geom::Rect<int>& defaultValue) const {
  // Each edge is an entry of its own and falls back alone: with only ".left" stored, the other
  // three come from the default.
  return {GetInt(key + ".left", defaultValue.left), GetInt(key + ".top", defaultValue.top),
          GetInt(key + ".right", defaultValue.right), GetInt(key + ".bottom", defaultValue.bottom)};
}

geom::Point<int> Config::GetPoint(const std::string& key, const geom::Point<int>& defaultValue) const {
  return {GetInt(key + ".x", defaultValue.x), GetInt(key + ".y", defaultValue.y)};
}

std::string Config::GetString(const std::string& key, const std::string& defaultValue) const {
  const toml::node* node = FindNode(key);
  if (const auto* text = node != nullptr ? node->as_string() : nullptr) {
    return text->get();
  }
  return defaultValue;
}

std::string Config::GetString(const std::string& key, std::string_view defaultValue) const {
  const toml::node* node = FindNode(key);
  if (const auto* text = node != nullptr ? node->as_string() : nullptr) {
    return text->get();
  }
  return std::string(defaultValue);
}

std::string Config::GetString(const std::string& key, const char* defaultValue) const {
  // A string must not be built from a null pointer, so a null default becomes empty text.
  return GetString(key, defaultValue != nullptr ? std::string_view(defaultValue) : std::string_view());
}

std::uint8_t Config::GetUChar(const std::string& key, std::uint8_t defaultValue) const {
  return InRangeOr(WholeNumber(FindNode(key)), defaultValue);
}

std::int16_t Config::GetShort(const std::string& key, std::int16_t defaultValue) const {
  return InRangeOr(WholeNumber(FindNode(key)), defaultValue);
}

std::uint32_t Config::GetUInt(const std::string& key, std::uint32_t defaultValue) const {
  const auto number = WholeNumber(FindNode(key));
  // Wider than the other integer getters: -1 gives 4294967295 and -2147483648 gives 2147483648,
  // while numbers below or above these bounds give the default.
  if (number.has_value() && *number >= std::numeric_limits<std::int32_t>::min() &&
      *number <= std::numeric_limits<std::uint32_t>::max()) {
    // A negative 32-bit value reads as its two's complement.
    return static_cast<std::uint32_t>(*number);
  }
  return defaultValue;
}

double Config::GetDouble(const std::string& key, double defaultValue) const {
  const toml::node* node = FindNode(key);
  if (node == nullptr) {
    return defaultValue;
  }
  if (const auto* floating = node->as_floating_point()) {
    return floating->get();
  }
  if (const auto* integer = node->as_integer()) {
    const std::int64_t value = integer->get();
    // Beyond 2^53 neighbouring integers share a double: 9007199254740993 would come back as
    // 9007199254740992. Such an entry gives the default instead of a changed number.
    if (value >= -kLargestExactDouble && value <= kLargestExactDouble) {
      return static_cast<double>(value);
    }
  }
  return defaultValue;
}

std::int32_t Config::GetInt(const std::string& key, std::int32_t defaultValue) const {
  return InRangeOr(WholeNumber(FindNode(key)), defaultValue);
}

bool Config::GetBool(const std::string& key, bool defaultValue) const {
  const toml::node* node = FindNode(key);
  if (node == nullptr) {
    return defaultValue;
  }
  if (const auto* boolean = node->as_boolean()) {
    return boolean->get();
  }
  if (const auto* integer = node->as_integer()) {
    // Any integer other than 0 counts as true, -1 included; a float or a string gives the default.
    return integer->get() != 0;
  }
  return defaultValue;
}

std::optional<StoredSetting> Config::GetStored(const std::string& key) const {
  const toml::node* node = FindNode(key);
  if (node == nullptr) {
    return std::nullopt;
  }
  // The flag and the number are independent: 2.5 is numeric but has no whole number, while true
  // has the whole number 1 without being numeric.
  return StoredSetting{StoredText(*node), node->is_integer() || node->is_floating_point(), WholeNumber(node)};
}

void Config::SetTriState(const std::string& key, std::optional<bool> value) {
  // Written as a string, not a TOML boolean, because GetTriState reads strings and a boolean has
  // no third value.
  StoreAt(key, std::string(TriStateText(value)));
}

void Config::SetRect(const std::string& key, const geom::Rect<int>& value) {
  // Four separate entries under the key, with the suffixes GetRect reads; the two methods must
  // keep the same names.
  StoreAt(key + ".left", static_cast<std::int64_t>(value.left));
  StoreAt(key + ".top", static_cast<std::int64_t>(value.top));
  StoreAt(key + ".right", static_cast<std::int64_t>(value.right));
  StoreAt(key + ".bottom", static_cast<std::int64_t>(value.bottom));
}

void Config::SetPoint(const std::string& key, const geom::Point<int>& value) {
  StoreAt(key + ".x", static_cast<std::int64_t>(value.x));
  StoreAt(key + ".y", static_cast<std::int64_t>(value.y));
}

void Config::SetString(const std::string& key, const std::string& value) {
  // The string overloads meet in the string_view one, so the UTF-8 check covers them all.
  SetString(key, std::string_view(value));
}

void Config::SetString(const std::string& key, std::string_view value) {
  // The store holds UTF-8 alone: the writer would escape stray bytes and drop
  // a cut sequence, so they come back as other text. Each is replaced by
  // U+FFFD here, where the caller can still be named.
  if (!utf8::IsValid(value)) {
    QV_LOG_WARN("setting {} is not UTF-8 text; its stray bytes are stored as U+FFFD", key);
    StoreAt(key, utf8::Repair(value));
    return;
  }
  StoreAt(key, std::string(value));
}

void Config::SetString(const std::string& key, const char* value) {
  // Null stores empty text; it does not remove the entry, so a later read gives the empty text and
  // not the default.
  SetString(key, value != nullptr ? std::string_view(value) : std::string_view());
}

void Config::SetUChar(const std::string& key, std::uint8_t value) { StoreAt(key, static_cast<std::int64_t>(value)); }

void Config::SetShort(const std::string& key, std::int16_t value) { StoreAt(key, static_cast<std::int64_t>(value)); }

// Every 32-bit unsigned value fits in a signed 64-bit integer, so 4294967295 is stored as that
// number and not as -1.
void Config::SetUInt(const std::string& key, std::uint32_t value) { StoreAt(key, static_cast<std::int64_t>(value)); }

// Stored as a float even when whole; the integer getters still accept it then, so 3.0 reads as 3
// through GetInt.
void Config::SetDouble(const std::string& key, double value) { StoreAt(key, value); }

void Config::SetInt(const std::string& key, std::int32_t value) { StoreAt(key, static_cast<std::int64_t>(value)); }

void Config::SetBool(const std::string& key, bool value) { StoreAt(key, value); }

bool Config::MigrateFromInfoFile(const std::filesystem::path& infoFile, const std::filesystem::path& tomlFile) {
  std::optional<InfoMigration> migration = PrepareInfoMigration(infoFile, tomlFile, MigrationDateNow());
  if (!migration.has_value()) {
    // Without a migration the store keeps what it had and nothing is written.
    return false;
  }
  // Moves the converted document in as a whole, so settings held before the call are dropped. The
  // older tree is a separate member and stays usable for the write below.
  m_document = std::move(migration->document);
  // Should this write fail, the store keeps the migrated document with its
  // markers; once saved, it stops later starts from converting again.
  WriteInfoFile(migration->olderTree, infoFile);
  // True means that the store was replaced, whether or not the write above succeeded.
  return true;
}

}  // namespace qv
