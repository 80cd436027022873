/*
 * Checks the program's string table along two routes: LoadResourceString called directly, and
 * ResourceInterface reading through the loader that the platform services install. The direct
 * tests compare sample texts, try numbers without a text, count the whole table and check how long
 * and accented texts come back. One test goes past both routes and asks Windows in which languages
 * the string blocks are stored. The fixture at the end swaps a loader shared by the whole process,
 * so it puts the previous one back afterwards.
 */
#include "qvwin32/resourcestring.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/resources/resourceinterface.h"

namespace {

using qv::LoadResourceString;

// Numbers of the texts that only the test executable carries.
constexpr int kLongTestText = 30000;
constexpr int kAccentedTestText = 30001;

struct Entry {
  int id;
  const char* text;
};

// A few texts from each end and the middle of every group of the table,
// with the ones that hold quotes, tabs, line breaks, percent signs, leading
// and trailing blanks and odd spellings.
const Entry kEntries[] = {
    {1, "DUZ (*.DUZ)|*.duz|MIDI Files (*.MID)|*.mid|Json Files (*.QVJSON)|*.qvjson|All Files (*.*)|*.*|"},
    {2, "DUZ (*.DUZ)|*.duz|MIDI Files (*.MID)|*.mid|All Files (*.*)|*.*|"},
    {3, "duz"},
    {4, "Quillotone Solivane 5"},
    {33, "Display matrix for all guitar tabs"},
    {54, "Zoom in. Click on score to zoom in, drag rectangle to zoom window."},
    {66, "Change ruler divisions to match note length"},
    {103, "testdlg"},
    {109, "TESTDLG"},
    {200, "Error"},
    {224, "({}) unknown meta event 0x{:X}"},
    {227,
     "The recorder was previously not closed.\nThe system may become unstable.\nPlease exit the program and restart "
     "Windows."},
    {280, "Note cannot be triplitised to itself."},
    {310, "{} has been changed. Save file now ?"},
    {332, "New stave \"{}\" created."},
    {341, "Track \"{}\" set current."},
    {379, "&Undo {}\tCtrl+Z"},
    {391, "Delete Region"},
    {426, "invalid patch file"},
    {435,
     "Some output devices are set to MIDI Mapper and some are set directly to a device. This may cause a conflict "
     "when recording music.\nContinue ?"},
    {453, "Quillotone Solivane 5"},
    {484, "syx"},
    {3614, "Display layout marks"},
    {3622, "Interval for bar numbering"},
    {3654, "Also repeat the verse number at the start of every system"},
    {25000, "Treble Clef"},
    {25051, "Pianississimo (ppp)"},
    {25100, "The log folder could not be opened.\n\nIt is at:\n{}"},
    {25102,
     "What the last click on the page took. When several objects are under it, click again at the same point to "
     "step to the next."},
    {32450, "Shell failure"},
    {32590, " on "},
    {32591, "'%s' not printed. %s."},
    {32697, "Dialog initialization failed due to malformed DLGINIT resource in window %s"},
    {32732, "Invalid DIB handle %X"},
    {32756, "Ordinal %d not found in module "},
    {32767, "Unknown exception"},
};

TEST(LoadResourceStringTest, ReadsTheProgramsTextsExactly) {
  for (const Entry& entry : kEntries) {
    // The number goes into the message because the text alone does not identify an entry: 4 and
    // 453 hold the same one.
    EXPECT_EQ(LoadResourceString(entry.id), entry.text) << "text " << entry.id;
  }
}

TEST(LoadResourceStringTest, NumbersWithoutATextGiveEmptyText) {
  // Most of these are empty slots in blocks that do exist: 383 is the last slot of the block 368
  // to 383, which also holds text 379. 65536 + 4 would turn into 4, which has a text, if the
  // number were cut to sixteen bits.
  for (const int id : {0, 67, 102, 327, 383, 485, 3613, 24999, 32449, 32768, 65535, 65536 + 4, -1}) {
    EXPECT_EQ(LoadResourceString(id), "") << "text " << id;
  }
}

TEST(LoadResourceStringTest, TheTableHasItsFourHundredAndFortyFourTexts) {
  // A whole block of sixteen lost to a wrong language or a bad escape shows
  // up here as a smaller count.
  int count = 0;
  for (int id = 1; id <= 32767; ++id) {
    // The two test texts lie inside the range and would raise the count to 446.
    if (id != kLongTestText && id != kAccentedTestText && !LoadResourceString(id).empty()) {
      ++count;
    }
  }
  EXPECT_EQ(count, 444);
}

// The languages the string block holding a text is stored in.
std::vector<WORD> BlockLanguages(int id) {
  // Windows stores string resources in blocks of sixteen, numbered from 1, so the block is the
  // text's number divided by 16, plus 1. Text 453 gives 28 + 1 = 29, the block of 448 to 463.
  std::vector<WORD> languages;
  ::EnumResourceLanguagesA(
      ::GetModuleHandleA(nullptr), RT_STRING, MAKEINTRESOURCEA((id >> 4) + 1),
      [](HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) -> BOOL {
        // The lambda captures nothing, as it must convert to a plain callback pointer; the vector
        // travels through the LONG_PTR argument instead.
        reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
        // TRUE keeps the enumeration going, so a block stored in two languages gives two entries
        // and fails the comparison with a one-entry list.
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

TEST(LoadResourceStringTest, TextsUpTo32449AreEnglishAndTheRestLanguageNeutral) {
  const std::vector<WORD> english = {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
  const std::vector<WORD> neutral = {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)};
  for (const int id : {1, 453, 3654, 25102}) {
    EXPECT_EQ(BlockLanguages(id), english) << id;
  }
  for (const int id : {32450, 32590, 32767}) {
    EXPECT_EQ(BlockLanguages(id), neutral) << id;
  }
}

TEST(LoadResourceStringTest, ALongTextIsCutAfter1023Characters) {
  std::string expected;
  while (expected.size() < 1100) {
    expected += "0123456789";
  }
  // 1023 characters are 102 runs of ten digits and then "012", so a cut one place off would show
  // as a missing 2 or an extra 3.
  expected.resize(1023);
  EXPECT_EQ(LoadResourceString(kLongTestText), expected);
}

TEST(LoadResourceStringTest, TextOutsideAsciiComesBackAsUtf8) {
  if (::GetACP() != 1252 && ::GetACP() != CP_UTF8) {
    GTEST_SKIP() << "the ANSI code page " << ::GetACP() << " has no e with accents";
  }
  EXPECT_EQ(LoadResourceString(kAccentedTestText), "Caf\xC3\xA9 cr\xC3\xA8me");
}

class ProgramStringTableTest : public ::testing::Test {
 protected:
  // The member is initialised before the body runs, so the old loader is taken out and kept before
  // the platform's own is installed. The other way round, the empty loader would replace the new
  // one.
  ProgramStringTableTest() : m_previous(qv::SetResourceStringLoader({})) { qv::InstallPlatformResourceServices(); }
  ~ProgramStringTableTest() override { qv::SetResourceStringLoader(std::move(m_previous)); }

 private:
  qv::ResourceStringLoader m_previous;
};

TEST_F(ProgramStringTableTest, ResourceInterfaceReadsTheProgramsTable) {
  const qv::ResourceInterface resources("");
  EXPECT_EQ(resources.GetString(453), "Quillotone Solivane 5");
  EXPECT_EQ(resources.GetString(4), resources.GetString(453));
  EXPECT_EQ(resources.GetString(383), "");
  EXPECT_EQ(resources.GetString(kLongTestText).size(), 1023u);
  // The pattern is known only at run time, so fmt::runtime is needed to get past fmt's
  // compile-time check of format strings.
  EXPECT_EQ(fmt::format(fmt::runtime(resources.GetString(379)), "Cut"), "&Undo Cut\tCtrl+Z");
  EXPECT_EQ(fmt::format(fmt::runtime(resources.GetString(332)), "Violin"), "New stave \"Violin\" created.");
}

}  // namespace
