#pragma once

// The settings store: every persistent setting, reached by dotted,
// case-sensitive keys such as "Display.StaveLineThickness". Every getter takes
// the caller's default and returns it when the key is absent, holds another
// kind of value, or holds a number out of the getter's range (nothing is
// clamped); an empty store is therefore a complete configuration.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/geom.h"
#include "common/result.h"

namespace qv {

// An entry as a reader that checks its settings sees it: how the settings
// file spells it (text in quotes, an array in brackets, a table as "{...}"),
// whether it is a number at all (an integer or a float) and, for an integer
// of any size, a whole float within 64 bits or a boolean (as 0 or 1), that
// whole number.
struct StoredSetting {
  std::string text;
  bool number = false;
  std::optional<std::int64_t> whole;
};

class IConfig {
 public:
  virtual ~IConfig() = default;

  // Replaces the whole document by the one the stream holds (an empty stream
  // empties it). On a parse failure the document stays as it was and the
  // error is the parser's description of the fault, without its position.
  virtual Result<void, std::string> Load(std::istream& in) = 0;
  // Writes the document as TOML; neither flushes nor closes the stream, and
  // reports nothing: the caller checks the stream.
  virtual void Save(std::ostream& out) const = 0;

  // The string elements of the array under the key, in order, skipping other
  // kinds (an array without strings gives an empty list); the default when
  // the key is absent or not an array.
  virtual std::vector<std::string> GetStringList(const std::string& key,
                                                 const std::vector<std::string>& defaultValue) const = 0;
  // Exactly "true" or "false" give true or false, any other string the empty
  // optional (indeterminate); a value that is not a string gives the default.
  virtual std::optional<bool> GetTriState(const std::string& key, std::optional<bool> defaultValue) const = 0;
  // The members under key.left, .top, .right and .bottom, each falling back on
  // its own default.
  virtual geom::Rect<int> GetRect(const std::string& key, const geom::Rect<int>& defaultValue) const = 0;
  // The members under key.x and key.y, each falling back on its own default.
  virtual geom::Point<int> GetPoint(const std::string& key, const geom::Point<int>& defaultValue) const = 0;
  // Strings only come from string entries.
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
  virtual std::string GetString(const std::string& key, std::string_view defaultValue) const = 0;
  // A null default counts as the empty text.
  virtual std::string GetString(const std::string& key, const char* defaultValue) const = 0;
  // The integer getters accept an integer in range, a whole float in range
  // (finite, equal to its truncation) and a boolean as 0 or 1.
  virtual std::uint8_t GetUChar(const std::string& key, std::uint8_t defaultValue) const = 0;
  virtual std::int16_t GetShort(const std::string& key, std::int16_t defaultValue) const = 0;
  // -2147483648 to -1 read as their 32-bit two's complement (-1 gives
  // 4294967295).
  virtual std::uint32_t GetUInt(const std::string& key, std::uint32_t defaultValue) const = 0;
  // A float as it is; an integer within +-2^53; a boolean gives the default.
  virtual double GetDouble(const std::string& key, double defaultValue) const = 0;
  virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) const = 0;
  // A boolean as it is; an integer is true when not 0; a float gives the
  // default.
  virtual bool GetBool(const std::string& key, bool defaultValue) const = 0;
  // The entry under the key whatever it holds; none when the key is absent.
  virtual std::optional<StoredSetting> GetStored(const std::string& key) const = 0;

  // The setters create the tables of the key path, replacing any value of
  // another kind that is in the way, and replace an earlier entry under the
  // key whatever its kind. An empty key names no entry: nothing is stored.
  // A tri-state is stored as "true", "false" or "indeterminate".
  virtual void SetTriState(const std::string& key, std::optional<bool> value) = 0;
  virtual void SetRect(const std::string& key, const geom::Rect<int>& value) = 0;
  virtual void SetPoint(const std::string& key, const geom::Point<int>& value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void SetString(const std::string& key, std::string_view value) = 0;
  // A null text is stored as the empty text.
  virtual void SetString(const std::string& key, const char* value) = 0;
  virtual void SetUChar(const std::string& key, std::uint8_t value) = 0;
  virtual void SetShort(const std::string& key, std::int16_t value) = 0;
  virtual void SetUInt(const std::string& key, std::uint32_t value) = 0;
  virtual void SetDouble(const std::string& key, double value) = 0;
  virtual void SetInt(const std::string& key, std::int32_t value) = 0;
  virtual void SetBool(const std::string& key, bool value) = 0;

  // Converts the older INFO settings file into this store's document, once:
  // true when the document was replaced by the converted file, which both
  // files then mark as migrated (the caller then writes the store to the TOML
  // file). False, with nothing changed, when the older file is missing, holds
  // no entry, or the TOML file already carries the boolean migration_done (a
  // migration, a reset, an import or a restore wrote it). A missing TOML file
  // counts as an empty one. Throws the file system's, the INFO reader's and
  // toml++'s errors, and std::runtime_error when the older file cannot be
  // rewritten (the store then already holds the migrated document).
  virtual bool MigrateFromInfoFile(const std::filesystem::path& infoFile, const std::filesystem::path& tomlFile) = 0;
};

}  // namespace qv
