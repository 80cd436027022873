// The connector, lyric and text tools in the real program, driven by the
// harness's mouse and keyboard: a tie drawn from one note to the next, two
// lyric syllables typed under them, a text typed on the page; three undos
// then give back the song exactly as it was opened.

#include <windows.h>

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

// The texts of the boxes the harness answered, in order.
std::vector<std::string> Boxes(const std::string& out) {
  std::vector<std::string> boxes;
  for (std::size_t at = out.find("\nbox |"); at != std::string::npos; at = out.find("\nbox |", at + 1)) {
    boxes.push_back(out.substr(at + 1, out.find_first_of("\r\n", at + 1) - at - 1));
  }
  return boxes;
}

class ProgramConnector : public ProgramDocumentFixture {};

// One bar of four crotchets, C4 E4 G4 C5, on one stave, at page width: the
// heads of C4 and E4 lie at the page window's client points (317, 308) and
// (369, 296), a line gap is 11 pixels. The program first saves the song as
// opened. The tie from C4 to E4 asks whether to tie notes of different
// pitches and is confirmed; the lyric tool's click under C4 starts a
// syllable in the status line's text box, "lo-" and a space place "lo" and
// move on to E4, "ve" and Enter place "ve"; the text tool's click above the
// stave starts a page text, typed and ended with Enter. Undo three times
// takes the text, the syllables (one step) and the tie away, and the program
// saves again: the first save is then the backup, and the two songs are the
// same.
TEST_F(ProgramConnector, ATieTwoSyllablesAndATextAreMadeWithTheMouseAndKeysAndThreeUndosTakeThemAway) {
  const fs::path folder = FreshFolder("connector");
  const fs::path log = folder / "run.log";
  const fs::path document = WriteDocument(folder, {35, 37, 39, 42});
  const auto [before, tied, sung, texted, undone] =
      PicturePaths(folder, "program-connector", {"before", "tied", "lyrics", "text", "undone"});
  const std::wstring steps =
      L"--command 24333 --idle --shot " + Quoted(before) +
      L" --command 315 --drag PageWindow:317,308,369,296 --confirm --shot " + Quoted(tied) +
      L" --command 660 --click PageWindow:317,329 --idle --type \"lo- \" --idle" +
      L" --type ve --key return --idle --shot " + Quoted(sung) +
      L" --command 365 --click PageWindow:330,187 --idle --type Allegro --key return --idle --shot " +
      Quoted(texted) + L" --command 364 --command 24341 --idle --command 24341 --idle" +
      L" --command 24341 --idle --shot " + Quoted(undone) + L" --command 24333 --idle";
  const std::wstring line = Quoted(Harness()) + L" --timeout 90 --title-has notes --command 514 --idle " +
                            steps + L" --close -- " + Quoted(Program()) + L" --hidesplash -l debug --log-file " +
                            Quoted(log.wstring()) + L" " + Quoted(document.wstring());
  const Finished run = RunToEnd(line, 150000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::string text = ReadAll(log);

  // The one box is the tie's question, confirmed.
  const std::vector<std::string> boxes = Boxes(run.out);
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("Notes have different pitches."));
  EXPECT_THAT(text, HasSubstr("Tie Notes: tick 0 to tick "));
  const std::size_t lo = text.find("placed Lyric \"lo\" (begin) at tick 0");
  ASSERT_NE(lo, std::string::npos) << text;
  EXPECT_NE(text.find("placed Lyric \"ve\" (end) at tick ", lo), std::string::npos);
  EXPECT_THAT(text, HasSubstr("added Text \"Allegro\""));

  const auto opened = Read(folder / "notes.~duz");
  const auto after = Read(document);
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(Dump(*after), Dump(*opened));

  const std::string first = ReadAll(before);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(ReadAll(tied), first) << "the tie is drawn";
  EXPECT_NE(ReadAll(sung), ReadAll(tied)) << "the syllables are drawn";
  EXPECT_NE(ReadAll(texted), ReadAll(sung)) << "the text is drawn";
  EXPECT_NE(ReadAll(undone), ReadAll(texted));
}

// A standard MIDI file of four tracks, each a climbing line of eight
// quavers: the crotchet lines, at twice the division.
std::string FourTracks() {
  constexpr std::size_t kHeader = 14;
  std::string file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 4, 0, '\xC0'};
  for (const int firstKey : {72, 64, 55, 48}) {
    file += EightCrotchets(1, firstKey).substr(kHeader);
  }
  return file;
}

// Select All over four tracks, then Beam Selected and Tie Selected: each
// tells its refusal once (the tie asks its question once, answered Cancel),
// and the program goes on taking commands and closes when told to. The beam
// is undone and the tie refused, so the song closes unchanged, without a
// question.
TEST_F(ProgramConnector, BeamingAndTyingEverythingOnFourTracksTellEachRefusalOnceAndTheProgramCloses) {
  const fs::path folder = FreshFolder("connector-all");
  const fs::path song = folder / "fourtracks.mid";
  std::ofstream(song, std::ios::binary | std::ios::trunc) << FourTracks();
  const auto [beamed, tied] = PicturePaths(folder, "program-connector-all", {"beamed", "tied"});
  const std::wstring steps = L"--command 210 --command 32908 --idle --shot " + Quoted(beamed) +
                             L" --command 24341 --idle --command 210 --command 32906 --idle --shot " + Quoted(tied);
  const std::wstring line = Quoted(Harness()) + L" --timeout 60 --title-has fourtracks --idle " + steps +
                            L" --close -- " + Quoted(Program()) + L" --hidesplash " + Quoted(song.wstring());
  const Finished run = RunToEnd(line, 120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  const std::vector<std::string> boxes = Boxes(run.out);
  ASSERT_EQ(boxes.size(), 3u) << run.out;
  EXPECT_THAT(boxes[0], HasSubstr("All objects must be on the same track."));
  EXPECT_THAT(boxes[1], HasSubstr("All objects must be on the same track."));
  EXPECT_THAT(boxes[2], HasSubstr("Notes have different pitches."));
  EXPECT_FALSE(ReadAll(beamed).empty());
  EXPECT_FALSE(ReadAll(tied).empty());
}

}  // namespace
}  // namespace qv::test
