/*
 * Draws and drags the display objects of the region classes and compares the results with exact
 * coordinates and song dumps. The fixture puts a region into a small song, asks the factory for
 * one of its four pieces, and either shows that piece on a recording renderer or runs it through
 * StartDrag and FinishDrag. The drawing tests compare lists of shape strings in which order
 * matters. The drag tests look at the region, the undo step and the whole song. Some tests drop
 * the song first, to show that a piece which outlives it logs an error and changes nothing.
 */
#include "qvcore/display/displayregion.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/undo/undo.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/drawn_shapes.h"
#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/test_score_object.h"

namespace qv::test {
namespace region_drawing_test {

using Shapes = std::vector<std::string>;
// Track colour and ink differ, so the colour of a recorded call tells which of the two it came
// from.
constexpr Colour kTrackRed{0xFFC00000u};
constexpr Colour kInkBlue{0xFF0000C0u};

// Line gap 40; a piece over the rectangle from x 1000 to 3000 drawn at
// y 500, so it spans 1040 to 2960.
class RegionDisplayTest : public ::testing::Test {
 protected:
  RegionDisplayTest() {
    context.song = env.song;
    context.notifier = &env.notifier;
    context.undoManager = &env.undoManager;
    context.lineGap = 40;
    track = env.AddTrack("Piano");
    track->SetColour(kTrackRed);
    stave = env.AddStave("Upper");
    // Opened after the track and stave have been added, so that they do not belong to the step the
    // tests work in.
    env.song->StartNewOperation("Setup", 1);
  }

  // Builds a region from tick 0 to 1920 at pitch 35 and adds it to the song. Without an argument
  // it goes on the fixture's track.
  template <typename Region>
  std::shared_ptr<Region> Make(const std::shared_ptr<ITrack>& onTrack = nullptr) {
    auto region = std::make_shared<Region>(&context, env.song, &env.notifier, &env.undoManager,
                                           onTrack ? onTrack : track, stave, 0, 1920, 35);
    env.song->AddToList(region);
    return region;
  }
  // Does the same for the classes whose constructor takes a number as its last argument.
  template <typename Region>
  std::shared_ptr<Region> MakeNumbered(int number, const std::shared_ptr<Stave>& on = nullptr,
                                       const std::shared_ptr<ITrack>& onTrack = nullptr) {
    auto region = std::make_shared<Region>(&context, env.song, &env.notifier, &env.undoManager,
                                           onTrack ? onTrack : track, on ? on : stave, 0, 1920, 35, number);
    env.song->AddToList(region);
    return region;
  }
  // The piece `offset` (0 whole, 1 start, 2 end, 3 handle) of the region.
  DisplayablePtr Piece(const std::shared_ptr<RegionImpl>& region, int offset,
                       geom::Rect<int> rect = {1000, 420, 3000, 580}) {
    // The four pieces of a region have consecutive codes, so the offset is simply added: a
    // crescendo is 2129 and its end piece 2129 + 2 = 2131. The factory then chooses the class from
    // that code.
    const auto type = static_cast<DisplayObjectType>(static_cast<int>(region->GetDisplayType()) + offset);
    return DisplayObjectFactory::CreateDisplayObject(&context, {1040, 500}, rect, region, type, nullptr, -1);
  }
  Shapes Drawn(const DisplayablePtr& piece, graphics::OutputDeviceType device = graphics::OutputDeviceType::Screen) {
    // A new renderer for each call keeps the shapes of earlier pieces out of the result.
    RecordingRenderer renderer(device);
    renderer.SetInkColour(kInkBlue);
    piece->Show(renderer);
    return DrawnShapes(renderer);
  }

  // A drop at the tick on the stave, as the pointer tool reports it.
  static CursorPos DropAt(Tick tick, const std::shared_ptr<Stave>& on) {
    return CursorPos({0, 0}, {0, 0}, {0, 0}, ScorePos(tick, nullptr, on, 35));
  }
  // The tool's order at a release: StartDrag for the grabbed piece, then
  // FinishDrag.
  static void DragAndDrop(const DisplayablePtr& piece, const CursorPos& drop, NotePitch pitch) {
    // This call opens and names the undo step that the changes made by FinishDrag go into, so the
    // order cannot be swapped.
    piece->StartDrag({0, 0}, piece->GetType());
    piece->FinishDrag(graphics::OutputDeviceType::Screen, drop, pitch, piece);
  }
  // The downcast is unchecked: it relies on the undo manager holding ::Undo objects, and on there
  // being a current one.
  std::string UndoName() { return static_cast<::Undo&>(*env.undoManager.GetUndo()).UndoName(); }

  // Declared before the context, which points at its notifier and undo manager, so that it is
  // destroyed after it.
  TestSongEnvironment env;
  FakeContext context;
  std::shared_ptr<Track> track;
  std::shared_ptr<Stave> stave;
};

TEST_F(RegionDisplayTest, HairpinsOctaveAndPedalLinesByPiece) {
  struct Case {
    const char* name;
    // A function instead of a ready region, so that the region is built only after the settings of
    // its case are in place.
    std::function<std::shared_ptr<RegionImpl>()> make;
    int piece;
    std::function<void()> settings;
    Shapes expected;
  };
  const auto none = [] {};
  // The dashes of an octave line from x: 53 long every 80, the last ending
  // no later than 2960.
  const auto dashes = [](int x, int y) {
    // Starting at 1160, the last dash that fits runs from 2840 to 2893, because the next one would
    // end at 2973. That makes 22 dashes.
    Shapes out;
    for (; x + 53 <= 2960; x += 80) out.push_back(fmt::format("line ({},{})-({},{}) w10", x, y, x + 53, y));
    return out;
  };
  const auto join = [](Shapes a, const Shapes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The display settings count in steps of 5 units. A gap of 21 opens the wedge by 105, and half
  // of that, cut to 52, puts the lines at 448 and 552. At the largest int the opening stays at
  // 2147483647, and its half, 1073741823, is taken from and added to 500. Octave and pedal lines
  // that begin with a sign start 3 line gaps further right, at 1040 + 120 = 1160; an end piece has
  // no sign, so its line starts at 1040.
  const Case cases[] = {
      {"crescendo",
       [&] { return Make<CrescendoRegion>(); },
       0,
       none,
       {"line (1040,500)-(2960,450) w10", "line (1040,500)-(2960,550) w10"}},
      // Every piece of a broken hairpin is a whole wedge over its own span.
      {"crescendo end piece",
       [&] { return Make<CrescendoRegion>(); },
       2,
       none,
       {"line (1040,500)-(2960,450) w10", "line (1040,500)-(2960,550) w10"}},
      {"decrescendo opening 105",
       [&] { return Make<DecrescendoRegion>(); },
       0,
       [&] { context.displayIni.diminuendoGap = 21; },
       {"line (1040,448)-(2960,500) w10", "line (1040,552)-(2960,500) w10"}},
      {"thick crescendo",
       [&] { return Make<CrescendoRegion>(); },
       0,
       [&] {
         // Thickness 5 gives a pen of 25, and gap 10 an opening of 50, that is 25 to either side
         // of y 500.
         context.displayIni.crescendoLineThickness = 5;
         context.displayIni.crescendoGap = 10;
       },
       {"line (1040,500)-(2960,475) w25", "line (1040,500)-(2960,525) w25"}},
      // The largest gap a settings file can hold opens the wedge as far as
      // page units reach, without wrapping.
      {"crescendo opening the int range",
       [&] { return Make<CrescendoRegion>(); },
       0,
       [&] { context.displayIni.crescendoGap = std::numeric_limits<int>::max(); },
       {"line (1040,500)-(2960,-1073741323) w10", "line (1040,500)-(2960,1073742323) w10"}},
      {"high octave", [&] { return Make<HighOctaveRegion>(); }, 0, none,
       join(join({"glyph 150 at (1040,540)"}, dashes(1160, 460)), {"line (2960,460)-(2960,520) w10"})},
      {"high octave as 8va", [&] { return Make<HighOctaveRegion>(); }, 1,
       [&] { context.displayIni.octaveRegionUse8va = 1; },
       join(join({"glyph 151 at (1040,540)"}, dashes(1160, 460)), {"line (2960,460)-(2960,520) w10"})},
      {"low octave end piece", [&] { return Make<LowOctaveRegion>(); }, 2, none,
       join(dashes(1040, 540), {"line (2960,480)-(2960,540) w10"})},
      {"low pedal",
       [&] { return Make<PedalRegion>(); },
       0,
       none,
       {"glyph 149 at (1040,540)", "line (1160,540)-(2960,540) w10", "line (2960,540)-(2960,480) w10"}},
      {"high pedal",
       [&] { return Make<PedalUpRegion>(); },
       0,
       none,
       {"glyph 149 at (1040,520)", "line (1160,460)-(2960,460) w10", "line (2960,460)-(2960,520) w10"}},
      {"high pedal end piece",
       [&] { return Make<PedalUpRegion>(); },
       2,
       none,
       {"line (1040,460)-(2960,460) w10", "line (2960,460)-(2960,520) w10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to the defaults in each pass, or the gap set by one case would leak into the next.
    context.displayIni = DisplayIni{};
    c.settings();
    EXPECT_EQ(Drawn(Piece(c.make(), c.piece)), c.expected);
  }
}

TEST_F(RegionDisplayTest, ShortSpansEndHandlesHiddenAndMismatchedRegions) {
  // xl + 3L reaches xr: only the sign.
  const geom::Rect<int> shortRect{1000, 420, 1200, 580};
  // The rectangle ends at 1200, so xr is 1200 - 40 = 1160, and xl + 3L is 1040 + 120 = 1160 too.
  // Equality already leaves no room for a line or its hook.
  EXPECT_EQ(Drawn(Piece(Make<HighOctaveRegion>(), 0, shortRect)), Shapes{"glyph 150 at (1040,540)"});
  EXPECT_EQ(Drawn(Piece(Make<PedalRegion>(), 0, shortRect)), Shapes{"glyph 149 at (1040,540)"});

  // The zero-size handle at the end point draws nothing, whatever the class.
  const geom::Rect<int> handle{2960, 500, 2960, 500};
  EXPECT_TRUE(Drawn(Piece(Make<CrescendoRegion>(), 3, handle)).empty());
  EXPECT_TRUE(Drawn(Piece(Make<LowOctaveRegion>(), 3, handle)).empty());
  EXPECT_TRUE(Drawn(Piece(MakeNumbered<RepeatRegion>(1), 3, handle)).empty());
  EXPECT_TRUE(Drawn(Piece(MakeNumbered<MultiBarRestRegion>(4), 3, handle)).empty());

  auto hidden = Make<CrescendoRegion>();
  hidden->SetHidden(true);
  EXPECT_TRUE(Drawn(Piece(hidden, 0)).empty());

  // A hairpin's display over a region of another class draws nothing; the
  // octave lines draw over any region.
  const auto pedal = Make<PedalRegion>();
  // Built directly, because Piece takes the code from the region itself and so could not pair a
  // hairpin display with a pedal region.
  const auto asCrescendo = std::make_shared<DisplayCrescendoRegion>(&context, geom::Point<int>{1040, 500},
                                                                    geom::Rect<int>{1000, 420, 3000, 580}, pedal,
                                                                    static_cast<DisplayObjectType>(2129), nullptr, -1);
  EXPECT_TRUE(Drawn(asCrescendo).empty());
  const auto asOctave = std::make_shared<DisplayHighOctaveRegion>(&context, geom::Point<int>{1040, 500},
                                                                  geom::Rect<int>{1000, 420, 3000, 580}, pedal,
                                                                  static_cast<DisplayObjectType>(2117), nullptr, -1);
  EXPECT_FALSE(Drawn(asOctave).empty());
}

TEST_F(RegionDisplayTest, RepeatBracketsByPieceNumberAndLeftDropSetting) {
  struct Case {
    const char* name;
    bool repeatContinue;
    int number;
    int piece;
    bool leftDropSetting;
    Shapes expected;
  };
  const char* top = "line (1040,460)-(2960,460) w10";
  const char* leftDrop = "line (1040,540)-(1040,460) w10";
  const char* rightDrop = "line (2960,460)-(2960,540) w10";
  // Signs exist for the numbers 1 to 4, as glyphs 211 to 214. With 0 or 5 the sign is left out but
  // the bracket is still drawn. The setting adds the left drop to a whole or start piece only,
  // while a continued repeat has that drop even with the setting off and never closes on the
  // right. Broken over systems, the start piece lacks the right drop and the end piece lacks the
  // sign and the left drop.
  const Case cases[] = {
      {"second time", false, 2, 0, false, {"glyph 212 at (1060,540)", top, rightDrop}},
      {"second time with left drop", false, 2, 0, true, {"glyph 212 at (1060,540)", leftDrop, top, rightDrop}},
      {"first time", false, 1, 0, false, {"glyph 211 at (1060,540)", top, rightDrop}},
      {"fourth time", false, 4, 0, false, {"glyph 214 at (1060,540)", top, rightDrop}},
      {"no number", false, 0, 0, false, {top, rightDrop}},
      {"number out of range", false, 5, 0, false, {top, rightDrop}},
      {"start piece", false, 2, 1, true, {"glyph 212 at (1060,540)", leftDrop, top}},
      {"end piece", false, 2, 2, true, {top, rightDrop}},
      {"continue", true, 3, 0, false, {"glyph 213 at (1060,540)", leftDrop, top}},
      {"continue end piece", true, 3, 2, false, {top}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context.controlFlags->showLeftDropOnRepeatMarkers = c.leftDropSetting;
    // Both branches are converted to the base pointer first, since a conditional expression needs
    // one common type and the two region classes give unrelated shared_ptr types.
    const std::shared_ptr<RegionImpl> region = c.repeatContinue
                                                   ? std::shared_ptr<RegionImpl>(MakeNumbered<RepeatContinue>(c.number))
                                                   : std::shared_ptr<RegionImpl>(MakeNumbered<RepeatRegion>(c.number));
    EXPECT_EQ(Drawn(Piece(region, c.piece)), c.expected);
  }
}

TEST_F(RegionDisplayTest, MultiBarRestNumberBarAndEndStops) {
  struct Case {
    int number;
    int piece;
    geom::Rect<int> rect;
    Shapes expected;
  };
  const geom::Rect<int> wide{1000, 420, 3000, 580};
  // The number is centred on the span, (1040 + 2960) / 2 = 2000, and written as stored, even when
  // negative. Whole and start pieces carry it, an end piece does not, and each broken piece has a
  // stop only at its own outer end. In the last row both ends fall on 1040, since 1080 - 40 =
  // 1040, so there is no length left for a bar.
  const Case cases[] = {
      {12,
       0,
       wide,
       {"text '12' at (2000,487)", "line (1040,500)-(2960,500) w20", "rect (1037,480,1043,520) w20",
        "rect (2957,480,2963,520) w20"}},
      {-3, 1, wide, {"text '-3' at (2000,487)", "line (1040,500)-(2960,500) w20", "rect (1037,480,1043,520) w20"}},
      {7, 2, wide, {"line (1040,500)-(2960,500) w20", "rect (2957,480,2963,520) w20"}},
      // Too short for the bar: the number alone.
      {9, 0, {1000, 420, 1080, 580}, {"text '9' at (1040,487)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(Drawn(Piece(MakeNumbered<MultiBarRestRegion>(c.number), c.piece, c.rect)), c.expected);
  }
  // Font and alignment are not part of the shape strings, so they are read from the recorded call
  // itself.
  RecordingRenderer renderer;
  Piece(MakeNumbered<MultiBarRestRegion>(12), 0)->Show(renderer);
  const RenderCall text = renderer.CallsOf(RenderOp::DrawText).at(0);
  EXPECT_EQ(text.font.face, "Times New Roman");
  // Twice the line gap of 40, passed as a negative size.
  EXPECT_EQ(text.font.size, -80.0f);
  EXPECT_TRUE(text.font.bold && text.font.italic);
  EXPECT_FALSE(text.font.symbol);
  EXPECT_EQ(text.align, graphics::TextAlign::BaselineCentre);
  EXPECT_EQ(text.colour, kTrackRed);
}

TEST_F(RegionDisplayTest, AMultiBarRestPrintsOnlyWhenItsStaveIsTheOnePrintedStave) {
  auto lower = env.AddStave("Lower");
  auto upperRest = MakeNumbered<MultiBarRestRegion>(8);
  auto lowerRest = MakeNumbered<MultiBarRestRegion>(8, lower);
  constexpr auto kPrinter = graphics::OutputDeviceType::Printer;
  constexpr auto kMetafile = graphics::OutputDeviceType::Metafile;
  // Two printable staves: no rest on paper; the screen and metafiles show
  // both.
  EXPECT_TRUE(Drawn(Piece(upperRest, 0), kPrinter).empty());
  EXPECT_TRUE(Drawn(Piece(lowerRest, 0), kPrinter).empty());
  EXPECT_FALSE(Drawn(Piece(upperRest, 0)).empty());
  EXPECT_FALSE(Drawn(Piece(lowerRest, 0), kMetafile).empty());

  // The upper stave is now the only printable one, so its rest comes out complete: number, bar and
  // two end stops make 4 shapes. The lower rest stays off paper because the one printed stave is
  // not its own.
  lower->SetPrintable(false);
  EXPECT_EQ(Drawn(Piece(upperRest, 0), kPrinter).size(), 4u);
  EXPECT_TRUE(Drawn(Piece(lowerRest, 0), kPrinter).empty());
}

TEST_F(RegionDisplayTest, EveryClassDrawsInItsTrackColourOrInInkWithoutATrack) {
  using Maker = std::function<std::shared_ptr<RegionImpl>(const std::shared_ptr<ITrack>&)>;
  // Each maker takes the track, so the same class can be drawn once with a track that has gone and
  // once with the fixture's.
  const std::vector<Maker> makers = {
      [&](auto t) { return Make<CrescendoRegion>(t); },
      [&](auto t) { return Make<DecrescendoRegion>(t); },
      [&](auto t) { return Make<HighOctaveRegion>(t); },
      [&](auto t) { return Make<LowOctaveRegion>(t); },
      [&](auto t) { return Make<PedalRegion>(t); },
      [&](auto t) { return Make<PedalUpRegion>(t); },
      [&](auto t) { return MakeNumbered<RepeatRegion>(1, nullptr, t); },
      [&](auto t) { return MakeNumbered<RepeatContinue>(1, nullptr, t); },
      [&](auto t) { return MakeNumbered<MultiBarRestRegion>(2, nullptr, t); },
  };
  // Text calls carry their colour directly, other calls carry it in their pen.
  const auto colourOf = [](const RenderCall& call) {
    return call.op == RenderOp::DrawText ? call.colour : call.pen.colour;
  };
  for (std::size_t i = 0; i < makers.size(); ++i) {
    SCOPED_TRACE(i);
    // A track that is gone by the time the region is drawn.
    auto gone = Track::Create(nullptr, env.song, &env.notifier, &env.undoManager, "Gone", 0, 0, "", kTrackRed, 0, 64,
                              TrackFlags{}, 0);
    const auto orphan = makers[i](gone);
    // Drops the last reference. The region does not keep its track alive, which the assertion
    // below confirms before the ink colour is tested.
    gone.reset();
    ASSERT_EQ(orphan->GetTrack(), nullptr);
    RecordingRenderer ink;
    ink.SetInkColour(kInkBlue);
    Piece(orphan, 0)->Show(ink);
    // Without this check a region that draws nothing would pass, since the loop below would have
    // no calls to compare.
    ASSERT_FALSE(ink.Drawn().empty());
    for (const RenderCall& call : ink.Drawn()) EXPECT_EQ(colourOf(call), kInkBlue) << DrawnShape(call);

    RecordingRenderer coloured;
    coloured.SetInkColour(kInkBlue);
    Piece(makers[i](track), 0)->Show(coloured);
    ASSERT_FALSE(coloured.Drawn().empty());
    for (const RenderCall& call : coloured.Drawn()) EXPECT_EQ(colourOf(call), kTrackRed) << DrawnShape(call);
  }
}

TEST_F(RegionDisplayTest, AMultiBarRestWhoseSongHasGoneLogsAndDrawsNothing) {
  auto rest = MakeNumbered<MultiBarRestRegion>(3);
  // Made while the song still exists, so that only the drawing meets the missing song.
  const DisplayablePtr piece = Piece(rest, 0);
  env.song->DetachFromList(rest, ShouldDelete::Delete);
  // Both the fixture and the context hold the song, so both references have to go before a lock on
  // it can fail.
  env.song.reset();
  context.song.reset();
  LogCapture log;
  EXPECT_TRUE(Drawn(piece).empty());
  EXPECT_EQ(log.Find(spdlog::level::err, "attempting to lock song").size(), 1u);
}

TEST_F(RegionDisplayTest, TheGrabbedPieceNamesTheUndoStep) {
  struct Case {
    int piece;
    const char* name;
  };
  // Only the whole piece is named as a move. The start piece and both end pieces are named as a
  // stretch, although dropping a start piece moves the region, as the next test shows.
  const Case cases[] = {
      {0, "Move Descrescendo"}, {1, "Stretch Descrescendo"}, {2, "Stretch Descrescendo"}, {3, "Stretch Descrescendo"}};
  const auto region = Make<DecrescendoRegion>();
  for (const Case& c : cases) {
    Piece(region, c.piece)->StartDrag({0, 0}, static_cast<DisplayObjectType>(2133 + c.piece));
    EXPECT_EQ(UndoName(), c.name);
  }
  Piece(MakeNumbered<MultiBarRestRegion>(2), 0)->StartDrag({0, 0}, static_cast<DisplayObjectType>(2145));
  EXPECT_EQ(UndoName(), "Move Multibar Rest");
}

TEST_F(RegionDisplayTest, DroppingAStartMovesAndDroppingAnEndStretchesAndUndoRestoresTheSong) {
  auto lower = env.AddStave("Lower");
  // The drop is made on the lower stave at pitch 40 in every case. Whole and start pieces take
  // over its tick, pitch and stave, and the end follows at the minimum span: 960 + 96 = 1056. End
  // pieces change the end alone and keep tick 0, pitch 35 and the upper stave. An end dropped at 0
  // is pushed out to 0 + 96 = 96.
  struct Case {
    const char* name;
    int piece;
    Tick dropTick;
    Tick tick;
    Tick endTick;
    NotePitch pitch;
    std::shared_ptr<Stave> stave;
  };
  // The crescendo starts at 0 and was stored 48 ticks long, under the
  // minimum span of 96.
  const Case cases[] = {
      {"whole piece", 0, 960, 960, 1056, 40, lower},    {"start piece", 1, 480, 480, 576, 40, lower},
      {"end piece", 2, 1440, 0, 1440, 35, stave},       {"end handle", 3, 1920, 0, 1920, 35, stave},
      {"end before the start", 3, 0, 0, 96, 35, stave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built by hand because Make gives a length of 1920, and the minimum span would then never
    // come into play.
    auto region =
        std::make_shared<CrescendoRegion>(&context, env.song, &env.notifier, &env.undoManager, track, stave, 0, 48, 35);
    env.song->AddToList(region);
    const auto before = DumpSong(*env.song);
    DragAndDrop(Piece(region, c.piece), DropAt(c.dropTick, lower), 40);
    EXPECT_EQ(region->GetTick(), c.tick);
    EXPECT_EQ(region->GetRegionEndTick(), c.endTick);
    EXPECT_EQ(region->GetPitch(), c.pitch);
    EXPECT_EQ(region->GetStave(), c.stave);
    const auto after = DumpSong(*env.song);
    // Makes sure the drop changed something, or the undo comparison below would prove nothing.
    EXPECT_NE(after, before);
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before);
    env.song->Redo();
    EXPECT_EQ(DumpSong(*env.song), after);
    // Opens a new step, so that what the next case does before its drag is kept apart from the
    // step just redone.
    env.song->StartNewOperation("Next", 1);
  }
}

TEST_F(RegionDisplayTest, DropsWhilePlayingOrWithoutASongChangeNothing) {
  auto region = MakeNumbered<RepeatRegion>(1);
  const auto piece = Piece(region, 0);
  const auto before = DumpSong(*env.song);
  context.playerStatus = PlayerStatus::Playing;
  DragAndDrop(piece, DropAt(960, stave), 30);
  EXPECT_EQ(DumpSong(*env.song), before);
  // Stopped again, so that the missing song is the only thing left that can hold back the second
  // drop.
  context.playerStatus = PlayerStatus::Stopped;

  // Remembered to show at the end that a drag without a song opens no undo step.
  const std::string open = UndoName();
  env.song->DetachFromList(region, ShouldDelete::Delete);
  env.song.reset();
  context.song.reset();
  LogCapture log;
  DragAndDrop(piece, DropAt(960, stave), 30);
  // The error is logged twice over the pair of StartDrag and FinishDrag, and neither of them
  // throws or touches the region, which stays at tick 0 and not at 960.
  EXPECT_EQ(log.Find(spdlog::level::err, "attempting to lock song").size(), 2u);
  EXPECT_EQ(region->GetTick(), 0);
  EXPECT_EQ(UndoName(), open);
}

}  // namespace region_drawing_test
}  // namespace qv::test
