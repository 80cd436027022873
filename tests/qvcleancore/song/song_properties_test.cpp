#include "qvcleancore/song/song_properties.h"

#include <gtest/gtest.h>

#include <sstream>

#include "qvcleancore/settings/config.h"

namespace qv {
namespace {

TEST(SongPropertiesTest, AnEmptySettingsStoreGivesTheDefaults) {
  Config config;
  const SongProperties properties = SongDefaults::Read(config);
  EXPECT_EQ(properties.startBarNumber, 1u);
  EXPECT_EQ(properties.numberFromBar, 1u);
  EXPECT_EQ(properties.barNumberType, 1) << "the default \"all\" names All";
  EXPECT_EQ(properties.barNumberInterval, 1u);
  EXPECT_EQ(properties.customBarNumbers, "");
  EXPECT_EQ(properties.verseNumberType, 1);
  EXPECT_TRUE(properties.showLeftBarLine);
  EXPECT_TRUE(properties.showRightBarLine);
  EXPECT_EQ(properties.staveFontSize, 199u);
  EXPECT_EQ(properties.graceFontSize, 50u);
  EXPECT_EQ(properties.startPageNumber, 1u);
}

TEST(SongPropertiesTest, StoredSettingsAreRead) {
  Config config;
  std::istringstream toml(
      "[Defaults]\nStartBarNumber = 3\nCustomBarNumbers = \"1-4\"\nAlwaysShowLeftBarLine = false\n"
      "[Display]\nGraceFontSize = 70\nStartPageNumber = 2\n");
  ASSERT_TRUE(config.Load(toml));
  const SongProperties properties = SongDefaults::Read(config);
  EXPECT_EQ(properties.startBarNumber, 3u);
  EXPECT_EQ(properties.customBarNumbers, "1-4");
  EXPECT_FALSE(properties.showLeftBarLine);
  EXPECT_TRUE(properties.showRightBarLine);
  EXPECT_EQ(properties.graceFontSize, 70u);
  EXPECT_EQ(properties.startPageNumber, 2u);
}

TEST(SongPropertiesTest, BarNumberTypeNamesAreComparedWholeWithoutRegardToCase) {
  const struct {
    const char* name;
    int type;
  } cases[] = {{"None", 0},   {"All", 1},    {"all", 1},     {"First", 2}, {"EveryN", 3},
               {"EVERYN", 3}, {"Custom", 4}, {"Every N", 0}, {"", 0},      {"Firsts", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(BarNumberTypeFromName(c.name), c.type) << c.name;
  }
  EXPECT_EQ(BarNumberTypeName(3), "EveryN");
  EXPECT_EQ(BarNumberTypeName(7), "");
  EXPECT_EQ(VerseNumberTypeName(2), "All");
  EXPECT_EQ(VerseNumberTypeName(-1), "");
}

}  // namespace
}  // namespace qv
