/*
 * Checks a census of a song's object lists that logs one summary line of counters, plus error
 * lines for damaged entries, and that runs if an environment variable exists. The tests set or
 * unset that variable with ScopedEnv, call CensusLists directly or through a whole run, and
 * compare what LogCapture recorded. The census remembers its first look at the variable, so that
 * answer is shared state: the fixture drops it around each test. Damaged entries go in through
 * File and must come out again through TakeOutFiled before the song itself uses the lists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/autolayout/census.h"
#include "tests/qvcleancore/autolayout/autolayout_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"

namespace qv::test {
namespace {

using spdlog::level::err;
using spdlog::level::info;

constexpr const char* kCensusSwitch = "QV_AUTOLAYOUT_CENSUS";

class CensusTest : public AutoLayoutFixture {
 protected:
  // The remembered switch outlives a single test, so it is dropped on both sides: an answer kept
  // from an earlier test would decide whether this one logs.
  CensusTest() { ForgetCensusSwitch(); }
  ~CensusTest() override { ForgetCensusSwitch(); }

  // The summary a census of this song logs with the given counters.
  std::string Summary(const std::string& counters, const std::string& label) {
    // The sizes are read at the moment of the call, so a test with filed entries has to build its
    // summary before TakeOutFiled; afterwards the counts would be lower than those the census
    // logged.
    const ISong& song = *m_env.song;
    return "autolayout census: notes " + std::to_string(song.GetNoteList().size()) + ", extras " +
           std::to_string(song.GetExtrasList().size()) + ", keysigs " + std::to_string(song.GetKeySigList().size()) +
           ", globals " + std::to_string(song.GetGlobalsList().size()) + ", " + counters + " (" + label + ")";
  }

  // Entries put straight into a list, taken out again when the test ends so
  // the song never walks them.
  ObjectList::iterator File(ObjectList& list, std::uint64_t key, std::shared_ptr<IPersistable> object) {
    // The list takes equal keys: filing a note again under its own hashValue() adds a second node,
    // which the duplicate case depends on.
    const auto entry = list.emplace(key, std::move(object));
    m_filed.push_back({&list, entry});
    return entry;
  }
  // Erases by iterator, because erasing by key would also take out the song's own entry under an
  // equal key. Tests call it ahead of their first ASSERT, which returns at once on failure and
  // would leave the entries in the song.
  void TakeOutFiled() {
    for (auto it = m_filed.rbegin(); it != m_filed.rend(); ++it) it->first->erase(it->second);
    m_filed.clear();
  }

  std::vector<std::pair<ObjectList*, ObjectList::iterator>> m_filed;
};

TEST_F(CensusTest, RunsWhenTheVariableExistsEvenEmptyAndIsSilentWithout) {
  AddNote(0, 35, kCrotchet);
  {
    ScopedEnv unset(kCensusSwitch, std::nullopt);
    LogCapture log;
    CensusLists(*m_env.song, "at the start of the run");
    EXPECT_EQ(log.Count(), 0u);
  }
  // Without this the "off" answer from the block above would still hold, and the census below
  // would log nothing.
  ForgetCensusSwitch();
  ScopedEnv empty(kCensusSwitch, std::string());
  LogCapture log;
  CensusLists(*m_env.song, "at the start of the run");
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, info);
  EXPECT_EQ(records[0].message, Summary("dead 0, empty 0, stale 0, duplicate 0, unowned 0", "at the start of the run"));
}

TEST_F(CensusTest, TheSwitchIsLookedUpOnceAndKept) {
  ScopedEnv on(kCensusSwitch, "1");
  CensusLists(*m_env.song, "first");
  // The variable is gone but the first answer stays in force, so the second census still logs. The
  // capture starts after the first one, hence a count of 1.
  ScopedEnv::Set(kCensusSwitch, std::nullopt);
  LogCapture log;
  CensusLists(*m_env.song, "second");
  EXPECT_EQ(log.Count(), 1u);
}

TEST_F(CensusTest, CountsAndLogsEachKindOfDamagedEntry) {
  ScopedEnv on(kCensusSwitch, "");
  const auto note = AddNote(0, 35, kCrotchet);
  const auto other = AddNote(480, 36, kCrotchet);
  ObjectList& notes = m_env.song->GetNoteList();
  ObjectList& extras = m_env.song->GetExtrasList();
  // Key 12 below borrows this int's ownership while pointing at 0x10001, so releasing the entry
  // never touches that address. This variable and the list entry are the two owners behind
  // "use_count is 2".
  const auto owner = std::make_shared<int>(0);
  File(notes, 11, nullptr);
  // Filed again in the same list (a duplicate) and in another (not one).
  File(notes, note->hashValue(), note);
  File(extras, other->hashValue(), other);
  // Under a key that does not match it any more.
  const auto moved = MakeNote(960, 37, kCrotchet);
  File(notes, 5, moved);
  // A pointer that is no address, owned and not.
  File(extras, 12, std::shared_ptr<IPersistable>(owner, reinterpret_cast<IPersistable*>(0x10001)));
  // Sharing ownership with an empty shared_ptr gives a pointer that is not null yet has a
  // use_count of 0. This entry therefore counts twice, as dead and as unowned.
  File(extras, 13, std::shared_ptr<IPersistable>(std::shared_ptr<void>(), reinterpret_cast<IPersistable*>(0x20001)));
  // Owning nothing, but otherwise sound: only unowned.
  File(notes, other->hashValue() + 1, std::shared_ptr<IPersistable>(std::shared_ptr<void>(), MakeNote(0, 40, 1).get()));

  LogCapture log;
  CensusLists(*m_env.song, "before the selection scan");
  const std::string summary = Summary("dead 2, empty 1, stale 1, duplicate 1, unowned 2", "before the selection scan");
  TakeOutFiled();

  EXPECT_TRUE(log.Contains(info, summary)) << summary;
  const auto dead = log.Find(err, "holds an object that cannot be walked");
  ASSERT_EQ(dead.size(), 2u);
  EXPECT_EQ(dead[0].message,
            "autolayout census: extras holds an object that cannot be walked - key 12, at 0x10001: the object "
            "address itself is not an address; its node's use_count is 2 (before the selection scan)");
  EXPECT_EQ(dead[1].message,
            "autolayout census: extras holds an object that cannot be walked - key 13, at 0x20001: the object "
            "address itself is not an address; its node's use_count is 0 (before the selection scan)");
  const auto stale = log.Find(err, "under a key that no longer matches it");
  ASSERT_EQ(stale.size(), 1u);
  // A match at position 0 makes this a prefix test; the address after "0x" differs from run to run
  // and is left open.
  EXPECT_EQ(stale[0].message.rfind("autolayout census: notes holds an object under a key that no longer matches it - "
                                   "node key 5, its hashValue() " +
                                       std::to_string(moved->hashValue()) + ", at 0x",
                                   0),
            0u)
      << stale[0].message;
  const auto duplicate = log.Find(err, "holds the same object at more than one node");
  ASSERT_EQ(duplicate.size(), 1u);
  EXPECT_NE(duplicate[0].message.find("autolayout census: notes holds"), std::string::npos);
  EXPECT_EQ(log.Find(err, "holds a node whose own shared_ptr has no owners").size(), 2u);
}

TEST_F(CensusTest, LogsAtMostFiveOfAKindButCountsThemAll) {
  ScopedEnv on(kCensusSwitch, "");
  std::vector<std::shared_ptr<Note>> moved;
  for (int i = 0; i < 7; ++i) {
    // Each note is filed under its loop index, 0 to 6, instead of its hashValue(), so all seven
    // count as stale while only five get an error line.
    moved.push_back(MakeNote(480 * (i + 1), 35, kCrotchet));
    File(m_env.song->GetNoteList(), i, moved.back());
  }
  LogCapture log;
  CensusLists(*m_env.song, "at the start of the run");
  const std::string summary = Summary("dead 0, empty 0, stale 7, duplicate 0, unowned 0", "at the start of the run");
  TakeOutFiled();
  EXPECT_EQ(log.Find(err, "under a key that no longer matches it").size(), 5u);
  EXPECT_TRUE(log.Contains(info, summary)) << summary;
}

TEST_F(CensusTest, ARunTakesOneCensusAtTheStartAndOneBeforeEachSelectionRebuild) {
  ScopedEnv on(kCensusSwitch, "");
  AddNote(0, 35, kCrotchet);
  SelectAllNotes();
  m_args = NoSteps();
  m_args.visualQuantise = m_args.autoSplit = m_args.autoBeam = true;
  LogCapture log;
  MakeRun()->Execute();
  // Asking for the info level keeps out the error lines for single entries, which can begin with
  // the same words. Four summaries are one from the start and three from selection scans.
  const auto lines = log.Find(info, "autolayout census: notes ");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].message.find("(at the start of the run)"), std::string::npos);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].message.find("(before the selection scan)"), std::string::npos);
  }
}

}  // namespace
}  // namespace qv::test
