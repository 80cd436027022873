// The music font's glyphs in the real program: the Symbols and Guitar Chords
// palettes laid out from the settings, a glyph found by a typed search in
// the Bravura Symbols dialog and added to the symbol palette, and a notehead
// chosen for the selected note, which the undo takes back.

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

// "visible 1" or "visible 0" of the pane with that title, from --windows.
std::string PaneVisibility(const std::string& out, const std::string& title) {
  for (const std::string& line : LinesStartingWith(out, "child ")) {
    if (line.find(" " + title + " visible ") != std::string::npos) {
      return line.substr(line.find(" visible ") + 1, 9);
    }
  }
  return "absent";
}

TEST(ProgramGlyphs, TheChooserFindsATypedGlyphAndTheSymbolPaletteListsAndChoosesIt) {
  const fs::path folder = FreshFolder("glyphs-chooser");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n"
                             "[Layout.SymbolPalette]\nVisible = true\nx = 10\ny = 10\n"
                             "[Layout.GuitarTabPalette]\nVisible = true\nx = 200\ny = 10\n";
  const std::wstring shown = PicturePath(folder, "program-glyphs-palettes.png");
  const std::wstring dialog = PicturePath(folder, "program-glyphs-chooser.png");
  const std::wstring chosen = PicturePath(folder, "program-glyphs-chosen.png");
  const Finished run = RunOnSettings(settings, L"--shot " + Quoted(shown) + L" --command 32924 --fill 5200=u+e0a4" +
                                                   L" --dialog-shot " + Quoted(dialog) + L" --confirm 3000 --shot " +
                                                   Quoted(chosen) + L" --windows");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_EQ(PaneVisibility(run.out, "Symbols"), "visible 1") << run.out;
  EXPECT_EQ(PaneVisibility(run.out, "Guitar Chords"), "visible 1") << run.out;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  // The typed search left the one glyph of that code point, described.
  EXPECT_THAT(boxes[0], HasSubstr("noteheadBlack  U+E0A4  Notehead black  [Noteheads]"));
  const std::string before = ReadAll(shown);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(ReadAll(dialog).empty());
  EXPECT_NE(ReadAll(chosen), before) << "the new symbol is not listed and chosen";
}

// A song of four crotchets, every one selected by the Select dialog.
Finished RunOnFourCrotchets(const fs::path& folder, const std::wstring& steps) {
  const fs::path song = folder / "fourcrotchets.mid";
  std::ofstream(song, std::ios::binary | std::ios::trunc) << EightCrotchets(1, 60, 4);
  return RunToEnd(Quoted(Harness()) + L" --timeout 60 --title-has fourcrotchets.mid --pause 1000 --command 212" +
                      L" --confirm 1500 " + steps + L" --close -- " + Quoted(Program()) +
                      L" --hidesplash -l debug --log-file " + Quoted((folder / "run.log").wstring()) + L" " +
                      Quoted(song.wstring()),
                  120000);
}

TEST(ProgramGlyphs, AChosenNoteheadChangesTheSelectedNotesAndTheUndoTakesItBack) {
  const fs::path folder = FreshFolder("glyphs-notehead");
  const std::wstring selected = PicturePath(folder, "program-glyphs-notehead-selected.png");
  const std::wstring dialog = PicturePath(folder, "program-glyphs-notehead-chooser.png");
  const std::wstring changed = PicturePath(folder, "program-glyphs-notehead-changed.png");
  const std::wstring undone = PicturePath(folder, "program-glyphs-notehead-undone.png");
  const Finished run = RunOnFourCrotchets(
      folder, L"--shot " + Quoted(selected) + L" --command 32936 --fill 5200=noteheadxblack --dialog-shot " +
                  Quoted(dialog) + L" --confirm 3000 --shot " + Quoted(changed) +
                  L" --command 24341 --pause 1500 --shot " + Quoted(undone));
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  // The Select dialog, then the chooser on the one notehead found.
  ASSERT_EQ(boxes.size(), 2u) << run.out;
  EXPECT_THAT(boxes[1], HasSubstr("noteheadXBlack  U+E0A9"));
  const std::string before = ReadAll(selected);
  const std::string after = ReadAll(changed);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after, before) << "the page does not show the new noteheads";
  EXPECT_NE(ReadAll(undone), after) << "the undo left the new noteheads";
}

}  // namespace
}  // namespace qv::test
