// The music font's glyphs in the real program: the Symbols and Guitar Chords
// palettes laid out from the settings, glyphs found by a typed search in the
// Bravura Symbols dialog, added to the symbol palette and placed on the page
// in the music font, and a notehead chosen for the selected note, which the
// undo takes back.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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

// The program on a song of four crotchets with the settings, driven by the
// steps, then closed.
Finished RunOnFourCrotchets(const fs::path& folder, const fs::path& settings, const std::wstring& steps) {
  const fs::path song = folder / "fourcrotchets.mid";
  std::ofstream(song, std::ios::binary | std::ios::trunc) << EightCrotchets(1, 60, 4);
  return RunToEnd(Quoted(Harness()) + L" --timeout 60 --title-has fourcrotchets.mid --idle " + steps +
                      L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --config " +
                      Quoted(settings.wstring()) + L" --log-file " + Quoted((folder / "run.log").wstring()) + L" " +
                      Quoted(song.wstring()),
                  120000);
}

// Catalog glyphs of different categories, each found by its code point in
// the chooser and placed by the note tool with a click on the first stave:
// the notehead of the first choice, a clef, a percussion pictogram and one
// of the font's optional glyphs from the end of the catalog.
struct PlacedGlyph {
  const wchar_t* search;
  const char* listed;
};
constexpr PlacedGlyph kPlaced[] = {{L"u+e0a4", "noteheadBlack  U+E0A4  Notehead black  [Noteheads]"},
                                   {L"u+e050", "gClef  U+E050  G clef  [Clefs]"},
                                   {L"u+e6a0", "pictGlsp  U+E6A0  Pict glsp  [Percussion]"},
                                   {L"u+f5fc", "timeSig3over4  U+F5FC  3/4 time signature  [Time signatures]"}};
constexpr int kPlacedX = 300;
constexpr int kPlacedStep = 120;
constexpr int kPlacedY = 200;

// The ink one click laid on the paper: pixels white before and black or
// grey after (the page's ink, smoothed at its edges). The ruler and the
// status bar, which follow the pointer, are neither white nor neutral grey.
// The box (right and bottom exclusive) holds all of it; `middle` counts what
// lies in the box's middle half, where an empty box has none.
struct AddedInk {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int count = 0;
  int middle = 0;
};

AddedInk InkAdded(const Picture& before, const Picture& after) {
  if (before.width != after.width || before.height != after.height || after.pixels.empty()) {
    return {};
  }
  const auto added = [&](int x, int y) {
    const std::uint32_t p = after.At(x, y);
    const std::uint32_t grey = p & 0xFF;
    return before.At(x, y) == 0xFFFFFF && p == grey * 0x010101 && grey < 208;
  };
  AddedInk ink{after.width, after.height, 0, 0, 0, 0};
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (added(x, y)) {
        ++ink.count;
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
    }
  }
  if (ink.count == 0) {
    return {};
  }
  const int insetX = (ink.right - ink.left) / 4;
  const int insetY = (ink.bottom - ink.top) / 4;
  for (int y = ink.top + insetY; y < ink.bottom - insetY; ++y) {
    for (int x = ink.left + insetX; x < ink.right - insetX; ++x) {
      ink.middle += added(x, y) ? 1 : 0;
    }
  }
  return ink;
}

TEST(ProgramGlyphs, TheChooserFindsTypedGlyphsThatTheNoteToolPlacesInTheMusicFont) {
  const fs::path folder = FreshFolder("glyphs-chooser");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n"
                             "[Layout.SymbolPalette]\nVisible = true\nx = 10\ny = 10\n"
                             "[Layout.GuitarTabPalette]\nVisible = true\nx = 200\ny = 10\n";
  const std::wstring shown = PicturePath(folder, "program-glyphs-palettes.png");
  const std::wstring dialog = PicturePath(folder, "program-glyphs-chooser.png");
  const std::wstring chosen = PicturePath(folder, "program-glyphs-chosen.png");
  std::wstring steps = L"--shot " + Quoted(shown) + L" --command 32924 --fill 5200=u+e0a4 --dialog-shot " +
                       Quoted(dialog) + L" --confirm --shot " + Quoted(chosen) + L" --windows";
  std::vector<std::wstring> ready;
  std::vector<std::wstring> placed;
  for (std::size_t i = 0; i < std::size(kPlaced); ++i) {
    const std::string step = std::to_string(i + 1);
    // The page as it is before the click: for the first glyph, as chosen.
    ready.push_back(i == 0 ? chosen : PicturePath(folder, "program-glyphs-ready-" + step + ".png"));
    placed.push_back(PicturePath(folder, "program-glyphs-placed-" + step + ".png"));
    if (i > 0) {
      steps += L" --command 32924 --fill 5200=" + std::wstring(kPlaced[i].search) + L" --confirm --shot " +
               Quoted(ready.back());
    }
    steps += L" --click PageWindow:" + std::to_wstring(kPlacedX + static_cast<int>(i) * kPlacedStep) + L"," +
             std::to_wstring(kPlacedY) + L" --idle --shot " + Quoted(placed.back());
  }
  // The placed symbols taken back, so the song closes unchanged.
  for (std::size_t i = 0; i < std::size(kPlaced); ++i) {
    steps += L" --command 24341";
  }
  const Finished run = RunOnFourCrotchets(folder, settings, steps + L" --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  // Every step was done: each search was typed into its chooser.
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_EQ(PaneVisibility(run.out, "Symbols"), "visible 1") << run.out;
  EXPECT_EQ(PaneVisibility(run.out, "Guitar Chords"), "visible 1") << run.out;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), std::size(kPlaced)) << run.out;
  // Each typed search left the one glyph of that code point, described.
  for (std::size_t i = 0; i < std::size(kPlaced); ++i) {
    EXPECT_THAT(boxes[i], HasSubstr(kPlaced[i].listed));
  }
  const std::string before = ReadAll(shown);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(ReadAll(dialog).empty());
  EXPECT_NE(ReadAll(chosen), before) << "the new symbol is not listed and chosen";
  // Each click drew its glyph from the music font: ink of its own, and not
  // an empty box, which is all a face without the glyph shows, the same for
  // every glyph.
  std::vector<std::pair<int, int>> sizes;
  for (std::size_t i = 0; i < std::size(kPlaced); ++i) {
    SCOPED_TRACE(kPlaced[i].listed);
    const AddedInk ink = InkAdded(ReadPicture(ready[i]), ReadPicture(placed[i]));
    const int width = ink.right - ink.left;
    const int height = ink.bottom - ink.top;
    ASSERT_GE(ink.count, 20) << "nothing was placed";
    EXPECT_LT(width, 120) << "more than the symbol changed";
    EXPECT_LT(height, 120) << "more than the symbol changed";
    EXPECT_GT(ink.middle, ink.count / 10) << "an empty box " << width << " by " << height << ": " << ink.count
                                          << " pixels, " << ink.middle << " in its middle";
    sizes.emplace_back(width, height);
  }
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    for (std::size_t j = i + 1; j < sizes.size(); ++j) {
      EXPECT_NE(sizes[i], sizes[j]) << kPlaced[i].listed << " and " << kPlaced[j].listed << " drew the same shape";
    }
  }
}

TEST(ProgramGlyphs, AChosenNoteheadChangesTheSelectedNotesAndTheUndoTakesItBack) {
  const fs::path folder = FreshFolder("glyphs-notehead");
  const std::wstring selected = PicturePath(folder, "program-glyphs-notehead-selected.png");
  const std::wstring dialog = PicturePath(folder, "program-glyphs-notehead-chooser.png");
  const std::wstring changed = PicturePath(folder, "program-glyphs-notehead-changed.png");
  const std::wstring undone = PicturePath(folder, "program-glyphs-notehead-undone.png");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  // Every note selected by the Select dialog first.
  const Finished run = RunOnFourCrotchets(folder, settings,
                                          L"--command 212 --confirm --shot " + Quoted(selected) +
                                              L" --command 32936 --fill 5200=noteheadxblack --dialog-shot " +
                                              Quoted(dialog) + L" --confirm --shot " + Quoted(changed) +
                                              L" --command 24341 --idle --shot " + Quoted(undone));
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(run.exitCode, 0u) << run.err;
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
