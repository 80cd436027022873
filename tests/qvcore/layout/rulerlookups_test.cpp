// The ruler's lookups answer as the list functions they stand for, with the
// ruler's filters, at every tick that matters: before, at and after each
// object of every kind.

#include "qvcore/layout/rulerlookups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "common/text_forms.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song_properties.h"
#include "tests/qvcore/layout/layout_fixture.h"

namespace qv::test {
namespace {

using graphics::OutputDeviceType;

// Sets up one song for both tests in which each filter has something to pass and something to
// leave out: two visible staves, a hidden one, and objects on them or on no stave at all. The
// constructor runs anew for each test, so changes made in one don't reach the other.
class RulerLookupsTest : public LayoutFixture {
 protected:
  RulerLookupsTest() {
    upper = AddStave("Upper");
    lower = AddStave("Lower");
    // The hidden stave later gets a clef at 6000 and a key signature at 10000. Lookups over the
    // shown staves must skip both, while lookups for this stave itself must find them.
    hidden = AddStave("Hidden");
    hidden->SetHidden(true);
    AddTimeSig(0, 4, 4);
    AddTimeSig(7680, 3, 4);
    AddTimeSig(20000, 12, 8);
    AddPad(1000, 3);
    AddPad(5000, 5);
    // One space on no stave, one on the upper and one on the lower stave, so that the stave filter
    // gives different answers in the two passes of the first test.
    AddSpace(nullptr, 3000, 150, true, 0);
    AddSpace(upper, 4000, 80, false, 2);
    AddSpace(lower, 4500, 120, true, 1);
    // Of the three end marks the one at 30000 is expected to end the song, neither the earlier one
    // at 9000 nor the later one at 40000.
    AddEnd(9000, false, true, true);
    AddEnd(30000, true);
    AddEnd(40000, false);
    AddKeySig(upper, 0, KeySigType::CMajor);
    AddKeySig(lower, 0, KeySigType::EFlatMajor);
    // Both shown staves change key at the tick of the 3/4 time signature, so the key size there
    // has to be worked out over two staves at once.
    AddKeySig(upper, 7680, KeySigType::DMajor);
    AddKeySig(lower, 7680, KeySigType::AMajor);
    AddKeySig(hidden, 10000, KeySigType::CSharpMajor);
    AddKeySig(upper, 12000, KeySigType::FMajor);
    AddClef(upper, 5000, ClefType::Bass);
    AddClef(hidden, 6000, ClefType::Bass);
  }

  // A null stave makes a space that belongs to no stave, which the filter in the first test
  // accepts in both passes.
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
  // These start values cover ticks before and after all objects. The loops below add three for
  // each object, such as 7679, 7680 and 7681 for the second time signature. Repeated ticks only
  // repeat a comparison.
  std::vector<Tick> ticks = {-1, 12000, 40001, 50000};
  for (const ObjectList* list : {&globals, &keys}) {
    for (const auto& [key, object] : *list) {
      // The cast is used unchecked, so both lists may hold only objects that derive from
      // IMusicObjectBase.
      const Tick tick = std::dynamic_pointer_cast<IMusicObjectBase>(object)->GetTick();
      ticks.insert(ticks.end(), {tick - 1, tick, tick + 1});
    }
  }
  // Stays the same in both passes: the single stave narrows the custom spaces, but not the key
  // signatures and clefs, which are expected from both visible staves throughout.
  const std::vector<const IStave*> shown = {upper.get(), lower.get()};
  const bl::KeySigUtils::Filter onShownStave = [&shown](const IMusicObjectBase* object) {
    return std::find(shown.begin(), shown.end(), object->GetStave().get()) != shown.end();
  };
  for (const std::shared_ptr<Stave>& only : {std::shared_ptr<Stave>(), upper}) {
    SCOPED_TRACE(only ? "one stave shown" : "several staves shown");
    // With no single stave only the space at 3000 passes. With the upper stave those at 3000 and
    // 4000 pass, and the lower stave's at 4500 is left out either way.
    const CustomSpaceFilter ofOnlyStave = [&only](const std::shared_ptr<const CustomSpace>& space) {
      const std::shared_ptr<IStave> stave = space->GetStave();
      return stave == nullptr || (only != nullptr && stave == only);
    };
    const RulerLookups lookups(*env.song, OutputDeviceType::Screen, only.get());
    EXPECT_TRUE(lookups.Serves(*env.song, OutputDeviceType::Screen, only.get()));
    EXPECT_FALSE(lookups.Serves(*env.song, OutputDeviceType::Printer, only.get()));
    EXPECT_EQ(lookups.GetEndMarkTick(), GetEndMarkTick(globals));
    // A fixed number as well, because the comparison above would also hold if both sides were
    // wrong in the same way.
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
      // The lookup gives only the tick where the list function gives the clef, so a null clef has
      // to become an empty optional before the two compare.
      EXPECT_EQ(lookups.FindClefAtOrAfter(tick), clef ? std::optional<Tick>(clef->GetTick()) : std::nullopt);
      EXPECT_EQ(lookups.GetBarAtTick(tick, kCrotchet, 4, 4), GetBarAtTick(globals, tick, kCrotchet, 4, 4));
      // These two lookups take the stave itself instead of a filter, so the hidden stave is asked
      // too.
      for (const auto& stave : {upper, lower, hidden}) {
        const Expected<std::shared_ptr<Clef>> clefOfStave = bl::KeySigUtils::ClefForTick(keys, tick, stave.get());
        const Expected<std::shared_ptr<Clef>> looked = lookups.ClefForTick(tick, stave.get());
        EXPECT_EQ(looked.has_value(), clefOfStave.has_value());
        // If just one side has a value, the check above has already failed and neither branch
        // reads an Expected that lacks what it wants. The clefs compare as pointers, so it must be
        // the same object.
        if (looked && clefOfStave) {
          EXPECT_EQ(*looked, *clefOfStave);
        } else if (!looked && !clefOfStave) {
          EXPECT_EQ(ErrorText(looked.error()), ErrorText(clefOfStave.error()));
        }
        EXPECT_EQ(lookups.KeySigForTick(tick, stave.get()), bl::KeySigUtils::KeySigForTick(keys, tick, stave.get()));
      }
      for (const bool cancel : {false, true}) {
        const Expected<TickAndSpace> inForce =
            bl::KeySigUtils::GetSizeOfKeySigForTick(keys, tick, cancel, onShownStave);
        // The list function reports a failure as an error, the lookup as an empty optional, so the
        // error's text is dropped here.
        EXPECT_EQ(lookups.GetSizeOfKeySigForTick(tick, cancel),
                  inForce ? std::optional<TickAndSpace>(*inForce) : std::nullopt);
        EXPECT_EQ(lookups.GetSizeOfNextKeySigForTick(tick, cancel),
                  bl::KeySigUtils::GetSizeOfNextKeySigForTick(keys, tick, cancel, onShownStave));
      }
    }
  }
}

// The layout keeps its lookups while the song stays as it was, and collects
// them again after any change that could alter an answer.
TEST_F(RulerLookupsTest, TheLayoutKeepsItsLookupsUntilTheSongChanges) {
  const auto lookupsNow = [this] { return layout.GetLookups(*env.song, OutputDeviceType::Screen, nullptr); };
  const std::shared_ptr<const RulerLookups> kept = lookupsNow();
  EXPECT_EQ(lookupsNow(), kept);
  EXPECT_EQ(layout.GetSongLookups(*env.song), kept);
  EXPECT_NE(layout.GetLookups(*env.song, OutputDeviceType::Printer, nullptr), kept);
  EXPECT_EQ(layout.GetSongLookups(*env.song)->GetEndMarkTick(), 30000);

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // Set by the first change and detached by the second, so the changes must run in the order of
  // the array.
  std::shared_ptr<KeySig> added;
  const Change changes[] = {
      {"a key signature added", [&] { added = AddKeySig(upper, 14000, KeySigType::GMajor); }},
      {"a key signature removed", [&] { env.song->DetachFromList(added, ShouldDelete::Delete); }},
      {"a time signature moved in place", [&] { AddTimeSig(25000, 2, 4)->SetTick(26000); }},
      {"a stave hidden", [&] { lower->SetHidden(true); }},
  };
  // Holding the old lookups keeps their address from being reused, so a different pointer after a
  // change proves that a new object was collected.
  std::shared_ptr<const RulerLookups> before = lookupsNow();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    const std::shared_ptr<const RulerLookups> after = lookupsNow();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after->Serves(*env.song, OutputDeviceType::Screen, nullptr));
    before = after;
  }
  // Tick 27000 lies behind the time signature moved from 25000 to 26000, so the bar is counted
  // across its new place.
  EXPECT_EQ(before->GetBarAtTick(27000, kCrotchet, 4, 4), GetBarAtTick(env.song->GetGlobalsList(), 27000, kCrotchet, 4, 4));

  // A flag read when asked: the end mark's, changed in place.
  for (const auto& [key, entry] : env.song->GetGlobalsList()) {
    (void)key;
    if (auto mark = std::dynamic_pointer_cast<EndOfSong>(entry); mark && mark->GetTick() == 30000) {
      mark->SetTreatAsEnd(false);
    }
  }
  // The same object must be kept and still give the new answer, which is why both the pointer and
  // the end tick are checked.
  EXPECT_EQ(lookupsNow(), before);
  EXPECT_EQ(before->GetEndMarkTick(), GetEndMarkTick(env.song->GetGlobalsList()));
}

}  // namespace
}  // namespace qv::test
