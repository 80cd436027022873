/*
 * Checks the lookup of numbered texts, the cutting of long ones, and the passing of messages to a
 * dialog. The string table and the dialog are process-wide functions that the tests replace with
 * fakes. Each fake keeps the function it displaced and reinstalls it when destroyed, so fakes must
 * be destroyed in the reverse order of their creation, which local variables ensure. The resource
 * object under test then reaches the fakes through the installed functions.
 */
#include "qvcleancore/resources/resourceinterface.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "qvcleancore/resources/resource_platform.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_message_box.h"

namespace {

using qv::IWindow;
using qv::ResourceInterface;
using qv::test::LogCapture;
using qv::test::ScriptedMessageBox;

// A string table over a map, installed for one test; it remembers the
// numbers asked for, in order.
class FakeStringTable {
 public:
  explicit FakeStringTable(std::map<int, std::string> texts) : m_texts(std::move(texts)) {
    m_previous = qv::SetResourceStringLoader([this](int id) {
      // Recorded before the lookup, so numbers without a text are remembered too.
      m_asked.push_back(id);
      const auto found = m_texts.find(id);
      return found == m_texts.end() ? std::string() : found->second;
    });
  }
  ~FakeStringTable() { qv::SetResourceStringLoader(std::move(m_previous)); }
  // The installed function holds this object's address, and the destructor reinstalls the old
  // loader; a copy would do the second again without owning the first.
  FakeStringTable(const FakeStringTable&) = delete;
  FakeStringTable& operator=(const FakeStringTable&) = delete;

  const std::vector<int>& Asked() const { return m_asked; }

 private:
  std::map<int, std::string> m_texts;
  std::vector<int> m_asked;
  qv::ResourceStringLoader m_previous;
};

// Removes both services for one test and puts them back afterwards.
class NoPlatform {
 public:
  // Installing an empty function removes the service and hands back the one that was there, which
  // the destructor needs.
  NoPlatform() : m_loader(qv::SetResourceStringLoader({})), m_dialog(qv::SetMessageDialog({})) {}
  ~NoPlatform() {
    qv::SetResourceStringLoader(std::move(m_loader));
    qv::SetMessageDialog(std::move(m_dialog));
  }
  NoPlatform(const NoPlatform&) = delete;
  NoPlatform& operator=(const NoPlatform&) = delete;

 private:
  qv::ResourceStringLoader m_loader;
  qv::MessageDialogFunction m_dialog;
};

// The owner is only passed through, never used, so any distinct address
// serves as a window here.
IWindow* FakeOwner() {
  // Static storage gives the same address on every call, so recorded owners can be compared with a
  // later FakeOwner().
  alignas(16) static std::byte storage[16];
  return reinterpret_cast<IWindow*>(storage);
}

TEST(ResourceInterfaceTest, GetStringGivesTheTableTextOrEmptyWithoutLogging) {
  FakeStringTable table({{4, "Quillotone Solivane 5"}, {379, "&Undo {}\tCtrl+Z"}, {32590, " on "}});
  LogCapture log;
  const ResourceInterface resources("qvlang.dll");

  EXPECT_EQ(resources.GetString(4), "Quillotone Solivane 5");
  EXPECT_EQ(resources.GetString(379), "&Undo {}\tCtrl+Z");
  EXPECT_EQ(resources.GetString(32590), " on ");
  for (const int missing : {0, 67, 327, 383, -1, 40000}) {
    EXPECT_EQ(resources.GetString(missing), "") << missing;
  }
  // A number without a text is an ordinary result; only a missing reader is reported as an error.
  EXPECT_EQ(log.Count(), 0u);
}

TEST(ResourceInterfaceTest, GetStringCutsATextAfter1023Characters) {
  const std::string e = "\xC3\xA9";  // U+00E9, two bytes
  std::string accented;
  for (int i = 0; i < 1100; ++i) {
    accented += e;
  }
  // The lengths lie around the limit: 1023 stays whole and 1024 loses one character. The last text
  // has 1022 letters plus one accented letter, 1023 characters in 1024 bytes, so only "tail" is
  // dropped.
  FakeStringTable table({{1, std::string(1023, 'a')},
                         {2, std::string(1024, 'b')},
                         {3, std::string(5000, 'c')},
                         {4, accented},
                         {5, std::string(1022, 'd') + e + "tail"}});
  const ResourceInterface resources("");

  EXPECT_EQ(resources.GetString(1), std::string(1023, 'a'));
  EXPECT_EQ(resources.GetString(2), std::string(1023, 'b'));
  EXPECT_EQ(resources.GetString(3), std::string(1023, 'c'));
  // Characters, not bytes: 1023 accented letters (2046 bytes), none split.
  const std::string cut = resources.GetString(4);
  EXPECT_EQ(cut.size(), 2046u);
  EXPECT_EQ(cut.substr(cut.size() - 2), e);
  EXPECT_EQ(resources.GetString(5), std::string(1022, 'd') + e);
}

TEST(ResourceInterfaceTest, CutToCharactersCountsAMalformedByteAsOneCharacter) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  };
  // The maximum counts characters: the euro sign and "b" are two of them in four bytes. That
  // literal is split because "b" is a hex digit and would otherwise be read as part of the escape
  // before it.
  const Case cases[] = {
      {"", 3, ""},
      {"abc", 0, ""},
      {"abc", 5, "abc"},
      {"a\xE2\x82\xAC"
       "b",
       2, "a\xE2\x82\xAC"},  // U+20AC stays whole
      {"\xF0\x9D\x84\x9E"
       "x",
       1, "\xF0\x9D\x84\x9E"},          // U+1D11E stays whole
      {"\xE9\xE9\xE9", 2, "\xE9\xE9"},  // stray bytes
      {"\xC0\x80z", 2, "\xC0\x80"},     // overlong: two bytes, two characters
      {"\xE2\x82", 1, "\xE2"},          // cut-off sequence
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::CutToCharacters(c.text, c.max), c.expected) << c.text.size() << " bytes, max " << c.max;
  }
}

TEST(ResourceInterfaceTest, ShowMessagePassesTextsAndTableTextsToTheDialog) {
  FakeStringTable table({{453, "Quillotone Solivane 5"}, {310, "{} has been changed. Save file now ?"}});
  // The answers are used up in order, one for each message, so each result below also shows which
  // call it belongs to.
  ScriptedMessageBox box({1, 2, 3});
  ResourceInterface resources("");

  EXPECT_EQ(resources.ShowMessage(FakeOwner(), "Plain text", "Plain caption", 3, 2), 1);
  EXPECT_EQ(resources.ShowMessage(nullptr, "Text with table caption", 453, 2, 1), 2);
  EXPECT_EQ(resources.ShowMessage(FakeOwner(), 310, 453, 1, 3), 3);

  const std::vector<ScriptedMessageBox::Call> expected = {
      {FakeOwner(), "Plain text", "Plain caption", 3, 2},
      {nullptr, "Text with table caption", "Quillotone Solivane 5", 2, 1},
      {FakeOwner(), "{} has been changed. Save file now ?", "Quillotone Solivane 5", 1, 3},
  };
  EXPECT_EQ(box.Calls(), expected);
  // The number form reads the caption before the text.
  EXPECT_EQ(table.Asked(), (std::vector<int>{453, 453, 310}));
}

TEST(ResourceInterfaceTest, ShowMessageWithNumbersWithoutTextsShowsEmptyTexts) {
  FakeStringTable table({});
  ScriptedMessageBox box({0});
  ResourceInterface resources("");

  // The dialog is still shown when both texts are missing, and its answer comes back unchanged.
  EXPECT_EQ(resources.ShowMessage(nullptr, 327, 383, 0, 0), 0);
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, "");
  EXPECT_EQ(box.Calls()[0].caption, "");
}

TEST(ResourceInterfaceTest, WithoutPlatformServicesTextsAreEmptyAndNoDialogAnswersCancel) {
  NoPlatform none;
  LogCapture log;
  ResourceInterface resources("");

  EXPECT_EQ(resources.GetString(453), "");
  EXPECT_TRUE(log.Contains(spdlog::level::err, "no string-table reader is installed; text 453 is empty"));
  // With no dialog to ask, the answer is 3, Cancel, so a caller does not take the unseen question
  // as confirmed. The lost text goes to the log.
  EXPECT_EQ(resources.ShowMessage(nullptr, "Lost question", "Caption", 2, 2), 3);
  EXPECT_TRUE(
      log.Contains(spdlog::level::err, "no message dialog is installed; not shown: 'Lost question' ('Caption')"));
}

TEST(ResourceInterfaceTest, ScriptedBoxPutsBackTheDialogInstalledBeforeIt) {
  ScriptedMessageBox outer({1});
  {
    ScriptedMessageBox inner({2});
    EXPECT_EQ(ResourceInterface("").ShowMessage(nullptr, "inner", "c", 2, 0), 2);
  }
  // The answer 1 can only come from the outer box, so the inner one must have reinstalled it. The
  // single recorded call shows that the inner message did not reach it.
  EXPECT_EQ(ResourceInterface("").ShowMessage(nullptr, "outer", "c", 2, 0), 1);
  EXPECT_EQ(outer.Calls().size(), 1u);
  EXPECT_EQ(outer.PendingAnswers(), 0u);
}

}  // namespace
