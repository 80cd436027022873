#include "qvcleancore/safefilewriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/os.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using qv::SafeFileWriter;
using qv::test::TempFolder;

class SafeFileWriterTest : public qv::test::TempFolderTest {
 protected:
  static fs::path Tmp(const fs::path& target) { return fs::path(target.native() + fs::path(".tmp").native()); }

  static void Write(SafeFileWriter& writer, const std::string& text) {
    writer.stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
};

TEST_F(SafeFileWriterTest, CommitReplacesTheTargetInOneStepAndLeavesNoTemporaryFile) {
  const fs::path target = m_temp.WriteFile("song.duz", "old contents");
  {
    SafeFileWriter writer(target);
    ASSERT_TRUE(writer.stream.is_open());
    EXPECT_TRUE(fs::exists(m_temp / "song.duz.tmp"));
    Write(writer, std::string("new\0data\r\n", 10));
    writer.stream.flush();
    // Until the commit the target keeps its old contents.
    EXPECT_EQ(TempFolder::ReadFile(target), "old contents");
    const auto result = writer.Commit();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_FALSE(fs::exists(m_temp / "song.duz.tmp"));
  }
  EXPECT_EQ(TempFolder::ReadFile(target), std::string("new\0data\r\n", 10));
  EXPECT_FALSE(fs::exists(m_temp / "song.duz.tmp"));
}

TEST_F(SafeFileWriterTest, AFolderThatDoesNotExistGivesTheOpeningErrorNamingTheTemporaryFile) {
  const fs::path target = m_temp / "missing" / "song.duz";
  SafeFileWriter writer(target);
  EXPECT_FALSE(writer.stream.is_open());
  const auto result = writer.Commit();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), qv::os::PathToNarrow(Tmp(target)) + " could not be opened for writing");
  EXPECT_FALSE(fs::exists(m_temp / "missing"));
}

TEST_F(SafeFileWriterTest, AWriterDestroyedWithoutCommitLeavesNoTraceAndTheTargetUnchanged) {
  const fs::path existing = m_temp.WriteFile("kept.duz", "old contents");
  const fs::path fresh = m_temp / "fresh.duz";
  {
    SafeFileWriter overExisting(existing);
    SafeFileWriter overNothing(fresh);
    Write(overExisting, "half of a song");
    Write(overNothing, "half of a song");
  }
  EXPECT_EQ(TempFolder::ReadFile(existing), "old contents");
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(Tmp(existing)));
  EXPECT_FALSE(fs::exists(Tmp(fresh)));
}

TEST_F(SafeFileWriterTest, ALeftoverTemporaryFileIsTruncatedByTheNextSave) {
  const fs::path target = m_temp / "song.duz";
  m_temp.WriteFile("song.duz.tmp", "a long leftover from a save that never finished");
  SafeFileWriter writer(target);
  ASSERT_TRUE(writer.stream.is_open());
  EXPECT_EQ(fs::file_size(Tmp(target)), 0u);
  Write(writer, "short");
  ASSERT_TRUE(writer.Commit().has_value());
  EXPECT_EQ(TempFolder::ReadFile(target), "short");
}

TEST_F(SafeFileWriterTest, AWriteFailureDeletesTheTemporaryFileAndKeepsTheTarget) {
  const fs::path target = m_temp.WriteFile("song.duz", "old contents");
  {
    SafeFileWriter writer(target);
    Write(writer, "new data");
    writer.stream.setstate(std::ios::badbit);  // as a full disk leaves it
    const auto result = writer.Commit();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(),
              "writing " + qv::os::PathToNarrow(target) + " failed - the disk may be full or read-only");
    EXPECT_FALSE(fs::exists(Tmp(target)));
  }
  EXPECT_EQ(TempFolder::ReadFile(target), "old contents");
}

TEST_F(SafeFileWriterTest, ATargetThatCannotBeReplacedKeepsTheNewDataInTheTemporaryFile) {
  const fs::path target = m_temp / "song.duz";
#ifdef _WIN32
  m_temp.WriteFile("song.duz", "old contents");
  // Another program holds the target open without sharing it.
  const HANDLE holder = ::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
#else
  // A folder with something in it cannot be replaced by a file.
  m_temp.WriteFile("song.duz/inside.txt", "old contents");
#endif
  {
    SafeFileWriter writer(target);
    Write(writer, "new data");
    const auto result = writer.Commit();
    ASSERT_FALSE(result.has_value());
    const std::string prefix =
        qv::os::PathToNarrow(Tmp(target)) + " could not be moved over " + qv::os::PathToNarrow(target) + ": ";
    const std::string suffix = "; the new data is kept in the first";
    const std::string& message = result.error();
    ASSERT_GT(message.size(), prefix.size() + suffix.size()) << message;  // the system's reason sits between
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix);
    EXPECT_EQ(TempFolder::ReadFile(Tmp(target)), "new data");
  }
  // The destructor left the only copy of the new data alone.
  EXPECT_EQ(TempFolder::ReadFile(Tmp(target)), "new data");
#ifdef _WIN32
  ::CloseHandle(holder);
  EXPECT_EQ(TempFolder::ReadFile(target), "old contents");
#else
  EXPECT_EQ(TempFolder::ReadFile(target / "inside.txt"), "old contents");
#endif
}

}  // namespace
