/*
 * Checks how score symbols and ornaments are painted and dragged, against a renderer that records
 * its drawing calls. The constructor registers two symbol definitions, which the symbols refer to
 * by name, while ornaments carry a glyph code. A test adds an object to the song, wraps it in a
 * display object, calls Show or the drag methods, and then reads the recorded calls or the
 * object's tick, pitch and stave. Recorded calls pile up until Clear, and song dumps are taken
 * after the objects are added, so that they isolate the drag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qvcleancore/objects/links.h"
#include "qvcore/display/displayornament.h"
#include "qvcore/display/displaysymbol.h"
#include "tests/qvcore/display/display_marks_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

// Opaque red, alpha in the top byte. It goes on the track so that a mark in the track's colour can
// be told from one in the renderer's ink.
constexpr Colour kRed{0xFFFF0000u};

class DisplaySymbolTest : public DisplayMarksFixture {
 protected:
  DisplaySymbolTest() {
    context.symbols.push_back(
        std::make_shared<SymbolDefinition>("Segno", "Liberation Serif", 20, u"S", SymbolDefinition::Offset{3, -5}));
    // D800 is a high surrogate with no low one after it, so this is not valid UTF-16. The escape
    // stops at the x, which is no hex digit, leaving two code units.
    context.symbols.push_back(
        std::make_shared<SymbolDefinition>("Broken", "Liberation Serif", 20, u"\xD800x", SymbolDefinition::Offset{}));
  }

  // Puts the symbol at tick 0 and pitch 35, the middle line of the first stave, with an xAdjust of
  // 10. Without a track it is drawn in the renderer's ink.
  std::shared_ptr<Symbol> AddSymbol(const std::string& name, const std::shared_ptr<Track>& on = nullptr) {
    auto symbol = std::make_shared<Symbol>(&context, env.song, &env.notifier, &env.undoManager, on, stave, 0, 35, name,
                                           ObjectType::Symbol, 10);
    env.song->AddToList(symbol);
    return symbol;
  }
  std::shared_ptr<Ornament> AddOrnament(SymbolIndex code, const std::shared_ptr<Track>& on = nullptr) {
    auto ornament = std::make_shared<Ornament>(&context, env.song, &env.notifier, &env.undoManager, on, stave, 0, 35,
                                               code, 0, Links(), ObjectType::Ornament);
    env.song->AddToList(ornament);
    return ornament;
  }
};

TEST_F(DisplaySymbolTest, ASymbolIsCentredAtItsOffsetsInItsDefinitionsFontAndSize) {
  context.lineGap = 54;
  track->SetColour(kRed);
  struct Case {
    std::shared_ptr<Track> track;
    Colour colour;
  };
  for (const Case& c : {Case{track, kRed}, Case{nullptr, renderer.GetInkColour()}}) {
    // The second case would otherwise count the first one's text as well and fail the size check.
    renderer.Clear();
    // The name is in lower case while the definition says "Segno": the lookup has to ignore case
    // for the S to appear.
    Display<DisplaySymbol>(AddSymbol("segno", c.track), DisplayObjectType::Symbol)->Show(renderer);
    const auto drawn = renderer.CallsOf(RenderOp::DrawText);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "S");
    // 20 points at line gap 54: 20 * 54 * 127 / 540 = 254.
    EXPECT_EQ(drawn[0].font, (graphics::FontSpec{"Liberation Serif", -254.0f, false, false, false, 0}));
    // Anchor (2000, 1600) + xAdjust 10 + xOffset 3 + L; + yOffset -5 + L.
    EXPECT_EQ(drawn[0].points.at(0), (geom::Point<int>{2067, 1649}));
    EXPECT_EQ(drawn[0].align, graphics::TextAlign::BaselineCentre);
    EXPECT_EQ(drawn[0].colour, c.colour);
  }
}

TEST_F(DisplaySymbolTest, ABrokenSymbolTextIsDrawnWithTheReplacementCharacterAndAnUnknownNameNotAtAll) {
  LogCapture log;
  EXPECT_NO_THROW(Display<DisplaySymbol>(AddSymbol("Broken"), DisplayObjectType::Symbol)->Show(renderer));
  EXPECT_NO_THROW(Display<DisplaySymbol>(AddSymbol("Coda"), DisplayObjectType::Symbol)->Show(renderer));
  const auto drawn = renderer.CallsOf(RenderOp::DrawText);
  ASSERT_EQ(drawn.size(), 1u);
  // The lone surrogate becomes U+FFFD, three bytes in UTF-8, and the x after it survives. As this
  // is the one text recorded, "Coda", which has no definition, drew none.
  EXPECT_EQ(drawn[0].text, "\xEF\xBF\xBDx");
  EXPECT_TRUE(log.Find(spdlog::level::err, "").empty());
}

TEST_F(DisplaySymbolTest, AnOrnamentIsMovedByItsMapOffsetInPercentOfTheGlyph) {
  // The offset is a percentage of the measured glyph, so the size must be set before Show. Half of
  // the width 40 is 20, which takes x from 2000 to 1980.
  renderer.Measurer().SetGlyphSize(148, {40, 80});
  track->SetColour(kRed);
  struct Case {
    SymbolIndex code;
    std::shared_ptr<Track> track;
    geom::Point<int> at;
    Colour colour;
  };
  // 148 (a mordent) is moved left by half its width; 999 has no entry in
  // the map and stands at the anchor.
  const Case cases[] = {{148, track, {1980, 1600}, kRed}, {999, nullptr, {2000, 1600}, renderer.GetInkColour()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    renderer.Clear();
    Display<DisplayOrnament>(AddOrnament(c.code, c.track), DisplayObjectType::Ornament)->Show(renderer);
    const auto glyphs = renderer.CallsOf(RenderOp::DrawGlyph);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].glyph, c.code);
    EXPECT_EQ(glyphs[0].points.at(0), c.at);
    EXPECT_EQ(glyphs[0].pen.colour, c.colour);
    EXPECT_EQ(glyphs[0].font.face, context.GetControlFlags().musicFontName);
    EXPECT_EQ(glyphs[0].font.size, 400.0f);
    EXPECT_EQ(glyphs[0].fallback.face, context.GetControlFlags().symbolFontName);
  }
}

TEST_F(DisplaySymbolTest, DroppingASymbolMovesItToTheDisplayPitchUnderThePointer) {
  auto symbol = AddSymbol("Segno");
  auto display = Display<DisplaySymbol>(symbol, DisplayObjectType::Symbol);
  const auto before = DumpSong(*env.song);
  display->StartDrag({2000, 1600}, DisplayObjectType::Symbol);
  EXPECT_EQ(UndoName(), "Move Guitar Chord");
  // Two half gaps above the second stave's middle line (2400).
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1600}, {3000, 2300}, 960, other), 0, display);
  EXPECT_EQ(symbol->GetTick(), 960);
  // The middle line is pitch 35 and a half gap is 50 units, so y 2300 is (2400 - 2300) / 50 = 2
  // steps up, giving 37. The pitch of 0 passed to FinishDrag plays no part.
  EXPECT_EQ(symbol->GetPitch(), 37);
  EXPECT_EQ(symbol->GetStave(), other);
  // Ends with the move redone, so the next drop starts from pitch 37 on the second stave.
  ExpectUndoAndRedo(before);

  // A stave without a clef: the tick moves, the pitch and stave stay.
  auto bare = env.AddStave("Bare");
  // Starts after the first drop, so that the single clef error counted below can come from the
  // bare stave alone.
  LogCapture log;
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({0, 0}, {3000, 2300}, 1920, bare), 0, display);
  EXPECT_EQ(symbol->GetTick(), 1920);
  EXPECT_EQ(symbol->GetPitch(), 37);
  EXPECT_EQ(symbol->GetStave(), other);
  EXPECT_EQ(log.Find(spdlog::level::err, "clef").size(), 1u);
}

TEST_F(DisplaySymbolTest, DroppingAnOrnamentTakesThePitchGivenAndNothingMovesWhilePlaying) {
  auto ornament = AddOrnament(148);
  auto display = Display<DisplayOrnament>(ornament, DisplayObjectType::Ornament);
  const auto before = DumpSong(*env.song);
  display->StartDrag({2000, 1600}, DisplayObjectType::Ornament);
  EXPECT_EQ(UndoName(), "Move Ornament");
  // The same pointer position gives a symbol pitch 37; an ornament takes the 41 passed in.
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1600}, {3000, 2300}, 960, other), 41, display);
  EXPECT_EQ(ornament->GetTick(), 960);
  EXPECT_EQ(ornament->GetPitch(), 41);
  EXPECT_EQ(ornament->GetStave(), other);
  ExpectUndoAndRedo(before);

  context.playerStatus = PlayerStatus::Playing;
  auto symbol = Display<DisplaySymbol>(AddSymbol("Segno"), DisplayObjectType::Symbol);
  // Taken after the second symbol is added, because adding it changes the song too.
  const auto playing = DumpSong(*env.song);
  // Both drops name a tick other than the object's own (960 to 0, and 0 to 1920), so a drop that
  // got through would show in the dump.
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({0, 0}, {3000, 1600}, 0, stave), 30, display);
  symbol->FinishDrag(graphics::OutputDeviceType::Screen, Drop({0, 0}, {3000, 1600}, 1920, stave), 30, symbol);
  EXPECT_EQ(DumpSong(*env.song), playing);
}

TEST_F(DisplaySymbolTest, DraggingShowsTheObjectWhereItWouldLand) {
  // Code 999 has no map offset, so the preview glyph stands exactly on the landing point.
  auto ornament = Display<DisplayOrnament>(AddOrnament(999), DisplayObjectType::Ornament);
  auto symbol = Display<DisplaySymbol>(AddSymbol("Segno"), DisplayObjectType::Symbol);
  // Over the second stave, two half gaps above its middle line (2400).
  const CursorPos over(geom::Point<int>{2000, 1600}, {3000, 2290}, {3000, 2290}, ScorePos(960, ruler, other, 37));
  ornament->DragWithPitch(renderer, over, static_cast<int>(DisplayObjectType::Ornament));
  symbol->DragWithPitch(renderer, over, static_cast<int>(DisplayObjectType::Symbol));
  const auto glyphs = renderer.CallsOf(RenderOp::DrawGlyph);
  ASSERT_EQ(glyphs.size(), 1u);
  // The pointer is at y 2290, but the preview snaps to pitch 37: 2400 - 2 * 50 = 2300.
  EXPECT_EQ(glyphs[0].points.at(0), (geom::Point<int>{3000, 2300}));
  const auto texts = renderer.CallsOf(RenderOp::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  // xAdjust 10, xOffset 3 and a line gap; yOffset -5 and a line gap.
  EXPECT_EQ(texts[0].points.at(0), (geom::Point<int>{3113, 2395}));

  // Off every stave: no preview.
  renderer.Clear();
  ornament->DragWithPitch(renderer, DropOffStaves({2000, 1600}, {3000, 500}, 960),
                          static_cast<int>(DisplayObjectType::Ornament));
  EXPECT_TRUE(renderer.Drawn().empty());
}

}  // namespace
}  // namespace qv::test
