/*
 * Checks how a new song's properties are read from a settings store, how number types map to names
 * and back, and how the end of a song is found. The property tests load TOML text into a Config
 * and read it with SongDefaults::Read, which falls back to a default for a value that is absent or
 * out of range. The end tests fill an ObjectList by hand and pass it to free functions that look
 * for the latest end tick or an end mark. The last test checks that the song combines both
 * answers.
 */
#include "qvcleancore/song/song_properties.h"

#include <gtest/gtest.h>

#include <sstream>

#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/settings/config.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_score_object.h"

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

// Settings that the text leaves out keep their defaults: only the left bar line is switched off,
// so the right one still reads true.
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

// A new song's numbers from a settings file edited by hand: a negative font
// size or a bar number the document cannot hold gives the default, and the
// warning names the key.
TEST(SongPropertiesTest, NumbersOutsideTheirRangeGiveTheDefaultsWithAWarningNamingTheKey) {
  // The capture has to exist before the read, since the warnings looked for at the end are logged
  // while the settings are read.
  test::LogCapture log;
  Config config;
  std::istringstream toml(
      "[Defaults]\nStartBarNumber = 40000\nNumberFromBar = -2\nBarNumberInterval = 0\n"
      "[Display]\nStaveFontSize = -5\nGraceFontSize = []\nStartPageNumber = 2147483648\n");
  // Loading succeeds because the text is valid TOML; the values are turned down one by one when
  // the properties are read. The empty array covers a value of the wrong type, and 2147483648 is
  // one more than a signed 32-bit number holds.
  ASSERT_TRUE(config.Load(toml));
  const SongProperties properties = SongDefaults::Read(config);
  EXPECT_EQ(properties.startBarNumber, 1u);
  EXPECT_EQ(properties.numberFromBar, 1u);
  EXPECT_EQ(properties.barNumberInterval, 1u);
  EXPECT_EQ(properties.staveFontSize, 199u);
  EXPECT_EQ(properties.graceFontSize, 50u);
  EXPECT_EQ(properties.startPageNumber, 1u);
  for (const char* key : {"Defaults.StartBarNumber", "Defaults.NumberFromBar", "Defaults.BarNumberInterval",
                          "Display.StaveFontSize", "Display.GraceFontSize", "Display.StartPageNumber"}) {
    EXPECT_TRUE(log.Contains(spdlog::level::warn, std::string("setting ") + key)) << key;
  }
}

// A name that matches nothing gives 0, the same number as "None", so a caller can't tell the two
// apart. "Every N" and "Firsts" show that neither a space nor a longer word is forgiven.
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
  // A number without a name gives an empty string, above the range as well as below it. The two
  // numberings differ: "All" is 1 for bar numbers but 2 for verse numbers.
  EXPECT_EQ(BarNumberTypeName(7), "");
  EXPECT_EQ(VerseNumberTypeName(2), "All");
  EXPECT_EQ(VerseNumberTypeName(-1), "");
}

class SongEndTest : public ::testing::Test {
 protected:
  // Files the mark only in the list passed in, not in the song, so that a test decides exactly
  // which marks a search sees.
  std::shared_ptr<EndOfSong> Mark(ObjectList& list, Tick tick, bool treatAsEnd, bool treatAsPart, bool justify) {
    auto mark = std::make_shared<EndOfSong>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, tick);
    mark->SetTreatAsEnd(treatAsEnd);
    mark->SetTreatAsPart(treatAsPart);
    mark->SetJustify(justify);
    list.emplace(mark->hashValue(), mark);
    return mark;
  }

  // GoogleTest builds a new fixture for each test, so no song or object carries over from one test
  // to the next.
  test::TestSongEnvironment m_env;
};

TEST_F(SongEndTest, TheLastEndTickIsTheLatestEndOfTheScoreObjectsAndZeroForNone) {
  ObjectList list;
  EXPECT_EQ(GetLastEndTick(list), 0);
  const auto before = m_env.MakeObject(-480);
  list.emplace(before->hashValue(), before);
  EXPECT_EQ(GetLastEndTick(list), 0) << "end ticks below 0 never win";
  // The later tick goes in first, so an answer taken from the object added last would be 480 and
  // fail.
  for (const Tick tick : {960, 480}) {
    const auto object = m_env.MakeObject(tick);
    list.emplace(object->hashValue(), object);
  }
  list.emplace(0u, m_env.song);  // not a score object: skipped
  EXPECT_EQ(GetLastEndTick(list), 960);
}

TEST_F(SongEndTest, TheLastEndTickCountsEveryEntryWhereverTheLatestStands) {
  // Lists shorter and longer than the walk's look-ahead, the latest end
  // first, last and between.
  for (std::size_t size = 1; size <= 20; ++size) {
    // The other ends are ten times their index, at most 190, so 5000 is the latest wherever it is
    // put. The index is also the key, in place of the hash value used elsewhere.
    for (std::size_t latest = 0; latest < size; ++latest) {
      ObjectList list;
      for (std::size_t i = 0; i < size; ++i) {
        list.emplace(i, m_env.MakeObject(i == latest ? 5000 : static_cast<Tick>(10 * i)));
      }
      EXPECT_EQ(GetLastEndTick(list), 5000) << size << " entries, the latest at " << latest;
    }
  }
}

// No end mark gives -1, which can't be confused with a mark at tick 0. The mark at 1920 is later
// than the one at 960 but isn't treated as an end, so 960 stands until the mark at 2880 is added.
TEST_F(SongEndTest, TheEndMarkIsTheLastMarkThatEndsTheSong) {
  ObjectList list;
  EXPECT_EQ(GetEndMarkTick(list), -1);
  Mark(list, 960, true, false, true);
  Mark(list, 1920, false, true, false);
  EXPECT_EQ(GetEndMarkTick(list), 960);
  Mark(list, 2880, true, false, false);
  EXPECT_EQ(GetEndMarkTick(list), 2880);

  ObjectList noEnd;
  Mark(noEnd, 960, false, false, true);
  EXPECT_EQ(GetEndMarkTick(noEnd), -1);
}

TEST_F(SongEndTest, TheMarkAfterATickSkipsAMarkAtThatTick) {
  ObjectList list;
  EXPECT_EQ(FindEndOfSongAfter(list, 0), EndOfSongInfo{});
  Mark(list, 960, true, false, true);
  Mark(list, 1920, false, true, false);
  Mark(list, 2880, false, false, true);
  // In these three results the second value follows the mark's justify flag. The third is true for
  // a mark treated as an end or as a part, and false for the one at 2880, which is neither.
  EXPECT_EQ(FindEndOfSongAfter(list, 0), (EndOfSongInfo{true, true, true, 960}));
  EXPECT_EQ(FindEndOfSongAfter(list, 960), (EndOfSongInfo{true, false, true, 1920}));
  EXPECT_EQ(FindEndOfSongAfter(list, 1920), (EndOfSongInfo{true, true, false, 2880}));
  EXPECT_EQ(FindEndOfSongAfter(list, 2880), EndOfSongInfo{});
}

TEST_F(SongEndTest, TheSongsEndIsTheLaterOfItsNotesAndItsEndMark) {
  Song& song = *m_env.song;
  EXPECT_EQ(song.GetEndTick(), 0);
  m_env.AddObject(960);
  EXPECT_EQ(song.GetEndTick(), 960);
  // This mark keeps the flags its constructor gives it, and they are enough for it to count as an
  // end. The later of 960 and 3840 wins, while the highest note tick still ignores the mark.
  song.AddToList(std::make_shared<EndOfSong>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 3840));
  EXPECT_EQ(song.GetEndTick(), 3840);
  EXPECT_EQ(song.GetHighestNoteTick(), 960);
}

}  // namespace
}  // namespace qv
