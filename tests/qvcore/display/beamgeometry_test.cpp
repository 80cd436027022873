/*
 * Checks how a beam's stored end pitches become page coordinates. FindYPos turns a pitch at a tick
 * into a y, CalcBeamPos joins two notes' x positions to the end heights, and GetBeamYAtTick and
 * GetBeamZoneAtTick answer for a tick along that line. GetPieces cuts a beam by system, and a
 * note's stem is expected to end on the piece in its own system. The remaining cases cover
 * degenerate beams, extreme adjustments and the position helpers shared with objects that are not
 * notes.
 */
#include "qvcore/display/beamgeometry.h"

#include <gtest/gtest.h>

#include <climits>

#include "qvcleancore/objects/ornament.h"
#include "qvcore/display/notegeometry.h"
#include "tests/qvcore/display/beam_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {


using BeamGeometryTest = BeamFixture;

TEST_F(BeamGeometryTest, FindYPosCountsHalfGapsFromTheClefsMiddleC) {
  auto a = MakeNote(0, 41, kQuaver);
  auto b = MakeNote(kQuaver, 43, kQuaver);
  auto beam = MakeBeam({a, b}, 48, 48);
  const Expected<int> y48 = BeamGeometry::FindYPos(context, *beam, kScreen, stave, 0, 48);
  const Expected<int> y50 = BeamGeometry::FindYPos(context, *beam, kScreen, stave, 0, 50);
  ASSERT_TRUE(y48 && y50);
  EXPECT_EQ(*y48, PitchY(48));
  // A larger pitch means a smaller y: 48 lies at 1250 and 50 at 1150, two half gaps of 50 apart.
  EXPECT_EQ(*y48 - *y50, kGap);
  // The second system lies 2000 lower.
  EXPECT_EQ(*BeamGeometry::FindYPos(context, *beam, kScreen, stave, 4000, 48), PitchY(48) + 2000);
  // A bass clef from tick 960 puts middle C 6 half gaps higher.
  AddClef(stave, 960, ClefType::Bass);
  // Under the bass clef pitch 35 stands at 1900 - 600 = 1300, twelve half gaps of 50 above its
  // treble place.
  EXPECT_EQ(*BeamGeometry::FindYPos(context, *beam, kScreen, stave, 960, 35), PitchY(35) - 600);

  // The heights come from the beam's own ends, 48 and 48, and not from the heads at 41 and 43,
  // which supply the x positions. Without a second note the result is a zero line.
  EXPECT_EQ(BeamGeometry::CalcBeamPos(context, *beam, kScreen, a, b), (BeamLine{1000, PitchY(48), 1120, PitchY(48)}));
  EXPECT_EQ(BeamGeometry::CalcBeamPos(context, *beam, kScreen, a, nullptr), BeamLine{});
}

TEST_F(BeamGeometryTest, AStaveWhoseSongHasClosedGivesAnErrorAndALoggedZeroLine) {
  auto a = MakeNote(0, 41, kQuaver);
  auto b = MakeNote(kQuaver, 43, kQuaver);
  auto beam = MakeBeam({a, b}, 48, 48);
  auto orphan = MakeStave("Orphan", 3);
  const Expected<int> y = BeamGeometry::FindYPos(context, *beam, kScreen, orphan, 0, 48);
  ASSERT_FALSE(y);
  EXPECT_EQ(y.error().Message(), "unable to lock song");
  // One end on the orphan stave is enough to zero the whole line. CalcBeamPos has no error to
  // return, so the log is where its failure shows, whereas FindYPos hands the error to its caller.
  a->SetStave(orphan);
  LogCapture log;
  EXPECT_EQ(BeamGeometry::CalcBeamPos(context, *beam, kScreen, a, b), BeamLine{});
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to lock song"));
}

TEST_F(BeamGeometryTest, YAtATickClampsToTheEndsAndInterpolatesBetween) {
  auto a = MakeNote(0, 41, kQuaver);
  auto b = MakeNote(kQuaver, 41, kQuaver);
  auto c = MakeNote(2 * kQuaver, 41, kQuaver);
  auto beam = MakeBeam({a, b, c}, 52, 48);  // y from 1050 at x 1000 to 1250 at x 1240
  struct Case {
    Tick tick;
    int y;
  };
  // The slope is 200 down over 240 across. Tick 720 is x 1180, so y = 1050 + 200 * 180 / 240 =
  // 1200. Ticks before the first note or after the last take the y of the nearer end.
  const Case cases[] = {{-100, 1050}, {0, 1050}, {kQuaver, 1150}, {kQuaver + kSemiquaver, 1200},
                        {2 * kQuaver, 1250}, {3000, 1250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tick);
    const Expected<int> y = BeamGeometry::GetBeamYAtTick(context, *beam, kScreen, c.tick);
    ASSERT_TRUE(y);
    EXPECT_EQ(*y, c.y);
  }
  // A beamed note's stem ends on the beam, wherever its own stem would end.
  const Expected<int> stemEnd = GetNoteStemY(context, *b, kScreen, true);
  ASSERT_TRUE(stemEnd);
  EXPECT_EQ(*stemEnd, 1150);
  // Makes sure the stem's natural end is a different y, so that the match with the beam above
  // cannot be a coincidence.
  EXPECT_NE(*stemEnd, PitchY(41) - b->GetStemLength(true));
}

TEST_F(BeamGeometryTest, EndsAtOneXGiveTheHeadSideEndWhateverTheTick) {
  auto low = MakeNote(0, 41, kQuaver);
  auto high = MakeNote(0, 45, kQuaver);
  for (int orientation : {Beam::kOrientationUp, Beam::kOrientationDown}) {
    auto beam = MakeBeam({low, high}, 52, 48, orientation);
    // Both notes share tick 0, so there is no width to interpolate over. With stems up the heads
    // lie below the beam and the lower end counts, pitch 48 at 1250; with stems down it is the
    // upper one, pitch 52 at 1050. The zone is then the middle one, 1.
    const int expected = orientation == Beam::kOrientationUp ? PitchY(48) : PitchY(52);
    for (Tick tick : {-5, 0, 1000}) EXPECT_EQ(*BeamGeometry::GetBeamYAtTick(context, *beam, kScreen, tick), expected);
    EXPECT_EQ(BeamGeometry::GetBeamZoneAtTick(context, *beam, kScreen, 0), 1);
  }
}

TEST_F(BeamGeometryTest, ZonesAreTheQuartersOfTheBeam) {
  // Ends at x 1000 and 1100: a quarter is 25 wide.
  layout.ClearRulers();
  // 100 ticks over 100 units of x put tick t at x 1000 + t, so the zone borders can be tested to
  // the exact tick; the fixture's systems have four ticks to a unit.
  auto ruler = MakeRuler(1000, 2200, stave, stave,
                         {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1100, 100, RuleMarkType::Bar)}, 0, 100);
  layout.AddRuler(ruler);
  layout.SetCurrentRuler(ruler);
  auto a = MakeNote(0, 41, kQuaver);
  auto b = MakeNote(100, 41, kQuaver);
  auto beam = MakeBeam({a, b}, 48, 48);
  // Both borders belong to the outer zones: tick 25 is still the left quarter and tick 75 already
  // the right one. A tick before the beam counts as left.
  const std::pair<Tick, int> cases[] = {{-10, 0}, {25, 0}, {26, 1}, {74, 1}, {75, 2}, {100, 2}};
  for (const auto& [tick, zone] : cases) {
    EXPECT_EQ(BeamGeometry::GetBeamZoneAtTick(context, *beam, kScreen, tick), zone) << tick;
  }
}

TEST_F(BeamGeometryTest, ABeamOverASystemBreakIsCutIntoPiecesWithTheSlopeKept) {
  // Four quavers at 2880 .. 4320: two in each system, the ends 8 steps apart.
  std::vector<std::shared_ptr<Note>> notes;
  for (int i = 0; i < 4; ++i) notes.push_back(MakeNote(2880 + i * kQuaver, 41, kQuaver));
  auto beam = MakeBeam(notes, 48, 56);
  const auto before = DumpSong(*env.song);

  const std::vector<BeamPiece> pieces = BeamGeometry::GetPieces(context, *beam);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].ruler, system1);
  EXPECT_EQ(pieces[0].notes.size(), 2u);
  EXPECT_TRUE(pieces[0].startsBeam);
  EXPECT_FALSE(pieces[0].endsBeam);
  EXPECT_EQ(pieces[0].leftPitch, 48);
  EXPECT_EQ(pieces[0].rightPitch, 51);  // a third of the way: 48 + 8/3, rounded
  EXPECT_EQ(pieces[1].ruler, system2);
  // Two thirds of the way along by tick: 48 + 16/3 = 53.33, rounded to 53. Heights are shared out
  // over the ticks 2880 to 4320, since x starts again at 1000 in the second system.
  EXPECT_EQ(pieces[1].leftPitch, 53);
  EXPECT_EQ(pieces[1].rightPitch, 56);
  EXPECT_TRUE(pieces[1].endsBeam);

  // The stems end on their own system's piece.
  EXPECT_EQ(*GetNoteStemY(context, *notes[0], kScreen, true), PitchY(48));
  // Pitch 56 is y 850 in system 1, hence 2850 in system 2.
  EXPECT_EQ(*GetNoteStemY(context, *notes[3], kScreen, true), PitchY(56) + 2000);
  EXPECT_EQ(BeamGeometry::GetBeamZoneAtTick(context, *beam, kScreen, notes[0]->GetTick()), 0);
  EXPECT_EQ(BeamGeometry::GetBeamZoneAtTick(context, *beam, kScreen, notes[3]->GetTick()), 2);
  EXPECT_EQ(DumpSong(*env.song), before);

  // Notes off the page laid out are left out, the one at the tick the
  // page's last system ends at (3840) too: it begins the next page, and its
  // stem would stand past the closing bar line.
  layout.ClearRulers();
  layout.AddRuler(system1);
  const std::vector<BeamPiece> onePage = BeamGeometry::GetPieces(context, *beam);
  ASSERT_EQ(onePage.size(), 1u);
  EXPECT_EQ(onePage[0].notes.size(), 2u);
  // The piece that is left has the beam's start but not its end, so it must not pass for a
  // complete beam.
  EXPECT_FALSE(onePage[0].IsWhole());
}

TEST_F(BeamGeometryTest, HugeAdjustmentsAndZeroLengthBeamsStayFinite) {
  auto a = MakeNote(0, 41, kQuaver);
  auto b = MakeNote(kQuaver, 41, kQuaver);
  auto beam = MakeBeam({a, b}, 127, 0);
  a->SetXAdjust(-3.0e9);
  b->SetXAdjust(3.0e9);
  const BeamLine line = BeamGeometry::CalcBeamPos(context, *beam, kScreen, a, b);
  // The adjustment is limited to the int range before the note's x is added, which is why x1 is
  // 1000 above INT_MIN. On the right, 1120 + INT_MAX would overflow, so the sum itself stops at
  // INT_MAX.
  EXPECT_EQ(line.x1, 1000 + INT_MIN);
  EXPECT_EQ(line.x2, INT_MAX);
  EXPECT_TRUE(BeamGeometry::GetBeamYAtTick(context, *beam, kScreen, 100));
  // The distance between these ends does not fit in an int. Tick 100 is x 1025, near the middle of
  // that span, whereas between unadjusted ends at 1000 and 1120 it would fall in the left quarter.
  EXPECT_EQ(BeamGeometry::GetBeamZoneAtTick(context, *beam, kScreen, 100), 1);
  // Both ends at one place: no division.
  b->SetXAdjust(-3.0e9);
  b->SetTickValue(0);
  // With stems up the lower end is taken again, here the right one at pitch 0, y 3650.
  EXPECT_EQ(*BeamGeometry::GetBeamYAtTick(context, *beam, kScreen, 100), PitchY(0));
  EXPECT_EQ(BeamGeometry::GetBeamZoneAtTick(context, *beam, kScreen, 100), 1);
  context.lineGap = 0;
  // Asks just for a value with a zero line gap, not for a particular height.
  EXPECT_TRUE(BeamGeometry::GetBeamYAtTick(context, *beam, kScreen, 100));
}

TEST_F(BeamGeometryTest, TieablesOtherThanNotesStandAtTheirPitchInHalfGaps) {
  auto mark = std::make_shared<Ornament>(&context, env.song, &env.notifier, &env.undoManager, track, stave, 960, 35,
                                         SymbolIndex{}, 40, Links{}, ObjectType::Ornament);
  const Expected<geom::Point<int>> middle =
      layout.CalcPosition(kScreen, 960, -1, stave, RuleMarkType::AnyRight, false);
  ASSERT_TRUE(middle);
  // For an ornament pitch 35 is the middle line itself, while a note needs 41 to stand there.
  // Three steps up to 38 are 3 * 50 = 150, and with no stem its stem y equals its y.
  EXPECT_EQ(*GetTieableY(context, *mark, kScreen), middle->y);
  mark->SetPitch(38);
  EXPECT_EQ(*GetTieableY(context, *mark, kScreen), middle->y - 150);
  EXPECT_EQ(*GetTieableStemY(context, *mark, kScreen, true), middle->y - 150);
  // The 40 given to the constructor is added to the x of the tick: 1000 + 240 + 40 = 1280.
  EXPECT_EQ(*GetTieableX(context, *mark), 1000 + 960 / 4 + 40);

  auto note = MakeNote(960, 41, kQuaver);
  EXPECT_EQ(*GetTieableY(context, *note, kScreen), PitchY(41));
  EXPECT_EQ(*GetTieableStemY(context, *note, kScreen, true), PitchY(41) - note->GetStemLength(true));
  EXPECT_EQ(GetContextNoteHeadWidth(context, *note, true), kHeadWidth);
  context.controlFlags->musicFontName = "Bravura";
  // The head width follows the music font named in the control flags: 118 here against 130 before,
  // at the same line gap.
  EXPECT_EQ(GetContextNoteHeadWidth(context, *note, true), 118);

  // A system's end tick belongs to the next system, so 3839 and 3840 fall on different sides.
  // Ticks 90000 and 99999 lie past both systems and still count as together.
  EXPECT_TRUE(IsSameRuler(context, 0, 3839));
  EXPECT_FALSE(IsSameRuler(context, 0, 3840));
  EXPECT_TRUE(IsSameRuler(context, 90000, 99999));
}

}  // namespace
}  // namespace qv::test
