/*
 * Checks that a file is replaced as a whole or not at all. A writer sends its data to a temporary
 * file beside the target, and Commit moves that file over the target or returns an error text.
 * Without a commit, the destructor removes the temporary file. The copy function gives the same
 * guarantee for a stream of known size, and a cleanup function removes temporary files left behind
 * earlier. The tests run in a temporary folder and look at both the target's contents and whatever
 * else remains there.
 */
#include "qvcleancore/safefilewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/os.h"
#include "tests/support/failing_stream.h"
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
  // The files in the folder besides `keep`.
  std::vector<fs::path> Others(const std::vector<fs::path>& keep) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(m_temp.Path())) {
      // Paths are compared by their spelling, so the ones to keep must be built from the same
      // folder path that is listed here. Subfolders are listed but not entered.
      if (std::find(keep.begin(), keep.end(), entry.path()) == keep.end()) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  static void Write(SafeFileWriter& writer, const std::string& text) {
    // The length is passed explicitly, so zero bytes inside the text are written as well.
    writer.stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
};

TEST_F(SafeFileWriterTest, CommitReplacesTheTargetInOneStepAndLeavesNoTemporaryFile) {
  const fs::path target = m_temp.WriteFile("song.duz", "old contents");
  {
    SafeFileWriter writer(target);
    ASSERT_TRUE(writer.stream.is_open());
    EXPECT_TRUE(fs::exists(writer.TemporaryPath()));
    // Within one folder the final move stays on one file system, where it can be a plain rename
    // instead of a copy.
    EXPECT_EQ(writer.TemporaryPath().parent_path(), target.parent_path());
    // The ten bytes include a zero byte and a line end. On Windows, a stream opened in text mode
    // would write an extra \r before the \n, and the comparison at the end would fail.
    Write(writer, std::string("new\0data\r\n", 10));
    // Pushes the data out of the stream's buffer; otherwise an unchanged target would prove
    // little, as nothing might have been written yet.
    writer.stream.flush();
    // Until the commit the target keeps its old contents.
    EXPECT_EQ(TempFolder::ReadFile(target), "old contents");
    const auto result = writer.Commit();
    ASSERT_TRUE(result.has_value()) << result.error();
    // The writer still exists here, so it is Commit and not the destructor that makes the
    // temporary file disappear.
    EXPECT_FALSE(fs::exists(writer.TemporaryPath()));
  }
  EXPECT_EQ(TempFolder::ReadFile(target), std::string("new\0data\r\n", 10));
  EXPECT_TRUE(Others({target}).empty());
}

TEST_F(SafeFileWriterTest, AFolderThatDoesNotExistGivesTheOpeningErrorNamingTheTemporaryFile) {
  const fs::path target = m_temp / "missing" / "song.duz";
  SafeFileWriter writer(target);
  EXPECT_FALSE(writer.stream.is_open());
  // The constructor reports a failed opening only through the closed stream; the error text comes
  // from Commit, even though nothing was written.
  const auto result = writer.Commit();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), qv::os::PathToNarrow(writer.TemporaryPath()) + " could not be opened for writing");
  EXPECT_EQ(writer.TemporaryPath().parent_path(), target.parent_path());
  EXPECT_FALSE(fs::exists(m_temp / "missing"));
}

TEST_F(SafeFileWriterTest, AWriterDestroyedWithoutCommitLeavesNoTraceAndTheTargetUnchanged) {
  const fs::path existing = m_temp.WriteFile("kept.duz", "old contents");
  const fs::path fresh = m_temp / "fresh.duz";
  {
    // One writer has an existing target and the other has none: the first must keep its old
    // contents, the second must not come into being.
    SafeFileWriter overExisting(existing);
    SafeFileWriter overNothing(fresh);
    Write(overExisting, "half of a song");
    Write(overNothing, "half of a song");
  }
  EXPECT_EQ(TempFolder::ReadFile(existing), "old contents");
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_TRUE(Others({existing}).empty());
}

TEST_F(SafeFileWriterTest, AUsersFileNamedLikeATemporaryFileIsNeverTouchedAndTwoWritersNeverShareOne) {
  const fs::path target = m_temp / "song.duz";
  const fs::path own = m_temp.WriteFile("song.duz.tmp", "the user's own file");
  SafeFileWriter first(target);
  // Opened while the first writer is still active on the same target, so the two need different
  // temporary names.
  SafeFileWriter second(target);
  ASSERT_TRUE(first.stream.is_open());
  ASSERT_TRUE(second.stream.is_open());
  EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
  EXPECT_NE(first.TemporaryPath(), own);
  Write(first, "first");
  Write(second, "second");
  ASSERT_TRUE(first.Commit().has_value());
  // The later commit decides the contents, whichever writer was opened first.
  ASSERT_TRUE(second.Commit().has_value());
  EXPECT_EQ(TempFolder::ReadFile(target), "second");
  EXPECT_EQ(TempFolder::ReadFile(own), "the user's own file");
  EXPECT_TRUE(Others({target, own}).empty());
}

#ifndef _WIN32
TEST_F(SafeFileWriterTest, TheReplacedFileKeepsItsPermissions) {
  const fs::path target = m_temp.WriteFile("song.duz", "old contents");
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so permissions
  // that were not carried over would show.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  SafeFileWriter writer(target);
  Write(writer, "new");
  ASSERT_TRUE(writer.Commit().has_value());
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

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
    // Checked before the writer is destroyed: after a write failure, Commit itself deletes the
    // incomplete file.
    EXPECT_FALSE(fs::exists(writer.TemporaryPath()));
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
  // Declared outside the block because the file is checked again after the writer is gone.
  fs::path temporary;
  {
    SafeFileWriter writer(target);
    temporary = writer.TemporaryPath();
    Write(writer, "new data");
    const auto result = writer.Commit();
    ASSERT_FALSE(result.has_value());
    const std::string prefix =
        qv::os::PathToNarrow(temporary) + " could not be moved over " + qv::os::PathToNarrow(target) + ": ";
    const std::string suffix = "; the new data is kept in the first";
    const std::string& message = result.error();
    // This must stop the test on failure: with a message shorter than the suffix, the unsigned
    // subtraction below would wrap around and substr would throw.
    ASSERT_GT(message.size(), prefix.size() + suffix.size()) << message;  // the system's reason sits between
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix);
    // The data must be complete on disk as soon as Commit has returned, although the move failed.
    EXPECT_EQ(TempFolder::ReadFile(temporary), "new data");
  }
  // The destructor left the only copy of the new data alone.
  EXPECT_EQ(TempFolder::ReadFile(temporary), "new data");
#ifdef _WIN32
  ::CloseHandle(holder);
  EXPECT_EQ(TempFolder::ReadFile(target), "old contents");
#else
  EXPECT_EQ(TempFolder::ReadFile(target / "inside.txt"), "old contents");
#endif
}

// A device that gives the first bytes of a file and then fails.
class CutShortBuffer : public qv::test::FailingBuffer {
 public:
  explicit CutShortBuffer(std::string bytes) : m_bytes(std::move(bytes)) {
    // The whole text is offered as the read buffer. Once it is used up, the stream asks the base
    // class for more, and that is where the failure comes from.
    setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
  }

 private:
  // The read pointers point into this string, so it must not be changed or moved after
  // construction.
  std::string m_bytes;
};

TEST_F(SafeFileWriterTest, ACopyThatIsNotWholeLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<std::istream>()> source;
    std::uintmax_t size;
    const char* error;
  };
  // An istream does not own its buffer, so the device is kept here, where it outlives the stream
  // that the first case returns.
  std::unique_ptr<CutShortBuffer> device;
  // The size is what the copy expects, and a difference either way is an error: three bytes for an
  // expected six, or six for an expected three. The failing device holds 70000 of 200000 bytes,
  // and its error text is given without the count.
  const std::vector<Case> cases = {
      {"the device fails", [&] {
         device = std::make_unique<CutShortBuffer>(std::string(70000, 'x'));
         return std::make_unique<std::istream>(device.get());
       }, 200000, " of 200000 bytes could be read"},
      {"the file ends early", [] { return std::make_unique<std::istringstream>("abc"); }, 6,
       "only 3 of 6 bytes could be read"},
      {"the file grew", [] { return std::make_unique<std::istringstream>("abcdef"); }, 3,
       "only 6 of 3 bytes could be read"},
  };
  const fs::path target = m_temp.WriteFile("song.~duz", "the last good backup");
  for (const Case& c : cases) {
    // Built anew for each case, since reading uses a stream up.
    const auto source = c.source();
    const auto result = qv::ReplaceWithCopy(*source, c.size, target);
    ASSERT_FALSE(result.has_value()) << c.what;
    // How much of a failing read counts as read is the library's choice.
    EXPECT_TRUE(result.error().starts_with("only ") && result.error().ends_with(c.error)) << result.error();
    EXPECT_EQ(TempFolder::ReadFile(target), "the last good backup") << c.what;
    EXPECT_TRUE(Others({target}).empty()) << c.what;
  }
  // After the three refused copies, a source of exactly the expected size replaces the same
  // target.
  const std::string whole(300000, 'w');
  std::istringstream source(whole);
  ASSERT_TRUE(qv::ReplaceWithCopy(source, whole.size(), target).has_value());
  EXPECT_EQ(TempFolder::ReadFile(target), whole);
  EXPECT_TRUE(Others({target}).empty());
}

TEST_F(SafeFileWriterTest, OnlyTheTargetsOwnIdleTemporaryFilesAreRemovedAsStale) {
  const fs::path target = m_temp.WriteFile("song.duz", "document");
  constexpr std::chrono::hours kHour(1);
  // This one meets every condition: the target's full name, a dot, eight lowercase hex digits,
  // ".tmp", and an age of one hour against the limit of ten minutes.
  const fs::path stale = m_temp.WriteOldFile("song.duz.0123abcd.tmp", "x", kHour);
  // Each of the others misses one condition. In order: the target itself, a file that is too new,
  // no digits, uppercase digits, seven digits, a further ending, a different start of the name,
  // and a folder instead of a file.
  const std::vector<fs::path> kept = {target,
                                      m_temp.WriteFile("song.duz.89abcdef.tmp", "x"),
                                      m_temp.WriteOldFile("song.duz.tmp", "x", kHour),
                                      m_temp.WriteOldFile("song.duz.FEDCBA98.tmp", "x", kHour),
                                      m_temp.WriteOldFile("song.duz.0123abc.tmp", "x", kHour),
                                      m_temp.WriteOldFile("song.duz.0123abcd.tmp.txt", "x", kHour),
                                      m_temp.WriteOldFile("xsong.duz.0123abcd.tmp", "x", kHour),
                                      // a folder of such a name
                                      m_temp.WriteOldFile("song.duz.76543210.tmp/inside", "x", kHour).parent_path()};
  qv::RemoveStaleTemporaryFiles(target, std::chrono::minutes(10));
  EXPECT_FALSE(fs::exists(stale));
  for (const fs::path& path : kept) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }
  // A folder that does not exist must be accepted quietly; an exception here would fail the test.
  qv::RemoveStaleTemporaryFiles(m_temp / "missing" / "song.duz", std::chrono::minutes(10));
}

}  // namespace
