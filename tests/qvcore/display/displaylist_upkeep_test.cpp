/*
 * Checks how a display list keeps its contents: adding by id, refreshing, clearing, flushing and
 * visiting. The order of the list is its stacking order, so the tests look at who owns each entry
 * as well as at the counts. Refused calls show in the log, and changes that need a new layout show
 * in the relayout flag, which is reset before the step under test so that an earlier one cannot
 * satisfy the check. Expected counts come from the display object factory, asked for the same
 * object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "qvcleancore/notify/notification_types.h"
#include "qvcore/display/displayobjectfactory.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using spdlog::level::debug;
using spdlog::level::err;
using spdlog::level::warn;

class DisplayListUpkeepTest : public DisplayListFixture {};

TEST_F(DisplayListUpkeepTest, AddingByIdBuildsTheScreenObjectsOnceAndRefusesWhatItCannotAdd) {
  auto note = AddNote(0);
  LogCapture log;
  list.AddObjectToDisplay(note->GetId());
  const std::size_t made = DisplayObjectFactory::CreateDisplaysFor(&context, note, graphics::OutputDeviceType::Screen).size();
  // A note without displays would make the size checks below pass with nothing added.
  ASSERT_GT(made, 0u);
  EXPECT_EQ(list.size(), made);
  EXPECT_EQ(CountOf(note), made);
  EXPECT_TRUE(log.Contains(debug, "with id " + std::to_string(note->GetId())));
  EXPECT_TRUE(log.Contains(debug, "tick 0"));

  struct Case {
    const char* what;
    std::uint64_t id;
    spdlog::level::level_enum level;
    std::string text;
  };
  // Two refusals are warnings, but an id that belongs to something other than a music object is an
  // error: the track is found by its id and then fails the cast. The size of the list stays the
  // same in all three.
  const Case cases[] = {
      {"already in the list", note->GetId(), warn, "object with id " + std::to_string(note->GetId()) + " already in list"},
      {"unknown to the song", 987654, warn, "unable to find object with id 987654"},
      {"not a score object", track->GetId(), err,
       "unable to cast object " + std::to_string(track->GetId()) + " to IMusicObjectBase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Otherwise a message from an earlier case could satisfy the check.
    log.Clear();
    list.AddObjectToDisplay(c.id);
    EXPECT_TRUE(log.Contains(c.level, c.text));
    EXPECT_EQ(list.size(), made);
  }
}

TEST_F(DisplayListUpkeepTest, IdsAreComparedAtTheirFullWidth) {
  auto low = AddNote(0);
  auto high = AddNote(960);
  low->SetId(0x5);
  // The ids are 5 and 4294967301. Cut to 32 bits, both would be 5, and adding the second would be
  // refused as a duplicate.
  high->SetId((std::uint64_t{1} << 32) | 0x5);
  list.AddObjectToDisplay(low->GetId());
  const std::size_t lowCount = list.size();
  // The high id shares its low 32 bits with the one in the list.
  list.AddObjectToDisplay(high->GetId());
  EXPECT_GT(CountOf(high), 0u);
  // Taken with both notes in the list, so its size less `lowCount` is what must remain once the
  // low note is cleared.
  const auto highFirst = Owners();

  list.RefreshObject(low->GetId());
  // A comparison on the low half alone would have refreshed the high note too; its share of the
  // list must be unchanged.
  EXPECT_EQ(CountOf(high), list.size() - lowCount);
  EXPECT_EQ(Owners().back(), low.get()) << "only the low one was refreshed to the top";

  list.ClearObjectFromDisplay(low->GetId());
  EXPECT_EQ(CountOf(low), 0u);
  EXPECT_EQ(list.size(), highFirst.size() - lowCount);
}

TEST_F(DisplayListUpkeepTest, ARefreshedObjectComesToTheTopAndTheOthersKeepTheirOrder) {
  auto a = AddNote(0);
  auto b = AddNote(960);
  auto c = AddNote(1920);
  for (const auto& n : {a, b, c}) list.AddObjectToDisplay(n->GetId());
  const std::size_t size = list.size();
  LogCapture log;
  list.RefreshObject(a->GetId());
  EXPECT_TRUE(log.Contains(debug, "id " + std::to_string(a->GetId())));
  // Also guards the search below: had the objects of a been lost, it would end at owners.end() and
  // the check on an empty range would pass.
  EXPECT_EQ(list.size(), size);
  std::vector<const IMusicObjectBase*> owners = Owners();
  // b's objects, then c's, then a's.
  const auto firstOfA = std::find(owners.begin(), owners.end(), a.get());
  EXPECT_TRUE(std::all_of(firstOfA, owners.end(), [&](auto* o) { return o == a.get(); }));
  EXPECT_EQ(owners.front(), b.get());
  // True only if no entry of c stands before one of b, so the two untouched notes have kept their
  // order.
  EXPECT_TRUE(std::is_partitioned(owners.begin(), firstOfA, [&](auto* o) { return o == b.get(); }));
}

TEST_F(DisplayListUpkeepTest, RefreshOnAnEmptyListOnlyLogsButAMissingIdIsAdded) {
  auto a = AddNote(0);
  auto b = AddNote(960);
  LogCapture log;
  // The note exists in the song, yet an empty list does not take it in; compare the second half,
  // where a list with contents adds the missing object after a warning.
  list.RefreshObject(a->GetId());
  EXPECT_TRUE(log.Contains(debug, "list is empty"));
  EXPECT_TRUE(list.empty());

  list.AddObjectToDisplay(a->GetId());
  log.Clear();
  list.RefreshObject(b->GetId());
  EXPECT_TRUE(log.Contains(warn, "object id " + std::to_string(b->GetId()) + " not found in display list"));
  EXPECT_GT(CountOf(b), 0u);
}

TEST_F(DisplayListUpkeepTest, StavesAndConnectorsDuringABulkMoveAreNotRebuilt) {
  auto note = AddNote(0);
  list.AddObjectToDisplay(note->GetId());
  auto staveObject = DisplayObjectFactory::CreateDisplayObject(&context, stave, DisplayObjectType::Stave);
  list.AddObjects({staveObject});
  LogCapture log;
  list.RefreshObject(stave->GetId());
  EXPECT_TRUE(log.Contains(warn, "object id " + std::to_string(stave->GetId()) + " type stave cannot be refreshed"));
  // The same pointer in the same place: the stave was neither rebuilt nor moved.
  EXPECT_EQ(list.GetObjects().back(), staveObject);

  // A bulk move leaves the tie as it is; a note is still rebuilt.
  auto other = AddNote(960);
  auto tie = TieNotes(note, other);
  // Placed by hand: the tie's own placement is not what is tested here.
  const DisplayablePtr tieObject = DisplayObjectFactory::CreateDisplayObject(&context, tie, DisplayObjectType::Tie);
  list.AddObjects({tieObject});
  context.bulkMoving = true;
  // A copy of the pointers, so equality below means the very same display objects in the same
  // order.
  const auto before = list.GetObjects();
  list.RefreshObject(tie->GetId());
  EXPECT_EQ(list.GetObjects(), before);
  list.RefreshObject(note->GetId());
  // The tie was last until now. The rebuilt note goes behind it, which shows that the bulk move
  // holds back connectors and not notes.
  EXPECT_EQ(list.GetObjects().back()->GetMusicObject(), note);
  context.bulkMoving = false;
  // With the flag cleared the same call does replace the tie's display, so the old object must be
  // gone.
  list.RefreshObject(tie->GetId());
  EXPECT_EQ(std::count(list.GetObjects().begin(), list.GetObjects().end(), tieObject), 0);
}

TEST_F(DisplayListUpkeepTest, ObjectsThatOccupySpaceAskForARelayoutInsteadOfARepair) {
  auto clef = AddKeySig(stave, 0, KeySigType::EFlatMajor);
  list.SetRelayout(false);
  list.AddObjectToDisplay(clef->GetId());
  ASSERT_GT(CountOf(clef), 0u);
  // Adding an object that takes up space sets the flag itself, so it is cleared again before the
  // refresh.
  list.SetRelayout(false);
  const auto before = list.GetObjects();
  list.RefreshObject(clef->GetId());
  EXPECT_TRUE(list.GetRelayout());
  EXPECT_EQ(list.GetObjects(), before) << "the old objects stay until the rebuild";

  // Clearing by the object never asks for a relayout; by its id it does.
  list.SetRelayout(false);
  list.ClearObjectFromDisplay(std::shared_ptr<IMusicObjectBase>(clef));
  EXPECT_FALSE(list.GetRelayout());
  EXPECT_EQ(CountOf(clef), 0u);
  // Passes a copy, so the list gets the same display objects back and `before` stays whole.
  list.AddObjects(std::vector<DisplayablePtr>(before));
  list.SetRelayout(false);
  list.ClearObjectFromDisplay(clef->GetId());
  EXPECT_TRUE(list.GetRelayout());
  EXPECT_TRUE(list.empty());
}

TEST_F(DisplayListUpkeepTest, FlushEmptiesAndTheFirstAddTakesTheArrayOver) {
  auto note = AddNote(0);
  list.AddObjectToDisplay(note->GetId());
  list.SetRelayout(false);
  LogCapture log;
  list.flush();
  EXPECT_TRUE(log.Contains(debug, "flushing display list"));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.GetRelayout());

  auto made = DisplayObjectFactory::CreateDisplaysFor(&context, note, graphics::OutputDeviceType::Screen);
  // Read before the move below, which leaves `made` without its storage.
  const DisplayablePtr* storage = made.data();
  list.AddObjects(std::move(made));
  // The same address means that the empty list took over the vector's buffer instead of copying
  // the entries.
  EXPECT_EQ(list.GetObjects().data(), storage);
  auto again = DisplayObjectFactory::CreateDisplaysFor(&context, note, graphics::OutputDeviceType::Screen);
  // Kept before the vector is moved from. The list is no longer empty at this second add, so the
  // entries must go behind those already there.
  const DisplayablePtr lastAdded = again.back();
  list.AddObjects(std::move(again));
  EXPECT_EQ(list.GetObjects().back(), lastAdded);
}

TEST_F(DisplayListUpkeepTest, StavesTracksAndTheRulerDivisionSetTheRelayoutFlag) {
  struct Case {
    const char* what;
    std::function<void()> publish;
  };
  // Two plain signals and two changed properties. Each lambda publishes through the notifier only,
  // so the list has to pick the change up by itself.
  const Case cases[] = {
      {"staves", [&] { env.notifier.Notify(SignalType::StavesChanged); }},
      {"tracks", [&] { env.notifier.Notify(SignalType::TracksChanged); }},
      {"ticks per division", [&] { env.notifier.Notify(PropertyId::ContextTicksPerDivision, "480"); }},
      {"division factor", [&] { env.notifier.Notify(PropertyId::ContextDivisionFactor, "2.000000"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before has set the flag; without the reset only the first case would prove
    // anything.
    list.SetRelayout(false);
    c.publish();
    EXPECT_TRUE(list.GetRelayout());
  }
  // Other signals leave it alone.
  list.SetRelayout(false);
  env.notifier.Notify(SignalType::SymbolsChanged);
  EXPECT_FALSE(list.GetRelayout());
}

TEST_F(DisplayListUpkeepTest, ForEachObjectVisitsWhatThePredicateAcceptsInOrder) {
  auto a = AddNote(0);
  auto b = AddNote(960);
  list.AddObjectToDisplay(a->GetId());
  list.AddObjectToDisplay(b->GetId());
  std::vector<DisplayablePtr> seen;
  list.ForEachObject([&](const DisplayablePtr& d) { seen.push_back(d); },
                     [&](const DisplayablePtr& d) { return d->GetMusicObject() == b; });
  ASSERT_EQ(seen.size(), CountOf(b));
  // b was added last, so its objects are the tail of the list, and the visit must give them in
  // that same order. The size check above keeps the start of the tail within the list.
  EXPECT_TRUE(std::equal(seen.begin(), seen.end(), list.GetObjects().end() - seen.size()));
}

}  // namespace
}  // namespace qv::test
