// libFuzzer target for the name list files. The first byte chooses the kind
// of list (its header and count); the rest is the file's text. The reader
// must give the same verdict with and without indices, exactly `count`
// trimmed names on success, the same names both ways wherever the file names
// a number, and the number's own text (or nothing) where it does not; laying
// the list read without indices over the one read with them changes nothing.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/patch_list_fuzz fuzz/corpus/patch_list_fuzz

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "file/io/patch_list_file_reader.h"
#include "qvcleancore/constants.h"

namespace {

using Indices = qv::io::PatchListFileReader::ShouldAddIndices;

struct Kind {
  std::string_view header;
  std::int32_t count;
};

constexpr std::array<Kind, 4> kKinds = {{
    {qv::kPatchListHeader, 128},
    {qv::kDrumListHeader, 128},
    {qv::kRecordPatchListHeader, 129},
    {qv::kControlChangeListHeader, 128},
}};

qv::Expected<std::vector<std::string>> Read(const std::string& text, const Kind& kind, Indices indices) {
  std::istringstream stream(text);
  return qv::io::PatchListFileReader(stream, kind.count, std::string(kind.header)).GetData(indices);
}

bool IsTrimmed(const std::string& name) {
  constexpr std::string_view kBlanks = " \f\n\r\t\v";
  return name.empty() || (kBlanks.find(name.front()) == std::string_view::npos &&
                          kBlanks.find(name.back()) == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const Kind& kind = kKinds[bytes[0] % kKinds.size()];
  const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);

  auto withIndices = Read(text, kind, Indices::Yes);
  const auto withoutIndices = Read(text, kind, Indices::No);
  if (withIndices.has_value() != withoutIndices.has_value()) {
    std::abort();
  }
  if (!withIndices) {
    if (withIndices.error().Message() != withoutIndices.error().Message() || withIndices.error().Message().empty()) {
      std::abort();
    }
    return 0;
  }

  const auto count = static_cast<std::size_t>(kind.count);
  if (withIndices->size() != count || withoutIndices->size() != count) {
    std::abort();
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& numbered = (*withIndices)[i];
    const std::string& plain = (*withoutIndices)[i];
    if (!IsTrimmed(numbered) || !IsTrimmed(plain) || (!plain.empty() && numbered != plain) ||
        (plain.empty() && !numbered.empty() && numbered != std::to_string(i))) {
      std::abort();
    }
  }
  const std::vector<std::string> before = *withIndices;
  if (qv::MergeNameLists(*withIndices, *withoutIndices) != before || *withIndices != before) {
    std::abort();
  }
  return 0;
}
