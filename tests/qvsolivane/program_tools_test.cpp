// The editing tools in the real program: the note palette's crotchet makes
// the note tool current with a crotchet to place, a click on the page adds
// it at the tick and pitch under the pointer, and the undo takes it away
// again.

#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/qvsolivane/program_run.h"
#include "tests/support/run_paths.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The note palette shown at the work window's top left; MIDI devices left
// alone.
void WriteToolSettings(const fs::path& settings) {
  std::ofstream(settings) << "[configure]\nmididevices = false\n"
                             "[Layout.NotePalette]\nVisible = true\nx = 10\ny = 10\n";
}

// The program on a corpus song with the settings, driven by the steps, then
// closed; its debug log beside the settings.
Finished RunOnSong(const fs::path& settings, const std::string& song, const std::wstring& steps) {
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 " + steps + L" --close -- " + Quoted(Program()) +
                            L" --hidesplash -l debug --config " + Quoted(settings.wstring()) + L" --log-file " +
                            Quoted((settings.parent_path() / "run.log").wstring()) + L" " +
                            Quoted(WinePath(SourceDir() + "/tests/file/corpus/midi/" + song));
  return RunToEnd(line, 120000);
}

TEST(ProgramTools, TheNoteToolAddsACrotchetWhereThePageIsClickedAndTheUndoTakesItAway) {
  const fs::path folder = FreshFolder("tools-note");
  const fs::path settings = folder / "settings.toml";
  WriteToolSettings(settings);
  const std::wstring before = PicturePath(folder, "program-tools-note-before.png");
  const std::wstring placed = PicturePath(folder, "program-tools-note-placed.png");
  const std::wstring undone = PicturePath(folder, "program-tools-note-undone.png");
  // The crotchet is the fourth button of the palette's first column.
  const Finished run = RunOnSong(
      settings, "satie-gymnopedie-no1.mid", L"--pause 1000 --command 514 --pause 1000 --click Notes:18,109 --pause 500 --shot " + Quoted(before) +
                    L" --click PageWindow:400,200 --pause 800 --shot " + Quoted(placed) +
                    L" --command 24341 --pause 800 --shot " + Quoted(undone));
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  // The click lands on the third beat of bar 1 (tick 480 at 240 ticks a
  // crotchet), on the treble stave's third space: C, which the key of D
  // makes C sharp.
  const std::string log = ReadAll(folder / "run.log");
  const std::string added = "added Note id ";
  const std::size_t at = log.find(added);
  ASSERT_NE(at, std::string::npos) << "no note was added";
  const std::string id = log.substr(at + added.size(), log.find(' ', at + added.size()) - at - added.size());
  EXPECT_THAT(log.substr(at, 80), HasSubstr(" at tick 480 pitch 42 on stave treble:"));
  // The undo takes that note off the page.
  const std::size_t undo = log.find("command 24341", at);
  ASSERT_NE(undo, std::string::npos);
  const std::string cleared = "ClearObjectFromDisplay] with id " + id;
  const std::size_t gone = log.find(cleared, undo);
  ASSERT_NE(gone, std::string::npos) << id;
  EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(log[gone + cleared.size()]))) << id;
  const std::string first = ReadAll(before);
  const std::string withNote = ReadAll(placed);
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(withNote == first) << "the click drew no note";
  EXPECT_FALSE(ReadAll(undone) == withNote) << "the undo left the note on the page";
}

}  // namespace
}  // namespace qv::test
