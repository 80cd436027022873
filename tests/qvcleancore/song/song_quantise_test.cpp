/*
 * Runs the song's three quantise operations on selected notes and checks the resulting ticks,
 * lengths, undo steps and counts. Quantise opens a named operation itself, and only when its
 * arguments can change something. For AudioQuantise and VisualQuantise the tests that expect
 * changes open the operation first with StartOperation. Notes are filed and selected through the
 * fixture, and where nothing may change, or an undo must restore everything, the song's text dump
 * is compared with one taken earlier.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "qvcleancore/objects/quantise_options.h"
#include "qvcleancore/song/quantise_length_mode.h"
#include "tests/qvcleancore/song/song_ops_fixture.h"

namespace qv {
namespace {

// Quantise takes its length mode as a plain int, so the enumerators are cast once here.
constexpr int kLeaveAlone = static_cast<int>(QuantiseLengthMode::LeaveAlone);
constexpr int kRoundToNearestNote = static_cast<int>(QuantiseLengthMode::RoundToNearestNote);
constexpr int kUseQuantiseValue = static_cast<int>(QuantiseLengthMode::UseQuantiseValue);

class SongQuantiseTest : public test::SongOpsFixture {};

// On a grid of 240 the half-way point is 120, so 119 goes back to 0 and 120 goes on to 240. The
// length 500 is nearest to two steps, 480. The rest at 130 and the unselected note at 610 are both
// off the grid, so they would visibly move if they were included.
TEST_F(SongQuantiseTest, QuantiseSnapsSelectedNotesToTheGridAsOneUndoStep) {
  const auto early = AddNote(119, 35, 100);
  const auto halfway = AddNote(120, 36, 240);
  const auto late = AddNote(360, 37, 500);
  const auto rest = AddRest(130, m_stave);
  const auto unselected = AddNote(610, 38, 100);
  for (const auto& object : std::vector<std::shared_ptr<const ISelectable>>{early, halfway, late, rest}) {
    Select(object);
  }
  // Taken after the notes are filed, so the single undo below must reverse the whole quantise and
  // leave the filing in place.
  const auto before = Dump();

  TheSong().Quantise(240, true, kUseQuantiseValue, false, "Quantise");

  EXPECT_EQ(early->GetTick(), 0);
  EXPECT_EQ(halfway->GetTick(), 240);  // exactly half-way goes to the later line
  EXPECT_EQ(late->GetTick(), 480);
  EXPECT_EQ(early->GetDuration(), 240);  // 100 rounds to 0, which becomes one grid step
  EXPECT_EQ(halfway->GetDuration(), 240);
  EXPECT_EQ(late->GetDuration(), 480);
  EXPECT_EQ(rest->GetTick(), 130);  // only notes are quantised
  EXPECT_EQ(unselected->GetTick(), 610);
  EXPECT_EQ(UndoName(), "Quantise");

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

// The rows cover a grid of zero or below with no length mode that works without one, and a valid
// grid where neither positions nor lengths may change.
TEST_F(SongQuantiseTest, QuantiseThatCannotChangeAnythingStartsNoOperation) {
  const struct {
    Tick grid;
    bool adjustPosition;
    int lengthMode;
  } cases[] = {
      {0, true, kUseQuantiseValue},
      {0, true, kLeaveAlone},
      {-240, true, kUseQuantiseValue},
      {240, false, kLeaveAlone},
  };
  // Both 119 and 100 are off a grid of 240, so an unwanted change would show in the dump.
  const auto note = AddNote(119, 35, 100);
  Select(note);
  const auto before = Dump();
  for (const auto& c : cases) {
    const auto undoCount = UndoCount();
    TheSong().Quantise(c.grid, c.adjustPosition, c.lengthMode, false, "Quantise");
    EXPECT_EQ(UndoCount(), undoCount) << c.grid << " " << c.adjustPosition << " " << c.lengthMode;
    EXPECT_EQ(Dump(), before) << c.grid << " " << c.adjustPosition << " " << c.lengthMode;
  }
}

// The position flag is set, but without a grid there is nothing to snap to, so the start stays at
// 119. The length 470 goes to the nearest note, the crotchet of 480.
TEST_F(SongQuantiseTest, RoundingToTheNearestNoteWithoutAGridChangesOnlyLengths) {
  const auto note = AddNote(119, 35, 470);
  Select(note);

  TheSong().Quantise(0, true, kRoundToNearestNote, false, "Quantise");

  EXPECT_EQ(UndoName(), "Quantise");
  EXPECT_EQ(note->GetTick(), 119);
  EXPECT_EQ(note->GetDuration(), kCrotchet);
}

TEST_F(SongQuantiseTest, WithoutASelectionListNothingIsQuantisedOrStarted) {
  const auto note = AddNote(119, 35, 100);
  Select(note);
  // The note is selected before the list is taken away, so the calls do nothing because the list
  // is missing, not because no note was chosen.
  TheSong().SetSelectList(nullptr);
  const auto undoCount = UndoCount();
  const SmartQuantiseOptions options;
  // A value no count can have shows whether the argument was written: here it stays -1, whereas a
  // run that is stopped at once sets it to 0.
  int changed = -1;

  TheSong().Quantise(240, true, kUseQuantiseValue, false, "Quantise");
  TheSong().AudioQuantise(&options, kCrotchet);
  TheSong().VisualQuantise(&options, kCrotchet, nullptr, &changed, nullptr);

  EXPECT_EQ(UndoCount(), undoCount);
  EXPECT_EQ(note->GetTick(), 119);
  EXPECT_EQ(changed, -1);
}

TEST_F(SongQuantiseTest, AudioQuantiseDerivesEachNotesResolutionFromItsLength) {
  // At tick 170 the three resolutions give three different starts.
  const struct {
    // Each start is 170 rounded to the row's resolution: 60 gives 180, 120 gives 120, 240 gives
    // 240, and the fixed 100 gives 200.
    bool autoResolution;
    Tick resolution;
    Tick length;
    Tick expectedTick;
    // The length is rounded to the same resolution: 1000 on 240 gives 960, and 50 on 100 is
    // exactly half-way and goes up to 100.
    Tick expectedLength;
  } cases[] = {
      {true, 0, 50, 180, 60},     // 480 / 8, not doubled
      {true, 0, 100, 120, 120},   // doubled once
      {true, 0, 1000, 240, 960},  // doubling stops at 480 / 2
      {false, 100, 50, 200, 100},
  };
  for (const auto& c : cases) {
    const auto note = AddNote(170, 35, c.length);
    // Notes from earlier rows stay in the song, so they are deselected to keep this row's options
    // from quantising them again.
    Selection().DeselectAll();
    Select(note);
    SmartQuantiseOptions options;
    options.autoResolution = c.autoResolution;
    options.resolution = c.resolution;
    StartOperation();  // the automatic layout's run owns the operation

    TheSong().AudioQuantise(&options, kCrotchet);

    // The name is still that of the operation opened above, so AudioQuantise adds no named step of
    // its own.
    EXPECT_EQ(UndoName(), "Edit") << c.length;
    EXPECT_EQ(note->GetTick(), c.expectedTick) << c.length;
    EXPECT_EQ(note->GetDuration(), c.expectedLength) << c.length;
  }
}

TEST_F(SongQuantiseTest, VisualQuantiseStoppedAtOnceChangesNothingAndCountsNothing) {
  Select(AddNote(100, 35, 470));
  Select(AddNote(1680, 36, 480));
  const auto before = Dump();
  std::vector<std::uint64_t> ids;
  int changed = -1;
  int asked = 0;
  // Asks to stop at the first call. With two notes selected, a count of 1 proves that the run ends
  // there instead of asking again for the second note.
  const std::function<bool()> stop = [&asked] {
    ++asked;
    return true;
  };
  const SmartQuantiseOptions options;

  TheSong().VisualQuantise(&options, kCrotchet, &ids, &changed, &stop);

  EXPECT_EQ(asked, 1);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongQuantiseTest, VisualQuantiseCountsOnlyNotesThatDidNotStayAsTheyWere) {
  const auto kept = AddNote(0, 35, kCrotchet);
  // Starts at 1680 and ends at 2160, so the bar line at 1920 cuts it into two tied halves of 240.
  // That makes it the one changed note, while the crotchet at 0 already fits.
  const auto acrossBarLine = AddNote(kBar - 240, 36, kCrotchet);
  Select(kept);
  Select(acrossBarLine);
  StartOperation();
  std::vector<std::uint64_t> ids;
  int changed = -1;
  const SmartQuantiseOptions options;

  TheSong().VisualQuantise(&options, kCrotchet, &ids, &changed, nullptr);

  EXPECT_EQ(changed, 1);
  EXPECT_GE(ids.size(), 3u);  // one note for the first, two (and their tie) for the second
}

TEST_F(SongQuantiseTest, VisualQuantiseNeverPutsANoteBeforeTheStartOrCutsItIntoTicks) {
  const auto early = AddNote(0, 35, kCrotchet);
  early->SetPlayTickOffset(-100);  // sounds before the song starts
  const auto plain = AddNote(kBar, 36, kCrotchet);
  Select(early);
  Select(plain);
  StartOperation();
  const SmartQuantiseOptions options;
  std::vector<std::uint64_t> ids;
  // A crotchet of 0 is passed on purpose; if it were used as a length, the notes could be cut into
  // tiny pieces and the ids would far exceed four. The count and the stop callback may both be
  // null.
  TheSong().VisualQuantise(&options, 0, &ids, nullptr, nullptr);
  EXPECT_LE(ids.size(), 4u) << "a crotchet of 0 falls back to the song's";
  // Walks the song's whole note list, so pieces made by the quantise are checked along with the
  // two original notes.
  for (const auto& [key, object] : TheSong().GetNoteList()) {
    EXPECT_GE(std::dynamic_pointer_cast<const Note>(object)->GetTick(), 0);
  }
}

// A null pointer means the run can't be stopped, but a pointer to an empty std::function is still
// called, and that call throws.
TEST_F(SongQuantiseTest, AnEmptyStopCallbackThrows) {
  Select(AddNote(100, 35, 470));
  const std::function<bool()> stop;
  const SmartQuantiseOptions options;
  EXPECT_THROW(TheSong().VisualQuantise(&options, kCrotchet, nullptr, nullptr, &stop), std::bad_function_call);
}

}  // namespace
}  // namespace qv
