/*
 * Checks the regions, objects that span from a start tick to an end tick: hairpins, octave and
 * pedal lines, multi-bar rests and repeat brackets. A table-driven test compares the constants of
 * each class, and the rest cover the behaviour in their common base, RegionImpl. That base keeps a
 * minimum span, carries the end along when the start moves, and restores both from one undo copy.
 * Three classes add a number to show and copy only from their own class. Several tests drop the
 * song on purpose to see what still works without it.
 */
#include "qvcleancore/objects/regionimpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/repeatcontinue.h"
#include "qvcleancore/objects/repeatregion.h"
#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using Action = RecordingSubscriber::Action;

class RegionTest : public ::testing::Test {
 protected:
  template <typename Region, typename... Extra>
  std::shared_ptr<Region> Make(Tick tick, Tick endTick, Extra... extra) {
    // Every region gets pitch 4; the extra argument is the number to show, for the classes that
    // have one. The region is not filed in the song.
    return std::make_shared<Region>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave,
                                    tick, endTick, 4, extra...);
  }
  template <typename Region, typename... Extra>
  std::shared_ptr<Region> Add(Tick tick, Tick endTick, Extra... extra) {
    auto region = Make<Region>(tick, endTick, extra...);
    // Filing matters for the tests that move a region or undo a move, since they check the song's
    // list afterwards.
    m_env.song->AddToList(region);
    return region;
  }

  std::size_t ChangesOf(const IPersistable* object) const {
    std::size_t changes = 0;
    for (const Action& action : m_recorder.Actions()) {
      // Other kinds of action and changes of other objects are left out, so an expected count of 1
      // means one notice for this very region.
      changes += action.type == ActionType::Change && action.object == object ? 1 : 0;
    }
    return changes;
  }
  std::size_t UndoRecords() { return m_env.undoManager.GetUndo()->GetUndoCount(); }
  // Whether the note list holds the object under its current key.
  bool FiledUnderItsKey(const std::shared_ptr<IPersistable>& object) {
    // Several objects can share a key, so the whole range is searched. The key comes from the
    // object's present state, so an object left under an old key is reported as not filed.
    for (auto [it, last] = m_env.song->GetNoteList().equal_range(object->hashValue()); it != last; ++it) {
      if (it->second == object) {
        return true;
      }
    }
    return false;
  }

  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
  // The track and stave are made through m_env, which must therefore be declared first. The
  // recorder comes last, so it does not record their creation.
  std::shared_ptr<Track> m_track = m_env.AddTrack("Piano");
  std::shared_ptr<Stave> m_stave = m_env.AddStave("Upper");
  RecordingSubscriber m_recorder{m_env.notifier};
};

struct RegionCase {
  const char* name;
  // Makes a new region at each call, so that building the table creates none.
  std::function<std::shared_ptr<RegionImpl>()> make;
  int classId;
  ObjectType objectType;
  const char* objectTypeText;
  const char* typeName;
  const char* displayName;
  // The type for the whole region. The start, end and to pieces follow as the next three numbers,
  // and the values in the table lie four apart, so no two regions share one.
  int wholeDisplayType;
  const char* numberToShow;  // null for the regions without a number
};

class RegionFamilyTest : public RegionTest {
 protected:
  std::vector<RegionCase> Cases() {
    return {
        {"Crescendo", [this] { return Make<CrescendoRegion>(480, 960); }, 272, ObjectType::Crescendo,
         "Crescendo", "CrescendoRegion", "Crescendo", 2129, nullptr},
        {"Decrescendo", [this] { return Make<DecrescendoRegion>(480, 960); }, 273,
         ObjectType::Decrescendo, "Decrescendo", "DecrescendoRegion", "Descrescendo", 2133, nullptr},
        {"LowOctave", [this] { return Make<LowOctaveRegion>(480, 960); }, 289, ObjectType::LowOctave,
         "LowOctave", "LowOctaveRegion", "Low Octave", 2113, nullptr},
        {"HighOctave", [this] { return Make<HighOctaveRegion>(480, 960); }, 284, ObjectType::HighOctave,
         "HighOctave", "HighOctaveRegion", "High Octave", 2117, nullptr},
        {"Pedal", [this] { return Make<PedalRegion>(480, 960); }, 307, ObjectType::PedalRegion,
         "PedalRegion", "PedalRegion", "Low Pedal", 2137, nullptr},
        {"PedalUp", [this] { return Make<PedalUpRegion>(480, 960); }, 308, ObjectType::PedalUpRegion,
         "PedalUpRegion", "PedalUpRegion", "High Pedal", 2141, nullptr},
        {"MultiBarRest", [this] { return Make<MultiBarRestRegion>(480, 960, 1); }, 294,
         ObjectType::MultiBarRestRegion, "MultiBarRestRegion", "MultiBarRestRegion", "Multibar Rest", 2145, "1"},
        {"Repeat", [this] { return Make<RepeatRegion>(480, 960, 0); }, 315, ObjectType::RepeatRegion,
         "RepeatRegion", "RepeatRegion", "Repeat", 2125, "0"},
        {"RepeatContinue", [this] { return Make<RepeatContinue>(480, 960, -3); }, 314,
         ObjectType::RepeatContinue, "RepeatContinue", "RepeatContinue", "Repeat Continue", 2121, "-3"},
    };
  }
};

TEST_F(RegionFamilyTest, EveryRegionAnswersItsConstantsDisplayTypesAndProperties) {
  for (const RegionCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto region = c.make();
    EXPECT_EQ(region->GetClassId(), c.classId);
    EXPECT_EQ(region->GetObjectType(), c.objectType);
    EXPECT_EQ(region->GetTypeName(), c.typeName);
    EXPECT_EQ(region->GetDisplayName(), c.displayName);
    EXPECT_EQ(region->GetListType(), ListType::NoteList);
    EXPECT_EQ(region->GetCategory(), 1);
    EXPECT_FALSE(region->OccupiesSpace());
    EXPECT_FALSE(region->IsTieable());
    EXPECT_EQ(region->GetSpace(), 1);
    EXPECT_EQ(region->GetEditFields(), (std::vector<int>{1, 10, 15}));
    EXPECT_EQ(region->GetExtents(), (geom::Rect<int>{}));
    EXPECT_EQ(region->GetAnchorTick(480), -1);
    // Two different ends: GetEndTick comes from the general object interface and gives the start
    // here, while GetRegionEndTick gives the real end, 960.
    EXPECT_EQ(region->GetEndTick(), 480) << "the object base's end is the start";
    EXPECT_EQ(region->GetRegionEndTick(), 960);

    const int whole = c.wholeDisplayType;
    EXPECT_EQ(static_cast<int>(region->GetDisplayObjectType()), whole);
    EXPECT_EQ(static_cast<int>(region->GetDisplayType()), whole);
    EXPECT_EQ(static_cast<int>(region->GetStartDisplayType()), whole + 1);
    EXPECT_EQ(static_cast<int>(region->GetEndDisplayType()), whole + 2);
    EXPECT_EQ(static_cast<int>(region->GetToDisplayType()), whole + 3);
    // Compares each region with all nine whole types, itself included, so exactly one may match.
    // The three piece types are refused as well, even the region's own.
    for (const RegionCase& other : Cases()) {
      EXPECT_EQ(region->IsDisplayType(other.wholeDisplayType), other.wholeDisplayType == whole) << other.name;
    }
    for (int piece = 1; piece <= 3; ++piece) {
      EXPECT_FALSE(region->IsDisplayType(whole + piece));
    }

    const PropertyMap properties = region->GetProperties();
    EXPECT_EQ(properties.size(), c.numberToShow != nullptr ? 20u : 19u);
    EXPECT_EQ(properties.at("endTick"), "960");
    EXPECT_EQ(properties.at("objectType"), c.objectTypeText);
    EXPECT_EQ(properties.at("track"), "Piano");
    EXPECT_EQ(properties.at("stave"), "Upper");
    EXPECT_EQ(properties.at("pitch"), "4");
    if (c.numberToShow != nullptr) {
      EXPECT_EQ(properties.at("numberToShow"), c.numberToShow);
    }
    // The copy is held through the interface, so typeid tells its real class. A Clone inherited
    // from another region class would fail here even if the properties agreed.
    const std::shared_ptr<IUndoable> copy = region->Clone();
    EXPECT_EQ(typeid(*copy), typeid(*region));
    EXPECT_EQ(dynamic_cast<const RegionImpl&>(*copy).GetProperties(), properties);
  }
}

TEST_F(RegionFamilyTest, TheBaseCountsEveryTypeAsItsOwn) {
  // A region class that keeps every answer of the base.
  class BareRegion final : public RegionImpl {
   public:
    // The song, notifier, undo manager, track and stave are all null; the constant answers below
    // need none of them.
    explicit BareRegion(IQVContext* context)
        : RegionImpl(context, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 96, 0, ObjectType::Region) {}
    int GetClassId() const override { return 0; }
    std::string GetTypeName() const override { return "Region"; }
    std::shared_ptr<IUndoable> Clone() const override { return std::make_shared<BareRegion>(*this); }
  };
  const BareRegion region(&m_context);
  // The base accepts any display type, unlike the nine classes above, which accept just their own
  // whole type. A new region class must override this to be told apart.
  EXPECT_TRUE(region.IsDisplayType(0));
  EXPECT_TRUE(region.IsDisplayType(2125));
  EXPECT_EQ(region.GetDisplayName(), "");
  EXPECT_EQ(region.GetDisplayObjectType(), DisplayObjectType::Region);
  EXPECT_EQ(region.GetStartDisplayType(), DisplayObjectType::RegionStart);
  EXPECT_EQ(region.GetEndDisplayType(), DisplayObjectType::RegionEnd);
  EXPECT_EQ(region.GetToDisplayType(), DisplayObjectType::RegionTo);
  EXPECT_EQ(region.GetAnchorTick(-7), -1);
}

TEST_F(RegionTest, TheEndIsKeptAtLeastTheMinimumSpanAfterTheStart) {
  const auto region = Add<CrescendoRegion>(480, 960);
  m_env.song->StartNewOperation("Stretch", 1);
  const auto records = UndoRecords();
  m_recorder.Clear();
  // The minimum span is 96 at first, so an end at 500 is moved to 480 + 96 = 576.
  region->SetEndTick(500);
  EXPECT_EQ(region->GetRegionEndTick(), 576);
  EXPECT_EQ(UndoRecords(), records + 1);
  EXPECT_EQ(ChangesOf(region.get()), 1u);

  // Both requests end at 576, the value already stored. The limit is applied before the
  // comparison, so neither counts as a change.
  region->SetEndTick(576);
  region->SetEndTick(100);  // held at 576 again
  EXPECT_EQ(ChangesOf(region.get()), 1u) << "an end that stays publishes nothing";

  m_context.displayIni.minimumRegionSpan = 10;
  region->SetEndTick(100);
  EXPECT_EQ(region->GetRegionEndTick(), 490) << "the span is read at every change";
  EXPECT_EQ(UndoRecords(), records + 1) << "one copy per operation";

  // Taken literally, the span would allow an end at 480 - 200 = 280, before the start.
  m_context.displayIni.minimumRegionSpan = -200;
  region->SetEndTick(0);
  EXPECT_EQ(region->GetRegionEndTick(), 480) << "a negative span counts as 0: no region ends before it starts";
}

TEST_F(RegionTest, AnEndBeyondTheTickRangeIsHeldAtItsEnd) {
  constexpr Tick kLast = std::numeric_limits<Tick>::max();
  const auto region = Add<PedalRegion>(kLast - 10, kLast - 5);
  // The limit would be kLast - 10 + 96, which does not fit in a tick. The sum must stop at the
  // largest value, because an overflow could put the end before the start.
  region->SetEndTick(0);
  EXPECT_EQ(region->GetRegionEndTick(), kLast);
  // The end would move along by the length of 10 and overflow again, so it is held and the region
  // shrinks to nothing.
  region->SetTickValue(kLast);
  EXPECT_EQ(region->GetRegionEndTick(), kLast);
  EXPECT_GE(region->GetRegionEndTick(), region->GetTick());
}

TEST_F(RegionTest, MovingKeepsTheLengthWithOneCopyAndUndoRestoresBothEnds) {
  const auto region = Add<PedalRegion>(0, 384);
  m_env.song->StartNewOperation("Move", 1);
  const auto records = UndoRecords();
  // The length of 384 is carried along: 960 + 384 = 1344. Start and end change together but share
  // one undo copy, so Undo never brings back only one of them.
  region->SetTick(960);
  EXPECT_EQ(region->GetTick(), 960);
  EXPECT_EQ(region->GetRegionEndTick(), 1344);
  EXPECT_EQ(UndoRecords(), records + 1);
  EXPECT_TRUE(FiledUnderItsKey(region));

  m_env.song->Undo();
  EXPECT_EQ(region->GetTick(), 0);
  EXPECT_EQ(region->GetRegionEndTick(), 384);
  EXPECT_TRUE(FiledUnderItsKey(region)) << "the undone move is filed again under the old tick";
  // Set back by one so that the next change within the current operation still saves a copy.
  EXPECT_EQ(region->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);
  m_env.song->Redo();
  EXPECT_EQ(region->GetTick(), 960);
  EXPECT_EQ(region->GetRegionEndTick(), 1344);
  EXPECT_TRUE(FiledUnderItsKey(region));
}

TEST_F(RegionTest, MovingToItsOwnTickCopiesButPublishesNothing) {
  const auto region = Add<CrescendoRegion>(0, 384);
  m_env.song->StartNewOperation("Move", 1);
  const auto records = UndoRecords();
  m_recorder.Clear();
  // The undo copy is taken before the new tick is compared with the old one, so a move to the same
  // place still adds a copy. SetEndTick differs: an end that stays the same leaves no copy.
  region->SetTick(0);
  EXPECT_EQ(UndoRecords(), records + 1);
  EXPECT_TRUE(m_recorder.Actions().empty());
}

TEST_F(RegionTest, AShortRegionKeepsItsLengthUntilMovedAndValueMovesAreSilent) {
  const auto shortRegion = Add<CrescendoRegion>(0, 50);
  EXPECT_EQ(shortRegion->GetRegionEndTick(), 50) << "made as given";
  // The constructor does not apply the minimum span, but a move does: the length of 50 becomes 96,
  // so the end is 100 + 96 = 196.
  shortRegion->SetTick(100);
  EXPECT_EQ(shortRegion->GetRegionEndTick(), 196);

  const auto region = Add<CrescendoRegion>(0, 384);
  m_recorder.Clear();
  // Moves both ends like SetTick, here to 100 and 100 + 384 = 484, but tells no subscriber.
  region->SetTickValue(100);
  EXPECT_EQ(region->GetTick(), 100);
  EXPECT_EQ(region->GetRegionEndTick(), 484);
  EXPECT_TRUE(m_recorder.Actions().empty());
}

TEST_F(RegionTest, ALockedTrackRefusesEveryChange) {
  const auto region = Add<RepeatRegion>(0, 384, 1);
  m_track->SetEditable(false);
  m_env.song->StartNewOperation("Edit", 1);
  // Taken after the operation is opened, so that any copy would have to come from one of the three
  // calls below.
  const auto records = UndoRecords();
  m_recorder.Clear();
  region->SetEndTick(1000);
  region->SetTick(960);
  region->SetNumberToShow(2);
  EXPECT_EQ(region->GetTick(), 0);
  EXPECT_EQ(region->GetRegionEndTick(), 384);
  EXPECT_EQ(region->GetNumberToShow(), 1);
  EXPECT_EQ(UndoRecords(), records);
  EXPECT_TRUE(m_recorder.Actions().empty());
}

TEST_F(RegionTest, WhenTheSongHasGoneTheStartCannotMoveAndTheEndStaysWithIt) {
  const auto region = Add<LowOctaveRegion>(0, 384);
  m_env.song->StartNewOperation("Move", 1);
  // The region does not keep the song alive, so once the fixture lets go of it the region can no
  // longer reach it. The operation was opened beforehand because that needs the song.
  m_env.song.reset();
  test::LogCapture log;
  region->SetTick(960);
  EXPECT_EQ(region->GetTick(), 0);
  // If the end had moved while the start could not, it would be at 960 + 384 = 1344 and the region
  // would have grown.
  EXPECT_EQ(region->GetRegionEndTick(), 384);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to lock song."));
}

TEST_F(RegionTest, ARestoreMovesTheRegionBackToItsTrack) {
  const auto region = Add<HighOctaveRegion>(0, 384);
  const auto other = m_env.AddTrack("Strings");
  m_env.song->StartNewOperation("Track", 1);
  region->SetTrack(other);
  ASSERT_EQ(region->GetTrack(), other);

  m_recorder.Clear();
  m_env.song->Undo();
  EXPECT_EQ(region->GetTrack(), m_track);
  EXPECT_TRUE(m_env.song->IsInList(region));
  const std::vector<Action> actions = m_recorder.Actions();
  // Looks for an action of the given type on this region alone, wherever it stands in the recorded
  // order.
  const auto has = [&](ActionType type) {
    return std::find(actions.begin(), actions.end(), Action{type, region.get()}) != actions.end();
  };
  // A region returning to another track is taken out of the song and added again, so subscribers
  // see both steps. The play marker is never removed by a restore.
  EXPECT_TRUE(has(ActionType::Remove));
  EXPECT_TRUE(has(ActionType::Add));
}

TEST_F(RegionTest, ARestoreWithoutTheSongChangesNothing) {
  const auto region = Add<DecrescendoRegion>(0, 384);
  // Its ticks differ from those of the region, so copying even one of them would show in the
  // properties compared below.
  const auto copy = std::dynamic_pointer_cast<const IUndoable>(Make<DecrescendoRegion>(960, 2000));
  const auto before = region->GetProperties();
  const auto lastOp = region->GetLastOpCount();
  m_env.song.reset();
  test::LogCapture log;
  region->RestoreUndoData(copy);
  EXPECT_EQ(region->GetProperties(), before);
  // The operation count also stays, so a failed restore is not mistaken for a completed one.
  EXPECT_EQ(region->GetLastOpCount(), lastOp);
  const auto lines = log.Find(spdlog::level::err, "unable to lock song.");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].function, "qv::RegionImpl::RestoreUndoData");
}

TEST_F(RegionTest, TheNumberIsStoredAsGivenAndUndoneWithOneNotice) {
  const auto rest = Add<MultiBarRestRegion>(0, 1920, 1);
  m_env.song->StartNewOperation("Edit Multi-bar Rest", 1);
  const auto records = UndoRecords();
  m_recorder.Clear();
  rest->SetNumberToShow(1);
  EXPECT_EQ(UndoRecords(), records);
  EXPECT_TRUE(m_recorder.Actions().empty());
  // The number has no limits: 0 and -3 are stored as given. Both changes share one copy, so Undo
  // goes straight back to 1 with a single notice.
  rest->SetNumberToShow(0);
  rest->SetNumberToShow(-3);
  EXPECT_EQ(rest->GetProperties().at("numberToShow"), "-3");
  EXPECT_EQ(UndoRecords(), records + 1);

  m_recorder.Clear();
  m_env.song->Undo();
  EXPECT_EQ(rest->GetNumberToShow(), 1);
  EXPECT_EQ(ChangesOf(rest.get()), 1u);
}

TEST_F(RegionTest, ANumberedRegionCopiesOnlyItsOwnClass) {
  const auto bracket = Add<RepeatContinue>(0, 384, 2);
  const auto closed = Add<RepeatRegion>(960, 1344, 3);
  const PropertyMap before = bracket->GetProperties();
  m_recorder.Clear();
  // The class is checked before the common part is copied. Otherwise the bracket would already
  // have the ticks of the other region, 960 and 1344, when the exception is thrown.
  EXPECT_THROW(bracket->CopyFrom(static_cast<const IPersistable&>(*closed)), std::bad_cast);
  EXPECT_EQ(bracket->GetProperties(), before) << "nothing copied before the class is checked";
  EXPECT_TRUE(m_recorder.Actions().empty());

  // An undo copy of the other bracket is ignored, but the next change still
  // takes a fresh copy.
  m_env.song->StartNewOperation("Edit Repeat Continue", 1);
  // Unlike CopyFrom, a restore from the wrong class throws nothing and leaves the properties
  // alone.
  bracket->RestoreUndoData(closed->Clone());
  EXPECT_EQ(bracket->GetProperties(), before);
  EXPECT_EQ(bracket->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);

  // Any region copies into the base part of a simple region.
  const auto pedal = Add<PedalRegion>(0, 100);
  pedal->CopyFrom(static_cast<const IPersistable&>(*closed));
  EXPECT_EQ(pedal->GetTick(), 960);
  EXPECT_EQ(pedal->GetRegionEndTick(), 1344);
  // An object that is not a region at all is refused, even by a simple region.
  EXPECT_THROW(pedal->CopyFrom(static_cast<const IPersistable&>(*m_env.MakeObject(0))), std::bad_cast);
}

TEST_F(RegionTest, TheUndoCopyOfANumberedRegionIsLoggedUnderItsClass) {
  struct Case {
    std::shared_ptr<RegionImpl> region;
    std::function<void()> change;
    const char* function;
  };
  const auto rest = Add<MultiBarRestRegion>(0, 384, 1);
  const auto repeat = Add<RepeatRegion>(0, 384, 1);
  const auto next = Add<RepeatContinue>(0, 384, 1);
  const auto hairpin = Add<CrescendoRegion>(0, 384);
  // Each change is the first one its region makes in the operation, so each has to build an undo
  // copy. The expected name shows which class built it: the numbered regions do it themselves,
  // while the hairpin uses the base.
  const std::vector<Case> cases = {
      {rest, [&] { rest->SetNumberToShow(4); }, "qv::MultiBarRestRegion::BuildUndoObject"},
      {repeat, [&] { repeat->SetNumberToShow(4); }, "qv::RepeatRegion::BuildUndoObject"},
      {next, [&] { next->SetNumberToShow(4); }, "qv::RepeatContinue::BuildUndoObject"},
      {hairpin, [&] { hairpin->SetEndTick(960); }, "qv::RegionImpl::BuildUndoObject"},
  };
  // The operation has to be opened while the song still exists, since it is opened through the
  // song.
  m_env.song->StartNewOperation("Edit", 1);
  m_env.song.reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // A new capture for each case keeps the messages apart, so exactly one line is expected each
    // time.
    test::LogCapture log;
    c.change();
    const auto lines = log.Find(spdlog::level::err, "attempting to lock song");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].function, c.function);
  }
  EXPECT_EQ(rest->GetNumberToShow(), 4) << "the change itself is made";
  // Changing the end or the number works without the song, whereas moving the start does not, as
  // an earlier test shows.
  EXPECT_EQ(hairpin->GetRegionEndTick(), 960);
}

}  // namespace
}  // namespace qv
