/*
 * Checks the ornament, a symbol on a stave that also serves as a rest when its character code is
 * one of the rest codes. Free functions classify and name the codes; the ornament uses them for
 * its properties, and measures the glyph of its code for its box. The later tests cover its links
 * to ties, slurs and beams, and its setters, which need an open operation in the song before Undo
 * can take their changes back.
 */
#include "qvcleancore/objects/ornament.h"

#include <gtest/gtest.h>

#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/settings/controlflags.h"
#include "tests/qvcleancore/objects/texts_fixture.h"

namespace qv {
namespace {

using test::FakeTextMeasurer;

// The edges checked below fit two runs of codes, 113 to 126 and 220 to 226, which hold 14 + 7 =
// 21. The count over a wider range, negative codes included, catches a stray code that the samples
// would miss.
TEST(RestSymbols, OnlyTheTwentyOneRestCodesAreRests) {
  int rests = 0;
  for (int code = -5; code < 400; ++code) {
    rests += IsRestSymbol(code) ? 1 : 0;
  }
  EXPECT_EQ(rests, 21);
  for (const int code : {113, 116, 126, 220, 226}) {
    EXPECT_TRUE(IsRestSymbol(code)) << code;
  }
  for (const int code : {112, 127, 219, 227, 161}) {
    EXPECT_FALSE(IsRestSymbol(code)) << code;
  }
}

// A rest code need not have a name: 220 counts as a rest above but gives an empty text here. There
// are gaps below 127 as well, such as 1 and 63.
TEST(SymbolIndexPropertyName, NamesOnlyTheCodesBelow127) {
  const struct {
    SymbolIndex code;
    const char* name;
  } cases[] = {{116, "CROTCHETREST"}, {45, "TimeSigCSplit"}, {65, "ORN25"}, {0, "Undefined"},
               {58, "MidiEvent"},     {126, "D_MINIMREST"},  {81, "Treble8vbClef"}, {1, ""},
               {127, ""},             {130, ""},             {220, ""},          {-3, ""},
               {63, ""},              {300, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(SymbolIndexPropertyName(c.code), c.name) << c.code;
  }
  int named = 0;
  // Runs one code past each end of 0 to 126, so a name outside that range would upset the total.
  for (int code = -1; code <= 127; ++code) {
    named += SymbolIndexPropertyName(code).empty() ? 0 : 1;
  }
  EXPECT_EQ(named, 74);
}

class OrnamentTest : public test::TextsTest {
 protected:
  // Files the ornament in the song, which the undo tests rely on when they count objects and look
  // up keys. The 7 is the x adjustment that several tests read back.
  std::shared_ptr<Ornament> Add(Tick tick, SymbolIndex code, const Links& links = Links()) {
    auto ornament = std::make_shared<Ornament>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                               m_stave, tick, 40, code, 7, links, ObjectType::Ornament);
    m_env.song->AddToList(ornament);
    return ornament;
  }
};

TEST_F(OrnamentTest, ARestIsAnOrnamentOfTypeFourteen) {
  const auto rest = Add(0, 116);
  EXPECT_TRUE(rest->IsRest());
  EXPECT_EQ(rest->GetObjectType(), ObjectType::Ornament);
  EXPECT_EQ(rest->GetProperties().at("charCode"), "CROTCHETREST");
  EXPECT_EQ(rest->GetProperties().at("objectType"), "Ornament");
  EXPECT_EQ(rest->GetProperties().size(), 19u);
  // Whether it is a rest follows from the current code, while the object type stays the same. 161
  // lies above the named codes, so its property text becomes empty.
  rest->SetCharCode(161);
  EXPECT_FALSE(rest->IsRest());
  EXPECT_EQ(rest->GetObjectType(), ObjectType::Ornament);
  EXPECT_EQ(rest->GetProperties().at("charCode"), "");
  EXPECT_EQ(rest->GetXAdjust(), 7);
  EXPECT_EQ(rest->GetClassId(), 304);
  EXPECT_EQ(rest->GetEditFields(), (std::vector<int>{1, 10, 16, 15}));
  EXPECT_EQ(rest->GetDisplayObjectType(), DisplayObjectType::Ornament);
  EXPECT_EQ(rest->GetCategory(), 2);
}

TEST_F(OrnamentTest, APaletteTemplateStandsAtTickZeroPitchZero) {
  // This shorter constructor takes no track, stave, tick or links, so the checks below show what
  // they default to.
  const auto ornament = std::make_shared<Ornament>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 167,
                                                   ObjectType::Ornament);
  EXPECT_EQ(ornament->GetTick(), 0);
  EXPECT_EQ(ornament->GetPitch(), 0);
  EXPECT_EQ(ornament->GetTrack(), nullptr);
  EXPECT_EQ(ornament->GetXAdjust(), 0);
  EXPECT_EQ(ornament->GetBeam(), nullptr);
  ornament->SetCharCode(168);
  EXPECT_EQ(ornament->GetCharCode(), 168) << "no track: the change is made";
}

TEST_F(OrnamentTest, SetCharCodeKeepsTheChangeProtocol) {
  const auto ornament = Add(480, 116);
  using Case = SetterCase<Ornament>;
  // The case lists a setter call that repeats the code given to Add, two calls with other codes,
  // and a reader that turns the code into text for comparison.
  ExpectChangeProtocol<Ornament>(*ornament, {Case{"CharCode", [](auto& o) { o.SetCharCode(116); },
                                                  [](auto& o) { o.SetCharCode(117); },
                                                  [](auto& o) { o.SetCharCode(-9); },
                                                  [](const auto& o) { return std::to_string(o.GetCharCode()); }}});
}

TEST_F(OrnamentTest, TheBoxIsTheGlyphMeasuredInTheMusicFontAtFourLineGaps) {
  // Half the line gap, 5, is added on each side of the 30 wide glyph, so x runs from 0 - 5 to 30 +
  // 5. The font size is four gaps, 4 * 10 = 40.
  m_context.lineGap = 10;
  m_measurer.SetGlyphSize(116, {30, 40});
  ASSERT_EQ(FontSymbolMap::GetOffset(116), (std::pair<int, int>{0, 0}));
  const auto rest = Add(0, 116);
  EXPECT_EQ(rest->GetExtents(), (geom::Rect<int>{-5, -50, 35, 10})) << "xAdjust 7 does not enter";
  const FakeTextMeasurer::Request& request = m_measurer.Requests().back();
  EXPECT_EQ(request.glyph, 116);
  EXPECT_EQ(request.font.face, m_context.GetControlFlags().musicFontName);
  EXPECT_EQ(request.fallback.face, m_context.GetControlFlags().symbolFontName);
  EXPECT_EQ(request.font.size, 40.0f);
  EXPECT_EQ(request.fallback.size, 40.0f);

  // Code 220 is drawn half its width to the left.
  ASSERT_EQ(FontSymbolMap::GetOffset(220), (std::pair<int, int>{-50, 0}));
  // An offset of -50 percent of width 31 is -15.5, rounded to -16. With the margin of 5, x runs
  // from -16 - 5 = -21 to -16 + 31 + 5 = 20.
  m_measurer.SetGlyphSize(220, {31, 40});
  const auto dotted = Add(0, 220);
  EXPECT_EQ(dotted->GetExtents(), (geom::Rect<int>{-21, -50, 20, 10})) << "-15.5 rounds away from zero";
  ITieable& tieable = *dotted;
  EXPECT_EQ(tieable.GetExtents(), dotted->GetExtents());

  // The same ornament answers with a new box once the gap changes, so the box is worked out from
  // the context at the time of the call. The font size follows too: 4 * 9 = 36.
  m_context.lineGap = 9;
  m_measurer.SetGlyphSize(116, {30, 40});
  EXPECT_EQ(rest->GetExtents(), (geom::Rect<int>{-5, -46, 35, 9})) << "h is 4.5 rounded up to 5";
  EXPECT_EQ(m_measurer.Requests().back().font.size, 36.0f);
}

TEST_F(OrnamentTest, AllSevenLinksAreKeptAndReturned) {
  const auto tie = m_env.MakeObject(0);
  const auto slur = m_env.MakeObject(0);
  const auto beam = m_env.MakeObject(0);
  // The same object stands on both sides of the tie, and another on both sides of the slur, while
  // the beam takes the last place. An ornament accepts ties but refuses beaming, even with a beam
  // link set.
  const auto ornament = Add(480, 130, Links(tie, tie, slur, slur, nullptr, nullptr, beam));
  EXPECT_EQ(ornament->GetTieLeft(), tie);
  EXPECT_EQ(ornament->GetTieRight(), tie);
  EXPECT_EQ(ornament->GetSlurLeft(), slur);
  EXPECT_EQ(ornament->GetSlurRight(), slur);
  EXPECT_EQ(ornament->GetBeam(), beam);
  const ITieable& tieable = *ornament;
  EXPECT_EQ(tieable.GetTieLeft(), tie);
  EXPECT_TRUE(tieable.CanTie());
  EXPECT_FALSE(tieable.CanBeam());
  EXPECT_FALSE(tieable.IsText());
  EXPECT_EQ(tieable.GetDuration(), 0);
  EXPECT_EQ(tieable.GetStemOrientation(), 1);
  EXPECT_EQ(tieable.GetTailCount(), 0);
  EXPECT_EQ(tieable.GetOrientation(), 0);
  EXPECT_EQ(tieable.GetXAdjust(), 7);
  EXPECT_EQ(tieable.GetClassId(), 304);
  EXPECT_EQ(tieable.GetStave(), m_stave);
  EXPECT_EQ(tieable.GetPlayDuration(), 0);
  EXPECT_TRUE(ornament->IsTieable());

  m_env.song->StartNewOperation("Untie", 1);
  ornament->SetTieLeft(nullptr);
  EXPECT_EQ(ornament->GetTieLeft(), nullptr);
  // The written duration is 0, so the play duration consists of the offset alone.
  ornament->SetPlayDurationTickOffset(30);
  EXPECT_EQ(tieable.GetPlayDuration(), 30);
  m_env.song->Undo();
  EXPECT_EQ(ornament->GetTieLeft(), tie);
}

TEST_F(OrnamentTest, UndoFilesTheOrnamentUnderItsOldTrackAndTick) {
  const auto ornament = Add(480, 116);
  const auto bass = m_env.AddTrack("Bass");
  m_env.song->StartNewOperation("Move", 1);
  // All three changes fall into one operation, so a single Undo has to take them back together.
  // The song finds the ornament by a key computed from its state, so it must be filed again under
  // the restored key, not left under the one for tick 960.
  ornament->SetTrack(bass);
  ornament->SetTick(960);
  ornament->SetCharCode(117);
  m_env.song->Undo();
  EXPECT_EQ(ornament->GetTrack(), m_track);
  EXPECT_EQ(ornament->GetTick(), 480);
  EXPECT_EQ(ornament->GetCharCode(), 116);
  EXPECT_EQ(m_env.song->CountObjects(m_track), 1u);
  EXPECT_EQ(m_env.song->GetNoteList().count(ornament->hashValue()), 1u);
  m_env.song->Redo();
  EXPECT_EQ(ornament->GetTrack(), bass);
  EXPECT_EQ(m_env.song->CountObjects(bass), 1u);
}

TEST_F(OrnamentTest, CopyFromAnotherClassThrowsBeforeChangingAnything) {
  const auto ornament = Add(480, 116);
  const auto other = m_env.MakeObject(960, 3);
  // The cast selects the overload for any persistable object, which has to find out the class at
  // run time.
  EXPECT_THROW(ornament->CopyFrom(static_cast<const IPersistable&>(*other)), std::bad_cast);
  EXPECT_EQ(ornament->GetTick(), 480);
  EXPECT_EQ(ornament->GetCharCode(), 116);
}

}  // namespace
}  // namespace qv
