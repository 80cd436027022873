// Small things of a musician's road through the real program: where the
// palettes the menu opens go, where Save As starts for an opened MIDI file,
// which stave Delete Current Stave takes, the status line's track after Add
// Track, the pitches Show Statistics names, and a tie dragged between two
// close notes.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/os.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/song/stave.h"
#include "tests/qvsolivane/program_run.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class ProgramRoad : public ProgramDocumentFixture {};

struct PaneRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Page window client points: on the lower of two staves, right of its
// notes; and a drag from the head of a semiquaver at the bar's start to the
// head of the crotchet after it, 13 pixels on, where the semiquaver's stem
// and flag also are.
constexpr wchar_t kOnLowerStave[] = L"600,567";
constexpr wchar_t kShortTieDrag[] = L"317,308,330,308";
// The first stave's clef and time signature, in the page window.
constexpr PaneRect kStaveStart{160, 230, 265, 320};

// "rect PARENT/CLASS TITLE L T R B" of the pane titled so, from --windows.
bool RectOf(const std::string& out, const std::string& title, PaneRect& rect) {
  for (const std::string& line : LinesStartingWith(out, "rect ")) {
    const std::size_t at = line.rfind(" " + title + " ");
    if (at == std::string::npos) continue;
    std::istringstream numbers(line.substr(at + title.size() + 2));
    if (numbers >> rect.left >> rect.top >> rect.right >> rect.bottom) return true;
  }
  return false;
}

// Every palette the View menu opens, on a first run's settings, with a
// song open: each opens where no other is, inside the page window, beside
// the paper while there is room there; none covers the start of the first
// stave (its clef and time signature).
TEST_F(ProgramRoad, PalettesOpenedFromTheMenuEachOpenInAPlaceOfTheirOwnBesideThePage) {
  const fs::path folder = FreshFolder("road-palettes");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  const fs::path document = WriteDocument(folder, {35, 37});
  const char* const titles[] = {"Notes", "Rests",  "Clefs", "Key Sigs",   "Time Signatures", "Dyn.",    "Ornaments",
                                "Regions", "Midi", "Play Marks", "Staves", "Tracks", "Symbols", "Guitar Chords"};
  std::wstring steps;
  for (int command = 33250; command <= 33263; ++command) {
    steps += L"--command " + std::to_wstring(command) + L" --idle ";
  }
  const std::wstring shown = PicturePath(folder, "program-road-palettes.png");
  const Finished run = RunOnDocument(settings, document, L"--idle " + steps + L"--shot " + Quoted(shown) + L" --windows");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  PaneRect page;
  ASSERT_TRUE(RectOf(run.out, "PageWindow", page)) << run.out;
  const PaneRect staveStart{page.left + kStaveStart.left, page.top + kStaveStart.top, page.left + kStaveStart.right,
                            page.top + kStaveStart.bottom};
  const auto overlap = [](const PaneRect& a, const PaneRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  std::vector<PaneRect> placed;
  for (const char* title : titles) {
    SCOPED_TRACE(title);
    PaneRect rect;
    ASSERT_TRUE(RectOf(run.out, title, rect)) << run.out;
    EXPECT_GE(rect.left, page.left);
    EXPECT_GE(rect.top, page.top);
    EXPECT_LE(rect.right, page.right);
    EXPECT_LE(rect.bottom, page.bottom);
    EXPECT_FALSE(overlap(rect, staveStart)) << "covers the stave's start";
    for (const PaneRect& other : placed) {
      EXPECT_FALSE(overlap(rect, other)) << "covers another palette";
    }
    placed.push_back(rect);
  }
  EXPECT_FALSE(ReadAll(shown).empty());
}

// An opened MIDI file, changed, then File > Exit: Yes to the question opens
// Save As beside the file under its name as a document of the program's
// own, and its Save writes it there.
TEST_F(ProgramRoad, SavingAChangedMidiFileOnExitProposesItsNameAndFolderAsADocument) {
  const fs::path folder = FreshFolder("road-save-midi");
  const Finished run =
      RunOnMidiFile(folder, "tune.mid", EightCrotchets(1, 60, 4), "", L"--command 33010 --idle --command 24343 --confirm");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_GE(boxes.size(), 2u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("has been changed. Save file now ?"));
  // Save As's Save, as proposed: the document beside the file.
  EXPECT_THAT(boxes[1], HasSubstr("| Save |"));
  const auto saved = Read(folder / "tune.duz");
  ASSERT_NE(saved, nullptr) << run.out;
  EXPECT_EQ(saved->GetStaves().size(), 2u);
}

// The program on a MIDI file at this path, started in the folder given,
// the document named on its command line as given, its settings and log in
// `folder`; driven by the steps, then closed.
Finished RunOnMidiFileNamed(const fs::path& folder, const fs::path& song, const fs::path& startIn,
                            const std::wstring& named, const std::wstring& steps) {
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  std::ofstream(song, std::ios::binary | std::ios::trunc) << EightCrotchets(1, 60, 4);
  // The title shows only the end of a long name.
  const std::wstring name = song.filename().wstring();
  const std::wstring line = Quoted(Harness()) + L" --timeout 90 --title-has " +
                            Quoted(name.substr(name.size() - std::min<std::size_t>(name.size(), 12))) + L" --idle " +
                            steps + L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --config " +
                            Quoted(settings.wstring()) + L" --log-file " + Quoted((folder / "run.log").wstring()) +
                            L" " + Quoted(named);
  const fs::path before = fs::current_path();
  fs::current_path(startIn);
  Finished run = RunToEnd(line, 150000);
  fs::current_path(before);
  return run;
}

// A MIDI file whose whole path is longer than the save dialog takes (its
// name and folder 272 characters together), changed, then File > Exit: Yes
// to the question tells why Save As proposes a shorter name, and the
// dialog's Save writes the document under it instead of ending the program.
TEST_F(ProgramRoad, SavingAMidiFileWithANameTooLongForTheSaveDialogProposesAShorterOne) {
  const fs::path folder = FreshFolder("road-save-long-name");
  // A name of this system has at most 255 bytes: the rest of the length is
  // a deep folder's.
  const fs::path deep = folder / std::string(60, 'd');
  fs::create_directories(deep);
  const std::size_t stem = 272 - deep.wstring().size() - 1 - 4;
  ASSERT_LT(stem, 250u);
  const fs::path song = deep / (std::string(stem, 's') + ".mid");
  ASSERT_EQ(song.wstring().size(), 272u);
  const Finished run = RunOnMidiFileNamed(folder, song, folder, song.wstring(),
                                          L"--command 33010 --idle --command 24343 --confirm");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_GE(boxes.size(), 3u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("has been changed. Save file now ?"));
  EXPECT_THAT(boxes[1], HasSubstr("is too long for it, so it proposes"));
  EXPECT_THAT(boxes[2], HasSubstr("| Save |"));
  // Beside the file, its name cut to leave room for the longest extension
  // the dialog may add (".qvjson").
  const fs::path saved = deep / (std::string(259 - 7 - deep.wstring().size() - 1 - 4, 's') + ".duz");
  const auto document = Read(saved);
  ASSERT_NE(document, nullptr) << run.out;
  EXPECT_EQ(document->GetStaves().size(), 2u);
}

// A document named on the command line relative to the folder the program
// starts in is remembered among the recent files by its whole path, so a
// later run started elsewhere still opens it.
TEST_F(ProgramRoad, ADocumentNamedRelativelyIsRememberedByItsWholePath) {
  const fs::path folder = FreshFolder("road-relative-name");
  const fs::path song = folder / "tune.mid";
  const Finished run = RunOnMidiFileNamed(folder, song, folder, L"tune.mid", L"");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const auto settings = Config::Create();
  std::istringstream text(ReadAll(folder / "settings.toml"));
  ASSERT_TRUE(settings->Load(text));
  const fs::path recent = os::Utf8ToPath(settings->GetString("Files.Recent.File_1", ""));
  EXPECT_TRUE(recent.is_absolute()) << recent;
  std::error_code error;
  EXPECT_TRUE(fs::equivalent(recent, song, error)) << recent;
}

// Two staves and no click on the page: Delete Current Stave takes the stave
// the pointer is over, the lower one.
TEST_F(ProgramRoad, DeleteCurrentStaveTakesTheStaveUnderThePointer) {
  const fs::path folder = FreshFolder("road-delete-stave");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  const fs::path document = WriteDocument(folder, {35, 37}, [this](Song& song, const std::shared_ptr<Track>& track) {
    const auto lower = AddStave(song, "Lower", ClefType::Bass);
    File(song, Note::Create(&m_context, song.shared_from_this(), &m_notifier, &m_undoManager, track, lower, 0, 23,
                            240, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                            Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false));
  });
  const auto [before, after] = PicturePaths(folder, "program-road-delete-stave", {"before", "after"});
  const Finished run = RunOnDocument(settings, document,
                                     L"--idle --command 514 --idle --shot " + Quoted(before) + L" --move PageWindow:" +
                                         kOnLowerStave +
                                         L" --command 33017 --idle --shot " + Quoted(after) + L" --command 24333 --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_TRUE(LinesStartingWith(run.out, "box |").empty()) << run.out;
  const auto saved = Read(document);
  ASSERT_NE(saved, nullptr);
  std::vector<std::string> names;
  for (const auto& stave : saved->GetStaves()) names.push_back(stave->GetStaveName());
  EXPECT_EQ(names, std::vector<std::string>{"Upper"});
}

// The bottom rows of a picture: the status line.
std::vector<std::uint32_t> StatusLine(const std::wstring& path) {
  const Picture picture = ReadPicture(path);
  if (picture.height < 30) return {};
  return {picture.pixels.end() - static_cast<std::ptrdiff_t>(picture.width) * 30, picture.pixels.end()};
}

// Add Track on the new song of a first run: the status line names the
// track new notes go to ("Track: Untitled Track 0"); its undo takes the
// name away again.
TEST_F(ProgramRoad, AfterAddTrackOnANewSongTheStatusLineNamesTheTrack) {
  const fs::path folder = FreshFolder("road-add-track");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  const auto [before, added, undone] = PicturePaths(folder, "program-road-add-track", {"before", "added", "undone"});
  const Finished run =
      RunOnSettings(settings, L"--idle --shot " + Quoted(before) + L" --command 363 --idle --shot " + Quoted(added) +
                                  L" --command 24341 --idle --shot " + Quoted(undone) + L" --command 24331 --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::uint32_t> named = StatusLine(added);
  ASSERT_FALSE(named.empty());
  EXPECT_NE(named, StatusLine(before)) << "the track's name is shown";
  EXPECT_NE(StatusLine(undone), named) << "and goes with the track";
}

// Show Statistics names the lowest and highest notes, C4 and C5.
TEST_F(ProgramRoad, ShowStatisticsNamesTheLowestAndHighestNotes) {
  const fs::path folder = FreshFolder("road-statistics");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  const fs::path document = WriteDocument(folder, {42, 35, 39});
  const std::wstring dialog = PicturePath(folder, "program-road-statistics.png");
  const Finished run = RunOnDocument(settings, document, L"--idle --command 519 --dialog-shot " + Quoted(dialog) +
                                                             L" --confirm");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("| Lowest \tC4 | Highest \tC5 |"));
  EXPECT_FALSE(ReadAll(fs::path(dialog)).empty());
}

// A semiquaver and the crotchet right after it, both C4: a tie dragged from
// the one to the other, whose heads lie a few pixels apart, joins them.
TEST_F(ProgramRoad, ATieDraggedFromASemiquaverToTheNextNoteJoinsThem) {
  const fs::path folder = FreshFolder("road-short-tie");
  const fs::path settings = folder / "settings.toml";
  std::ofstream(settings) << "[configure]\nmididevices = false\n";
  const fs::path document = WriteDocument(folder, {}, [this](Song& song, const std::shared_ptr<Track>& track) {
    const auto stave = song.GetStaves().back();
    for (const auto& [tick, length] : {std::pair<Tick, Tick>{0, 60}, {60, 240}}) {
      File(song, Note::Create(&m_context, song.shared_from_this(), &m_notifier, &m_undoManager, track, stave, tick,
                              35, length, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                              Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false));
    }
  });
  const std::wstring tied = PicturePath(folder, "program-road-short-tie.png");
  const Finished run = RunOnDocument(settings, document,
                                     std::wstring(L"--idle --command 514 --idle --command 315 --drag PageWindow:") +
                                         kShortTieDrag + L" --idle --shot " + Quoted(tied) +
                                         L" --command 24333 --idle");
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_THAT(run.out, Not(HasSubstr("cannot be tied to itself"))) << run.out;
  EXPECT_THAT(ReadAll(folder / "run.log"), HasSubstr("Tie Notes: tick 0 to tick 60"));
  const auto saved = Read(document);
  ASSERT_NE(saved, nullptr);
  std::size_t ties = 0;
  for (const auto& [key, object] : saved->GetNoteList()) {
    if (const auto note = std::dynamic_pointer_cast<Note>(object); note != nullptr && note->GetTieRight()) ++ties;
  }
  EXPECT_EQ(ties, 1u);
}

}  // namespace
}  // namespace qv::test
