/*
 * Checks what lyrics and free texts share: turning a font description into a drawing font, the
 * names of the text values, and a lyric's font, syllable, extender and box. Lyrics are built
 * through the fixture with a fake measurer, so widths come from sizes set in the test. Many checks
 * feed enum values outside the named ones, because such values are stored as they are and each
 * reader decides how to treat them. Checks on setters open an operation and clear the recorder
 * first, so that just their own undo records and notifications are counted.
 */
#include "qvcleancore/objects/textobject.h"

#include <gtest/gtest.h>

#include "qvcleancore/fonts/font_utils.h"
#include "qvcleancore/graphics/font_conversion.h"
#include "tests/qvcleancore/objects/texts_fixture.h"

namespace qv {
namespace {

using test::FakeTextMeasurer;

TEST(ToFontSpec, TakesFaceHeightWeightItalicAndSymbolCharacterSet) {
  FontDescription font;
  font.height = -13;
  font.weight = 700;
  font.italic = 1;
  font.charSet = 2;
  font.faceName = "Liberation Serif";
  const graphics::FontSpec spec = graphics::ToFontSpec(font);
  EXPECT_EQ(spec.face, "Liberation Serif");
  EXPECT_EQ(spec.size, -13.0f);
  EXPECT_TRUE(spec.bold);
  EXPECT_TRUE(spec.italic);
  EXPECT_TRUE(spec.symbol);
  EXPECT_EQ(spec.sizeUnit, 1);
  // 700 is the lowest weight that counts as bold, so 699 must not.
  font.weight = 699;
  font.italic = 0;
  font.charSet = 0;
  const graphics::FontSpec plain = graphics::ToFontSpec(font);
  EXPECT_FALSE(plain.bold);
  EXPECT_FALSE(plain.italic);
  EXPECT_FALSE(plain.symbol);
}

TEST(TextValueNames, AlignmentSyllabicAndKindHaveTheirPropertyTexts) {
  // One number is put through all four functions in each row. Values outside the enums fall back
  // to Right for the alignment name, 0 for its code, single and lyric; from 3 on, the alignment's
  // name and its code therefore no longer correspond.
  const struct {
    int value;
    const char* alignment;
    int code;
    const char* syllabic;
    const char* kind;
  } cases[] = {{0, "Left", 0, "single", "lyric"},   {1, "Centred", 1, "begin", "text"},
               {2, "Right", 2, "middle", "lyric"},  {3, "Right", 0, "end", "lyric"},
               {5, "Right", 0, "single", "lyric"},  {-1, "Right", 0, "single", "lyric"}};
  for (const auto& c : cases) {
    EXPECT_EQ(TextAlignmentName(TextAlignment{c.value}), c.alignment) << c.value;
    EXPECT_EQ(TextAlignmentToCode(TextAlignment{c.value}), c.code) << c.value;
    EXPECT_EQ(SyllabicName(Syllabic{c.value}), c.syllabic) << c.value;
    EXPECT_EQ(LyricKindName(LyricKind{c.value}), c.kind) << c.value;
  }
}

class LyricImplTest : public test::TextsTest {};

TEST_F(LyricImplTest, ConstructionClampsTheExtendCountAndFillsAMissingFont) {
  m_context.defaultFont.faceName = "Default Face";
  // The extend count is held within 0 to 15, so 20 becomes 15 and -3 becomes 0.
  const auto high = AddLyric(0, 10, "la", Syllabic::Single, true, LyricKind::Lyric, 20);
  const auto low = AddLyric(0, 10, "la", Syllabic::Single, true, LyricKind::Lyric, -3);
  EXPECT_EQ(high->GetExtendCount(), 15);
  EXPECT_EQ(low->GetExtendCount(), 0);
  // An empty font handle is replaced by the context's default font, so readers of GetFont can use
  // the description without checking for null.
  const auto noFont = std::make_shared<Lyric>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                              m_stave, 0, 10, 0, "la", SharedFont(), TextAlignment::Left,
                                              Syllabic::Single, false, LyricKind::Lyric, 0);
  ASSERT_NE(noFont->GetFont().Get(), nullptr);
  EXPECT_EQ(noFont->GetFont().Get()->faceName, "Default Face");
  EXPECT_EQ(high->GetFont().Get()->faceName, "Liberation Sans");
}

TEST_F(LyricImplTest, SettersKeepTheChangeProtocol) {
  const auto lyric = AddLyric(480, 10, "la", Syllabic::Begin);
  FontDescription bold = m_font;
  bold.weight = 700;
  using Case = SetterCase<Lyric>;
  // Compares the font by its contents, since each call wraps the description in a new handle.
  const auto fontText = [](const Lyric& l) {
    return l.GetFont().Get()->faceName + std::to_string(l.GetFont().Get()->weight);
  };
  // Each case gives a setter call that repeats the current value, one or two that change it, and a
  // reader for the result. A case without a third value passes nullptr, as Extend does because a
  // bool has just two.
  ExpectChangeProtocol<Lyric>(
      *lyric,
      {
          Case{"Text", [](auto& l) { l.SetText("la"); }, [](auto& l) { l.SetText("lo"); },
               [](auto& l) { l.SetText("lu"); }, [](const auto& l) { return l.GetText(); }},
          Case{"Font", [this](auto& l) { l.SetFont(SharedFont(m_font)); },
               [bold](auto& l) { l.SetFont(SharedFont(bold)); },
               [](auto& l) {
                 FontDescription other;
                 other.faceName = "Other";
                 l.SetFont(SharedFont(other));
               },
               fontText},
          Case{"Alignment", [](auto& l) { l.SetAlignment(TextAlignment::Left); },
               [](auto& l) { l.SetAlignment(TextAlignment::Centred); },
               [](auto& l) { l.SetAlignment(TextAlignment{7}); },
               [](const auto& l) { return std::to_string(static_cast<int>(l.GetAlignment())); }},
          Case{"Syllabic", [](auto& l) { l.SetSyllabic(Syllabic::Begin); },
               [](auto& l) { l.SetSyllabic(Syllabic::Middle); }, [](auto& l) { l.SetSyllabic(Syllabic::End); },
               [](const auto& l) { return std::to_string(static_cast<int>(l.GetSyllabic())); }},
          Case{"Extend", [](auto& l) { l.SetExtend(false); }, [](auto& l) { l.SetExtend(true); }, nullptr,
               [](const auto& l) { return std::to_string(l.GetExtend()); }},
          Case{"ExtendCount", [](auto& l) { l.SetExtendCount(-4); }, [](auto& l) { l.SetExtendCount(3); },
               [](auto& l) { l.SetExtendCount(99); },
               [](const auto& l) { return std::to_string(l.GetExtendCount()); }},
          Case{"Kind", [](auto& l) { l.SetKind(LyricKind::Lyric); }, [](auto& l) { l.SetKind(LyricKind::Text); },
               [](auto& l) { l.SetKind(LyricKind{4}); },
               [](const auto& l) {
                 return std::to_string(static_cast<int>(l.GetKind())) +
                        std::to_string(static_cast<int>(l.GetSyllabic()));
               }},
      });
}

TEST_F(LyricImplTest, EqualValuesAfterClampingOrByDescriptionChangeNothing) {
  const auto lyric = AddLyric(480, 10, "la", Syllabic::Single, true, LyricKind::Lyric, 15);
  m_env.song->StartNewOperation("Edit", 1);
  m_recorder.Clear();
  // Taken after the operation is opened, so any record counted later comes from the two setters.
  const auto records = UndoLists().GetUndoCount();
  // 16 is clamped to 15 before it is compared with the stored 15. Comparing first would record an
  // undo step that changes nothing.
  lyric->SetExtendCount(16);
  lyric->SetFont(SharedFont(m_font));
  EXPECT_EQ(UndoLists().GetUndoCount(), records);
  EXPECT_EQ(ChangesOf(lyric.get()), 0u);
}

TEST_F(LyricImplTest, MarkingAsStaffTextClearsSyllabicAndExtendInOneChange) {
  const auto lyric = AddLyric(480, 10, "la", Syllabic::Begin, true);
  m_env.song->StartNewOperation("Mark as Staff Text", 1);
  m_recorder.Clear();
  lyric->SetKind(LyricKind::Text);
  EXPECT_EQ(lyric->GetSyllabic(), Syllabic::Single);
  EXPECT_FALSE(lyric->GetExtend());
  // Three fields change but listeners hear of it once, so none of them sees text that still has a
  // hyphen or an extender.
  EXPECT_EQ(ChangesOf(lyric.get()), 1u);
  EXPECT_FALSE(lyric->HasHyphen());

  // The constructor does not tidy up the way SetKind does: a lyric built as text keeps its
  // syllabic and extend. The hyphen and the trailing space are suppressed by looking at the kind,
  // not by relying on the other fields being cleared.
  const auto fromFile = AddLyric(960, 10, "la", Syllabic::Middle, true, LyricKind::Text);
  m_recorder.Clear();
  fromFile->SetKind(LyricKind::Text);
  EXPECT_EQ(fromFile->GetSyllabic(), Syllabic::Middle) << "an unchanged kind changes nothing";
  EXPECT_EQ(ChangesOf(fromFile.get()), 0u);
  EXPECT_EQ(fromFile->GetTrailingSpace(), 0);
  EXPECT_FALSE(fromFile->HasHyphen());
}

TEST_F(LyricImplTest, TheTextRectangleFollowsTheAlignmentAndTheMeasuredFont) {
  m_measurer.SetTextSize("abc", {7, 20});
  const auto lyric = AddLyric(0, 10, "abc");
  lyric->SetXAdjust(3);
  // Left alignment starts at xAdjust: 3 to 3 + 7 = 10.
  EXPECT_EQ(lyric->GetTextRect(), (geom::Rect<int>{3, -15, 10, 5}));
  lyric->SetAlignment(TextAlignment::Centred);
  // Half of 7 is 3 in whole numbers, so the box starts at 3 - 3 = 0 and ends at 7.
  EXPECT_EQ(lyric->GetTextRect(), (geom::Rect<int>{0, -15, 7, 5}));
  EXPECT_EQ(lyric->GetTextLeft(), 0);
  lyric->SetAlignment(TextAlignment::Right);
  // Right alignment ends at xAdjust: 3 - 7 = -4 to 3.
  EXPECT_EQ(lyric->GetTextRect(), (geom::Rect<int>{-4, -15, 3, 5}));
  lyric->SetAlignment(TextAlignment{9});
  EXPECT_EQ(lyric->GetTextRect().left, 3) << "other values stand as left";

  const FakeTextMeasurer::Request& request = m_measurer.Requests().front();
  EXPECT_EQ(request.text, "abc");
  EXPECT_EQ(request.font.face, "Liberation Sans");
  // The height from the description goes through the height converter before it reaches the
  // measurer; the raw -12 is not what is measured with.
  EXPECT_EQ(request.font.size, static_cast<float>(FontUtils::GetHeightConverter()(-12)));
  EXPECT_EQ(request.font.sizeUnit, 1);
}

TEST_F(LyricImplTest, TrailingSpaceLeavesRoomForTheHyphenAndTheExtender) {
  m_measurer.SetTextSize("-", {5, 20});
  m_measurer.SetTextSize("la", {20, 20});
  // A hyphen after a begin or middle syllable takes its own width plus 4, so 5 + 4 = 9, and an
  // extender takes 20. Both together give 29, and text of the staff kind gets neither.
  const struct {
    Syllabic syllabic;
    bool extend;
    LyricKind kind;
    int space;
  } cases[] = {
      {Syllabic::Middle, false, LyricKind::Lyric, 9},  {Syllabic::Begin, false, LyricKind::Lyric, 9},
      {Syllabic::Middle, true, LyricKind::Lyric, 29},  {Syllabic::Single, true, LyricKind::Lyric, 20},
      {Syllabic::End, true, LyricKind::Lyric, 20},     {Syllabic::End, false, LyricKind::Lyric, 0},
      {Syllabic::Middle, true, LyricKind::Text, 0},
  };
  for (const auto& c : cases) {
    const auto lyric = AddLyric(0, 10, "la", c.syllabic, c.extend, c.kind);
    EXPECT_EQ(lyric->GetTrailingSpace(), c.space) << static_cast<int>(c.syllabic) << c.extend;
    // The text rectangle includes the trailing space: the 20 of the text itself plus the space,
    // for example 49 with hyphen and extender.
    EXPECT_EQ(lyric->GetTextRect().right, 20 + c.space);
  }
  const auto lyric = AddLyric(0, 10);
  EXPECT_EQ(lyric->GetHyphenWidth(), 5);
  // The first verse gets no number, so no width is kept for it. From the second on it is the width
  // of the digits plus 4.
  EXPECT_EQ(lyric->GetVerseNumberWidth(1), 0);
  EXPECT_EQ(lyric->GetVerseNumberWidth(2), 10 + 4);
  EXPECT_EQ(lyric->GetVerseNumberWidth(12), 20 + 4);
}

TEST_F(LyricImplTest, WithoutAContextNothingIsMeasured) {
  const auto lyric = std::make_shared<Lyric>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                             m_stave, 0, 10, 0, "la", SharedFont(m_font), TextAlignment::Left,
                                             Syllabic::Middle, true, LyricKind::Lyric, 0);
  // The measurer is reached through the context, so without one the rectangle is empty even though
  // this syllable would have a hyphen and an extender.
  EXPECT_EQ(lyric->GetTextRect(), (geom::Rect<int>{}));
  EXPECT_EQ(lyric->GetExtents(), (geom::Rect<int>{}));
  EXPECT_EQ(lyric->GetVerseNumberWidth(3), 0);
}

TEST_F(LyricImplTest, PropertiesNameTheTextValues) {
  const auto lyric = AddLyric(0, 10, "&t la", Syllabic::Single, true);
  lyric->SetAlignment(TextAlignment{5});
  // A kind other than text leaves the syllabic and extend alone, which is why extend still reads 1
  // below.
  lyric->SetKind(LyricKind{7});
  const PropertyMap properties = lyric->GetProperties();
  // The 18 common entries plus text, font, alignment, syllabic, extend and kind. The extend count
  // is left out of the list, as the last line pins down.
  EXPECT_EQ(properties.size(), 24u);
  EXPECT_EQ(properties.at("text"), "&t la");
  EXPECT_EQ(properties.at("font"), "Liberation Sans");
  EXPECT_EQ(properties.at("alignment"), "Right");
  EXPECT_EQ(properties.at("syllabic"), "single");
  EXPECT_EQ(properties.at("extend"), "1");
  EXPECT_EQ(properties.at("kind"), "lyric");
  EXPECT_EQ(properties.at("objectType"), "Lyric");
  EXPECT_EQ(properties.count("extendCount"), 0u);
}

TEST_F(LyricImplTest, TransposingASelectionLeavesTheVerseLine) {
  const auto lyric = AddLyric(480, 10);
  m_env.song->StartNewOperation("Transpose", 1);
  m_recorder.Clear();
  // For a lyric the pitch field holds the verse line, so the call used when transposing must do
  // nothing, or the words would jump to another verse. SetPitch stays the way to move them on
  // purpose.
  lyric->SetPitchAndAccidental(13, Accidental::Sharp);
  EXPECT_EQ(lyric->GetPitch(), 10);
  EXPECT_EQ(lyric->GetAccidental().accidental, Accidental::None);
  EXPECT_EQ(ChangesOf(lyric.get()), 0u);
  lyric->SetPitch(6);
  EXPECT_EQ(lyric->GetPitch(), 6) << "the verse line itself can still be changed";
}

}  // namespace
}  // namespace qv
