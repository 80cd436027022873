/*
 * Checks free texts, which sit at a point on the page instead of on a stave and are chosen for
 * pages by their onPages value. Their stored text may hold field codes, an ampersand and one
 * character, which are expanded from the context and the song when the text is measured. Expansion
 * is a single pass over the stored text with a limit of 256 bytes, and the stored text itself
 * keeps its codes. The helper files each text in the song, so the checks that drop the song must
 * detach the text first.
 */
#include "qvcleancore/objects/text.h"

#include <gtest/gtest.h>

#include "qvcleancore/song/song_properties.h"
#include "tests/qvcleancore/objects/texts_fixture.h"

namespace qv {
namespace {

class TextTest : public test::TextsTest {
 protected:
  std::shared_ptr<Text> AddText(const std::string& text, geom::Point<int> where = {1200, 300}, int onPages = 0) {
    auto object = std::make_shared<Text>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                         where, onPages, text, SharedFont(m_font), TextAlignment::Left);
    m_env.song->AddToList(object);
    return object;
  }
};

TEST_F(TextTest, ATextHasNoStaveTickOrPitchAndLivesInTheTextList) {
  const auto text = AddText("Title");
  EXPECT_EQ(text->GetStave(), nullptr);
  EXPECT_EQ(text->GetTick(), -1);
  EXPECT_EQ(text->GetPitch(), -1);
  // Tick and pitch are both -1, so the key is -200 + 299 = 99, the same for texts without a tick
  // wherever they stand on the page. The key therefore does not tell two texts apart.
  EXPECT_EQ(text->hashValue(), 99u);
  EXPECT_EQ(text->GetListType(), ListType::TextList);
  EXPECT_EQ(text->GetObjectType(), ObjectType::Text);
  EXPECT_EQ(text->GetClassId(), 336);
  EXPECT_EQ(text->GetDisplayObjectType(), DisplayObjectType::Text);
  EXPECT_EQ(text->GetCategory(), 0);
  EXPECT_TRUE(text->IsText());
  EXPECT_EQ(text->GetWhereX(), std::optional<std::int32_t>(1200));
  EXPECT_EQ(text->GetWhereY(), std::optional<std::int32_t>(300));
  EXPECT_EQ(text->GetLineNumber(), 1) << "no stave: no verse line";
}

TEST_F(TextTest, PropertiesAddWhereAndOnPages) {
  const auto text = AddText("&t", {1200, 300}, -3);
  const PropertyMap properties = text->GetProperties();
  // The 24 entries a lyric also has, plus where and onPages.
  EXPECT_EQ(properties.size(), 26u);
  EXPECT_EQ(properties.at("where"), "(1200, 300)");
  EXPECT_EQ(properties.at("onPages"), "-3");
  EXPECT_EQ(properties.at("text"), "&t") << "codes stay unexpanded";
  EXPECT_EQ(properties.at("objectType"), "Text");
  EXPECT_EQ(properties.at("stave"), "<unknown>");
}

TEST_F(TextTest, FieldCodesAreReplacedFromTheContext) {
  m_context.songTitle = "Song";
  m_context.composer = "Writer";
  m_context.copyright = "(c) 2026";
  m_context.userString1 = "one";
  m_context.userString2 = "two";
  m_context.userString3 = "three";
  m_context.songFileName = "song.qvs";
  m_context.currentPage = 2;
  m_env.song->GetSongProperties()->startPageNumber = 5;
  const auto text = AddText("");
  const struct {
    const char* input;
    const char* expanded;
  } cases[] = {
      {"&t by &C", "Song by Writer"},
      {"&T &c", "Song Writer"},
      {"&1/&2/&3", "one/two/three"},
      {"&y &Y", "(c) 2026 (c) 2026"},
      {"&f", "song.qvs"},
      {"&F", "song.qvs"},
      {"page &p of &P", "page 6 of 6"},
      {"&&t", "&Song"},
      {"&x & &", "&x & &"},
      {"&", "&"},
      {"&tt", "Songt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text->ExpandFieldCodes(c.input), c.expanded) << c.input;
  }
}

TEST_F(TextTest, InsertedValuesAreNeverExpandedAgain) {
  m_context.songTitle = "Title &c";
  m_context.composer = "Composer &t";
  const auto text = AddText("");
  EXPECT_EQ(text->ExpandFieldCodes("&t"), "Title &c");
  EXPECT_EQ(text->ExpandFieldCodes("&c"), "Composer &t");
  m_context.songTitle = "&t&t";
  // The title is itself made of codes, yet it appears as it is: inserted text is written to the
  // result and not scanned again.
  EXPECT_EQ(text->ExpandFieldCodes("&t|&t"), "&t&t|&t&t");
}

TEST_F(TextTest, UserStringsThatNameEachOtherStayShortAndQuick) {
  // Each string doubles the next: expanded again and again this would grow
  // to 2^13 copies per code and take seconds on every draw.
  m_context.userString1 = std::string(8, ' ') + "&2&2&2&2";
  m_context.userString2 = "&3&3&3&3&t&t&t&t";
  m_context.userString3 = "&t&t&t&t&c&c&c&c";
  m_context.songTitle = "&c&c&c&c&p&p&p&p";
  m_context.composer = "&1&1&1&1&1&1&1&1";
  const auto text = AddText("");
  const std::string input = [] {
    std::string codes;
    for (int i = 0; i < 5000; ++i) {
      codes += "&1";
    }
    return codes;
  }();
  const std::string expanded = text->ExpandFieldCodes(input);
  // One pass would give 5000 copies of the 16-byte string, 80000 bytes; the limit leaves 256,
  // which is 16 whole copies.
  EXPECT_EQ(expanded.size(), 256u);
  EXPECT_EQ(expanded.substr(0, 16), std::string(8, ' ') + "&2&2&2&2");
}

TEST_F(TextTest, WithoutASongThePageNumberIsTheCurrentPage) {
  m_context.currentPage = 2;
  m_env.song->GetSongProperties()->startPageNumber = 5;
  const auto text = AddText("");
  EXPECT_EQ(text->ExpandFieldCodes("&p"), "6");
  // Without a song there is no start number to add, so the page falls back from 2 + 5 - 1 = 6 to
  // the plain 2.
  m_env.song->DetachFromList(text, ShouldDelete::Delete);
  m_env.song.reset();
  EXPECT_EQ(text->ExpandFieldCodes("&p"), "2");
}

TEST_F(TextTest, TheExpansionIsCutTo256BytesAtACharacterBoundary) {
  const auto text = AddText("");
  const std::string plain(300, 'a');
  EXPECT_EQ(text->ExpandFieldCodes(plain), plain.substr(0, 256));
  // A two-byte character across bytes 255 and 256 goes whole.
  const std::string straddling = std::string(255, 'a') + "\xC3\xA9" + "tail";
  // The first 255 bytes fit but the character needs two more, so it is dropped whole. Cutting at
  // 256 would leave half a character and invalid UTF-8.
  EXPECT_EQ(text->ExpandFieldCodes(straddling), std::string(255, 'a'));
  const std::string fitting = std::string(254, 'a') + "\xC3\xA9" + "tail";
  // Here the character ends exactly at byte 256 and is kept; only the tail goes.
  EXPECT_EQ(text->ExpandFieldCodes(fitting), std::string(254, 'a') + "\xC3\xA9");
}

TEST_F(TextTest, AFileNameIsInsertedAsUtf8) {
  // The name is held as a path, whose native encoding differs between platforms, so the result is
  // compared byte by byte in UTF-8. The directory part stays in.
  m_context.songFileName = std::filesystem::path(u8"Lieder/K\u00f6nig \u266b.qvs");
  const auto text = AddText("");
  EXPECT_EQ(text->ExpandFieldCodes("&f"), "Lieder/K\xC3\xB6nig \xE2\x99\xAB.qvs");
}

TEST_F(TextTest, TheExpandedTextIsMeasuredAndGrownByALineGap) {
  m_context.songTitle = "Song";
  m_measurer.SetTextSize("Song", {40, 20});
  const auto text = AddText("&t");
  text->SetAlignment(TextAlignment::Centred);
  // Centred at 0, the width of 40 runs from -20 to 20. The extents below add 8 on each of the four
  // sides.
  EXPECT_EQ(text->GetExpandedTextRect(), (geom::Rect<int>{-20, -15, 20, 5}));
  EXPECT_EQ(text->GetExtents(), (geom::Rect<int>{-28, -23, 28, 13}));
  EXPECT_EQ(text->GetTextRect().right - text->GetTextRect().left, 20) << "the stored text measures unexpanded";
}

TEST_F(TextTest, OnPagesSelectsThePages) {
  // Zero means every page and a positive number that page alone. -1 stands for odd pages, -2 for
  // even ones and -3 for all but the first, while -4 shows nowhere. In the last row an x of -1
  // hides the text although onPages is 0.
  const struct {
    int onPages;
    geom::Point<int> where;
    std::vector<int> shownOn;
  } cases[] = {
      {0, {0, 0}, {1, 2, 3, 4}},       {3, {10, 10}, {3}},     {-1, {10, 10}, {1, 3}},
      {-2, {10, 10}, {2, 4}},          {-3, {10, 10}, {2, 3, 4}}, {-4, {10, 10}, {}},
      {0, {-1, 100}, {}},
  };
  for (const auto& c : cases) {
    const auto text = AddText("x", c.where, c.onPages);
    std::vector<int> shownOn;
    for (int page = 1; page <= 4; ++page) {
      if (text->IsShownOnPage(page)) {
        shownOn.push_back(page);
      }
    }
    EXPECT_EQ(shownOn, c.shownOn) << c.onPages;
  }
}

TEST_F(TextTest, SettersKeepTheChangeProtocol) {
  // These arguments must agree with the first setter of each case below, which sets the value the
  // text already has.
  const auto text = AddText("Title", {1200, 300}, 0);
  using Case = SetterCase<Text>;
  const auto where = [](const Text& t) { return t.GetProperties().at("where"); };
  ExpectChangeProtocol<Text>(
      *text, {
                 Case{"Where", [](auto& t) { t.SetWhere({1200, 300}); }, [](auto& t) { t.SetWhere({1200, 301}); },
                      [](auto& t) { t.SetWhere({5, 301}); }, where},
                 Case{"OnPages", [](auto& t) { t.SetOnPages(0); }, [](auto& t) { t.SetOnPages(-3); },
                      [](auto& t) { t.SetOnPages(-77); }, [](const auto& t) { return std::to_string(t.GetOnPages()); }},
                 Case{"Text", [](auto& t) { t.SetText("Title"); }, [](auto& t) { t.SetText("&t"); },
                      [](auto& t) { t.SetText("Other"); }, [](const auto& t) { return t.GetText(); }},
             });
}

TEST_F(TextTest, CopyFromAnotherClassThrowsBeforeChangingAnything) {
  const auto text = AddText("Title");
  const auto lyric = AddLyric(0, 10, "la");
  // The whole map is compared, not one field, because a lyric has the same text entries: a copy
  // that began before the class was checked would show up here.
  const PropertyMap before = text->GetProperties();
  EXPECT_THROW(text->CopyFrom(static_cast<const IPersistable&>(*lyric)), std::bad_cast);
  EXPECT_EQ(text->GetProperties(), before);
}

}  // namespace
}  // namespace qv
