/*
 * Reads a name list into a fixed number of slots, and lays one such list over another. GetData
 * first gathers the trimmed lines, then goes through header, blank line and names by position,
 * each step relying on the one before. It uses up the stream, so a second call without a rewind
 * reports an empty file.
 */
#include "file/io/patch_list_file_reader.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <fmt/format.h>

#include "qvcleancore/symbols/ascii_case.h"

namespace qv {
namespace io {
namespace {

constexpr const char* kPatchListBlanks = " \f\n\r\t\v";

}  // namespace

PatchListFileReader::PatchListFileReader(std::istream& stream, std::int32_t count, std::string header)
    : m_stream(stream), m_count(std::max<std::int32_t>(count, 0)), m_header(std::move(header)) {}

Expected<std::vector<std::string>> PatchListFileReader::GetData(ShouldAddIndices indices) const {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(m_stream, line)) {
    boost::algorithm::trim_if(line, boost::algorithm::is_any_of(kPatchListBlanks));
    // Tested after trimming, so an indented `#` counts too. Comments go before positions are
    // counted and shift no number, while blank lines stay because they hold a place.
    if (!line.empty() && line.front() == '#') {
      continue;
    }
    lines.push_back(line);
  }

  const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
  if (header == lines.end()) {
    return Fail(Error("Invalid patch file; file appears to be empty"));
  }
  if (AsciiLowerCase(*header) != AsciiLowerCase(m_header)) {
    return Fail(Error(fmt::format("Invalid header line; expected {}; found {}", m_header, *header)));
  }

  const auto count = static_cast<std::size_t>(m_count);
  const auto afterHeader = header + 1;
  // Returns before the index fill below, so no numbers appear here.
  if (afterHeader == lines.end()) {
    return std::vector<std::string>(count);
  }
  if (!afterHeader->empty()) {
    return Fail(Error(fmt::format("Invalid line after header line; expected blank line; found {}", *afterHeader)));
  }
  // May equal the end when the blank line is last; namesGiven is then 0.
  const auto firstName = afterHeader + 1;
  const auto namesGiven = static_cast<std::size_t>(lines.end() - firstName);
  const std::size_t used = std::min(count, namesGiven);

  std::vector<std::string> names(count);
  // With a count of 3 and the name lines "Piano" and "", Yes gives "Piano", "1", "2"; No gives
  // "Piano", "", "".
  if (indices == ShouldAddIndices::Yes) {
    for (std::size_t i = 0; i < count; ++i) {
      names[i] = std::to_string(i);
    }
    for (std::size_t i = 0; i < used; ++i) {
      if (!firstName[static_cast<std::ptrdiff_t>(i)].empty()) {
        names[i] = std::move(firstName[static_cast<std::ptrdiff_t>(i)]);
      }
    }
  } else {
    for (std::size_t i = 0; i < used; ++i) {
      names[i] = std::move(firstName[static_cast<std::ptrdiff_t>(i)]);
    }
  }
  return names;
}

}  // namespace io

// The base never grows: {"A", "B"} under {"", "X", "Y"} becomes {"A", "X"}.
std::vector<std::string> MergeNameLists(std::vector<std::string>& base, const std::vector<std::string>& overlay) {
  const std::size_t common = std::min(base.size(), overlay.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (!overlay[i].empty()) {
      base[i] = overlay[i];
    }
  }
  return base;
}

}  // namespace qv
