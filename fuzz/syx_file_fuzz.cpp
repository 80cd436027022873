// libFuzzer target for the system-exclusive file. The input is written to a
// file of this process and read back: a file within the size limit must be
// read, and give the input without one leading F0; a larger one must be
// refused. The bytes must come back unchanged through the message text and
// through writing the file again. The input read as a message text must
// either give bytes that come back through their own text, or be refused.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/syx_file_fuzz fuzz/corpus/syx_file_fuzz

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/os.h"
#include "file/io/syx_file.h"

namespace {

struct SyxTempFiles {
  SyxTempFiles() {
    const std::string stem = "syx_file_fuzz_" + std::to_string(qv::os::CurrentThreadId());
    input = std::filesystem::temp_directory_path() / (stem + ".syx");
    output = std::filesystem::temp_directory_path() / (stem + "_out.syx");
  }
  ~SyxTempFiles() {
    std::error_code ignored;
    std::filesystem::remove(input, ignored);
    std::filesystem::remove(output, ignored);
  }
  SyxTempFiles(const SyxTempFiles&) = delete;
  SyxTempFiles& operator=(const SyxTempFiles&) = delete;

  std::filesystem::path input;
  std::filesystem::path output;
};

void CheckTextRoundTrip(const std::vector<std::uint8_t>& data) {
  const auto back = qv::io::ParseSysExText(qv::io::SysExText(data));
  if (!back || *back != data) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const SyxTempFiles temp;
  {
    std::ofstream file(temp.input, std::ios::out | std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    if (!file) {
      std::abort();
    }
  }
  const std::span<const std::uint8_t> content(bytes, size);
  const auto data = qv::io::ReadSyxFile(temp.input);
  if (size > qv::io::kMaxSyxFileBytes) {
    if (data) {
      std::abort();
    }
  } else {
    if (!data || *data != qv::io::SysExDataOfFileBytes(content)) {
      std::abort();
    }
    CheckTextRoundTrip(*data);
    if (!qv::io::WriteSyxFile(temp.output, *data)) {
      std::abort();
    }
    const auto again = qv::io::ReadSyxFile(temp.output);
    if (!again || *again != *data) {
      std::abort();
    }
  }
  const auto typed = qv::io::ParseSysExText(std::string_view(reinterpret_cast<const char*>(bytes), size));
  if (typed) {
    CheckTextRoundTrip(*typed);
  }
  return 0;
}
