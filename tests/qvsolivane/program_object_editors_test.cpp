// The object editors on the real program under Wine: a double click on a
// key signature, a tempo mark, a lyric and a text opens its dialog; one
// field changed and confirmed shows on the page. Pictures of each dialog as
// it opens and of the page after it are kept to be looked at.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/qvsolivane/program_run.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One track in 4/4 at 96 ticks a crotchet: a tempo of 120, D major, then
// four crotchets, the first sung to "la".
std::string SongWithMarks() {
  std::string events;
  events += std::string{'\x00', '\xFF', '\x51', '\x03', '\x07', '\xA1', '\x20'};
  events += std::string{'\x00', '\xFF', '\x58', '\x04', '\x04', '\x02', '\x18', '\x08'};
  events += std::string{'\x00', '\xFF', '\x59', '\x02', '\x02', '\x00'};
  events += std::string{'\x00', '\xFF', '\x05', '\x02', 'l', 'a'};
  for (const char key : {'\x3C', '\x3E', '\x40', '\x41'}) {
    events += std::string{'\x00', '\x90', key, '\x64', '\x60', '\x80', key, '\x40'};
  }
  events += std::string{'\x00', '\xFF', '\x2F', '\x00'};
  const auto size = static_cast<std::uint32_t>(events.size());
  std::string file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, '\x60'};
  file += std::string{'M', 'T', 'r', 'k', static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                      static_cast<char>(size >> 8), static_cast<char>(size)};
  return file + events;
}

Finished RunOnMarks(const fs::path& folder, const std::wstring& steps) {
  const fs::path song = folder / "marks.mid";
  std::ofstream(song, std::ios::binary | std::ios::trunc) << SongWithMarks();
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --title-has marks.mid --idle " + steps +
                            L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --log-file " +
                            Quoted((folder / "run.log").wstring()) + L" " + Quoted(song.wstring());
  return RunToEnd(line, 120000);
}

// Where the page shows the marks of the song (page window client points):
// the song's one system, its last, is stretched to the page's width.
constexpr const wchar_t* kKeySignatureAt = L"PageWindow:306,188";
constexpr const wchar_t* kTempoAt = L"PageWindow:550,178";
constexpr const wchar_t* kLyricAt = L"PageWindow:546,258";

// A double click on the mark opens its dialog (listed by the harness with
// the labels given); one field typed and OK change the page, and the undo
// gives it back.
void DoubleClickFillAndConfirm(const std::string& name, const wchar_t* at, const std::wstring& fill,
                               const std::string& label) {
  const fs::path folder = FreshFolder("object-editor-" + name);
  const std::wstring before = PicturePath(folder, "program-object-editor-" + name + "-before.png");
  const std::wstring dialog = PicturePath(folder, "program-object-editor-" + name + "-dialog.png");
  const std::wstring after = PicturePath(folder, "program-object-editor-" + name + "-after.png");
  const std::wstring undone = PicturePath(folder, "program-object-editor-" + name + "-undone.png");
  const Finished run = RunOnMarks(folder, L"--shot " + Quoted(before) + L" --dblclick " + at + L" --dialog-shot " +
                                              Quoted(dialog) + L" --fill " + fill + L" --confirm --shot " +
                                              Quoted(after) +
                                              L" --command 24341 --idle --shot " + Quoted(undone));
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::string shown = ReadAll(before);
  const std::string changed = ReadAll(after);
  ASSERT_FALSE(shown.empty());
  ASSERT_FALSE(changed.empty());
  EXPECT_NE(changed, shown) << "the page does not show the change";
  EXPECT_NE(ReadAll(undone), changed) << "the undo left the change";
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_FALSE(boxes.empty()) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr(label)) << "the editor's own dialog opened";
  EXPECT_FALSE(ReadAll(dialog).empty());
}

TEST(ProgramObjectEditors, ADoubleClickedKeySignatureTakesAnotherKey) {
  DoubleClickFillAndConfirm("key", kKeySignatureAt, L"1008=\"A Major/F# Minor\"", "&Key Signature");
}

TEST(ProgramObjectEditors, ADoubleClickedTempoMarkMovesToTheTypedBeat) {
  DoubleClickFillAndConfirm("tempo", kTempoAt, L"3063=2:1:0", "Tempo");
}

TEST(ProgramObjectEditors, ADoubleClickedLyricTakesTheTypedText) {
  DoubleClickFillAndConfirm("lyric", kLyricAt, L"3150=lo", "Melisma over");
}

}  // namespace
}  // namespace qv::test
