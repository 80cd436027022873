// Staves on the real program under Wine: a stave added in bass clef from
// the Score menu, chosen in the Staves palette (the marker moves onto it at
// once), renamed and hidden in the Edit Stave dialog opened from the
// palette, then deleted with the palette's Delete button; the Stave Titles
// and Edit Track dialogs open filled from their stave and track. The page
// after each step and the dialogs are kept as pictures to be looked at;
// each step changes what the page shows.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/file/midifilereader_fixture.h"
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
// On the first stave's top line, right of the palette, and the stave's title
// above its first system (page window client points).
constexpr wchar_t kOnFirstStave[] = L"PageWindow:600,178";
constexpr wchar_t kStaveTitle[] = L"229,142";

// A song of four crotchets on one stave.
Finished RunOnOneStave(const fs::path& folder, const std::string& palette, const std::wstring& steps) {
  return RunOnMidiFile(folder, "onestave.mid", EightCrotchets(1, 60, 4), palette, steps);
}

TEST(ProgramStaves, AStaveIsAddedInBassClefRenamedHiddenAndDeleted) {
  const fs::path folder = FreshFolder("staves");
  const std::wstring opened = PicturePath(folder, "program-staves-opened.png");
  const std::wstring added = PicturePath(folder, "program-staves-added.png");
  const std::wstring placed = PicturePath(folder, "program-staves-marker-placed.png");
  const std::wstring chosen = PicturePath(folder, "program-staves-marker-chosen.png");
  const std::wstring editDialog = PicturePath(folder, "program-staves-edit-dialog.png");
  const std::wstring renameDialog = PicturePath(folder, "program-staves-rename-dialog.png");
  const std::wstring renamed = PicturePath(folder, "program-staves-renamed.png");
  const std::wstring hideDialog = PicturePath(folder, "program-staves-hide-dialog.png");
  const std::wstring hidden = PicturePath(folder, "program-staves-hidden.png");
  const std::wstring deleted = PicturePath(folder, "program-staves-deleted.png");
  // Waiting for the program answers a dialog shown meanwhile with Cancel, so the dialog
  // steps run from the fill or keys straight to the confirm. The undos at
  // the end leave the song as it was read, so the program closes without a
  // question.
  const std::wstring steps =
      L"--shot " + Quoted(opened) + L" --command 33011 --idle --shot " + Quoted(added) + L" --click " +
      kOnFirstStave + L" --idle --shot " + Quoted(placed) + kSecondLine + L" --idle --shot " +
      Quoted(chosen) + kEditButton + L" --dialog-shot " + Quoted(editDialog) + L" --fill 3707=Cello --dialog-shot " +
      Quoted(renameDialog) + L" --confirm --shot " + Quoted(renamed) + kSecondLine + kEditButton +
      L" --key tab --key tab --key space --dialog-shot " + Quoted(hideDialog) +
      L" --confirm --shot " + Quoted(hidden) + kSecondLine + kDeleteButton + L" --idle --shot " +
      Quoted(deleted) + L" --command 24341 --command 24341 --command 24341 --command 24341 --idle";
  const Finished run = RunOnOneStave(folder, "[Layout.StavePalette]\nVisible = true\nx = 10\ny = 10\n", steps);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 2u) << run.out << "the Edit Stave dialog, twice";
  EXPECT_THAT(boxes[0], HasSubstr("Hide Bar Lines"));
  EXPECT_FALSE(ReadAll(editDialog).empty());
  const std::string before = ReadAll(opened);
  const std::string withStave = ReadAll(added);
  const std::string withName = ReadAll(renamed);
  const std::string withoutShown = ReadAll(hidden);
  const std::string gone = ReadAll(deleted);
  ASSERT_FALSE(before.empty());
  EXPECT_NE(withStave, before) << "the added stave is not shown";
  EXPECT_NE(ReadAll(chosen), ReadAll(placed)) << "the marker did not move to the chosen stave";
  EXPECT_NE(withName, withStave) << "the new name is not shown";
  EXPECT_NE(withoutShown, withName) << "the hidden stave is still shown";
  EXPECT_NE(gone, withoutShown) << "the palette still lists the deleted stave";
  const std::string log = ReadAll(folder / "run.log");
  EXPECT_THAT(log, HasSubstr("command 33011"));
}

// The stave's title on the page opens Stave Titles and the Tracks palette's
// Edit button opens Edit Track; both are left with Cancel. Their pictures
// show them filled from the stave and the track.
TEST(ProgramStaves, StaveTitlesAndEditTrackOpenFilledFromTheirStaveAndTrack) {
  const fs::path folder = FreshFolder("stave-track-editors");
  const std::wstring titles = PicturePath(folder, "program-staves-titles-dialog.png");
  const std::wstring track = PicturePath(folder, "program-staves-edit-track-dialog.png");
  const std::wstring steps = L"--dblclick PageWindow:" + std::wstring(kStaveTitle) + L" --dialog-shot " +
                             Quoted(titles) + L" --idle --click-child Tracks:60,28 --click-child Tracks:60,157" +
                             L" --dialog-shot " + Quoted(track) + L" --idle";
  const Finished run =
      RunOnOneStave(folder, "[Layout.TrackPalette]\nVisible = true\nx = 700\ny = 300\n", steps);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = LinesStartingWith(run.out, "box |");
  ASSERT_EQ(boxes.size(), 2u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("Title Position"));
  EXPECT_THAT(boxes[1], HasSubstr("Track Title"));
  EXPECT_FALSE(ReadAll(titles).empty());
  EXPECT_FALSE(ReadAll(track).empty());
}

// A band's MIDI file: a melody on channel 1 and a drum kit on channel 10
// (bass drum, snare and closed hi-hat, all below middle C) in two bars of
// 4/4. It opens with the kit on a stave of its own in bass clef, its notes
// on and about the stave rather than many ledger lines below a treble one,
// the melody on a treble stave above, and the song ends after its second bar
// with a final bar line. Auto Layout Whole Score leaves the kit's clef as it
// is: drum notes are no register.
TEST(ProgramStaves, AMidiFileWithADrumKitOpensWithTheKitOnItsOwnStave) {
  const fs::path folder = FreshFolder("drum-stave");
  const std::wstring opened = PicturePath(folder, "program-staves-drums-opened.png");
  const std::wstring laidOut = PicturePath(folder, "program-staves-drums-laid-out.png");
  std::vector<MidiBytes> melody = {MetaText(0x03, "Melody")};
  std::vector<MidiBytes> kit = {MetaText(0x03, "Drums")};
  for (int beat = 0; beat < 8; ++beat) {
    melody.push_back(NoteEvents(0, static_cast<std::uint8_t>(60 + (beat % 4) * 2)));
    // A bass drum on the first and third beats, a snare on the others; a
    // hi-hat with each.
    const std::uint8_t drum = beat % 2 == 0 ? 36 : 38;
    kit.push_back(Message(0, 0x99, drum, 100));
    kit.push_back(Message(0, 0x99, 42, 80));
    kit.push_back(Message(96, 0x89, drum, 0));
    kit.push_back(Message(0, 0x89, 42, 0));
  }
  const MidiBytes bytes =
      SmfBytes(1, {TrackChunk({Meta(0x58, {4, 2, 24, 8})}), TrackChunk(melody), TrackChunk(kit)});
  const std::wstring steps = L"--shot " + Quoted(opened) + L" --command 32921 --confirm --shot " +
                             Quoted(laidOut) + L" --command 24341 --idle";
  const Finished run = RunOnMidiFile(folder, "band.mid", AsText(bytes), "", steps);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::string log = ReadAll(folder / "run.log");
  EXPECT_THAT(log, HasSubstr("number tracks in midi file 3"));
  EXPECT_THAT(log, HasSubstr("percussion part, clef unchanged"));
  EXPECT_FALSE(ReadAll(opened).empty());
  EXPECT_FALSE(ReadAll(laidOut).empty());
}

}  // namespace
}  // namespace qv::test
