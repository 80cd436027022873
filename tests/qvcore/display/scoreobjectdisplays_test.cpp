#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/links.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/text.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/displaysignatures.h"
#include "qvcore/display/displaylyric.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/fake_text_measurer.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using Kind = DisplayObjectType;
constexpr auto kOnScreen = graphics::OutputDeviceType::Screen;
constexpr auto kOnPrinter = graphics::OutputDeviceType::Printer;

// Three staves 1200 apart in one system from 1000 to 4600: the first
// stave's middle line at 1600. At tick 0 the marks of a bar line (1000), a
// clef (1050), a key signature (1150) and a time signature (1250).
class ScoreObjectDisplaysTest : public LayoutFixture {
 protected:
  ScoreObjectDisplaysTest() {
    for (int i = 0; i < 3; ++i) {
      staves.push_back(AddStave("Stave " + std::to_string(i)));
      staves.back()->SetScreenOffset(1200 * i);
    }
    track = env.AddTrack("Piano");
    ruler = MakeRuler(1000, 4600, staves.front(), staves.back(),
                      {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1050, 0, RuleMarkType::Clef),
                       RuleMark(1150, 0, RuleMarkType::KeySig), RuleMark(1250, 0, RuleMarkType::TimeSig),
                       RuleMark(1900, 3840, RuleMarkType::Bar)},
                      0, 3840);
    layout.AddRuler(ruler);
    layout.SetCurrentRuler(ruler);
  }

  std::vector<DisplayablePtr> Displays(const std::shared_ptr<IMusicObjectBase>& object,
                                       graphics::OutputDeviceType device = kOnScreen) {
    return DisplayObjectFactory::CreateDisplaysFor(&context, object, device);
  }
  static std::vector<Kind> Kinds(const std::vector<DisplayablePtr>& objects) {
    std::vector<Kind> kinds;
    for (const auto& object : objects) kinds.push_back(object->GetType());
    return kinds;
  }
  std::shared_ptr<Event> AddEvent(Tick tick, std::uint8_t status, const EventImpl::Data& data) {
    auto event = std::make_shared<Event>(&context, env.song, &env.notifier, &env.undoManager, track, staves.front(),
                                         tick, 0, status, data);
    env.song->AddToList(event);
    return event;
  }

  std::vector<std::shared_ptr<Stave>> staves;
  std::shared_ptr<Track> track;
  std::shared_ptr<Ruler> ruler;
};

TEST_F(ScoreObjectDisplaysTest, SignaturesStandAtTheirMarksOnTheirStaves) {
  const auto key = Displays(AddKeySig(staves[1], 0, KeySigType::EFlatMajor));
  ASSERT_EQ(Kinds(key), std::vector<Kind>{Kind::KeySig});
  EXPECT_EQ(key[0]->GetPosition(), (geom::Point<int>{1150, 2800}));
  EXPECT_EQ(key[0]->GetRuler(), ruler);
  EXPECT_EQ(key[0]->GetIndex(), -1);

  const auto clef = Displays(AddClef(staves[2], 0, ClefType::Bass));
  ASSERT_EQ(Kinds(clef), std::vector<Kind>{Kind::Clef});
  EXPECT_EQ(clef[0]->GetPosition(), (geom::Point<int>{1050, 4000}));
  EXPECT_NE(std::dynamic_pointer_cast<DisplayClef>(clef[0]), nullptr);

  // One time signature per shown stave, all at the time signature's mark.
  const auto time = Displays(AddTimeSig(0, 3, 4));
  ASSERT_EQ(Kinds(time), (std::vector<Kind>{Kind::TimeSig, Kind::TimeSigExtra, Kind::TimeSigExtra}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(time[i]->GetPosition(), (geom::Point<int>{1250, 1600 + 1200 * i}));
    EXPECT_EQ(time[i]->GetRuler(), ruler);
  }
}

TEST_F(ScoreObjectDisplaysTest, OutsideTheRulersAKeySignatureWarnsAndATimeSignatureIsSilent) {
  LogCapture log;
  EXPECT_TRUE(Displays(AddKeySig(staves[0], 7680, KeySigType::DFlatMajor)).empty());
  ASSERT_EQ(log.Find(spdlog::level::warn, "valid").size(), 1u);
  EXPECT_EQ(log.Find(spdlog::level::warn, "valid")[0].message, "x is not valid y is not valid");
  const std::size_t before = log.Count();
  EXPECT_TRUE(Displays(AddTimeSig(7680, 2, 4)).empty());
  EXPECT_EQ(log.Count(), before);
}

TEST_F(ScoreObjectDisplaysTest, ScreenOnlyKindsAndTheLayoutMarksSetting) {
  auto pad = AddPad(0, 200);
  const auto pads = Displays(pad);
  ASSERT_EQ(Kinds(pads), (std::vector<Kind>{Kind::Pad, Kind::PadEnd}));
  // From the leftmost mark of the tick to its rightmost, a gap below the
  // ruler's top.
  EXPECT_EQ(pads[0]->GetPosition(), (geom::Point<int>{1000, 1100}));
  EXPECT_EQ(pads[1]->GetPosition(), (geom::Point<int>{1250, 1100}));
  EXPECT_TRUE(Displays(pad, kOnPrinter).empty());

  auto tempo = std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, 0, 120);
  env.song->AddToList(tempo);
  ASSERT_EQ(Kinds(Displays(tempo)), std::vector<Kind>{Kind::Tempo});
  // Half a gap above the first stave's top line (1000 + 4 gaps).
  EXPECT_EQ(Displays(tempo)[0]->GetPosition().y, 1350);
  EXPECT_TRUE(Displays(tempo, graphics::OutputDeviceType::Metafile).empty());

  context.displayIni.layoutMarks = 0;
  EXPECT_TRUE(Displays(pad).empty());
}

// A moved tempo mark repaints where it stood: its area holds the whole
// symbol, whose note's stem rises about 0.7 of the symbol's size above the
// baseline it is drawn on; it is still picked within its extents only.
TEST_F(ScoreObjectDisplaysTest, ATempoMarksAreaHoldsItsStemAndItIsPickedWithinItsExtents) {
  auto tempo = std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, 0, 120);
  env.song->AddToList(tempo);
  const auto shown = Displays(tempo);
  ASSERT_EQ(shown.size(), 1u);
  RecordingRenderer renderer;
  shown[0]->Draw(renderer, shown[0]->GetPosition(), -1);
  const auto glyph = std::find_if(renderer.Calls().begin(), renderer.Calls().end(),
                                  [](const RenderCall& call) { return call.op == RenderOp::DrawGlyph; });
  ASSERT_NE(glyph, renderer.Calls().end());
  const geom::Point<int> base = glyph->points.at(0);
  const int size = static_cast<int>(glyph->font.size);
  ASSERT_GT(size, 0);
  const geom::Rect<int> area = shown[0]->GetRect();
  const geom::Rect<int> stemAndHead{base.x, base.y - size * 7 / 10, base.x + size / 3, base.y + size / 7};
  EXPECT_LE(area.left, stemAndHead.left);
  EXPECT_LE(area.top, stemAndHead.top) << "the top of the stem is left out";
  EXPECT_GE(area.right, stemAndHead.right);
  EXPECT_GE(area.bottom, stemAndHead.bottom);
  const geom::Point<int> at = shown[0]->GetPosition();
  const geom::Rect<int> e = tempo->GetExtents();
  EXPECT_EQ(shown[0]->GetHitRect(), (geom::Rect<int>{at.x + e.left, at.y + e.top, at.x + e.right, at.y + e.bottom}));
}

// A tempo mark sits between the top stave and the stave's name above it,
// wholly inside the system: its stem and label start below the system's
// top; of a run of changes too close for their marks the first is shown.
TEST_F(ScoreObjectDisplaysTest, ATempoMarkInksInsideItsSystemAndARunOfCloseChangesShowsItsFirst) {
  context.lineGap = 10;
  std::vector<std::shared_ptr<Tempo>> tempos;
  for (const Tick tick : {0, 240, 480, 1920}) {
    tempos.push_back(std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, tick, 120));
    env.song->AddToList(tempos.back());
  }
  const auto first = Displays(tempos[0]);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_GE(first[0]->GetRect().top, 1000);
  // The top line is at 1040 and the stave's name is centred three gaps above
  // it: the symbol and the label (whose ink rises some 0.7 of their em above
  // their baselines) stay within two and a half gaps of the line and end
  // before the stave's second line.
  RecordingRenderer renderer;
  first[0]->Draw(renderer, first[0]->GetPosition(), -1);
  ASSERT_EQ(renderer.Drawn().size(), 2u);
  for (const RenderCall& call : renderer.Drawn()) {
    ASSERT_FALSE(call.points.empty());
    EXPECT_GE(call.points[0].y - static_cast<int>(std::abs(call.font.size) * 0.7f), 1040 - 25) << call.text;
    EXPECT_LT(call.points[0].y, 1040 + 10) << call.text;
  }
  EXPECT_TRUE(Displays(tempos[1]).empty());
  EXPECT_TRUE(Displays(tempos[2]).empty());
  EXPECT_EQ(Displays(tempos[3]).size(), 1u);
}

TEST_F(ScoreObjectDisplaysTest, MidiEventsByTheirSettingAndDevice) {
  struct Case {
    int setting;
    bool noteOnShown;
    bool sixtyFourShown;
  };
  const Case cases[] = {{-1, false, false}, {128, true, true}, {64, false, true}, {0, false, false}};
  auto noteOn = AddEvent(0, 0x90, {0x3C, 0x40});
  auto sixtyFour = AddEvent(0, 0xB0, {64, 127});
  auto bare = AddEvent(0, 0xF0, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    context.displayIni.midiEvents = c.setting;
    EXPECT_EQ(Displays(noteOn).size(), c.noteOnShown ? 1u : 0u);
    EXPECT_EQ(Displays(sixtyFour).size(), c.sixtyFourShown ? 1u : 0u);
    // An event without data is shown whatever the setting and device.
    EXPECT_EQ(Kinds(Displays(bare, kOnPrinter)), std::vector<Kind>{Kind::MidiEvent});
  }
  context.displayIni.midiEvents = 128;
  EXPECT_TRUE(Displays(noteOn, kOnPrinter).empty());
}

TEST_F(ScoreObjectDisplaysTest, KindsWithoutDisplaysOfTheirOwnAndTheSongIsNeverEdited) {
  EXPECT_TRUE(Displays(staves[0]).empty());
  EXPECT_TRUE(Displays(env.MakeObject({0, 35, ObjectType::Track, ListType::NoteList, nullptr, nullptr})).empty());

  std::vector<std::shared_ptr<IMusicObjectBase>> objects = {AddKeySig(staves[0], 0, KeySigType::AFlatMajor),
                                                             AddTimeSig(0, 6, 8), AddPad(0, 100)};
  const auto before = DumpSong(*env.song);
  for (const auto& object : objects) {
    for (auto device : {kOnScreen, kOnPrinter}) Displays(object, device);
  }
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(ScoreObjectDisplaysTest, BarMarksOnEveryStaveJoinedStavesReachUp) {
  auto doubleBar = std::make_shared<DoubleBar>(&context, env.song, &env.notifier, &env.undoManager, 3839);
  env.song->AddToList(doubleBar);
  for (const auto& stave : staves) stave->SetJoinToLast(false);
  // One tick before the bar line it stands on the bar line.
  auto marks = Displays(doubleBar);
  ASSERT_EQ(Kinds(marks), (std::vector<Kind>{Kind::DoubleBar, Kind::DoubleBarExtra, Kind::DoubleBarExtra}));
  for (int i = 0; i < 3; ++i) {
    const int y = 1600 + 1200 * i;
    EXPECT_EQ(marks[i]->GetPosition(), (geom::Point<int>{1900, y}));
    EXPECT_EQ(marks[i]->GetRect(), (geom::Rect<int>{1750, y - 200, 2050, y + 200}));
  }
  staves[1]->SetJoinToLast(true);
  marks = Displays(doubleBar);
  ASSERT_EQ(marks.size(), 3u);
  // From the first stave's bottom line (1800) down to its own.
  EXPECT_EQ(marks[1]->GetRect(), (geom::Rect<int>{1750, 1800, 2050, 3000}));
  EXPECT_EQ(marks[2]->GetRect(), (geom::Rect<int>{1750, 3800, 2050, 4200}));

  // At the start of a system: two and a half gaps before the rightmost mark.
  auto repeat = std::make_shared<RepeatStart>(&context, env.song, &env.notifier, &env.undoManager, 0);
  env.song->AddToList(repeat);
  const auto starts = Displays(repeat);
  ASSERT_EQ(Kinds(starts), (std::vector<Kind>{Kind::RepeatStart, Kind::RepeatStartExtra, Kind::RepeatStartExtra}));
  EXPECT_EQ(starts[0]->GetPosition().x, 1000);
  EXPECT_EQ(starts[0]->GetRect().right - starts[0]->GetRect().left, 300);

  // Printing leaves out the staves that are not printed.
  staves[2]->SetPrintable(false);
  EXPECT_EQ(Displays(doubleBar, kOnPrinter).size(), 2u);
}

TEST_F(ScoreObjectDisplaysTest, AnEndMarkBeforeTheSystemEndIsShownAtTheEndAndNotMoved) {
  auto end = AddEnd(3839, true);
  const auto before = DumpSong(*env.song);
  const auto marks = Displays(end);
  ASSERT_EQ(Kinds(marks), (std::vector<Kind>{Kind::EndOfSong, Kind::EndOfSongExtra, Kind::EndOfSongExtra}));
  EXPECT_EQ(marks[0]->GetPosition(), (geom::Point<int>{1900, 1600}));
  EXPECT_EQ(marks[0]->GetRect(), (geom::Rect<int>{1800, 1400, 2000, 1800}));
  EXPECT_EQ(end->GetTick(), 3839);
  EXPECT_EQ(DumpSong(*env.song), before);

  LogCapture log;
  EXPECT_TRUE(Displays(AddEnd(0, true)).empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "failed GetRulerFromTick(GetTick() - 1)"));
}

TEST_F(ScoreObjectDisplaysTest, LyricHyphensAcrossASystemBreakAndExtenders) {
  const auto next = MakeRuler(5000, 8600, staves.front(), staves.back(),
                              {RuleMark(1000, 3840, RuleMarkType::Bar), RuleMark(1900, 7680, RuleMarkType::Bar)},
                              3840, 7680);
  layout.AddRuler(next);
  auto addLyric = [&](const std::shared_ptr<Stave>& stave, Tick tick, const std::string& text, Syllabic syllabic,
                      bool extend) {
    auto lyric = std::make_shared<Lyric>(&context, env.song, &env.notifier, &env.undoManager, track, stave, tick, 20,
                                         0, text, SharedFont(FontDescription{}), TextAlignment::Left, syllabic, extend,
                                         LyricKind::Lyric, 0);
    env.song->AddToList(lyric);
    return lyric;
  };
  auto hel = addLyric(staves[0], 0, "hel", Syllabic::Begin, false);
  auto lo = addLyric(staves[0], 3840, "lo", Syllabic::End, false);
  const auto before = DumpSong(*env.song);

  const auto first = Displays(hel);
  ASSERT_EQ(Kinds(first), std::vector<Kind>{Kind::Lyric});
  const auto firstLyric = std::dynamic_pointer_cast<DisplayLyric>(first[0]);
  ASSERT_TRUE(firstLyric);
  EXPECT_TRUE(firstLyric->m_suppressHyphen);
  EXPECT_FALSE(firstLyric->m_leadingHyphen);
  const geom::Point<int> at = first[0]->GetPosition();
  const geom::Rect<int> text = hel->GetTextRect();
  EXPECT_EQ(first[0]->GetHitRect(),
            (geom::Rect<int>{at.x + text.left, at.y + text.top, at.x + text.right, at.y + text.bottom}));

  const auto second = Displays(lo);
  ASSERT_EQ(second.size(), 1u);
  const auto secondLyric = std::dynamic_pointer_cast<DisplayLyric>(second[0]);
  EXPECT_TRUE(secondLyric->m_leadingHyphen);
  EXPECT_FALSE(secondLyric->m_suppressHyphen);
  EXPECT_EQ(second[0]->GetRuler(), next);
  EXPECT_EQ(second[0]->GetRect().left,
            second[0]->GetPosition().x + lo->GetExtents().left - 50 - lo->GetHyphenWidth());
  EXPECT_EQ(DumpSong(*env.song), before);

  // No later syllable on its system: the extender runs to half a gap before
  // the system's right end.
  auto held = addLyric(staves[1], 0, "oh", Syllabic::Single, true);
  addLyric(staves[1], 3840, "yes", Syllabic::Single, false);
  const auto extended = std::dynamic_pointer_cast<DisplayLyric>(Displays(held).at(0));
  ASSERT_TRUE(extended);
  EXPECT_EQ(extended->m_extenderEnd, ruler->GetRightXPos() - 50);
  EXPECT_EQ(extended->GetRect().right, ruler->GetRightXPos() - 50);
  EXPECT_FALSE(extended->m_suppressHyphen);
}

TEST_F(ScoreObjectDisplaysTest, RegionsWithinOneSystemAndAcrossSeveral) {
  layout.AddRuler(MakeRuler(5000, 8600, staves.front(), staves.back(),
                            {RuleMark(1000, 3840, RuleMarkType::Bar), RuleMark(1900, 7680, RuleMarkType::Bar)},
                            3840, 7680));
  layout.AddRuler(MakeRuler(9000, 12600, staves.front(), staves.back(),
                            {RuleMark(1000, 7680, RuleMarkType::Bar), RuleMark(1900, 11520, RuleMarkType::Bar)},
                            7680, 11520));
  auto addCrescendo = [&](Tick tick, Tick end) {
    auto region = std::make_shared<CrescendoRegion>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                    staves[0], tick, end, 41);
    env.song->AddToList(region);
    return region;
  };
  const auto within = Displays(addCrescendo(960, 1920));
  ASSERT_EQ(Kinds(within), (std::vector<Kind>{Kind::CrescendoRegion, Kind::CrescendoRegionTo}));
  const geom::Point<int> start = within[0]->GetPosition();
  const geom::Point<int> end = within[1]->GetPosition();
  EXPECT_EQ(start.y, 1600);
  EXPECT_LT(start.x, end.x);
  EXPECT_EQ(within[0]->GetRect(), (geom::Rect<int>{start.x - 100, 1400, end.x + 100, 1800}));
  EXPECT_EQ(within[1]->GetRect(), (geom::Rect<int>{end.x, 1600, end.x, 1600}));
  EXPECT_EQ(within[0]->GetRuler(), ruler);

  // Into the next system: to the printable area's right edge (A4 less the
  // margin) and from the next system's start; a third system in between
  // changes nothing.
  for (Tick endTick : {5760, 9600}) {
    SCOPED_TRACE(endTick);
    const auto broken = Displays(addCrescendo(960, endTick));
    ASSERT_EQ(Kinds(broken), (std::vector<Kind>{Kind::CrescendoRegionStart, Kind::CrescendoRegionEnd}));
    EXPECT_EQ(broken[0]->GetRect().right, 10500 - 1250 + 100);
    EXPECT_EQ(broken[0]->GetPosition().y, 1600);
    EXPECT_EQ(broken[1]->GetRect().left, 900);
    const int endY = endTick == 5760 ? 5600 : 9600;
    EXPECT_EQ(broken[1]->GetPosition().y, endY);
    EXPECT_EQ(broken[1]->GetRect().top, endY - 200);
  }
  // Ending one tick before its system's end: the printable area's right
  // edge.
  const auto toEnd = Displays(addCrescendo(960, 3839));
  ASSERT_EQ(toEnd.size(), 2u);
  EXPECT_EQ(toEnd[1]->GetPosition().x, 10500 - 1250 - 25);
}

TEST_F(ScoreObjectDisplaysTest, AGuitarTabsNameIsMeasuredOnItsTitleOrOnAbc) {
  FakeTextMeasurer measurer;
  measurer.SetTextSize("abc", {300, 120});
  context.textMeasurer = &measurer;
  auto tab = std::make_shared<GuitarTab>(&context, env.song, &env.notifier, &env.undoManager, track, staves[0], 0, 41,
                                         "No such chord", true, true, ObjectType::GuitarTab);
  env.song->AddToList(tab);
  tab->SetXAdjust(40);
  const auto objects = Displays(tab);
  ASSERT_EQ(Kinds(objects), (std::vector<Kind>{Kind::GuitarTab, Kind::GuitarTabName}));
  // At the rightmost mark of its tick; the middle line at 1600, pitch 41
  // six half gaps above it.
  const geom::Point<int> at = objects[1]->GetPosition();
  EXPECT_EQ(at, (geom::Point<int>{1250, 1300}));
  // 300 + 2 gaps wide, centred on the adjustment; a gap above the text.
  EXPECT_EQ(objects[1]->GetRect(), (geom::Rect<int>{1250 + 40 - 250, 1300 - 220, 1250 + 40 + 250, 1400}));
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(ScoreObjectDisplaysTest, PlayMarkersAndCustomSpacesStandAtTheBarLineOfTheirTick) {
  auto marker = std::make_shared<PlayMarker>(&context, env.song, &env.notifier, &env.undoManager, 3840, 36,
                                             ObjectType::PlayMarker);
  auto space = std::make_shared<CustomSpace>(&context, env.song, &env.notifier, &env.undoManager, staves[0], 3840, 120,
                                             false, 0, ObjectType::CustomSpace);
  env.song->AddToList(space);
  for (const auto& object : std::vector<std::shared_ptr<IMusicObjectBase>>{marker, space}) {
    const auto objects = Displays(object);
    ASSERT_EQ(objects.size(), 1u);
    // The bar line at 3840, a gap below the ruler's top.
    EXPECT_EQ(objects[0]->GetPosition(), (geom::Point<int>{1900, 1100}));
    EXPECT_EQ(objects[0]->GetRuler(), ruler);
  }
  EXPECT_EQ(Kinds(Displays(marker)), std::vector<Kind>{Kind::PlayMarker});
  EXPECT_EQ(Kinds(Displays(space)), std::vector<Kind>{Kind::CustomSpace});
  // The marker is made for every device (it draws itself on the screen
  // only); the custom space only for the screen with layout marks shown.
  EXPECT_EQ(Displays(marker, kOnPrinter).size(), 1u);
  EXPECT_TRUE(Displays(space, kOnPrinter).empty());
  context.displayIni.layoutMarks = 0;
  EXPECT_TRUE(Displays(space).empty());

  marker->SetTick(7680);
  LogCapture log;
  EXPECT_TRUE(Displays(marker).empty());
  EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ScoreObjectDisplaysTest, OrnamentsAndSymbolsStandAtTheirDisplayPitch) {
  FakeTextMeasurer measurer;
  context.textMeasurer = &measurer;
  context.symbols.push_back(
      std::make_shared<SymbolDefinition>("Segno", "Liberation Serif", 20, u"S", SymbolDefinition::Offset{}));
  auto ornament = std::make_shared<Ornament>(&context, env.song, &env.notifier, &env.undoManager, track, staves[0], 0,
                                             37, 148, 40, Links(), ObjectType::Ornament);
  auto symbol = std::make_shared<Symbol>(&context, env.song, &env.notifier, &env.undoManager, track, staves[0], 0, 37,
                                         "Segno", ObjectType::Symbol, 40);
  auto unknown = std::make_shared<Symbol>(&context, env.song, &env.notifier, &env.undoManager, track, staves[0], 0,
                                          37, "Coda", ObjectType::Symbol, 40);
  env.song->AddToList(ornament);
  env.song->AddToList(symbol);
  env.song->AddToList(unknown);
  LogCapture log;
  // At the rightmost mark of tick 0 (1250); two half gaps above the middle
  // line (1600). Only the ornament adds its adjustment.
  const auto ornaments = Displays(ornament);
  ASSERT_EQ(Kinds(ornaments), std::vector<Kind>{Kind::Ornament});
  EXPECT_EQ(ornaments[0]->GetPosition(), (geom::Point<int>{1290, 1500}));
  EXPECT_TRUE(log.Contains(spdlog::level::info, "y 1500"));
  const auto symbols = Displays(symbol);
  ASSERT_EQ(Kinds(symbols), std::vector<Kind>{Kind::Symbol});
  EXPECT_EQ(symbols[0]->GetPosition(), (geom::Point<int>{1250, 1500}));
  const geom::Rect<int> e = symbol->GetExtents();
  EXPECT_EQ(symbols[0]->GetRect(), (geom::Rect<int>{1250 + e.left, 1500 + e.top, 1250 + e.right, 1500 + e.bottom}));
  // No definition: empty extents, nothing made.
  EXPECT_TRUE(Displays(unknown).empty());

  // Outside every ruler: both parts of the warning for the ornament.
  ornament->SetTick(7680);
  EXPECT_TRUE(Displays(ornament).empty());
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "x is not valid y is not valid"));
}

TEST_F(ScoreObjectDisplaysTest, ATextFollowsItsPageRuleAndStandsAtItsPagePositionInNoRuler) {
  FontDescription font;
  font.faceName = "Liberation Sans";
  auto text = std::make_shared<Text>(&context, env.song, &env.notifier, &env.undoManager, nullptr,
                                     geom::Point<int>{3000, 500}, 0, "Title", SharedFont(font), TextAlignment::Left);
  env.song->AddToList(text);
  struct Case {
    int rule;
    std::vector<int> pages;
  };
  const Case cases[] = {{0, {1, 2, 3, 4, 5}}, {-1, {1, 3, 5}}, {-2, {2, 4}}, {-3, {2, 3, 4, 5}}, {4, {4}}, {-4, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    text->SetOnPages(c.rule);
    std::vector<int> shown;
    for (int page = 1; page <= 5; ++page) {
      context.currentPage = page;
      const auto objects = Displays(text, kOnPrinter);
      if (objects.empty()) continue;
      shown.push_back(page);
      ASSERT_EQ(Kinds(objects), std::vector<Kind>{Kind::Text});
      EXPECT_EQ(objects[0]->GetPosition(), (geom::Point<int>{3000, 500}));
      EXPECT_EQ(objects[0]->GetRuler(), nullptr);
    }
    EXPECT_EQ(shown, c.pages);
  }
  LogCapture log;
  text->SetOnPages(0);
  text->SetWhere({-1, 500});
  EXPECT_TRUE(Displays(text).empty());
  EXPECT_EQ(log.Count(), 0u);
}

}  // namespace
}  // namespace qv::test
