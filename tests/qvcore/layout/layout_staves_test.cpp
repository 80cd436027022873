// The display objects of the staves of a laid-out page: lines, braces,
// titles, carried clefs and key signatures, bar lines and bar numbers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcore/display/displayable.h"
#include "qvcore/layout/rulerconstructor.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/layout/corpus_song_layout.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace layout_staves_test {

using Kind = DisplayObjectType;
using Rect = geom::Rect<int>;
using Point = geom::Point<int>;
constexpr auto kOnScreen = graphics::OutputDeviceType::Screen;
constexpr int kBar = 4 * 960;
// Where the staves start without a title column: the left margin and two
// gaps.
constexpr int kBase = kDefaultPageMargin + 2 * 100;

// Every title is 30 units wide a character and 80 high.
geom::Size<int> MeasureTitle(const std::string& title) { return {30 * static_cast<int>(title.size()), 80}; }

// Two staves "Violin" and "Violoncello" (4 gaps above and below each,
// neither braced nor joined) in systems of two 4/4 bars: the first ruler
// from tick 0 with its top at 1000, bar marks at x 2000, 3000 and 4000 and
// clef and key-signature marks at 2050 and 2100.
class LayoutStavesTest : public LayoutFixture {
 protected:
  LayoutStavesTest() {
    violin = AddStave("Violin");
    cello = AddStave("Violoncello");
    for (const auto& stave : {violin, cello}) {
      stave->SetBraceToLast(false);
      stave->SetJoinToLast(false);
    }
    SongProperties& properties = *env.song->GetSongProperties();
    properties.barNumberType = 1;
    properties.numberFromBar = 1;
    properties.startBarNumber = 1;
  }

  std::shared_ptr<Ruler> AddSystem(Tick start, int top) {
    auto ruler = MakeRuler(top, top + 2400, violin, cello,
                           {RuleMark(2000, start, RuleMarkType::Bar), RuleMark(2050, start, RuleMarkType::Clef),
                            RuleMark(2100, start, RuleMarkType::KeySig),
                            RuleMark(3000, start + kBar, RuleMarkType::Bar),
                            RuleMark(4000, start + 2 * kBar, RuleMarkType::Bar)},
                           start, start + 2 * kBar);
    layout.AddRuler(ruler);
    return ruler;
  }

  std::vector<DisplayablePtr> Compute() { return layout.ComputeStaves(kOnScreen, MeasureTitle); }
  static std::vector<Kind> Kinds(const std::vector<DisplayablePtr>& objects) {
    std::vector<Kind> kinds;
    for (const auto& object : objects) kinds.push_back(object->GetType());
    return kinds;
  }
  static std::vector<DisplayablePtr> OfKind(const std::vector<DisplayablePtr>& objects, Kind kind) {
    std::vector<DisplayablePtr> found;
    for (const auto& object : objects) {
      if (object->GetType() == kind) found.push_back(object);
    }
    return found;
  }

  std::shared_ptr<Stave> violin;
  std::shared_ptr<Stave> cello;
};

TEST_F(LayoutStavesTest, ASystemOfTwoStavesInDrawingOrder) {
  const auto ruler = AddSystem(0, 1000);
  const auto objects = Compute();
  // Per stave: lines, title, then each bar line with its number; the second
  // stave carries no numbers. The clefs at tick 0 come last, as themselves.
  EXPECT_EQ(Kinds(objects), (std::vector<Kind>{Kind::Stave, Kind::StaveTitle, Kind::StaveBar, Kind::BarNumber,
                                               Kind::StaveBar, Kind::BarNumber, Kind::StaveBar, Kind::Stave,
                                               Kind::StaveTitle, Kind::StaveBar, Kind::StaveBar, Kind::StaveBar,
                                               Kind::Clef, Kind::Clef}));
  EXPECT_EQ(violin->GetScreenOffset(), 0);
  EXPECT_EQ(cello->GetScreenOffset(), 1200);

  struct Expect {
    std::size_t at;
    Point position;
    Rect rect;
    int index;
  };
  // Middle lines at 1600 and 2800; the first bar line of the second stave
  // reaches up to the top line of the first.
  const Expect expected[] = {
      {0, {kBase, 1600}, {kBase, 1350, 4000, 1850}, -1},
      {1, {kBase + 200, 1100}, {kBase + 200, 1060, kBase + 200 + 180, 1140}, -1},
      {2, {2000, 1800}, {1950, 1400, 2050, 1800}, 0},
      {3, {2000, 1250}, {1600, 850, 2400, 1250}, 0},
      {4, {3000, 1800}, {2950, 1400, 3050, 1800}, kBar},
      {6, {4000, 1800}, {3950, 1400, 4050, 1800}, 2 * kBar},
      {7, {kBase, 2800}, {kBase, 2550, 4000, 3050}, -1},
      {9, {2000, 3000}, {1950, 1400, 2050, 3000}, 0},
      {10, {3000, 3000}, {2950, 2600, 3050, 3000}, kBar},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.at);
    EXPECT_EQ(objects[e.at]->GetPosition(), e.position);
    EXPECT_EQ(objects[e.at]->GetRect(), e.rect);
    EXPECT_EQ(objects[e.at]->GetIndex(), e.index);
    EXPECT_EQ(objects[e.at]->GetRuler(), ruler);
  }
  EXPECT_EQ(objects[0]->GetMusicObject(), violin);
  EXPECT_EQ(objects[7]->GetMusicObject(), cello);
}

TEST_F(LayoutStavesTest, TitlesByPositionAndRuler) {
  struct Case {
    const char* name;
    int position;
    bool repeat;
    std::optional<int> shortLength;
    // On the ruler from tick 0 and on the one after it: the violin's title
    // object and where its stave starts.
    std::vector<Kind> firstKinds;
    std::vector<Kind> secondKinds;
    std::string secondText;
    int firstLeft;
    int secondLeft;
  };
  const int column = 30 * 11;  // "Violoncello"
  const Case cases[] = {
      {"disabled", 3, false, std::nullopt, {}, {}, "", kBase, kBase},
      {"above", 0, false, std::nullopt, {Kind::StaveTitle}, {}, "", kBase, kBase},
      {"left", 2, false, std::nullopt, {Kind::StaveTitle}, {}, "", kBase + column, kBase},
      // Titles repeated on each page: the first ruler shows them, here the
      // one that does not start at tick 0.
      {"left short", 2, true, 3, {}, {Kind::StaveShortTitle}, "Vio", kBase, kBase + 30 * 3},
      {"left no short", 2, true, std::nullopt, {}, {Kind::StaveShortTitle}, "Violin", kBase, kBase + column},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context.titlePosition = c.position;
    context.repeatStaveTitlesEachPage = c.repeat;
    context.shortStaveTitleLength = c.shortLength;
    layout.ClearRulers();
    // With titles repeated the ruler at 2 * kBar is the page's first.
    if (!c.repeat) AddSystem(0, 1000);
    AddSystem(2 * kBar, 4000);
    if (c.repeat) AddSystem(4 * kBar, 7000);
    const auto objects = Compute();
    const auto titlesOf = [&](Tick start) {
      std::vector<Kind> kinds;
      for (const auto& o : objects) {
        if (o->GetMusicObject() == violin && o->GetRuler()->GetStartTick() == start &&
            (o->GetType() == Kind::StaveTitle || o->GetType() == Kind::StaveShortTitle)) {
          kinds.push_back(o->GetType());
        }
      }
      return kinds;
    };
    const auto leftOf = [&](Tick start) {
      for (const auto& o : objects) {
        if (o->GetMusicObject() == violin && o->GetType() == Kind::Stave && o->GetRuler()->GetStartTick() == start) {
          return o->GetRect().left;
        }
      }
      return -1;
    };
    if (!c.repeat) {
      EXPECT_EQ(titlesOf(0), c.firstKinds);
      EXPECT_EQ(leftOf(0), c.firstLeft);
      EXPECT_EQ(titlesOf(2 * kBar), c.secondKinds);
      EXPECT_EQ(leftOf(2 * kBar), c.secondLeft);
    } else {
      EXPECT_EQ(titlesOf(2 * kBar), c.secondKinds);
      EXPECT_EQ(leftOf(2 * kBar), c.secondLeft);
      // The other rulers of the page: no titles and no title column.
      EXPECT_TRUE(titlesOf(4 * kBar).empty());
      EXPECT_EQ(leftOf(4 * kBar), kBase);
      for (const auto& o : objects) {
        if (o->GetType() == Kind::StaveShortTitle && o->GetMusicObject() == violin) {
          // Right-aligned to end two gaps before the stave lines.
          const int width = 30 * static_cast<int>(c.secondText.size());
          EXPECT_EQ(o->GetRect().right, c.secondLeft - 2 * kGap);
          EXPECT_EQ(o->GetRect().right - o->GetRect().left, width);
          EXPECT_EQ(o->GetPosition().y, 4000 + 600);
        }
      }
    }
  }
  // Above and below: five gaps from the middle line.
  context.titlePosition = 1;
  context.repeatStaveTitlesEachPage = false;
  layout.ClearRulers();
  AddSystem(0, 1000);
  const auto below = OfKind(Compute(), Kind::StaveTitle);
  ASSERT_EQ(below.size(), 2u);
  EXPECT_EQ(below[0]->GetPosition(), (Point{kBase + kGap, 1600 + 500}));
}

TEST_F(LayoutStavesTest, ATitleWiderThanItsColumnIsCutToFitIt) {
  const auto longest = AddStave(std::string(300, 'w'));  // 9,000 units
  context.titlePosition = 2;
  const int column = RulerConstructor::MaxTitleColumnWidth(context);
  ASSERT_LT(column, 9000);
  layout.AddRuler(MakeRuler(
      1000, 4600, violin, longest,
      {RuleMark(kBase + column, 0, RuleMarkType::Bar), RuleMark(kBase + column + 1000, kBar, RuleMarkType::Bar)}, 0,
      kBar));
  const auto objects = Compute();
  const auto titles = OfKind(objects, Kind::StaveTitle);
  ASSERT_EQ(titles.size(), 3u);
  for (const auto& title : titles) {
    // Right-aligned in the column, none reaching left of the margin.
    EXPECT_EQ(title->GetRect().right, kDefaultPageMargin + column);
    EXPECT_GE(title->GetRect().left, kDefaultPageMargin);
  }
  // The longest beginning of the long title that fits.
  const int cut = titles.back()->GetRect().right - titles.back()->GetRect().left;
  EXPECT_LE(cut, column);
  EXPECT_GT(cut, column - 30);
  for (const auto& stave : OfKind(objects, Kind::Stave)) EXPECT_EQ(stave->GetRect().left, kBase + column);
}

TEST_F(LayoutStavesTest, TheClefAndKeyInForceAreCarriedToTheStartOfASystem) {
  AddClef(cello, kBar, ClefType::Bass);
  AddKeySig(violin, 0, KeySigType::DMajor);
  // A clef exactly at a system's start is shown by itself, not repeated.
  AddClef(violin, 2 * kBar, ClefType::Alto);
  AddSystem(0, 1000);
  const auto second = AddSystem(2 * kBar, 4000);
  const auto objects = Compute();

  std::vector<DisplayablePtr> carried;
  for (const auto& o : objects) {
    if (o->GetRuler() == second && (o->GetType() == Kind::ClefExtra || o->GetType() == Kind::KeySigExtra)) {
      carried.push_back(o);
    }
  }
  ASSERT_EQ(Kinds(carried), (std::vector<Kind>{Kind::KeySigExtra, Kind::ClefExtra}));
  // The violin's key at the key-signature mark, its extents around it.
  EXPECT_EQ(carried[0]->GetPosition(), (Point{2100, 4600}));
  EXPECT_EQ(carried[0]->GetIndex(), 2 * kBar);
  const Rect e = carried[0]->GetMusicObject()->GetExtents();
  EXPECT_EQ(carried[0]->GetRect(), (Rect{2100 + e.left, 4600 + e.top, 2100 + e.right, 4600 + e.bottom}));
  // The cello's bass clef one gap into its stave.
  EXPECT_EQ(carried[1]->GetPosition(), (Point{kBase + kGap, 5800}));
  EXPECT_EQ(carried[1]->GetRect(), (Rect{kBase, 5400, kBase + 400, 6200}));
  EXPECT_EQ(std::dynamic_pointer_cast<Clef>(carried[1]->GetMusicObject())->GetClef(), ClefType::Bass);

  // The alto clef at the second system's start: its own object, once.
  int altoShown = 0;
  for (const auto& o : objects) {
    const auto clef = std::dynamic_pointer_cast<Clef>(o->GetMusicObject());
    if (clef && clef->GetClef() == ClefType::Alto) {
      EXPECT_EQ(o->GetType(), Kind::Clef);
      ++altoShown;
    }
  }
  EXPECT_EQ(altoShown, 1);
}

TEST_F(LayoutStavesTest, BarNumbersEveryFourthBarOnTheFirstStaveOnly) {
  SongProperties& properties = *env.song->GetSongProperties();
  properties.barNumberType = 3;
  properties.barNumberInterval = 4;
  // Twelve bars in one system.
  auto ruler = std::make_shared<Ruler>(&context, &env.notifier, 1000, 3400, violin, cello);
  for (int bar = 0; bar <= 12; ++bar) ruler->AddRuleMark(RuleMark(2000 + 500 * bar, bar * kBar, RuleMarkType::Bar));
  ruler->SetStartTick(0);
  ruler->SetEndTick(12 * kBar);
  layout.AddRuler(ruler);
  struct Case {
    std::uint32_t numberFromBar;
    std::vector<int> indices;
  };
  // The bar line at the system's end (bar 12) has none.
  const Case cases[] = {{1, {0, 4 * kBar, 8 * kBar}}, {6, {8 * kBar}}};
  for (const Case& c : cases) {
    properties.numberFromBar = c.numberFromBar;
    std::vector<int> indices;
    for (const auto& o : OfKind(Compute(), Kind::BarNumber)) {
      EXPECT_EQ(o->GetMusicObject(), violin);
      indices.push_back(o->GetIndex());
    }
    EXPECT_EQ(indices, c.indices) << c.numberFromBar;
  }
  EXPECT_EQ(OfKind(Compute(), Kind::StaveBar).size(), 26u);
}

TEST_F(LayoutStavesTest, BracesJoinOnlyToAShownStaveAbove) {
  violin->SetBraceToLast(true);
  cello->SetBraceToLast(true);
  AddSystem(0, 1000);
  auto braces = OfKind(Compute(), Kind::StaveBrace);
  ASSERT_EQ(braces.size(), 1u);
  EXPECT_EQ(braces[0]->GetMusicObject(), cello);
  EXPECT_EQ(braces[0]->GetPosition(), (Point{kBase - 200, 3000}));
  EXPECT_EQ(braces[0]->GetRect(), (Rect{kBase - 200, 2800 - 400 - 1200, kBase + 100, 3200}));

  // A joined stave's every bar line reaches up to the stave above; else
  // only the first of the system.
  for (const bool joined : {false, true}) {
    cello->SetJoinToLast(joined);
    const auto bars = OfKind(Compute(), Kind::StaveBar);
    ASSERT_EQ(bars.size(), 6u);
    EXPECT_EQ(bars[3]->GetRect().top, 1400);
    EXPECT_EQ(bars[4]->GetRect().top, joined ? 1400 : 2600);
  }

  violin->SetHidden(true);
  EXPECT_TRUE(OfKind(Compute(), Kind::StaveBrace).empty());
  // A hidden stave keeps its old offset; the cello moves up.
  EXPECT_EQ(cello->GetScreenOffset(), 0);
}

TEST_F(LayoutStavesTest, FailuresDropOnlyWhatTheyConcern) {
  LogCapture log;
  // A stave with no clef empties its system's objects; the next system is
  // still laid out (it finds no clef either, so both are logged).
  auto drums = env.AddStave("Drums");
  auto ruler = MakeRuler(1000, 4600, violin, drums,
                         {RuleMark(2000, 0, RuleMarkType::Bar), RuleMark(3000, kBar, RuleMarkType::Bar)}, 0, kBar);
  layout.AddRuler(ruler);
  EXPECT_TRUE(layout.ComputeStavesInRuler(kOnScreen, ruler, true, MeasureTitle).empty());
  EXPECT_FALSE(log.Find(spdlog::level::err, "clefs is empty").empty());

  // Without a mark at its end tick the ruler has no x for the stave lines:
  // logged for each stave, the rest is made.
  layout.ClearRulers();
  log.Clear();
  AddClef(drums, 0, ClefType::Drum);
  auto open = MakeRuler(1000, 4600, violin, drums, {RuleMark(2000, 0, RuleMarkType::Bar)}, 0, kBar);
  layout.AddRuler(open);
  const auto objects = layout.ComputeStavesInRuler(kOnScreen, open, true, MeasureTitle);
  EXPECT_TRUE(OfKind(objects, Kind::Stave).empty());
  EXPECT_EQ(OfKind(objects, Kind::StaveBar).size(), 3u);
  EXPECT_EQ(log.Find(spdlog::level::err, "").size(), 3u);
}

TEST_F(LayoutStavesTest, HostileStaveSpacesAndBarLengthsStillEnd) {
  // The largest spaces a document can store, and a meter whose bars are a
  // few ticks long: the walk ends at the first tick without a bar mark.
  violin->SetSpaceAbove(32767);
  cello->SetSpaceBelow(-32768);
  AddTimeSig(0, 1, 255);
  auto ruler = MakeRuler(1000, 3400, violin, cello,
                         {RuleMark(2000, 0, RuleMarkType::Bar), RuleMark(4000, 1000000, RuleMarkType::Bar)}, 0,
                         1000000);
  layout.AddRuler(ruler);
  const auto objects = Compute();
  EXPECT_EQ(OfKind(objects, Kind::StaveBar).size(), 2u);
  EXPECT_EQ(OfKind(objects, Kind::Stave).size(), 2u);
}

class LayoutStavesCorpusTest : public MidiReaderTest {};

std::vector<std::string> WithoutScreenOffsets(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    const std::size_t at = line.find(" screenOffset=");
    if (at != std::string::npos) line.erase(at, line.find(';', at) + 1 - at);
  }
  return lines;
}

TEST_F(LayoutStavesCorpusTest, EveryPageOfEverySongGetsItsStavesWithoutAnError) {
  const int songs = ForEachLaidOutCorpusSong(m_context, &m_notifier, [&](ISong& song, CorpusSongLayout& laidOut) {
    const std::vector<std::string> before = DumpSong(song);
    m_log.Clear();
    for (int page = 1; page <= 199; ++page) {
      SCOPED_TRACE(page);
      laidOut.pages.GotoPage(kOnScreen, page);
      ASSERT_TRUE(laidOut.layout.HasRulers());
      const auto objects = laidOut.layout.ComputeStaves(kOnScreen, MeasureTitle);
      std::size_t lines = 0;
      for (const auto& object : objects) {
        ASSERT_TRUE(object);
        if (object->GetType() == Kind::Stave) ++lines;
      }
      EXPECT_GT(lines, 0u);
      if (laidOut.layout.GetRulers().back()->GetEndTick() >= song.GetEndTick()) break;
    }
    EXPECT_TRUE(m_log.Find(spdlog::level::err, "").empty()) << "an error was logged";
    // Laying out writes only the staves' screen offsets.
    EXPECT_EQ(WithoutScreenOffsets(DumpSong(song)), WithoutScreenOffsets(before));
  });
  EXPECT_GE(songs, 20);
}

}  // namespace layout_staves_test
}  // namespace qv::test
