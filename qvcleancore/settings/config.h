#pragma once

// The settings store over one TOML document. A key is split at every ".":
// each segment but the last names a nested table, the last the entry; a
// segment may be empty ("a..b" passes through the table ""). Keys compare
// byte by byte.

#include <memory>

#include <toml++/toml.h>

#include "qvcleancore/settings/iconfig.h"

namespace qv {

class Config : public IConfig {
 public:
  // An empty store, held by shared ownership.
  static std::shared_ptr<Config> Create();

  Config() = default;
  ~Config() override = default;
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;
  Config(Config&&) = delete;
  Config& operator=(Config&&) = delete;

  Result<void, std::string> Load(std::istream& in) override;
  void Save(std::ostream& out) const override;

  std::vector<std::string> GetStringList(const std::string& key,
                                         const std::vector<std::string>& defaultValue) const override;
  std::optional<bool> GetTriState(const std::string& key, std::optional<bool> defaultValue) const override;
  geom::Rect<int> GetRect(const std::string& key, const geom::Rect<int>& defaultValue) const override;
  geom::Point<int> GetPoint(const std::string& key, const geom::Point<int>& defaultValue) const override;
  std::string GetString(const std::string& key, const std::string& defaultValue) const override;
  std::string GetString(const std::string& key, std::string_view defaultValue) const override;
  std::string GetString(const std::string& key, const char* defaultValue) const override;
  std::uint8_t GetUChar(const std::string& key, std::uint8_t defaultValue) const override;
  std::int16_t GetShort(const std::string& key, std::int16_t defaultValue) const override;
  std::uint32_t GetUInt(const std::string& key, std::uint32_t defaultValue) const override;
  double GetDouble(const std::string& key, double defaultValue) const override;
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) const override;
  bool GetBool(const std::string& key, bool defaultValue) const override;
  std::optional<StoredSetting> GetStored(const std::string& key) const override;

  void SetTriState(const std::string& key, std::optional<bool> value) override;
  void SetRect(const std::string& key, const geom::Rect<int>& value) override;
  void SetPoint(const std::string& key, const geom::Point<int>& value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void SetString(const std::string& key, std::string_view value) override;
  void SetString(const std::string& key, const char* value) override;
  void SetUChar(const std::string& key, std::uint8_t value) override;
  void SetShort(const std::string& key, std::int16_t value) override;
  void SetUInt(const std::string& key, std::uint32_t value) override;
  void SetDouble(const std::string& key, double value) override;
  void SetInt(const std::string& key, std::int32_t value) override;
  void SetBool(const std::string& key, bool value) override;

  bool MigrateFromInfoFile(const std::filesystem::path& infoFile, const std::filesystem::path& tomlFile) override;

 private:
  // The node under the key; null when a segment is missing or passes through
  // a value that is not a table. An empty key gives the document itself.
  const toml::node* FindNode(const std::string& key) const;
  // Stores the value under the key (see the setters in IConfig).
  template <typename T>
  void StoreAt(const std::string& key, T&& value);

  toml::table m_document;
};

}  // namespace qv
