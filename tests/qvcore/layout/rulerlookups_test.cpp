// The ruler's lookups answer as the list functions they stand for, with the
// ruler's filters, at every tick that matters: before, at and after each
// object of every kind.

#include "qvcore/layout/rulerlookups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song_properties.h"
#include "tests/qvcore/layout/layout_fixture.h"

namespace qv::test {
namespace {

using graphics::OutputDeviceType;

class RulerLookupsTest : public LayoutFixture {
 protected:
  RulerLookupsTest() {
    upper = AddStave("Upper");
    lower = AddStave("Lower");
    hidden = AddStave("Hidden");
    hidden->SetHidden(true);
    AddTimeSig(0, 4, 4);
    AddTimeSig(7680, 3, 4);
    AddTimeSig(20000, 12, 8);
    AddPad(1000, 3);
    AddPad(5000, 5);
    AddSpace(nullptr, 3000, 150, true, 0);
    AddSpace(upper, 4000, 80, false, 2);
    AddSpace(lower, 4500, 120, true, 1);
    AddEnd(9000, false, true, true);
    AddEnd(30000, true);
    AddEnd(40000, false);
    AddKeySig(upper, 0, KeySigType::CMajor);
    AddKeySig(lower, 0, KeySigType::EFlatMajor);
    AddKeySig(upper, 7680, KeySigType::DMajor);
    AddKeySig(lower, 7680, KeySigType::AMajor);
    AddKeySig(hidden, 10000, KeySigType::CSharpMajor);
    AddKeySig(upper, 12000, KeySigType::FMajor);
    AddClef(upper, 5000, ClefType::Bass);
    AddClef(hidden, 6000, ClefType::Bass);
  }

  void AddSpace(const std::shared_ptr<Stave>& on, Tick tick, int factor, bool relative, int appliesTo) {
    env.song->AddToList(std::make_shared<CustomSpace>(&context, env.song, &env.notifier, &env.undoManager, on, tick,
                                                      factor, relative, appliesTo, ObjectType::CustomSpace));
  }

  std::shared_ptr<Stave> upper;
  std::shared_ptr<Stave> lower;
  std::shared_ptr<Stave> hidden;
};

TEST_F(RulerLookupsTest, AnswerAsTheListFunctionsWithTheRulersFilters) {
  const ObjectList& globals = env.song->GetGlobalsList();
  const ObjectList& keys = env.song->GetKeySigList();
  std::vector<Tick> ticks = {-1, 12000, 40001, 50000};
  for (const ObjectList* list : {&globals, &keys}) {
    for (const auto& [key, object] : *list) {
      const Tick tick = std::dynamic_pointer_cast<IMusicObjectBase>(object)->GetTick();
      ticks.insert(ticks.end(), {tick - 1, tick, tick + 1});
    }
  }
  const std::vector<const IStave*> shown = {upper.get(), lower.get()};
  const bl::KeySigUtils::Filter onShownStave = [&shown](const IMusicObjectBase* object) {
    return std::find(shown.begin(), shown.end(), object->GetStave().get()) != shown.end();
  };
  for (const std::shared_ptr<Stave>& only : {std::shared_ptr<Stave>(), upper}) {
    SCOPED_TRACE(only ? "one stave shown" : "several staves shown");
    const CustomSpaceFilter ofOnlyStave = [&only](const std::shared_ptr<const CustomSpace>& space) {
      const std::shared_ptr<IStave> stave = space->GetStave();
      return stave == nullptr || (only != nullptr && stave == only);
    };
    const RulerLookups lookups(*env.song, OutputDeviceType::Screen, only.get());
    EXPECT_TRUE(lookups.Serves(*env.song, OutputDeviceType::Screen, only.get()));
    EXPECT_FALSE(lookups.Serves(*env.song, OutputDeviceType::Printer, only.get()));
    EXPECT_EQ(lookups.GetEndMarkTick(), GetEndMarkTick(globals));
    EXPECT_EQ(lookups.GetEndMarkTick(), 30000);
    for (const Tick tick : ticks) {
      SCOPED_TRACE(tick);
      EXPECT_EQ(lookups.GetBarLengthAtTick(tick, kCrotchet, 4, 4), GetBarLengthAtTick(globals, tick, kCrotchet, 4, 4));
      EXPECT_EQ(lookups.GetBeatLengthAtTick(tick, kCrotchet, 4), GetBeatLengthAtTick(globals, tick, kCrotchet, 4));
      EXPECT_EQ(lookups.FindTimeSigAt(tick, kGap), FindTimeSigAt(globals, tick, kGap));
      EXPECT_EQ(lookups.FindPadAt(tick, kGap), FindPadAt(globals, tick, kGap));
      EXPECT_EQ(lookups.FindCustomSpaceAt(tick, 130), FindCustomSpaceAt(globals, tick, 130, ofOnlyStave));
      EXPECT_EQ(lookups.FindCustomSpaceBefore(tick, 130), FindCustomSpaceBefore(globals, tick, 130, ofOnlyStave));
      EXPECT_EQ(lookups.FindEndOfSongAfter(tick), FindEndOfSongAfter(globals, tick));
      const std::shared_ptr<Clef> clef = bl::KeySigUtils::FindClefAtOrAfter(keys, tick, onShownStave);
      EXPECT_EQ(lookups.FindClefAtOrAfter(tick), clef ? std::optional<Tick>(clef->GetTick()) : std::nullopt);
      for (const bool cancel : {false, true}) {
        const Expected<TickAndSpace> inForce =
            bl::KeySigUtils::GetSizeOfKeySigForTick(keys, tick, cancel, onShownStave);
        EXPECT_EQ(lookups.GetSizeOfKeySigForTick(tick, cancel),
                  inForce ? std::optional<TickAndSpace>(*inForce) : std::nullopt);
        EXPECT_EQ(lookups.GetSizeOfNextKeySigForTick(tick, cancel),
                  bl::KeySigUtils::GetSizeOfNextKeySigForTick(keys, tick, cancel, onShownStave));
      }
    }
  }
}

}  // namespace
}  // namespace qv::test
