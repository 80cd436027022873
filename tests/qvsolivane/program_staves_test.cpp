// Staves on the real program under Wine: a stave added in bass clef from
// the Score menu, renamed and hidden in the Edit Stave dialog opened from
// the Staves palette, then deleted with the palette's Delete button. The
// page after each step and the dialogs are kept as pictures to be looked
// at; each step changes what the page shows.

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

// The Staves palette stands at the work window's top left; in its client
// area the list's second line (the added stave), the Edit button and the
// Delete button.
constexpr const wchar_t* kSecondLine = L" --click-child Staves:60,42";
constexpr const wchar_t* kEditButton = L" --click-child Staves:60,157";
constexpr const wchar_t* kDeleteButton = L" --click-child Staves:190,157";

TEST(ProgramStaves, AStaveIsAddedInBassClefRenamedHiddenAndDeleted) {
  const fs::path folder = FreshFolder("staves");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n"
                          << "[Layout.StavePalette]\nVisible = true\nx = 10\ny = 10\n";
  const fs::path song = folder / "onestave.mid";
  std::ofstream(song, std::ios::binary | std::ios::trunc) << EightCrotchets(1, 60, 4);
  const std::wstring opened = PicturePath(folder, "program-staves-opened.png");
  const std::wstring added = PicturePath(folder, "program-staves-added.png");
  const std::wstring renameDialog = PicturePath(folder, "program-staves-rename-dialog.png");
  const std::wstring renamed = PicturePath(folder, "program-staves-renamed.png");
  const std::wstring hideDialog = PicturePath(folder, "program-staves-hide-dialog.png");
  const std::wstring hidden = PicturePath(folder, "program-staves-hidden.png");
  const std::wstring deleted = PicturePath(folder, "program-staves-deleted.png");
  // A pause answers a dialog shown meanwhile with Cancel, so the dialog
  // steps run from the fill or keys straight to the confirm. The undos at
  // the end leave the song as it was read, so the program closes without a
  // question.
  const std::wstring steps =
      L"--shot " + Quoted(opened) + L" --command 33011 --pause 1000 --shot " + Quoted(added) + kSecondLine +
      kEditButton + L" --fill 3707=Cello --shot " + Quoted(renameDialog) + L" --confirm 1500 --shot " +
      Quoted(renamed) + kSecondLine + kEditButton + L" --key tab --key tab --key space --shot " + Quoted(hideDialog) +
      L" --confirm 1500 --shot " + Quoted(hidden) + kSecondLine + kDeleteButton + L" --pause 1000 --shot " +
      Quoted(deleted) + L" --command 24341 --command 24341 --command 24341 --command 24341 --pause 1000";
  const std::wstring line = Quoted(Harness()) + L" --timeout 90 --title-has onestave.mid --pause 1000 " + steps +
                            L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --config " +
                            Quoted(settings.wstring()) + L" --log-file " + Quoted((folder / "run.log").wstring()) +
                            L" " + Quoted(song.wstring());
  const Finished run = RunToEnd(line, 150000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 2u) << run.out << "the Edit Stave dialog, twice";
  EXPECT_THAT(boxes[0], HasSubstr("Hide Bar Lines"));
  const std::string before = ReadAll(opened);
  const std::string withStave = ReadAll(added);
  const std::string withName = ReadAll(renamed);
  const std::string withoutShown = ReadAll(hidden);
  const std::string gone = ReadAll(deleted);
  ASSERT_FALSE(before.empty());
  EXPECT_NE(withStave, before) << "the added stave is not shown";
  EXPECT_NE(withName, withStave) << "the new name is not shown";
  EXPECT_NE(withoutShown, withName) << "the hidden stave is still shown";
  EXPECT_NE(gone, withoutShown) << "the palette still lists the deleted stave";
  const std::string log = ReadAll(folder / "run.log");
  EXPECT_THAT(log, HasSubstr("command 33011"));
}

}  // namespace
}  // namespace qv::test
