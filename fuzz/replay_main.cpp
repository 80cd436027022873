// Replays fuzz inputs through the fuzz targets' entry points without
// libFuzzer, so the host build (AddressSanitizer, UBSan) runs every seed and
// every reproducer ever found as a regression test. Every target is linked
// in, its entry point renamed to <target>_TestOneInput.
// Usage: fuzz_replay <target> <file or folder>...
// Folders are walked recursively, in name order so a failure names the same
// file on every run. Files named README* are notes, not inputs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// fuzz_targets.inc, written by the build, holds one QV_FUZZ_TARGET(<target>)
// line per target.
#define QV_FUZZ_TARGET(target) extern "C" int target##_TestOneInput(const std::uint8_t* bytes, std::size_t size);
#include "fuzz_targets.inc"
#undef QV_FUZZ_TARGET

namespace {

namespace fs = std::filesystem;

struct FuzzTarget {
  std::string_view name;
  int (*testOneInput)(const std::uint8_t* bytes, std::size_t size);
};

constexpr FuzzTarget kTargets[] = {
#define QV_FUZZ_TARGET(target) {#target, target##_TestOneInput},
#include "fuzz_targets.inc"
#undef QV_FUZZ_TARGET
};

const FuzzTarget* FindTarget(std::string_view name) {
  for (const FuzzTarget& target : kTargets) {
    if (target.name == name) {
      return &target;
    }
  }
  return nullptr;
}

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
  const FuzzTarget* target = argc > 1 ? FindTarget(argv[1]) : nullptr;
  if (target == nullptr) {
    if (argc > 1) {
      std::fprintf(stderr, "replay: unknown fuzz target '%s'\n", argv[1]);
    }
    std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\ntargets:");
    for (const FuzzTarget& known : kTargets) {
      std::fprintf(stderr, " %.*s", static_cast<int>(known.name.size()), known.name.data());
    }
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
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
    target->testOneInput(start, bytes.size());
  }
  std::printf("replay: %s: %zu inputs passed\n", argv[1], inputs.size());
  return 0;
}
