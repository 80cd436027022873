// The prototype document that new songs start from: the program ships the
// song it starts with on the default settings, as the native writer stores
// it, so a new song from the prototype is the song a start without one gives.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "file/native/native_stream.h"
#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/song/isong.h"
#include "tests/qvcore/context_fixture.h"
#include "tests/support/run_paths.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using PrototypeDocument = ContextFixture;

fs::path ShippedPrototype() { return fs::path(test::SourceDir()) / "templates" / std::string(kPrototypeFileName); }

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where a test that finds the shipped file out of date leaves the new one.
fs::path WriteForShipping(const std::vector<std::uint8_t>& bytes) {
  const char* output = std::getenv("QV_TEST_OUTPUT");
  const fs::path folder = output != nullptr ? fs::path(output) : fs::temp_directory_path();
  fs::create_directories(folder);
  const fs::path path = folder / std::string(kPrototypeFileName);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST_F(PrototypeDocument, TheShippedPrototypeIsTheDefaultFirstSongAndReadsBackToTheSameBytes) {
  InstallShippedSupportFiles();
  QVContext& context = Start();
  QV2FileWriter writer(&context, "");
  const auto made = writer.SaveBytes(*context.GetSong(), 0, native::kCurrentRevision, true, nullptr);
  ASSERT_TRUE(made.has_value()) << writer.GetLastError();

  const std::vector<std::uint8_t> shipped = ReadBytes(ShippedPrototype());
  if (shipped != *made) {
    FAIL() << ShippedPrototype().string() << " is not what the writer makes of the default song; the file to ship "
           << "was written to " << WriteForShipping(*made).string();
  }

  QV2FileReader reader(&context, "");
  const auto [song, counts, whole] = reader.LoadFile(ShippedPrototype(), 0, 0, false, nullptr);
  ASSERT_NE(song, nullptr);
  EXPECT_TRUE(whole);
  const auto again = writer.SaveBytes(*song, 0, native::kCurrentRevision, true, nullptr);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(*again == shipped);
}

TEST_F(PrototypeDocument, AnInstalledPrototypeIsFoundAndCopiedForTheUserWithoutAWord) {
  InstallShippedSupportFiles();
  fs::create_directories(Install() / "templates");
  fs::copy_file(ShippedPrototype(), Install() / "templates" / std::string(kPrototypeFileName));
  Start();
  EXPECT_THAT(m_dialogs.messages, ::testing::Not(::testing::Contains(::testing::HasSubstr("prototype"))));
  const fs::path found = m_folders->GetDefaultTemplateFile();
  EXPECT_EQ(found.filename(), std::string(kPrototypeFileName));
  EXPECT_TRUE(fs::exists(found)) << found.string();
}

}  // namespace
}  // namespace qv::test
