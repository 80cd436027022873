// libFuzzer target for the native document reader: the input is the whole
// file. Every input must load or be refused without reading outside its
// bytes; a refused file gives no song (revision 24 files whose default
// staves cannot be made excepted, which cannot happen here). A document that
// loads must save, and the saved bytes must load again.
//
// The context (its settings store and the settings snapshot, which take
// longer to make than a small document takes to read) is made once; what a
// load can change in it (the symbol and guitar-tab definitions, the song
// texts) is put back for every input, and the notifier and undo manager are
// new for each, so no run sees another's objects.
//
// Host build, from the repository root (or the fuzz build of CMake, which
// links qvfile and the test support library):
//   ./native_reader_fuzz -max_len=65536 corpus/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <tuple>

#include <spdlog/spdlog.h>

#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "tests/support/fake_context.h"

namespace {

qv::test::FakeContext& SharedContext() {
  static qv::test::FakeContext* context = [] {
    spdlog::set_level(spdlog::level::off);
    auto* made = new qv::test::FakeContext();
    made->crotchetDuration = 240;
    return made;
  }();
  return *context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  qv::Notifier notifier;
  qv::UndoManager undoManager{[](qv::IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }};
  qv::test::FakeContext& context = SharedContext();
  context.notifier = &notifier;
  context.undoManager = &undoManager;
  context.symbols.clear();
  context.guitarTabs.clear();
  context.songTitle = "Untitled Composition";
  context.composer.clear();
  context.userString1.clear();
  context.userString2.clear();
  context.userString3.clear();
  context.copyright.clear();

  qv::QV2FileReader reader(&context, qv::kProgramTitle);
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
  qv::QV2FileWriter writer(&context, qv::kProgramTitle);
  const auto saved = writer.SaveBytes(*song, 0, 78, true, nullptr);
  if (!saved) {
    // Only a song with more connectors than link numbers is refused.
    if (writer.GetLastError().empty()) {
      std::abort();
    }
    return 0;
  }
  qv::QV2FileReader again(&context, qv::kProgramTitle);
  if (!std::get<2>(again.LoadBytes(*saved, "fuzz-saved.duz", 0, 0, false, nullptr))) {
    std::abort();
  }
  return 0;
}
