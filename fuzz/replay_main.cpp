// Replays fuzz inputs through a libFuzzer entry point without libFuzzer, so
// the host build (AddressSanitizer, UBSan) runs every seed and every
// reproducer ever found as a regression test. Arguments are files or
// folders; folders are walked recursively, in name order so a failure names
// the same file on every run. Files named README* are notes, not inputs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool IsInput(const fs::path& path) {
  return path.filename().string().rfind("README", 0) != 0;
}

void Collect(const fs::path& path, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    for (const auto& entry : fs::recursive_directory_iterator(path, fs::directory_options::follow_directory_symlink)) {
      if (entry.is_regular_file() && IsInput(entry.path())) {
        inputs.push_back(entry.path());
      }
    }
  } else if (fs::is_regular_file(path, error)) {
    inputs.push_back(path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    Collect(argv[i], inputs);
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no inputs found\n");
    return 1;
  }
  for (const fs::path& path : inputs) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "replay: cannot read %s\n", path.string().c_str());
      return 1;
    }
    const std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The sanitizers name the input through this line when they stop the run.
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.string().c_str(), data.size());
    // A copy of exactly the input's size, so a read one past its end is
    // caught as libFuzzer would catch it.
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    std::uint8_t* start = bytes.empty() ? nullptr : bytes.data();
    LLVMFuzzerTestOneInput(start, bytes.size());
  }
  std::printf("replay: %zu inputs passed\n", inputs.size());
  return 0;
}
