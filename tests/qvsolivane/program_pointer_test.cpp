// The pointer tool in the real program, driven by the harness's mouse: a
// rubber band on the page selects notes, a drag moves a note up a step (one
// undo step, taken back by Undo).

#include <windows.h>

#include <cstdlib>
#include <filesystem>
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

// One bar of four crotchets, C4 E4 G4 C5, on one stave.
std::wstring FourCrotchets() {
  return WinePath(SourceDir() + "/tests/file/corpus/midi/edge/format1-running-status.mid");
}

struct PointerRun {
  Finished run;
  std::string log;
};

// The program on the song at page width, the pointer tool's diagnostics
// logged, driven by the steps, then closed.
PointerRun RunWithPointer(const fs::path& folder, const std::wstring& steps) {
  const fs::path log = folder / "run.log";
  const std::wstring line = Quoted(Harness()) +
                            L" --timeout 60 --title-has running-status.mid --command 514 --idle " +
                            steps + L" --close -- " + Quoted(Program()) +
                            L" --hidesplash -l trace --debug-flags drag --log-file " + Quoted(log.wstring()) + L" " +
                            Quoted(FourCrotchets());
  PointerRun result;
  result.run = RunToEnd(line, 120000);
  result.log = ReadAll(log);
  return result;
}

// On the page at page width the song's one system, its last, is stretched
// to the page's width, and the notes' heads lie at these client points of
// the page window (a line gap is 11 pixels): C4 (521, 241), E4 (582, 229),
// G4 (643, 218), C5 (704, 201). The band starts on empty paper below the
// stave and encloses E4 and G4; C4, not selected, is then dragged up six
// pixels, half a line gap and a little more: one step. After the Undo the
// song is as it was opened, so closing asks nothing.
TEST(ProgramPointer, ABandSelectsNotesAndADragMovesOneUpAStepAsOneUndoStep) {
  const fs::path folder = FreshFolder("pointer");
  const auto [before, banded, dragged, undone] =
      PicturePaths(folder, "program-pointer", {"before", "band", "dragged", "undone"});
  const PointerRun page = RunWithPointer(
      folder, L"--shot " + Quoted(before) + L" --drag PageWindow:659,262,572,170 --idle --shot " +
                  Quoted(banded) + L" --drag PageWindow:521,241,521,235 --idle --shot " + Quoted(dragged) +
                  L" --command 24341 --idle --shot " + Quoted(undone));
  ASSERT_FALSE(page.run.timedOut) << page.run.out << page.run.err;
  ASSERT_EQ(HarnessValue(page.run.out, "exit-code"), "0") << page.run.out << page.run.err;

  // The band replaced the selection by the two notes it encloses.
  EXPECT_THAT(page.log, HasSubstr("rubber band in mode 0: 2 objects selected"));
  // The drag moved C4 (middle C, step 35) up one step and left its tick
  // alone, as one undo step that Undo took back.
  const std::size_t drag = page.log.find("drag of Note from tick ");
  ASSERT_NE(drag, std::string::npos);
  const std::string line = page.log.substr(drag, page.log.find_first_of("\r\n", drag) - drag);
  EXPECT_EQ(line, "drag of Note from tick 0 pitch 35 ends at tick 0 pitch 36");
  EXPECT_THAT(page.log.substr(drag), HasSubstr("command 24341"));

  const std::string first = ReadAll(before);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(ReadAll(banded), first) << "the selected notes are drawn highlighted";
  EXPECT_NE(ReadAll(dragged), ReadAll(banded)) << "the dragged note is drawn a step higher";
  EXPECT_NE(ReadAll(undone), ReadAll(dragged));
}

}  // namespace
}  // namespace qv::test
