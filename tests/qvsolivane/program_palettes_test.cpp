// The palettes in the real program: laid out from the settings, shown and
// hidden from the View menu, clicked, and drawn in a light and a dark
// colour scheme.

#include <windows.h>

#include <cstdlib>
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

struct LaidOutPalette {
  const char* layoutName;
  const char* title;
  int showCommand;
  int x;
};

// Side by side along the work window's top, in the View menu's order.
const std::vector<LaidOutPalette>& Palettes() {
  static const std::vector<LaidOutPalette> palettes{
      {"NotePalette", "Notes", 33250, 10},           {"RestPalette", "Rests", 33251, 90},
      {"ClefPalette", "Clefs", 33252, 170},          {"KeySignaturePalette", "Key Sigs", 33253, 215},
      {"TimeSignaturePalette", "Time Signatures", 33254, 295}, {"DynamicPalette", "Dyn.", 33255, 412},
      {"OrnamentPalette", "Ornaments", 33256, 457},  {"RegionPalette", "Regions", 33257, 537},
      {"MidiEventPalette", "Midi", 33258, 617},      {"PlayerPalette", "Play Marks", 33259, 662},
  };
  return palettes;
}

// Settings that show every palette, and, with a theme name, choose it.
void WriteSettings(const fs::path& settings, const std::string& theme) {
  std::ofstream out(settings);
  out << "[configure]\nmididevices = false\n";
  if (!theme.empty()) {
    out << "[Appearance]\nTheme = \"" << theme << "\"\n";
  }
  for (const LaidOutPalette& palette : Palettes()) {
    out << "[Layout." << palette.layoutName << "]\nVisible = true\nx = " << palette.x << "\ny = 10\n";
  }
}

// A scheme with the program's own dark colours, installed beside the
// program where it looks for schemes.
std::string InstallDarkScheme() {
  const fs::path themes = fs::path(Program()).parent_path() / "themes";
  fs::create_directories(themes);
  std::ofstream(themes / "palette-test-dark.toml")
      << "[meta]\nname = \"Palette Test Dark\"\n[roles]\n"
         "surface = \"#202020\"\nsurface-raised = \"#2B2B2B\"\nsurface-sunken = \"#1A1A1A\"\n"
         "border = \"#3A3A3A\"\ntext = \"#E8E8E8\"\ntext-muted = \"#A0A0A0\"\naccent = \"#4D6082\"\n"
         "on-accent = \"#FFFFFF\"\nselection = \"#3A5A9A\"\nfocus-ring = \"#7AA2F7\"\n"
         "canvas-surround = \"#171717\"\ncanvas-paper = \"#1E1E1E\"\ncanvas-ink = \"#E8E8E8\"\n";
  return "Palette Test Dark";
}

// "visible 1" or "visible 0" of the pane with that title, from --windows.
std::string Visibility(const std::string& out, const std::string& title) {
  for (const std::string& line : LinesStartingWith(out, "child ")) {
    if (line.find(" " + title + " visible ") != std::string::npos) {
      return line.substr(line.find(" visible ") + 1, 9);
    }
  }
  return "absent";
}

// The lines of a table of the settings file, up to the next table.
std::string Section(const std::string& settings, const std::string& table) {
  const std::size_t start = settings.find("[" + table + "]\n");
  if (start == std::string::npos) {
    return {};
  }
  const std::size_t end = settings.find("\n[", start + 1);
  return settings.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A click on a button of each palette in turn (client points of a button):
// the last one's button stays latched, as clicking another palette releases
// the buttons of the one before.
std::wstring ButtonClicks() {
  return L" --click-child Notes:18,57 --click-child Rests:54,31 --click-child Clefs:18,31 --click-child \"Key Sigs\":54,57"
         L" --click-child \"Time Signatures\":54,109 --click-child Dyn.:18,135 --click-child Ornaments:54,31"
         L" --click-child Regions:18,109 --click-child Midi:18,31 --click-child \"Play Marks\":54,57";
}

TEST(ProgramPalettes, EveryPaletteIsShownFromTheSettingsAndItsClickedButtonsLatchInBothSchemes) {
  const fs::path folder = FreshFolder("palettes");
  for (const std::string scheme : {"light", "dark"}) {
    SCOPED_TRACE(scheme);
    const fs::path settings = folder / (scheme + ".toml");
    WriteSettings(settings, scheme == "dark" ? InstallDarkScheme() : std::string());
    const std::wstring shown = PicturePath(folder, "program-palettes-" + scheme + ".png");
    const std::wstring clicked = PicturePath(folder, "program-palettes-" + scheme + "-clicked.png");
    const Finished run = RunOnSettings(settings, L"--shot " + Quoted(shown) + ButtonClicks() + L" --idle --shot " +
                                                     Quoted(clicked) + L" --windows");
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
    for (const LaidOutPalette& palette : Palettes()) {
      EXPECT_EQ(Visibility(run.out, palette.title), "visible 1") << palette.title << "\n" << run.out;
    }
    // The latched buttons show: the pictures differ.
    const std::string before = ReadAll(shown);
    ASSERT_FALSE(before.empty());
    EXPECT_NE(ReadAll(clicked), before);
  }
  EXPECT_NE(ReadAll(PicturePath(folder, "program-palettes-light.png")),
            ReadAll(PicturePath(folder, "program-palettes-dark.png")));
}

TEST(ProgramPalettes, TheViewMenuHidesAndShowsEachPaletteAndTheSettingsKeepIt) {
  const fs::path folder = FreshFolder("palettes-menu");
  const fs::path settings = folder / "settings.toml";
  WriteSettings(settings, "");
  std::wstring hideAll;
  for (const LaidOutPalette& palette : Palettes()) {
    hideAll += L" --command " + std::to_wstring(palette.showCommand);
  }
  const std::wstring shown = PicturePath(folder, "program-palettes-menu-shown.png");
  const std::wstring hidden = PicturePath(folder, "program-palettes-menu-hidden.png");
  const Finished run = RunOnSettings(settings, L"--shot " + Quoted(shown) + hideAll + L" --idle --shot " +
                                                   Quoted(hidden) + L" --windows");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  for (const LaidOutPalette& palette : Palettes()) {
    EXPECT_EQ(Visibility(run.out, palette.title), "visible 0") << palette.title << "\n" << run.out;
  }
  // The palettes drew their own ink: without them the window differs.
  EXPECT_NE(ReadAll(shown), ReadAll(hidden));
  const std::string written = ReadAll(settings);
  for (const LaidOutPalette& palette : Palettes()) {
    EXPECT_THAT(Section(written, std::string("Layout.") + palette.layoutName), HasSubstr("Visible = false"))
        << written;
  }

  // The menu shows one again, and it stays shown for the next start.
  const Finished again = RunOnSettings(settings, L"--command 33256 --idle --windows");
  ASSERT_FALSE(again.timedOut) << again.out << again.err;
  EXPECT_EQ(Visibility(again.out, "Ornaments"), "visible 1") << again.out;
  // Hidden: never shown in this run, it has no window at all.
  EXPECT_EQ(Visibility(again.out, "Notes"), "absent") << again.out;
  EXPECT_THAT(Section(ReadAll(settings), "Layout.OrnamentPalette"), HasSubstr("Visible = true"));
}

// The command ids of the View menu's palette list, read from the menu
// resource.
std::vector<int> PaletteMenuCommands() {
  std::ifstream in(fs::path(SourceDir()) / "qvsolivane" / "resources" / "menu.rc");
  std::vector<int> commands;
  std::string line;
  bool inList = false;
  while (std::getline(in, line)) {
    if (line.find("POPUP \"&Palettes\"") != std::string::npos) {
      inList = true;
    } else if (inList && line.find("END") != std::string::npos) {
      break;
    } else if (inList && line.find("MENUITEM") != std::string::npos) {
      commands.push_back(std::stoi(line.substr(line.rfind(',') + 1)));
    }
  }
  return commands;
}

TEST(ProgramPalettes, OnTheDefaultSettingsTheMenuOpensEveryPalette) {
  const fs::path folder = FreshFolder("palettes-default");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  std::wstring openAll;
  for (int command : PaletteMenuCommands()) {
    openAll += L" --command " + std::to_wstring(command);
  }
  const Finished run = RunOnSettings(settings, openAll + L" --idle --windows");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  std::vector<std::string> titles{"Staves", "Tracks", "Symbols", "Guitar Chords"};
  for (const LaidOutPalette& palette : Palettes()) {
    titles.push_back(palette.title);
  }
  for (const std::string& title : titles) {
    EXPECT_EQ(Visibility(run.out, title), "visible 1") << title << "\n" << run.out;
  }
}

}  // namespace
}  // namespace qv::test
