// Notes of two tracks sharing one stave on the real program under Wine: a
// chord of a second with two accidentals, seconds between the tracks, with
// and without accidentals, and a rest of one track beside the other's note.
// The page is kept at page width and at 100%, to be looked at.

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/ornament.h"
#include "tests/qvsolivane/program_run.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class ProgramNotation : public ProgramDocumentFixture {
 protected:
  std::shared_ptr<Note> Crotchet(Song& song, const std::shared_ptr<Track>& track, Tick tick, NotePitch pitch,
                                 Accidental accidental, Orientation stem, bool headFlipped = false) {
    ObjectAttributes attributes;
    attributes.accidental = accidental;
    auto note = Note::Create(&m_context, song.shared_from_this(), &m_notifier, &m_undoManager, track,
                             song.GetStaves().back(), tick, pitch, 960, 100, Note::kTrackPatch, 255, 0, stem,
                             headFlipped, HeadType::Normal, Accent::None, true, attributes, AfterTouchList{}, 0, 0, 0,
                             0, Links{}, 0, false);
    File(song, note);
    return note;
  }
};

// One bar on the stave "Upper" (steps count from middle C at 35; the middle
// line is 41), each beat a crotchet:
//   1. a chord of the first track: A sharp and B flat, the B's head flipped
//      as the automatic layout flips it;
//   2. D sharp (second track) under E (first), both stems down;
//   3. F sharp (first) over E natural (second), both stems up;
//   4. a crotchet rest of the first track where the second holds a B.
TEST_F(ProgramNotation, ASecondBetweenTwoTracksOnOneStaveStandsSideBySide) {
  const fs::path folder = FreshFolder("notation-voices");
  const fs::path document = WriteDocument(folder, {}, [this](Song& song, const std::shared_ptr<Track>& first) {
    const auto second = AddTrack(song, "Alto");
    Crotchet(song, first, 0, 40, Accidental::Sharp, Orientation::Up);
    Crotchet(song, first, 0, 41, Accidental::Flat, Orientation::Up, true);
    Crotchet(song, first, 960, 44, Accidental::None, Orientation::Down);
    Crotchet(song, second, 960, 43, Accidental::Sharp, Orientation::Down);
    Crotchet(song, first, 1920, 38, Accidental::Sharp, Orientation::Up);
    Crotchet(song, second, 1920, 37, Accidental::Natural, Orientation::Up);
    Crotchet(song, second, 2880, 41, Accidental::None, Orientation::Up);
    File(song, std::make_shared<Ornament>(&m_context, song.shared_from_this(), &m_notifier, &m_undoManager, first,
                                          song.GetStaves().back(), 2880, 31, 116, 0, Links{}, ObjectType::Ornament));
  });
  const auto [width, zoomed] = PicturePaths(folder, "program-voices", {"width", "zoomed"});
  const Finished run = RunToEnd(Quoted(Harness()) + L" --timeout 60 --title-has notes --command 514 --idle" +
                                    L" --shot " + Quoted(width) + L" --command 663 --idle --shot " + Quoted(zoomed) + L" --close -- " + Quoted(Program()) +
                                    L" --hidesplash -l debug --log-file " + Quoted((folder / "run.log").wstring()) +
                                    L" " + Quoted(document.wstring()),
                                120000);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(HarnessValue(run.out, "exit-code"), "0") << run.out << run.err;
  EXPECT_TRUE(LinesStartingWith(run.out, "box |").empty()) << run.out;
  const Picture page = ReadPicture(width);
  ASSERT_GT(page.width, 0);
  EXPECT_GT(ReadPicture(zoomed).width, 0);
}

}  // namespace
}  // namespace qv::test
