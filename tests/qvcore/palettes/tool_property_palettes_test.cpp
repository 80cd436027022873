/*
 * Clicks the buttons of the note, rest and time signature palettes and checks three things that
 * must agree: the shared tool properties, the latched buttons and the object prepared for the note
 * tool. A click on a palette that is not current makes it current first, then sets a property, and
 * the buttons follow the properties from there. Some tests set a property directly to check that
 * following without a click. Property values carry over from step to step, so the rows of the step
 * tables depend on their order.
 */
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcore/palettes/toolpropertypalettes.h"
#include "tests/qvcore/palettes/palette_fixture.h"

namespace qv {
namespace {

using K = PaletteKind;
using Latches = std::vector<std::pair<int, int>>;

class ToolPropertyPalettesTest : public test::PaletteFixture {
 protected:
  // Both helpers use the cast's result unchecked, so the last prepared object must be of the
  // matching type: a note here, an ornament for the rests below.
  Tick PreparedDuration() { return std::dynamic_pointer_cast<Note>(LastPrepared())->GetDuration(); }
  int PreparedSymbol() { return std::dynamic_pointer_cast<Ornament>(LastPrepared())->GetCharCode(); }
};

TEST_F(ToolPropertyPalettesTest, BecomingCurrentWithNoNoteValueChoosesTheCrotchetAndPreparesIt) {
  // The value 8 lies outside the values the buttons set and stands for no choice yet. On becoming
  // current the palette replaces it with the crotchet, 4, and then the semibreve's own click makes
  // it 6.
  ASSERT_EQ(Properties().noteType, 8);
  Click(K::Note, 2105);  // any button makes the palette current first
  // The semibreve's own click follows the crotchet chosen on the way.
  EXPECT_EQ(Properties().noteType, 6);
  EXPECT_EQ(Latched(K::Note), (Latches{{2105, 1}}));
  EXPECT_EQ(PreparedDuration(), 4 * 480);
  EXPECT_EQ(context.currentMusicToolType, MusicToolType::Note);
}

TEST_F(ToolPropertyPalettesTest, EachButtonSetsItsPropertyAndTheButtonsFollowTheProperties) {
  // Each step: the click, then the properties' note type, dot, accidental,
  // accent, orientation, head type, the latched buttons of the changed
  // group, and the prepared note's duration (480 ticks a crotchet).
  struct Step {
    int click;
    std::vector<int> properties;
    // Pairs of button id and state. State 2 is the second stage of a button that cycles, such as
    // two dots or a double sharp; a released button is not in the list.
    Latches latched;
    // Each note type doubles the one before, starting from 30 ticks: type 4 is 30 * 16 = 480. One
    // dot adds half, giving 720, and a second adds a quarter more, giving 840.
    Tick duration;
  };
  // Each row starts from the state the row above left. That is why the second click on 2103 gives
  // two dots, and why the rows from 2111 on keep note type 0.
  const Step steps[] = {
      {2107, {4, 0, 1, 1, 1, 1}, {{2107, 1}}, 480},
      {2103, {4, 1, 1, 1, 1, 1}, {{2107, 1}, {2103, 1}}, 720},
      {2103, {4, 2, 1, 1, 1, 1}, {{2107, 1}, {2103, 2}}, 840},
      {2106, {5, 0, 1, 1, 1, 1}, {{2106, 1}}, 960},  // a new value drops the dots
      {2108, {3, 0, 1, 1, 1, 1}, {{2108, 1}}, 240},
      {2103, {3, 1, 1, 1, 1, 1}, {{2108, 1}, {2103, 1}}, 360},
      {2104, {7, 0, 1, 1, 1, 1}, {{2104, 1}}, 1920 * 2},
      {2111, {0, 0, 1, 1, 1, 1}, {{2111, 1}}, 30},
      {2100, {0, 0, 3, 1, 1, 1}, {{2111, 1}, {2100, 1}}, 30},  // sharp
      {2100, {0, 0, 6, 1, 1, 1}, {{2111, 1}, {2100, 2}}, 30},  // double sharp
      {2100, {0, 0, 1, 1, 1, 1}, {{2111, 1}}, 30},             // none
      {2101, {0, 0, 2, 1, 1, 1}, {{2111, 1}, {2101, 1}}, 30},  // flat
      {2102, {0, 0, 4, 1, 1, 1}, {{2111, 1}, {2102, 1}}, 30},  // natural
      {2102, {0, 0, 1, 1, 1, 1}, {{2111, 1}}, 30},
      {2113, {0, 0, 1, 2, 1, 1}, {{2111, 1}, {2113, 1}}, 30},  // staccato
      {2116, {0, 0, 1, 6, 1, 1}, {{2111, 1}, {2116, 1}}, 30},  // tenuto
      {2116, {0, 0, 1, 1, 1, 1}, {{2111, 1}}, 30},             // again: none
      {2112, {0, 0, 1, 1, 0, 1}, {{2111, 1}, {2112, 1}}, 30},  // stem down
      {2112, {0, 0, 1, 1, 1, 1}, {{2111, 1}}, 30},
      {2117, {0, 0, 1, 1, 1, 2}, {{2111, 1}, {2117, 1}}, 30},  // drum head
      {2117, {0, 0, 1, 1, 1, 1}, {{2111, 1}}, 30},
  };
  for (const Step& step : steps) {
    Click(K::Note, step.click);
    const CurrentToolProperties& p = Properties();
    EXPECT_EQ((std::vector<int>{p.noteType, p.dot, p.accidental, p.accent, p.orientation, p.headType}),
              step.properties)
        << step.click;
    Latches latched = Latched(K::Note);
    // Both sides are sorted, so only the set of latched buttons and their states counts, not the
    // order in which they are reported.
    std::sort(latched.begin(), latched.end());
    Latches expected = step.latched;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(latched, expected) << step.click;
    EXPECT_EQ(PreparedDuration(), step.duration) << step.click;
  }
  const auto note = std::dynamic_pointer_cast<Note>(LastPrepared());
  EXPECT_EQ(note->GetTick(), 0);
  EXPECT_EQ(note->GetHeadType(), HeadType::Normal);
  EXPECT_EQ(note->GetAccent(), Accent::None);
}

TEST_F(ToolPropertyPalettesTest, AnotherPaletteReleasesTheButtonsAndEndsTheFollowingUntilTheNextChange) {
  Click(K::Note, 2107);
  Click(K::Note, 2113);
  Click(K::Rest, 2802);
  EXPECT_TRUE(Latched(K::Note).empty());
  // The rest palette is current now, so this change is stored in the properties but must not latch
  // a button in the note palette.
  Properties().SetAccent(3);
  EXPECT_TRUE(Latched(K::Note).empty());
  host->SetCurrentPalette(work->GetPalette(K::Note));
  // The properties kept their values; the buttons show a group again only
  // when it next changes.
  EXPECT_TRUE(Latched(K::Note).empty());
  // Only the accent group comes back. The note value has not changed since the palette returned,
  // so its button stays released although the property still has a value.
  Properties().SetAccent(5);
  EXPECT_EQ(Latched(K::Note), (Latches{{2118, 1}}));
}

TEST_F(ToolPropertyPalettesTest, TheRestButtonsSetTheNoteValueAndTheDotButtonCyclesTheDots) {
  // Two dots are set beforehand to show that the first click drops them: 2803 gives the undotted
  // rest 117 with no dot button latched. The dot button then goes through 122 and 222 and back to
  // 117.
  Properties().SetDot(2);
  // Each step: the click, then the latched buttons and the prepared rest.
  const std::pair<int, std::pair<Latches, int>> steps[] = {
      {2803, {{{2803, 1}}, 117}},
      {2810, {{{2803, 1}, {2810, 1}}, 122}},
      {2810, {{{2803, 1}, {2810, 2}}, 222}},
      {2810, {{{2803, 1}}, 117}},
      {2800, {{{2800, 1}}, 115}},
      {2801, {{{2801, 1}}, 114}},
      {2802, {{{2802, 1}}, 116}},
      {2804, {{{2804, 1}}, 118}},
      {2805, {{{2805, 1}}, 119}},
      {2806, {{{2806, 1}}, 120}},
      {2810, {{{2806, 1}, {2810, 1}}, 125}},
  };
  for (const auto& [click, expected] : steps) {
    Click(K::Rest, click);
    Latches latched = Latched(K::Rest);
    std::sort(latched.begin(), latched.end());
    EXPECT_EQ(latched, expected.first) << click;
    EXPECT_EQ(PreparedSymbol(), expected.second) << click;
    EXPECT_EQ(std::dynamic_pointer_cast<Ornament>(LastPrepared())->GetObjectType(), ObjectType::Ornament);
  }
  // A note value the rests do not have moves no button.
  Properties().SetNoteType(7);
  EXPECT_EQ(Latched(K::Rest), (Latches{{2806, 1}, {2810, 1}}));
}

TEST_F(ToolPropertyPalettesTest, RestSymbolsCoverEveryValueAndDotWithTheCrotchetRestForTheRest) {
  // Rows are note types 0 to 6 and columns are zero, one and two dots. Types 0 to 4 keep a fixed
  // distance between columns, such as 120, 125, 225, but types 5 and 6 do not, so every entry is
  // checked.
  const int expected[7][3] = {{120, 125, 225}, {119, 124, 224}, {118, 123, 223}, {117, 122, 222},
                              {116, 121, 221}, {114, 126, 226}, {115, 113, 220}};
  for (int type = 0; type < 7; ++type) {
    for (int dot = 0; dot < 3; ++dot) {
      EXPECT_EQ(RestPalette::RestSymbol(type, dot), expected[type][dot]);
    }
  }
  // Type 7 and a third dot both fall outside the table, and each gives 116, the undotted crotchet
  // rest.
  EXPECT_EQ(RestPalette::RestSymbol(7, 0), 116);
  EXPECT_EQ(RestPalette::RestSymbol(4, 3), 116);
}

TEST_F(ToolPropertyPalettesTest, EveryTimeSignatureButtonSetsItsSignatureAndLatchesAlone) {
  const struct {
    int id;
    TimeSigValue value;
  } table[] = {{2300, {2, 2, false}}, {2301, {2, 4, false}}, {2302, {2, 8, false}}, {2303, {3, 2, false}},
               {2304, {3, 4, false}}, {2305, {3, 8, false}}, {2306, {4, 2, false}}, {2307, {4, 4, false}},
               {2308, {4, 8, false}}, {2309, {0, 0, false}}, {2310, {4, 4, true}},  {2311, {2, 2, true}}};
  for (const auto& row : table) {
    Click(K::TimeSig, row.id);
    // The third part of the value matters: 2307 and 2310 are both 4/4, and 2300 and 2311 both 2/2,
    // and only the alternate display flag tells them apart.
    EXPECT_EQ(Properties().timeSig, row.value) << row.id;
    EXPECT_EQ(Latched(K::TimeSig), (Latches{{row.id, 1}})) << row.id;
    const auto timeSig = std::dynamic_pointer_cast<TimeSig>(LastPrepared());
    ASSERT_NE(timeSig, nullptr);
    EXPECT_EQ((TimeSigValue{timeSig->GetNumerator(), timeSig->GetDenominator(), timeSig->IsAlternateDisplay()}),
              row.value);
  }
  // A signature without a button leaves the buttons as they were.
  Properties().SetTimeSig({5, 4, false});
  // 2311 was the last button clicked in the loop, so it is the one that stays latched when 5/4
  // matches none.
  EXPECT_EQ(Latched(K::TimeSig), (Latches{{2311, 1}}));
  // The whole map is compared, so a tooltip on any other button would fail the test as surely as a
  // missing one.
  EXPECT_EQ(PeerOf(Component(K::TimeSig)).controlToolTips,
            (std::map<int, int>{{2309, 25084}, {2310, 25085}, {2311, 25086}}));
}

}  // namespace
}  // namespace qv
