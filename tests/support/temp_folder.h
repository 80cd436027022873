#pragma once

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes. TempFolderTest gives each test one.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace qv::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path operator/(std::string_view name) const { return m_path / std::filesystem::path(name); }

  // Writes a file (binary) under the folder and returns its path.
  std::filesystem::path WriteFile(std::string_view name, std::string_view contents) const;
  // Writes a file as WriteFile does, last written `age` ago.
  std::filesystem::path WriteOldFile(std::string_view name, std::string_view contents,
                                     std::chrono::seconds age) const;
  // Reads a whole file (binary); empty when it cannot be read.
  static std::string ReadFile(const std::filesystem::path& path);

 private:
  std::filesystem::path m_path;
};

class TempFolderTest : public ::testing::Test {
 protected:
  TempFolder m_temp;
};

}  // namespace qv::test
