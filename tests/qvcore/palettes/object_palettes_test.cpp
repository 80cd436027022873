/*
 * Clicks the buttons of the object palettes and checks what reaches the note tool. A click runs
 * through the fixture to a button window, the palette prepares an object, and the recording tool
 * keeps it so that its description can be compared with an expected text. Further tests follow the
 * state around that path: which palette is current, which buttons are latched, when the clef size
 * is read, and how commands step through the ornaments or toggle a palette. Palettes, context and
 * tool are shared within one test, so a setting must be in place before the click that is to use
 * it.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/repeatcontinue.h"
#include "qvcleancore/objects/repeatregion.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/commands/command_registry.h"
#include "qvcore/frame/frame_palette_commands.h"
#include "qvcore/palettes/markpalettes.h"
#include "qvcore/palettes/objectpalettes.h"
#include "tests/qvcore/palettes/palette_fixture.h"

namespace qv {
namespace {

using K = PaletteKind;

class ObjectPalettesTest : public test::PaletteFixture {};

// What a prepared object must be: its class name and the fields that the
// button chooses, as one text.
struct PreparedObjectRow {
  // Picks the palette to click in; the id is then looked up among that palette's own buttons.
  K kind;
  int id;
  std::string object;
};

// The reference cast throws std::bad_cast for an object that is not IPersistable, so such an
// object fails the test instead of yielding a partial text. After the common part the first
// matching branch adds the fields of that type. A type without a branch keeps only name, type and
// tick, as in "DoubleBar type 34 tick 0".
std::string DescribePreparedObject(const IMusicObjectBase& object) {
  std::string text = dynamic_cast<const IPersistable&>(object).GetTypeName() + " type " + std::to_string(static_cast<int>(object.GetObjectType())) +
                     " tick " + std::to_string(object.GetTick());
  if (const auto* clef = dynamic_cast<const Clef*>(&object)) {
    text += " clef " + std::to_string(static_cast<int>(clef->GetClef())) + " size " +
            std::to_string(clef->GetScalePercent());
  } else if (const auto* key = dynamic_cast<const KeySig*>(&object)) {
    text += " key " + std::to_string(static_cast<int>(key->GetKeySigDetails().GetType())) + " mode " +
            std::to_string(static_cast<int>(key->GetKeySigDetails().GetMode()));
  } else if (const auto* ornament = dynamic_cast<const Ornament*>(&object)) {
    text += " symbol " + std::to_string(ornament->GetCharCode());
  } else if (const auto* event = dynamic_cast<const EventImpl*>(&object)) {
    // The order of the branches counts, since the first match ends the chain. The tempo button's
    // row expects "tempo 0" and no status, so a Tempo has to fall through this test to its own
    // branch.
    text += " status " + std::to_string(event->GetStatus());
  } else if (const auto* tempo = dynamic_cast<const Tempo*>(&object)) {
    text += " tempo " + std::to_string(tempo->GetTempo());
  } else if (const auto* marker = dynamic_cast<const PlayMarker*>(&object)) {
    text += " kind " + std::to_string(marker->GetCharCode());
  } else if (const auto* pad = dynamic_cast<const Pad*>(&object)) {
    text += " space " + std::to_string(pad->GetPadSpace());
  } else if (const auto* space = dynamic_cast<const CustomSpace*>(&object)) {
    text += " factor " + std::to_string(space->GetFactor()) + (space->GetIsRelative() ? " relative" : " absolute") +
            " to " + std::to_string(space->GetAppliesTo());
  } else if (const auto* region = dynamic_cast<const RegionImpl*>(&object)) {
    // The end tick is added for every region, and the inner chain then appends a count for the
    // three kinds that carry one. A pedal region therefore stops at "end 120", while a repeat
    // region goes on with "shows 0".
    text += " end " + std::to_string(region->GetRegionEndTick());
    if (const auto* repeat = dynamic_cast<const RepeatRegion*>(&object)) {
      text += " shows " + std::to_string(repeat->GetNumberToShow());
    } else if (const auto* cont = dynamic_cast<const RepeatContinue*>(&object)) {
      text += " shows " + std::to_string(cont->GetNumberToShow());
    } else if (const auto* rest = dynamic_cast<const MultiBarRestRegion*>(&object)) {
      text += " shows " + std::to_string(rest->GetNumberToShow());
    }
  }
  return text;
}

TEST_F(ObjectPalettesTest, EveryButtonPreparesItsObjectForTheNoteToolAndLatchesAlone) {
  // Both settings go in before the first click because they show up in the expected texts: 70 is
  // the size in each clef row, and a span of 120 from tick 0 gives "end 120" in the region rows.
  context.config->SetInt("Display.InLineClefSize", 70);
  context.displayIni.minimumRegionSpan = 120;
  // Rows may stand in any order, since each is clicked by its id. The key numbers run down from 7
  // to 1 for ids 2200 to 2206 and then up from 9 to 15 for 2207 to 2213, so 8 has no button. The
  // ids can have gaps too: there is no clef 2404.
  const std::vector<PreparedObjectRow> table{
      {K::Clef, 2400, "Clef type 71 tick 0 clef 0 size 70"},
      {K::Clef, 2401, "Clef type 71 tick 0 clef 1 size 70"},
      {K::Clef, 2402, "Clef type 71 tick 0 clef 2 size 70"},
      {K::Clef, 2403, "Clef type 71 tick 0 clef 3 size 70"},
      {K::Clef, 2405, "Clef type 71 tick 0 clef 5 size 70"},
      {K::Clef, 2406, "Clef type 71 tick 0 clef 6 size 70"},
      {K::KeySig, 2200, "KeySig type 1 tick 0 key 7 mode 0"},
      {K::KeySig, 2201, "KeySig type 1 tick 0 key 6 mode 0"},
      {K::KeySig, 2202, "KeySig type 1 tick 0 key 5 mode 0"},
      {K::KeySig, 2203, "KeySig type 1 tick 0 key 4 mode 0"},
      {K::KeySig, 2204, "KeySig type 1 tick 0 key 3 mode 0"},
      {K::KeySig, 2205, "KeySig type 1 tick 0 key 2 mode 0"},
      {K::KeySig, 2206, "KeySig type 1 tick 0 key 1 mode 0"},
      {K::KeySig, 2207, "KeySig type 1 tick 0 key 9 mode 0"},
      {K::KeySig, 2208, "KeySig type 1 tick 0 key 10 mode 0"},
      {K::KeySig, 2209, "KeySig type 1 tick 0 key 11 mode 0"},
      {K::KeySig, 2210, "KeySig type 1 tick 0 key 12 mode 0"},
      {K::KeySig, 2211, "KeySig type 1 tick 0 key 13 mode 0"},
      {K::KeySig, 2212, "KeySig type 1 tick 0 key 14 mode 0"},
      {K::KeySig, 2213, "KeySig type 1 tick 0 key 15 mode 0"},
      {K::Dynamic, 2902, "Ornament type 14 tick 0 symbol 163"},
      {K::Dynamic, 2901, "Ornament type 14 tick 0 symbol 162"},
      {K::Dynamic, 2900, "Ornament type 14 tick 0 symbol 161"},
      {K::Dynamic, 2903, "Ornament type 14 tick 0 symbol 164"},
      {K::Dynamic, 2904, "Ornament type 14 tick 0 symbol 165"},
      {K::Dynamic, 2905, "Ornament type 14 tick 0 symbol 166"},
      {K::Dynamic, 2906, "Ornament type 14 tick 0 symbol 167"},
      {K::Dynamic, 2907, "Ornament type 14 tick 0 symbol 168"},
      {K::Dynamic, 2908, "Ornament type 14 tick 0 symbol 169"},
      {K::Dynamic, 2909, "Ornament type 14 tick 0 symbol 170"},
      {K::Dynamic, 2910, "Ornament type 14 tick 0 symbol 171"},
      {K::MidiEvent, 3100, "Event type 6 tick -1 status 176"},
      {K::MidiEvent, 3101, "PitchWheel type 19 tick -1 status 224"},
      {K::MidiEvent, 3102, "ChannelPressure type 18 tick -1 status 208"},
      {K::MidiEvent, 3103, "SysEx type 21 tick -1 status 240"},
      {K::MidiEvent, 3200, "Tempo type 5 tick 0 tempo 0"},
      {K::Region, 3000, "PedalRegion type 41 tick 0 end 120"},
      {K::Region, 3001, "PedalUpRegion type 48 tick 0 end 120"},
      {K::Region, 3002, "DoubleBar type 34 tick 0"},
      {K::Region, 3003, "EndOfSong type 31 tick 0"},
      {K::Region, 3004, "RepeatStart type 32 tick 0"},
      {K::Region, 3005, "RepeatEnd type 33 tick 0"},
      {K::Region, 3006, "CrescendoRegion type 42 tick 0 end 120"},
      {K::Region, 3007, "DecrescendoRegion type 43 tick 0 end 120"},
      {K::Region, 3008, "LowOctaveRegion type 44 tick 0 end 120"},
      {K::Region, 3009, "HighOctaveRegion type 45 tick 0 end 120"},
      {K::Region, 3010, "RepeatRegion type 46 tick 0 end 120 shows 0"},
      {K::Region, 3011, "RepeatContinue type 47 tick 0 end 120 shows 0"},
      {K::Region, 3012, "Pad type 50 tick 0 space 2"},
      {K::Region, 3013, "CustomSpace type 60 tick 0 factor 100 relative to 0"},
      {K::Region, 3014, "MultiBarRestRegion type 72 tick 0 end 120 shows 1"},
      {K::Player, 2700, "PlayMarker type 16 tick 0 kind 36"},
      {K::Player, 2701, "PlayMarker type 16 tick 0 kind 37"},
      {K::Player, 2702, "PlayMarker type 16 tick 0 kind 34"},
      {K::Player, 2703, "PlayMarker type 16 tick 0 kind 35"},
  };
  // The ornament palette: 25 buttons, id 2600 + index.
  const int ornamentCodes[] = {130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 145, 146,
                               147, 148, 65,  149, 150, 151, 152, 153, 154, 155, 156, 160};
  std::vector<PreparedObjectRow> all = table;
  for (int i = 0; i < 25; ++i) {
    // The position in the code list gives the id, so the order of the list matters. Index 15, for
    // example, is button 2615 with symbol 65.
    all.push_back({K::Ornament, 2600 + i, "Ornament type 14 tick 0 symbol " + std::to_string(ornamentCodes[i])});
  }
  // Every button of these palettes is in the table.
  std::size_t buttons = 0;
  // Adds up the buttons the palettes really declare. The table holds 55 rows and the ornaments add
  // 25, so the sum has to be 80; a button added to one of these palettes without a row here makes
  // the totals differ.
  for (K kind : {K::Clef, K::KeySig, K::Dynamic, K::MidiEvent, K::Region, K::Player, K::Ornament}) {
    buttons += dynamic_cast<ButtonGridPalette&>(*work->GetPalette(kind)).GetButtonRows().size();
  }
  EXPECT_EQ(all.size(), buttons);

  for (const PreparedObjectRow& row : all) {
    // Leaves the note tool before each click, so that finding it selected afterwards is the work
    // of this click and not of the previous row.
    context.SetCurrentMusicTool(MusicToolType::Pointer);
    // LastPrepared returns the newest object of the whole run. Without this count, a click that
    // prepared nothing would be judged by the object of the row before.
    const std::size_t before = noteTool->prepared.size();
    Click(row.kind, row.id);
    EXPECT_EQ(context.currentMusicToolType, MusicToolType::Note) << row.id;
    EXPECT_EQ(Current(), work->GetPalette(row.kind)) << row.id;
    // An assertion inside Click only leaves Click itself, so a missing button does not end the
    // test there. This one does, before an old or null object is described.
    ASSERT_GT(noteTool->prepared.size(), before) << row.id;
    ASSERT_NE(LastPrepared(), nullptr) << row.id;
    EXPECT_EQ(DescribePreparedObject(*LastPrepared()), row.object) << row.id;
    // The whole list is compared, so the clicked button must be down with state 1 and every other
    // button of the palette must be up.
    EXPECT_EQ(Latched(row.kind), (std::vector<std::pair<int, int>>{{row.id, 1}})) << row.id;
  }
}

TEST_F(ObjectPalettesTest, ReturningToAPaletteLatchesItsLastButtonAndHandsTheSameObjectOver) {
  Click(K::Region, 3006);
  // Keeping the shared pointer holds the object alive, so its address cannot be reused and the
  // pointer comparisons below really tell the same object from a new one.
  const auto crescendo = LastPrepared();
  Click(K::Clef, 2401);
  // Only one palette is current at a time, and the one that loses that place shows no button down.
  EXPECT_TRUE(Latched(K::Region).empty());
  EXPECT_EQ(Latched(K::Clef), (std::vector<std::pair<int, int>>{{2401, 1}}));

  // Goes through the host and not through a click, so no button is pressed. The host publishes the
  // change only because the palette differs from the current one; setting the same palette again
  // would return early.
  host->SetCurrentPalette(work->GetPalette(K::Region));
  // Compares pointers: the object from the first click is handed over again, not an equal copy.
  EXPECT_EQ(LastPrepared(), crescendo);
  EXPECT_EQ(Latched(K::Region), (std::vector<std::pair<int, int>>{{3006, 1}}));
  EXPECT_TRUE(Latched(K::Clef).empty());

  // A click on the latched button prepares a fresh object of its kind.
  Click(K::Region, 3006);
  EXPECT_NE(LastPrepared(), crescendo);
  // The fresh object differs in identity only; its described fields match those of the first one.
  EXPECT_EQ(DescribePreparedObject(*LastPrepared()), DescribePreparedObject(*crescendo));
  EXPECT_EQ(Latched(K::Region), (std::vector<std::pair<int, int>>{{3006, 1}}));
}

TEST_F(ObjectPalettesTest, TheClefSizeSettingCountsFromTheNextClickAndDefaultsTo80) {
  Click(K::Clef, 2400);
  const auto first = std::dynamic_pointer_cast<Clef>(LastPrepared());
  context.config->SetInt("Display.InLineClefSize", 120);
  // The first clef was made before the setting existed, so it has the default of 80, and the later
  // change to 120 must not reach an object already prepared.
  EXPECT_EQ(first->GetScalePercent(), 80);
  Click(K::Clef, 2400);
  EXPECT_EQ(std::dynamic_pointer_cast<Clef>(LastPrepared())->GetScalePercent(), 120);
}

TEST_F(ObjectPalettesTest, TheKeyOChoosesTheNextOrnamentAndWrapsPastTheLast) {
  CommandRegistry registry;
  RegisterPaletteCommands(registry, *work, &env.notifier);
  auto& ornaments = Get<OrnamentPalette>(K::Ornament);
  // Starts at 131, the second ornament, because the choice begins at index 0 and the command moves
  // on before it prepares. Five runs end at index 5, which is button 2605.
  const int expected[] = {131, 132, 133, 134, 135};
  for (int code : expected) {
    registry.Run(kNextOrnamentKeyCommand);
    EXPECT_EQ(std::dynamic_pointer_cast<Ornament>(LastPrepared())->GetCharCode(), code);
  }
  EXPECT_EQ(Latched(K::Ornament), (std::vector<std::pair<int, int>>{{2605, 1}}));
  // 2624 is the last of the 25 buttons (2600 + 24), so the next step has to wrap to index 0 and
  // latch 2600.
  Click(K::Ornament, 2624);
  registry.Run(kNextOrnamentKeyCommand);
  EXPECT_EQ(ornaments.GetChosenIndex(), 0u);
  EXPECT_EQ(Latched(K::Ornament), (std::vector<std::pair<int, int>>{{2600, 1}}));
}

TEST_F(ObjectPalettesTest, TheViewItemsShowAndHideEachPaletteAndAreCheckedWhileItIsShown) {
  CommandRegistry registry;
  RegisterPaletteCommands(registry, *work, &env.notifier);
  // Stands in for a menu item and records what the registry sets on it. Its own command id of 0
  // plays no part in the test, as Update is given the id separately.
  struct Item : ICommandEnabler {
    void Enable(bool on) override { enabled = on; }
    void Check(bool on) override { checked = on; }
    void SetText(const std::string&) override {}
    int GetCommandId() const override { return 0; }
    bool enabled = false;
    bool checked = false;
  };
  for (const PaletteCommand& command : PaletteCommands()) {
    IPalette* palette = work->GetPalette(command.kind);
    // Hiding first gives every palette the same start, so the first Run must show it and the
    // second must hide it.
    palette->Hide();
    Item item;
    registry.Update(command.commandId, item);
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.checked);
    registry.Run(command.commandId);
    EXPECT_TRUE(palette->IsVisible()) << command.commandId;
    // Showing a palette through its command also makes it the current one.
    EXPECT_EQ(Current(), palette);
    registry.Update(command.commandId, item);
    EXPECT_TRUE(item.checked);
    registry.Run(command.commandId);
    EXPECT_FALSE(palette->IsVisible()) << command.commandId;
  }
}

}  // namespace
}  // namespace qv
