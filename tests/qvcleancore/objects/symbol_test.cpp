/*
 * Checks symbols, whose look comes from a definition found by name in the context each time the
 * box is asked for. The box is then worked out from the measured size of the definition's text,
 * its offset and the symbol's own xAdjust. The fake measurer returns the sizes set for a text and
 * records each request, so the checks can see both the resulting box and the font that was asked
 * for. The rest covers undo, copying and a restore after the song is gone, which need the symbol
 * to be filed in the song first.
 */
#include "qvcleancore/objects/symbol.h"

#include <gtest/gtest.h>

#include "tests/qvcleancore/objects/texts_fixture.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

class SymbolTest : public test::TextsTest {
 protected:
  // A fixed line gap makes the font sizes below predictable, since the point size of a definition
  // is scaled by it.
  SymbolTest() { m_context.lineGap = 10; }

  std::shared_ptr<Symbol> Add(const std::string& name, int xAdjust = 3, Tick tick = 480) {
    auto symbol = std::make_shared<Symbol>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                           m_stave, tick, 40, name, ObjectType::Symbol, xAdjust);
    m_env.song->AddToList(symbol);
    return symbol;
  }

  void Define(const std::string& name, const std::string& font, int pointSize, const std::u16string& text,
              SymbolDefinition::Offset offset) {
    m_context.symbols.push_back(std::make_shared<SymbolDefinition>(name, font, pointSize, text, offset));
  }
};

TEST_F(SymbolTest, TheClassConstantsAndThePropertyList) {
  const auto symbol = Add("Segno");
  EXPECT_EQ(symbol->GetClassId(), 331);
  EXPECT_EQ(symbol->GetObjectType(), ObjectType::Symbol);
  EXPECT_EQ(symbol->GetDisplayObjectType(), DisplayObjectType::Symbol);
  EXPECT_EQ(symbol->GetEditFields(), (std::vector<int>{1, 10, 16, 15}));
  EXPECT_TRUE(symbol->IsTieable());
  EXPECT_FALSE(symbol->CanBeam());
  const PropertyMap properties = symbol->GetProperties();
  // The 18 common entries plus symbolName.
  EXPECT_EQ(properties.size(), 19u);
  EXPECT_EQ(properties.at("symbolName"), "Segno");
  EXPECT_EQ(properties.at("objectType"), "Symbol");
  // This shorter constructor takes no track, stave or position, so tick, pitch and xAdjust all
  // start at 0.
  const auto palette = std::make_shared<Symbol>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, "Coda",
                                                ObjectType::Symbol);
  EXPECT_EQ(palette->GetTick(), 0);
  EXPECT_EQ(palette->GetPitch(), 0);
  EXPECT_EQ(palette->GetXAdjust(), 0);
  EXPECT_EQ(palette->GetSymbolName(), "Coda");
}

TEST_F(SymbolTest, TheBoxIsTheDefinitionsTextAroundItsOffsets) {
  Define("Segno", "Liberation Serif", 24, u"S", {2, -5});
  m_measurer.SetTextSize("S", {40, 30});
  const auto symbol = Add("Segno");
  // The anchor is xAdjust plus the offset, 3 + 2 = 5. The left edge lies half the text width
  // before it, 5 - 20 = -15, and the right edge a whole width after it, 5 + 40 = 45.
  EXPECT_EQ(symbol->GetExtents(), (geom::Rect<int>{-15, -25, 45, 25}));
  const auto& request = m_measurer.Requests().back();
  EXPECT_EQ(request.font.face, "Liberation Serif");
  // The size is passed on negated: a line gap of 10 and a point size of 24 scale to 56.
  EXPECT_EQ(request.font.size, -56.0f);
  EXPECT_EQ(request.font.sizeUnit, 0);
  EXPECT_FALSE(request.font.bold);
  // The box can also be asked for through the tie interface, and both ways must give the same
  // answer.
  const ITieable& tieable = *symbol;
  EXPECT_EQ(tieable.GetExtents(), symbol->GetExtents());

  m_measurer.SetTextSize("S", {41, 30});
  EXPECT_EQ(symbol->GetExtents().left, 3 + 2 - 20) << "half of 41 is 20";
}

TEST_F(SymbolTest, TheScaledSizeRoundsHalfAwayFromZero) {
  EXPECT_EQ(Symbol::ScaledSize(10, 24), 56);
  EXPECT_EQ(Symbol::ScaledSize(10, -24), -56);
  EXPECT_EQ(Symbol::ScaledSize(0, 24), 0);
  // The product of the two arguments is far beyond 32 bits, so the result has to be capped at the
  // largest int instead of wrapping.
  EXPECT_EQ(Symbol::ScaledSize(2147483647, 2147483647), 2147483647);
}

TEST_F(SymbolTest, TheNameIsLookedUpWithoutRegardToLetterCaseFirstDefinitionFirst) {
  Define("segno", "First Face", 24, u"\u00a7", {0, 0});
  Define("SEGNO", "Second Face", 24, u"x", {0, 0});
  const auto symbol = Add("Segno");
  // Called for its side effect: measuring leaves the request that the next lines inspect.
  symbol->GetExtents();
  EXPECT_EQ(m_measurer.Requests().back().font.face, "First Face");
  EXPECT_EQ(m_measurer.Requests().back().text, "\xC2\xA7") << "measured in UTF-8";
  EXPECT_EQ(symbol->GetProperties().at("symbolName"), "Segno");
}

TEST_F(SymbolTest, ANameWithoutADefinitionHasTheEmptyBoxAndSaysSoEachTime) {
  const auto symbol = Add("Nowhere");
  test::LogCapture log;
  EXPECT_EQ(symbol->GetExtents(), (geom::Rect<int>{0, 0, 0, 0}));
  symbol->GetExtents();
  const auto records = log.Find(spdlog::level::err, "unable to find symbol named Nowhere.");
  // Two calls give two records, so a failed lookup is neither remembered nor reported just once.
  // That is also why the definition added below takes effect.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].function.find("Symbol::GetExtents"), std::string::npos);
  Define("nowhere", "Face", 10, u"n", {0, 0});
  EXPECT_NE(symbol->GetExtents(), (geom::Rect<int>{0, 0, 0, 0})) << "a definition added later is used";
}

TEST_F(SymbolTest, UndoRestoresTrackTickAndLinks) {
  const auto symbol = Add("Segno");
  const auto tie = m_env.MakeObject(0);
  const auto bass = m_env.AddTrack("Bass");
  // The operation is opened before the setters run, so that one Undo takes back all three changes.
  m_env.song->StartNewOperation("Edit", 1);
  symbol->SetTieLeft(tie);
  symbol->SetTrack(bass);
  symbol->SetTick(960);
  EXPECT_EQ(symbol->GetTieLeft(), tie) << "the stored link is returned";
  m_env.song->Undo();
  EXPECT_EQ(symbol->GetTieLeft(), nullptr);
  EXPECT_EQ(symbol->GetTrack(), m_track);
  EXPECT_EQ(symbol->GetTick(), 480);
  EXPECT_EQ(m_env.song->CountObjects(m_track), 1u);
  // The key is derived from the tick, so the undo must also file the symbol again under the key
  // for 480; restoring the field alone would leave it unfindable.
  EXPECT_EQ(m_env.song->GetNoteList().count(symbol->hashValue()), 1u);
}

TEST_F(SymbolTest, CopyFromAnotherClassThrowsAndAGoneSongStopsTheRestore) {
  const auto symbol = Add("Segno");
  const auto other = m_env.MakeObject(960, 3);
  EXPECT_THROW(symbol->CopyFrom(static_cast<const IPersistable&>(*other)), std::bad_cast);
  EXPECT_EQ(symbol->GetTick(), 480);

  const auto copy = symbol->Clone();
  // The symbol is taken out of the list and kept alive by the local pointer, so it outlasts the
  // song that is dropped next.
  m_env.song->DetachFromList(symbol, ShouldDelete::Delete);
  symbol->SetTickValue(10);
  m_env.song.reset();
  test::LogCapture log;
  symbol->RestoreUndoData(copy);
  // The copy holds tick 480. Staying at 10 shows that the restore gives up before it writes
  // anything when the song cannot be locked.
  EXPECT_EQ(symbol->GetTick(), 10);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to lock song."));
}

}  // namespace
}  // namespace qv
