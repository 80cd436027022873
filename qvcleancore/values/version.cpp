/*
 * Reads four-part version numbers from text, builds the running program's own and prints them,
 * with ParseInt deciding what counts as a valid part.
 */
#include "qvcleancore/values/version.h"

#include <array>

#include <fmt/format.h>

#include "common/program_version.h"
#include "qvcleancore/values/parse_int.h"

namespace qv {

Version Version::Parse(std::string_view text) {
  std::array<std::int32_t, 4> parts{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view piece;  // a piece beyond the end of the text is empty
    if (start <= text.size()) {
      const std::size_t stop = text.find('.', start);
      piece = text.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
      // After the last piece, start moves past the end, so later pieces stay empty and ParseInt
      // throws: "5.0.1" fails on its fourth part.
      start = stop == std::string_view::npos ? text.size() + 1 : stop + 1;
    }
    parts[i] = ParseInt(piece);
  }
  return Version(parts[0], parts[1], parts[2], parts[3]);
}

Version Version::Running() {
  return Version(QV_VERSION_MAJOR, QV_VERSION_MINOR, QV_VERSION_PATCH, QV_VERSION_BUILD);
}

std::string Version::ToString() const { return fmt::format("{}.{}.{}.{}", m_major, m_minor, m_patch, m_build); }

}  // namespace qv
