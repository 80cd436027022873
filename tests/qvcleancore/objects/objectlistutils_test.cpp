/*
 * Checks two helpers for score objects. ObjectCreator builds a stave with its clef and key
 * signature, tied to each other and to the song, but leaves the song's lists as they were.
 * TextUtils scans a mixed list of objects for the highest page number among its texts.
 */
#include "qvcleancore/objects/objectlistutils.h"

#include <gtest/gtest.h>

#include "qvcleancore/objects/text.h"
#include "qvcleancore/song/stave.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

TEST(ObjectCreator, ANewStaveBeginsWithItsClefAndACMajorKeyAndNothingIsFiled) {
  test::TestSongEnvironment env;
  const ObjectCreator creator{nullptr, env.song, &env.notifier, &env.undoManager};
  // Counted before the call, because the environment's song may already hold staves.
  const std::size_t staves = env.song->GetStaves().size();
  const NewStaveObjects objects =
      creator.CreateStave(ClefType::Bass, 12, 14, "stave 3", false, false, 1, 3, true, true, false, false);

  ASSERT_NE(objects.stave, nullptr);
  EXPECT_EQ(objects.stave->GetStaveName(), "stave 3");
  ASSERT_NE(objects.clef, nullptr);
  EXPECT_EQ(objects.clef->GetClef(), ClefType::Bass);
  EXPECT_EQ(objects.clef->GetScalePercent(), 100);
  EXPECT_EQ(objects.clef->GetTick(), 0);
  EXPECT_EQ(objects.clef->GetStave(), objects.stave);
  EXPECT_EQ(objects.clef->hashValue(), 299u);
  ASSERT_NE(objects.keySig, nullptr);
  EXPECT_EQ(objects.keySig->GetKeySigDetails(), KeySigDetails(KeySigType::CMajor, KeySigMode::Major));
  EXPECT_EQ(objects.keySig->GetTick(), 0);
  EXPECT_EQ(objects.keySig->GetPlayTickOffset(), 0);
  EXPECT_EQ(objects.keySig->GetStave(), objects.stave);
  EXPECT_EQ(objects.keySig->GetSong().lock(), env.song);

  // The caller receives the new objects unfiled: the stave count and the key list have not
  // changed, and both ids are still 0.
  EXPECT_EQ(env.song->GetStaves().size(), staves);
  EXPECT_TRUE(env.song->GetKeySigList().empty());
  EXPECT_EQ(objects.clef->GetId(), 0u);
  EXPECT_EQ(objects.keySig->GetId(), 0u);
}

TEST(TextUtils, TheHighestPageOfTheFreeTextsCountsOnlyWhenItIsAPage) {
  test::TestSongEnvironment env;
  // Builds one text for each page number, alike in all else, so that only the page can decide the
  // result.
  const auto texts = [&env](std::vector<int> pages) {
    std::vector<std::shared_ptr<IPersistable>> list;
    for (int onPages : pages) {
      list.push_back(std::make_shared<Text>(nullptr, env.song, &env.notifier, &env.undoManager, nullptr,
                                            geom::Point<int>{0, 0}, onPages, "text", SharedFont(FontDescription{}),
                                            TextAlignment::Left));
    }
    return list;
  };
  EXPECT_EQ(TextUtils::GetMaxOnPages(texts({0, 3, 2})), 3);
  // The search starts from 0, so a negative page never wins and an empty list also gives 0.
  EXPECT_EQ(TextUtils::GetMaxOnPages(texts({0, -1})), 0);
  EXPECT_EQ(TextUtils::GetMaxOnPages(texts({-3, 1})), 1);
  EXPECT_EQ(TextUtils::GetMaxOnPages({}), 0);
  // Anything that is not a text is passed over.
  auto mixed = texts({2});
  mixed.push_back(env.MakeObject(0, 35));
  mixed.push_back(nullptr);
  EXPECT_EQ(TextUtils::GetMaxOnPages(mixed), 2);
}

}  // namespace
}  // namespace qv
