/*
 * Checks the display objects of pads, custom spaces and play markers: the glyph each one draws and
 * what dragging it does to the song. The fixture puts one of each into a song, and the tests
 * either show them on a recording renderer for several output devices or run StartDrag and
 * FinishDrag with a made-up drop. Results are read from the objects' ticks and widths, the name of
 * the open undo step and dumps of the song. Pads and custom spaces refuse a drop during playback,
 * while play markers accept it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcore/display/displaycustomspace.h"
#include "qvcore/display/displaypad.h"
#include "qvcore/display/displayplaymarker.h"
#include "tests/qvcore/display/display_marks_fixture.h"

namespace qv::test {
namespace {

using Kind = DisplayObjectType;

class DisplayLayoutMarksTest : public DisplayMarksFixture {
 protected:
  DisplayLayoutMarksTest() {
    context.lineGap = 54;
    pad = AddPad(960, 6);
    space = std::make_shared<CustomSpace>(&context, env.song, &env.notifier, &env.undoManager, stave, 960, 120, false,
                                          0, ObjectType::CustomSpace);
    env.song->AddToList(space);
    markers = env.song->GetPlayMarkers();
    // The marker test relies on these starting ticks: an undo must bring back 0, and a refused
    // drop must leave 1920 in place.
    markers->SetPlayFrom(0);
    markers->SetRecordTo(1920);
  }

  std::shared_ptr<Pad> pad;
  std::shared_ptr<CustomSpace> space;
  // A plain pointer handed out by the song; the fixture neither owns it nor keeps it alive.
  PlayMarkerSet* markers = nullptr;
};

TEST_F(DisplayLayoutMarksTest, EachMarkIsOneMusicFontGlyphOnTheScreenAndNothingOnPaper) {
  // With a line gap of 54, each glyph sits one gap below the anchor, 1100 + 54 = 1154. The pad's
  // start is shifted two gaps to the left, a play marker one gap, and the pad's end and the custom
  // space not at all.
  struct Case {
    const char* name;
    std::shared_ptr<IMusicObjectBase> object;
    Kind type;
    int glyph;
    geom::Point<int> at;
  };
  // Anchors at (2000, 1100); L = 54.
  const Case cases[] = {
      {"pad start", pad, Kind::Pad, 38, {2000 - 108, 1154}},
      {"pad end", pad, Kind::PadEnd, 39, {2000, 1154}},
      {"custom space", space, Kind::CustomSpace, 40, {2000, 1154}},
      {"play from", markers->GetPlayFromMarker(), Kind::PlayMarker, 36, {2000 - 54, 1154}},
      {"record to", markers->GetRecordToMarker(), Kind::PlayMarker, 35, {2000 - 54, 1154}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto device : {graphics::OutputDeviceType::Screen, graphics::OutputDeviceType::Printer,
                        graphics::OutputDeviceType::Metafile}) {
      // The renderer serves every case and device, so calls left from the previous round would
      // spoil the count of one glyph.
      renderer.Clear();
      renderer.SetOutputDeviceType(device);
      DisplayObjectFactory::CreateDisplayObject(&context, {2000, 1100}, {}, c.object, c.type, ruler, -1)
          ->Show(renderer);
      if (device != graphics::OutputDeviceType::Screen) {
        // Paper output must record no drawing at all, so there is no glyph to look at and the
        // remaining checks are skipped.
        EXPECT_TRUE(renderer.Drawn().empty());
        continue;
      }
      const auto glyphs = renderer.CallsOf(RenderOp::DrawGlyph);
      ASSERT_EQ(glyphs.size(), 1u);
      EXPECT_EQ(glyphs[0].glyph, c.glyph);
      EXPECT_EQ(glyphs[0].points.at(0), c.at);
      // Four line gaps: 4 * 54 = 216.
      EXPECT_EQ(glyphs[0].font.size, 216.0f);
      EXPECT_EQ(glyphs[0].pen.colour, renderer.GetInkColour());
      EXPECT_EQ(glyphs[0].pen.width, 1.0f);
    }
  }
}

TEST_F(DisplayLayoutMarksTest, DraggingAPadsStartMovesItAndItsEndStretchesItByHalfGaps) {
  // One display class serves both ends of the pad. The type it is made with and dragged by decides
  // whether the drag moves the pad or stretches it, and which undo name appears.
  auto start = Display<DisplayPad>(pad, Kind::Pad);
  const auto before = DumpSong(*env.song);
  start->StartDrag({2000, 1100}, Kind::Pad);
  EXPECT_EQ(UndoName(), "Move Pad");
  start->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1100}, {5000, 1100}, 1920, stave), 0, start);
  EXPECT_EQ(pad->GetTick(), 1920);
  ExpectUndoAndRedo(before);

  auto end = Display<DisplayPad>(pad, Kind::PadEnd);
  struct Case {
    int travel;
    int padSpace;
  };
  // Half a gap is 27: 100 adds 3, 20 adds nothing, -60 takes 2 away.
  for (const Case& c : {Case{100, 9}, Case{20, 9}, Case{-60, 7}}) {
    SCOPED_TRACE(c.travel);
    end->StartDrag({3000, 1100}, Kind::PadEnd);
    EXPECT_EQ(UndoName(), "Stretch Pad");
    end->FinishDrag(graphics::OutputDeviceType::Screen, Drop({3000, 1100}, {3000 + c.travel, 1100}, 960, stave), 0,
                    end);
    EXPECT_EQ(pad->GetPadSpace(), c.padSpace);
  }

  // Points and spaces at the ends of the int range stretch without wrapping:
  // the whole range is 159072862 half gaps, and a space is held at the
  // largest int.
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Limit {
    int from;
    int to;
    int spaceBefore;
    int padSpace;
  };
  // The first travel is 4294967295, more than an int can hold; divided by 27 it gives 159072862,
  // and adding 7 makes 159072869. The reverse travel would go far below zero and is held at 1. The
  // last adds 270 / 27 = 10 to a space only 2 short of the largest int.
  for (const Limit& c : {Limit{kMin, kMax, 7, 159072869}, Limit{kMax, kMin, 7, 1}, Limit{0, 270, kMax - 2, kMax}}) {
    SCOPED_TRACE(c.from);
    pad->SetPadSpace(c.spaceBefore);
    // No StartDrag precedes this, so the travel has to be measured between the two points in the
    // drop itself.
    end->FinishDrag(graphics::OutputDeviceType::Screen, Drop({c.from, 1100}, {c.to, 1100}, 960, stave), 0, end);
    EXPECT_EQ(pad->GetPadSpace(), c.padSpace);
  }
}

TEST_F(DisplayLayoutMarksTest, DraggingACustomSpaceMovesItsTick) {
  auto display = Display<DisplayCustomSpace>(space, Kind::CustomSpace);
  const auto before = DumpSong(*env.song);
  // The dump is taken before this call, so undoing has to return the song to its state before the
  // drag began.
  display->StartDrag({2000, 1100}, Kind::CustomSpace);
  EXPECT_EQ(UndoName(), "Move Custom Space");
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1100}, {5000, 1100}, 1920, stave), 0, display);
  EXPECT_EQ(space->GetTick(), 1920);
  ExpectUndoAndRedo(before);
}

TEST_F(DisplayLayoutMarksTest, PlayMarkersMoveWhilePlayingAndLeaveTheSongLeftOfTheSystem) {
  // Stays set for the whole test, so the marker moves and the refused pad and space drops below
  // happen under the same status.
  context.playerStatus = PlayerStatus::Playing;
  auto from = Display<DisplayPlayMarker>(markers->GetPlayFromMarker(), Kind::PlayMarker);
  from->StartDrag({1000, 1100}, Kind::PlayMarker);
  EXPECT_EQ(UndoName(), "Move Marker");
  from->FinishDrag(graphics::OutputDeviceType::Screen, Drop({1000, 1100}, {5000, 1100}, 1920, stave), 0, from);
  EXPECT_EQ(markers->GetPlayFrom(), 1920);
  // The markers are kept apart from the song's lists: their ticks show the
  // undo.
  env.song->Undo();
  EXPECT_EQ(markers->GetPlayFrom(), 0);
  env.song->Redo();
  EXPECT_EQ(markers->GetPlayFrom(), 1920);
  // Left of the system's left x (1000): no play-from tick.
  from->FinishDrag(graphics::OutputDeviceType::Screen, Drop({5000, 1100}, {900, 1100}, 0, stave), 0, from);
  EXPECT_EQ(markers->GetPlayFrom(), -1);
  // A tick no system holds changes nothing.
  auto to = Display<DisplayPlayMarker>(markers->GetRecordToMarker(), Kind::PlayMarker);
  to->FinishDrag(graphics::OutputDeviceType::Screen, Drop({5000, 1100}, {5000, 1100}, 99999, stave), 0, to);
  EXPECT_EQ(markers->GetRecordTo(), 1920);

  // Pads and custom spaces stay while the song plays.
  const auto playing = DumpSong(*env.song);
  auto start = Display<DisplayPad>(pad, Kind::Pad);
  // Accepted drops would show in the dump: the pad would leave tick 960, and its end, pulled 3000
  // to the right, would add 3000 / 27 = 111 half gaps.
  start->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1100}, {5000, 1100}, 1920, stave), 0, start);
  auto end = Display<DisplayPad>(pad, Kind::PadEnd);
  end->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1100}, {5000, 1100}, 1920, stave), 0, end);
  auto spaceDisplay = Display<DisplayCustomSpace>(space, Kind::CustomSpace);
  spaceDisplay->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1100}, {5000, 1100}, 1920, stave), 0,
                           spaceDisplay);
  EXPECT_EQ(DumpSong(*env.song), playing);
}

}  // namespace
}  // namespace qv::test
