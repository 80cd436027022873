// libFuzzer target for the native document reader: the input is the whole
// file. Every input must load or be refused without reading outside its
// bytes; a refused file gives no song (revision 24 files whose default
// staves cannot be made excepted, which cannot happen here). A document that
// loads must save, and the saved bytes must load again.
//
// Host build, from the repository root (or the fuzz build of CMake, which
// links qvfile and the test support library):
//   ./native_reader_fuzz -max_len=65536 corpus/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <tuple>

#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "fuzz/fuzz_context.h"
#include "qvcleancore/song/isong.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  qv::fuzz::FuzzContext fuzz;
  qv::test::FakeContext& context = fuzz.context;

  qv::QV2FileReader reader(&context, "Quillotone Solivane 5");
  const auto [song, counts, loaded] =
      reader.LoadBytes(std::span<const std::uint8_t>(bytes, size), "fuzz.duz", 0, 0, false, nullptr);
  if (!loaded) {
    if (song != nullptr && reader.GetRevision() != 24) {
      std::abort();  // a refused file never hands out a song
    }
    return 0;
  }
  if (song == nullptr) {
    std::abort();
  }
  qv::QV2FileWriter writer(&context, "Quillotone Solivane 5");
  const auto saved = writer.SaveBytes(*song, 0, 78, true, nullptr);
  if (!saved) {
    std::abort();
  }
  qv::QV2FileReader again(&context, "Quillotone Solivane 5");
  if (!std::get<2>(again.LoadBytes(*saved, "fuzz-saved.duz", 0, 0, false, nullptr))) {
    std::abort();
  }
  return 0;
}
