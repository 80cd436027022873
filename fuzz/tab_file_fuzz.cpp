// libFuzzer target for the guitar tab file. The input is written to a file
// of this process and read back through the reader (header check, blank
// lines, line splitting); the lines it gives, and also the input's own lines
// without the header check, go through both parsing passes. Every definition
// made must hold only rows and strings that it can store, and must come back
// equal from its blob.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/tab_file_fuzz fuzz/corpus/tab_file_fuzz

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/os.h"
#include "file/io/tab_file_reader.h"

namespace {

void CheckDefinitions(const std::vector<std::string>& lines) {
  const auto cleaned = qv::ParseFieldLines(lines);
  if (!cleaned) {
    std::abort();
  }
  for (const std::string& line : *cleaned) {
    if (line.empty()) {
      std::abort();
    }
  }
  const auto definitions = qv::ParseGuitarTabDefinitions(*cleaned);
  if (!definitions) {
    std::abort();
  }
  for (const auto& definition : *definitions) {
    if (definition == nullptr || definition->GetNumLines() < 0 ||
        definition->GetNumLines() > qv::GuitarTabDefinition::kMaxRows) {
      std::abort();
    }
    for (const qv::FretEntry& cell : definition->GetFretEntries()) {
      if (cell.GetRow() >= definition->GetNumLines() || cell.GetMark() == qv::GuitarTabDefinition::kNoMark) {
        std::abort();
      }
    }
    // Titles and entry lists beyond a byte's count are cut by design.
    if (definition->GetListingTitle().size() > 255 || definition->GetDisplayTitle().size() > 255 ||
        definition->GetFretEntries().size() > 255) {
      continue;
    }
    const auto back = qv::GuitarTabDefinition::FromBlob(definition->Serialize());
    if (!back || !(*back == *definition)) {
      std::abort();
    }
  }
}

std::vector<std::string> SplitLines(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(bytes[i]));
    }
  }
  if (!line.empty()) {
    lines.push_back(line);
  }
  return lines;
}

// The file the input is written to, one per fuzzing process, removed when
// the run ends.
struct TempFile {
  TempFile()
      : path(std::filesystem::temp_directory_path() /
             ("tab_file_fuzz_" + std::to_string(qv::os::CurrentThreadId()) + ".lst")) {}
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const TempFile temp;
  const std::filesystem::path& path = temp.path;
  {
    std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    if (!file) {
      std::abort();
    }
  }
  const auto lines = qv::io::TabFileReader(path).ReadData();
  if (lines) {
    CheckDefinitions(*lines);
  } else if (lines.error().Message().rfind("invalid guitar tab file; got ", 0) != 0) {
    std::abort();  // the file exists and can be read: only the header may fail
  }
  CheckDefinitions(SplitLines(bytes, size));
  return 0;
}
