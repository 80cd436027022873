#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// A four-part program version, "major.minor.patch.build".
class Version {
 public:
  Version() = default;
  Version(std::int32_t major, std::int32_t minor, std::int32_t patch, std::int32_t build)
      : m_major(major), m_minor(minor), m_patch(patch), m_build(build) {}

  // Splits at the full stops and reads the first four pieces with ParseInt;
  // pieces after the fourth are not looked at. A missing or empty piece
  // throws std::invalid_argument "Invalid integer: " with nothing after it;
  // a bad piece throws the same message followed by that piece.
  static Version Parse(std::string_view text);

  // The running program's version (common/program_version.h): 5.0.1.0.
  static Version Running();

  // "{}.{}.{}.{}" of the four numbers, negatives with a "-".
  std::string ToString() const;

  std::int32_t GetMajor() const { return m_major; }
  std::int32_t GetMinor() const { return m_minor; }
  std::int32_t GetPatch() const { return m_patch; }
  std::int32_t GetBuild() const { return m_build; }

  friend bool operator==(const Version&, const Version&) = default;

 private:
  std::int32_t m_major = 0;
  std::int32_t m_minor = 0;
  std::int32_t m_patch = 0;
  std::int32_t m_build = 0;
};

}  // namespace qv
