/*
 * Checks how free texts and lyrics are painted and dropped, including their fonts, field codes,
 * broken bytes, hyphens and extender lines. AddText and AddLyric build objects from the fixture's
 * shared font, so a test that varies the font changes it before adding the object. Show is judged
 * by the calls the renderer recorded since the last Clear, drops by the object's position and by
 * song dumps around undo and redo. A text moves by the pointer's travel, a lyric to the place it
 * is dropped on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvcore/display/displaylyric.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/displaytext.h"
#include "tests/qvcore/display/display_marks_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using graphics::TextAlign;

class DisplayTextTest : public DisplayMarksFixture {
 protected:
  DisplayTextTest() {
    font.faceName = "Liberation Serif";
    // A negative height counts pixels. 12 / 96 inch is 3.175 mm, and at 0.02 mm to a page unit
    // (A4's 210 mm are 10500) that makes 158.75, rounded to 159.
    font.height = -12;
  }

  // The text has no track, which is why it is drawn in the renderer's ink. Its place is a page
  // position, not a tick and pitch.
  std::shared_ptr<Text> AddText(const std::string& text, geom::Point<int> where,
                                TextAlignment alignment = TextAlignment::Left) {
    auto object = std::make_shared<Text>(&context, env.song, &env.notifier, &env.undoManager, nullptr, where, 0, text,
                                         SharedFont(font), alignment);
    env.song->AddToList(object);
    return object;
  }
  // The lyric sits at pitch 30, which serves as its verse line: five half gaps of 50 below the
  // first stave's middle line at 1600, so at y 1850.
  std::shared_ptr<Lyric> AddLyric(const std::string& text, Tick tick, Syllabic syllabic, bool extend,
                                  TextAlignment alignment = TextAlignment::Centred, LyricKind kind = LyricKind::Lyric) {
    auto lyric = std::make_shared<Lyric>(&context, env.song, &env.notifier, &env.undoManager, track, stave, tick, 30, 0,
                                         text, SharedFont(font), alignment, syllabic, extend, kind, 0);
    env.song->AddToList(lyric);
    return lyric;
  }

  // Handed over by AddText and AddLyric at the time of the call.
  FontDescription font;
};

TEST_F(DisplayTextTest, ATextIsDrawnInItsFontAndAlignmentAtItsAdjustedAnchor) {
  struct Case {
    TextAlignment alignment;
    int weight;
    std::uint8_t italic;
    TextAlign align;
  };
  // Weights 400, 700 and 900 bracket the bold threshold: 700 itself already counts as bold.
  const Case cases[] = {{TextAlignment::Left, 400, 0, TextAlign::BaselineLeft},
                        {TextAlignment::Centred, 700, 1, TextAlign::BaselineCentre},
                        {TextAlignment::Right, 900, 0, TextAlign::BaselineRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    font.weight = c.weight;
    font.italic = c.italic;
    auto text = AddText("Sonata", {3000, 500}, c.alignment);
    // Shifts the anchor from x 3000 to 3030 and leaves y alone.
    text->SetXAdjust(30);
    renderer.Clear();
    Display<DisplayText>(text, DisplayObjectType::Text, {3000, 500})->Show(renderer);
    const auto drawn = renderer.CallsOf(RenderOp::DrawText);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "Sonata");
    EXPECT_EQ(drawn[0].points.at(0), (geom::Point<int>{3030, 500}));
    EXPECT_EQ(drawn[0].align, c.align);
    // -12 pixels at 96 dpi is a character height of 159 page units.
    EXPECT_EQ(drawn[0].font,
              (graphics::FontSpec{"Liberation Serif", 159.0f, c.weight >= 700, c.italic != 0, false, 0}));
    EXPECT_EQ(drawn[0].colour, renderer.GetInkColour());
  }
}

TEST_F(DisplayTextTest, FieldCodesAreExpandedAtEveryPaintAndNothingIsDrawnWithoutTextOrFont) {
  auto title = AddText("&t", {3000, 500});
  // One display object serves both paints and is made before the title is set, so an expansion
  // done at construction would fail here.
  auto display = Display<DisplayText>(title, DisplayObjectType::Text);
  context.songTitle = "Morning";
  display->Show(renderer);
  context.songTitle = "Evening";
  display->Show(renderer);
  const auto drawn = renderer.CallsOf(RenderOp::DrawText);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "Morning");
  EXPECT_EQ(drawn[1].text, "Evening");

  renderer.Clear();
  Display<DisplayText>(AddText("", {3000, 500}), DisplayObjectType::Text)->Show(renderer);
  // The title still expands to "Evening", so only the hidden flag can keep it from being drawn.
  title->SetHidden(true);
  display->Show(renderer);
  EXPECT_TRUE(renderer.Drawn().empty());
}

TEST_F(DisplayTextTest, StoredBytesThatAreNotUtf8AreDrawnWithTheReplacementCharacter) {
  // The explicit length counts the raw bytes: Caf, E9, a space, C0, AF and the exclamation mark
  // make 8.
  auto text = AddText(std::string("Caf\xE9 \xC0\xAF!", 8), {3000, 500});
  auto lyric = AddLyric(std::string("la\xFF", 3), 0, Syllabic::Single, false);
  LogCapture log;
  EXPECT_NO_THROW(Display<DisplayText>(text, DisplayObjectType::Text)->Show(renderer));
  EXPECT_NO_THROW(Display<DisplayLyric>(lyric, DisplayObjectType::Lyric)->Show(renderer));
  const auto drawn = renderer.CallsOf(RenderOp::DrawText);
  ASSERT_EQ(drawn.size(), 2u);
  // Each bad byte gets its own replacement character. E9 opens a sequence that the space cuts
  // short, and C0 can never start a valid one, which leaves AF stray; decoding resumes at the next
  // good byte.
  EXPECT_EQ(drawn[0].text, "Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD!");
  EXPECT_EQ(drawn[1].text, "la\xEF\xBF\xBD");
}

TEST(DisplayStyleTest, AFaultWhilePaintingIsLoggedAndGoesNoFurther) {
  LogCapture log;
  // The logged line joins the name passed here with the exception's own text, and the exception
  // must not leave Guarded.
  EXPECT_NO_THROW(display_style::Guarded("text", [] { throw std::range_error("bad conversion"); }));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to draw text: bad conversion"));
}

// The syllable "sing" (4 characters of 10) centred at x 2000 spans 1980 to
// 2020; half a line gap is 50, the hyphen 10 wide, the descent 5.
TEST_F(DisplayTextTest, LyricHyphensVerseNumbersAndExtenders) {
  struct Expected {
    std::string text;
    geom::Point<int> at;
    TextAlign align;
  };
  struct Case {
    const char* name;
    Syllabic syllabic;
    bool extend;
    LyricKind kind;
    int verse;
    // A hyphen carried in before the syllable. It is right-aligned at 1980 - 50 = 1930, and the
    // verse number then ends at 1930 - 50 - 10 = 1870.
    bool leading;
    bool suppress;
    // Where the extender stops, as an x on the page. With 0 there is no given end and the line
    // runs to the trailing space at 2330; 2600 is used as it stands.
    int extenderEnd;
    // In drawing order, since the comparison goes by index: syllable, then hyphen, then verse
    // number.
    std::vector<Expected> texts;
    std::vector<std::vector<geom::Point<int>>> lines;
  };
  const Expected sing{"sing", {2000, 1900}, TextAlign::BaselineCentre};
  const Case cases[] = {
      {"single syllable", Syllabic::Single, false, LyricKind::Lyric, 0, false, false, 0, {sing}, {}},
      {"trailing hyphen half a gap after the syllable",
       Syllabic::Begin,
       false,
       LyricKind::Lyric,
       0,
       false,
       false,
       0,
       {sing, {"-", {2070, 1900}, TextAlign::BaselineLeft}},
       {}},
      {"hyphen suppressed at a system break", Syllabic::Middle, false, LyricKind::Lyric, 0, false, true, 0, {sing}, {}},
      // Trailing space 10 + 2 * 50 + 200 = 310: the line runs from after the
      // hyphen (2020 + 10 + 100) to 2020 + 310.
      {"extender after the hyphen to the trailing space",
       Syllabic::Begin,
       true,
       LyricKind::Lyric,
       0,
       false,
       false,
       0,
       {sing, {"-", {2070, 1900}, TextAlign::BaselineLeft}},
       {{{2130, 1902}, {2330, 1902}}}},
      {"extender to its end beyond the hyphen",
       Syllabic::End,
       true,
       LyricKind::Lyric,
       0,
       false,
       false,
       2600,
       {sing},
       {{{2070, 1902}, {2600, 1902}}}},
      {"staff text: no hyphen", Syllabic::Begin, false, LyricKind::Text, 0, false, false, 0, {sing}, {}},
      // The hyphen ends half a gap before the syllable, the number a further
      // half gap and a hyphen width before.
      {"verse number and carried hyphen",
       Syllabic::End,
       false,
       LyricKind::Lyric,
       2,
       true,
       false,
       0,
       {sing, {"-", {1930, 1900}, TextAlign::BaselineRight}, {"2", {1870, 1900}, TextAlign::BaselineRight}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lyric = AddLyric("sing", 0, c.syllabic, c.extend, TextAlignment::Centred, c.kind);
    auto display = Display<DisplayLyric>(lyric, DisplayObjectType::Lyric, {2000, 1900});
    // These four fields are set by hand on the display object and must be in place before Show,
    // which reads them to place the extra marks.
    display->m_verseNumber = c.verse;
    display->m_leadingHyphen = c.leading;
    display->m_suppressHyphen = c.suppress;
    display->m_extenderEnd = c.extenderEnd;
    renderer.Clear();
    display->Show(renderer);
    std::vector<Expected> texts;
    for (const RenderCall& call : renderer.CallsOf(RenderOp::DrawText)) {
      texts.push_back({call.text, call.points.at(0), call.align});
      EXPECT_EQ(call.font.face, "Liberation Serif");
    }
    // Stops the test on a mismatch, because the loop below indexes both lists by the same counter.
    ASSERT_EQ(texts.size(), c.texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].text, c.texts[i].text);
      EXPECT_EQ(texts[i].at, c.texts[i].at) << texts[i].text;
      EXPECT_EQ(texts[i].align, c.texts[i].align) << texts[i].text;
    }
    // Also proves that no line at all is drawn in the cases without an extender, whose list is
    // empty.
    EXPECT_EQ(renderer.PointsOf(RenderOp::Line), c.lines);
  }
}

TEST_F(DisplayTextTest, DroppingATextMovesItByThePointersTravelKeptWithinThePageSize) {
  auto text = AddText("Coda", {10000, 500});
  auto display = Display<DisplayText>(text, DisplayObjectType::Text);
  const auto before = DumpSong(*env.song);
  display->StartDrag({10000, 500}, DisplayObjectType::Text);
  EXPECT_EQ(UndoName(), "Move Text");
  // 800 to the right would pass the A4 width (10500); 700 up leaves y
  // negative.
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({10000, 500}, {10800, -200}, 0, nullptr), 0, display);
  // The x is clamped from 10000 + 800 = 10800 to 10500, while the y of 500 - 700 = -200 is kept:
  // only the upper limit is enforced here.
  EXPECT_EQ(text->GetWhere(), (geom::Point<int>{10500, -200}));
  ExpectUndoAndRedo(before);

  context.playerStatus = PlayerStatus::Playing;
  const geom::Point<int> where = text->GetWhere();
  // The y is what tells: x already stands at the limit, but a drop that got through would take y
  // from -200 to -100.
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({0, 0}, {100, 100}, 0, nullptr), 0, display);
  EXPECT_EQ(text->GetWhere(), where);
}

TEST_F(DisplayTextTest, DroppingALyricMovesItToTheDropsTickVerseLineAndStave) {
  auto lyric = AddLyric("la", 0, Syllabic::Single, false);
  auto display = Display<DisplayLyric>(lyric, DisplayObjectType::Lyric);
  const auto before = DumpSong(*env.song);
  // Counted as well as dumped, because an empty undo step would leave the song unchanged and go
  // unnoticed.
  const std::uint64_t records = UndoCount();

  // Where it already is (verse line 30 lies 5 half gaps below the middle
  // line of the first stave): no undo step.
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1850}, {2000, 1850}, 0, stave), 0, display);
  EXPECT_EQ(UndoCount(), records);
  EXPECT_EQ(DumpSong(*env.song), before);

  // To tick 960 on the second stave, two half gaps above its middle line.
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1850}, {3000, 2300}, 960, other), 0, display);
  // There was no StartDrag, so FinishDrag opens the step itself, once it knows that the lyric
  // really moves.
  EXPECT_EQ(UndoName(), "Move Lyric");
  EXPECT_EQ(lyric->GetTick(), 960);
  // Two half gaps above the middle line, 35 + 2. The pitch of 0 passed to FinishDrag is not used.
  EXPECT_EQ(lyric->GetPitch(), 37);
  EXPECT_EQ(lyric->GetStave(), other);
  ExpectUndoAndRedo(before);

  context.playerStatus = PlayerStatus::Playing;
  // Aimed at tick 0, so that a move during playback would show in the tick.
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({0, 0}, {3000, 1600}, 0, stave), 0, display);
  EXPECT_EQ(lyric->GetTick(), 960);
}

}  // namespace
}  // namespace qv::test
