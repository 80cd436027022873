// The dialogs of the Score, View, Settings and Help menus on the real
// program under Wine: each opens from its menu command, shows what its
// record holds, and a picture of each is kept.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/qvsolivane/program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(ProgramDialogs, EachDialogOpensFromItsMenuCommandAndAboutNamesTheVersionAndTheSystem) {
  const fs::path folder = FreshFolder("dialogs");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n\n[Warnings]\nTranspose = false\n";
  struct Shown {
    int command;
    const char* picture;
    const char* label;  // a text the dialog shows
  };
  const Shown dialogs[] = {
      {32981, "program-about.png", "Build No 1"},      {311, "program-transpose.png", "Number of Accidentals"},
      {32980, "program-goto.png", "Bar"},              {510, "program-layout.png", "Division factor"},
      {517, "program-information.png", "Copyright"},   {518, "program-paths.png", "OK"},
      {519, "program-statistics.png", "OK"},           {511, "program-userprefs.png", "Recent files:"},
      {32982, "program-filters.png", "Paste Special"},  {136, "program-display-prefs.png", "Bar line thickness"},
      {32921, "program-autolayout-options.png", "Smart Quantising"},
  };
  std::wstring steps;
  for (const Shown& dialog : dialogs) {
    steps += L"--command " + std::to_wstring(dialog.command) + L" --shot " +
             Quoted(PicturePath(folder, dialog.picture)) + L" --idle ";
  }
  const Finished run = RunOnSettings(settings, steps);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), std::size(dialogs)) << run.out;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_THAT(boxes[i], HasSubstr(dialogs[i].label)) << dialogs[i].command;
  }
  // The About box: the product, its version and the system it runs on.
  EXPECT_THAT(boxes[0], HasSubstr("Quillotone Solivane 5"));
  EXPECT_THAT(boxes[0], HasSubstr("Version 5.0"));
  EXPECT_THAT(boxes[0], HasSubstr("Windows 10+ Release"));
  EXPECT_THAT(boxes[0], Not(HasSubstr("unknown platform")));
  EXPECT_THAT(boxes[0], HasSubstr("x64"));
  for (const Shown& dialog : dialogs) {
    EXPECT_FALSE(ReadAll(fs::path(PicturePath(folder, dialog.picture))).empty()) << dialog.picture;
  }
}

}  // namespace
