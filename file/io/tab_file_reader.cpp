#include "file/io/tab_file_reader.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string_view>
#include <utility>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <fmt/format.h>

#include "common/os.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/symbols/ascii_case.h"

namespace qv {
namespace io {
namespace {

constexpr const char* kBlanks = " \f\n\r\t\v";

}  // namespace

TabFileReader::TabFileReader(std::filesystem::path path) : m_path(std::move(path)) {}

Expected<std::vector<std::string>> TabFileReader::ReadData() const {
  std::ifstream file(m_path, std::ios::in | std::ios::binary);
  if (!file.is_open()) {
    return Fail(Error("Failed to open file: " + os::PathToNarrow(m_path)));
  }

  std::vector<std::string> lines;
  bool headerSeen = false;
  std::string line;
  while (std::getline(file, line)) {
    if (boost::algorithm::trim_copy_if(line, boost::algorithm::is_any_of(kBlanks)).empty()) {
      continue;
    }
    if (headerSeen) {
      lines.push_back(line);
      continue;
    }
    // The header is compared as read: a carriage return or a leading blank
    // makes it a different line.
    if (AsciiLowerCase(line) != AsciiLowerCase(kGuitarTabFileHeader)) {
      return Fail(Error(fmt::format("invalid guitar tab file; got {} expected {}", line, kGuitarTabFileHeader)));
    }
    headerSeen = true;
  }
  if (file.bad()) {
    return Fail(Error("Error reading file: " + os::PathToNarrow(m_path)));
  }
  return lines;
}

}  // namespace io

namespace {

constexpr const char* kBlanks = " \f\n\r\t\v";
constexpr char kTitleStart = '[';
constexpr auto kNoMark = static_cast<char>(GuitarTabDefinition::kNoMark);
// The first character of the nut line.
constexpr auto kNutStart = static_cast<char>(0xD5);
// The longest row a definition stores: strings 0 to 15.
constexpr std::size_t kMaxRowLength = static_cast<std::size_t>(FretEntry::kMaxIndex) + 1;

bool IsMarksStart(char c) { return c == '*' || c == '.' || c == 'o' || c == 'x'; }

void MovePending(std::vector<std::string>& pending, std::size_t column, std::vector<std::string>& output) {
  for (std::string& line : pending) {
    // A line that ends before the column has nothing on the strings.
    if (line.size() > column) {
      output.push_back(line.substr(column));
    }
  }
  pending.clear();
}

// Adds a fret row within what a definition can store, so that parsing stays
// silent about rows and marks that do not fit.
void AddRow(GuitarTabDefinition& definition, std::string_view row) {
  if (definition.GetNumLines() >= GuitarTabDefinition::kMaxRows) {
    return;
  }
  definition.AddFretRow(row.substr(0, kMaxRowLength));
}

}  // namespace

Expected<std::vector<std::string>> ParseFieldLines(const std::vector<std::string>& lines) {
  std::vector<std::string> output;
  std::vector<std::string> pending;
  std::size_t column = 0;
  const auto blanks = boost::algorithm::is_any_of(kBlanks);
  for (const std::string& line : lines) {
    const std::string trimmed = boost::algorithm::trim_copy_if(line, blanks);
    if (trimmed.empty() || trimmed.front() == ';') {
      continue;
    }
    std::string cleaned = boost::algorithm::trim_right_copy_if(line, blanks);
    // The trimmed copy is not empty, so something other than a space or tab
    // stands in the cleaned line.
    const std::size_t first = cleaned.find_first_not_of(" \t");
    if (cleaned[first] == kTitleStart) {
      MovePending(pending, column, output);
    } else if (cleaned[first] == kNoMark) {
      column = first;
    }
    pending.push_back(std::move(cleaned));
  }
  MovePending(pending, column, output);
  return output;
}

Expected<GuitarTabDefinitionList> ParseGuitarTabDefinitions(const std::vector<std::string>& lines) {
  // Flags: 1 a title line was read, 2 a nut line was read; 3 makes the
  // definition, which then stays open for rows (7).
  constexpr int kTitleFlag = 1;
  constexpr int kNutFlag = 2;
  constexpr int kDefinitionDue = kTitleFlag | kNutFlag;
  constexpr int kDefinitionOpen = 7;

  GuitarTabDefinitionList definitions;
  std::shared_ptr<GuitarTabDefinition> current;
  int step = 0;
  int flags = 0;
  std::string listingTitle;
  std::string displayTitle;
  std::string marksLine;
  std::string nutLine;
  for (const std::string& line : lines) {
    const char c = line.empty() ? '\0' : line.front();
    if (IsMarksStart(c)) {
      step = 2;
    } else if (c == kTitleStart) {
      step = 0;
    }
    if (c == kNutStart) {
      nutLine = line;
      flags |= kNutFlag;
      step = 4;
    } else {
      switch (step) {
        case 0:
          listingTitle = boost::algorithm::trim_copy_if(line, boost::algorithm::is_any_of("[]"));
          marksLine.clear();
          flags = kTitleFlag;
          step = 3;
          continue;
        case 1:
          break;
        case 2:
          marksLine = line;
          step = 1;
          break;
        case 3:
          displayTitle = line;
          step = 2;
          break;
        default:
          if (flags == kDefinitionOpen) {
            AddRow(*current, line);
          }
          step = 5;
          break;
      }
    }
    if (flags == kDefinitionDue) {
      current = std::make_shared<GuitarTabDefinition>(listingTitle, displayTitle, marksLine, nutLine);
      definitions.push_back(current);
      flags = kDefinitionOpen;
    }
  }
  return definitions;
}

}  // namespace qv
