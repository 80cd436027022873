/*
 * Feeds texts to the parser that turns a listener's commands into posted window messages, and
 * checks both the message queue and the log. Blanks around a command are ignored, and a recognised
 * one is posted to the peer attached to the TextCommandPoster. Without a peer, or while a refusal
 * is set, the text ends in a warning instead. A text that is no plain command is parsed as
 * structured text, hence the parsing errors for misspelled words.
 */
#include "qvcore/commands/message_parser.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/window/iwindow.h"
#include "tests/support/fake_window.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

using test::FakeWindowFactory;
using test::FakeWindowPeer;

TEST(TextCommandNumber, OnlyAnOptionalMinusAndDigitsInTheInt32Range) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> value;
  };
  // The range includes both ends: 2147483647 and -2147483648 are read, and one step further gives
  // nullopt. A plus, blanks and trailing characters are refused rather than skipped, so "4a" is
  // not read as 4.
  const std::vector<Case> cases = {
      {"480", 480},
      {"-5", -5},
      {"0", 0},
      {"007", 7},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {" 480", std::nullopt},
      {"480 ", std::nullopt},
      {"abc", std::nullopt},
      {"4a", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadTextCommandNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

// Gives each test a fake window, a poster that starts detached and a queue to inspect. Posted
// messages stay in the factory's queue until TakePosted removes them.
class MessageParserTest : public ::testing::Test {
 protected:
  MessageParserTest() {
    m_factory.CreateTopLevelWindow(*new test::PlainWindow, {0, 0, 100, 100});
    m_peer = m_factory.peers.front().get();
  }

  struct Posted {
    unsigned message;
    std::uint64_t wParam;
    std::int64_t lParam;
    friend bool operator==(const Posted&, const Posted&) = default;
  };

  // Copies and empties the queue, so that each check sees only what was posted since the previous
  // call.
  std::vector<Posted> TakePosted() {
    std::vector<Posted> posted;
    for (const FakeWindowFactory::PostedMessage& message : m_factory.queue) {
      posted.push_back({message.message, message.wParam, message.lParam});
    }
    m_factory.queue.clear();
    return posted;
  }

  // Declared first and so destroyed last, because m_peer and the attached poster refer to a peer
  // that it owns.
  FakeWindowFactory m_factory;
  FakeWindowPeer* m_peer = nullptr;
  TextCommandPoster m_poster;
};

constexpr unsigned kCommand = FakeWindowPeer::kCommandMessage;

TEST_F(MessageParserTest, EachTextPostsWhatItNamesAndLogsIt) {
  struct Case {
    std::string text;
    std::vector<Posted> posted;
    spdlog::level::level_enum level;
    std::string logged;  // empty: nothing at all is logged
  };
  // The tick travels in the unsigned wParam, so -5 is expected as 2^64 - 5.
  const auto tick = [](std::int64_t value) {
    return std::vector<Posted>{{kSetPlayTickMessage, static_cast<std::uint64_t>(value), 0}};
  };
  // Only the ends of a text are trimmed. In "setplaytick:5\nrefresh" the newline is inside, so
  // "5\nrefresh" is refused as a number and the second line does not run either. "216" and "{}"
  // parse but name no command, and are passed over without a log entry.
  const std::vector<Case> cases = {
      // The peer's text is logged with its control characters escaped.
      {"refresh\n", {{kCommand, 662, 0}}, spdlog::level::info, "listener received refresh\\n"},
      {" \trefresh\r\n", {{kCommand, 662, 0}}, spdlog::level::info, "listener received  \\trefresh\\r\\n"},
      {"fliptickdisplay", {{kCommand, 32911, 0}}, spdlog::level::info, "listener received fliptickdisplay"},
      {"setplaytick:480", tick(480), spdlog::level::info, "listener received setplaytick:480"},
      {"setplaytick:-5", tick(-5), spdlog::level::info, "listener received setplaytick:-5"},
      {"setplaytick:5\n", tick(5), spdlog::level::info, "listener received setplaytick:5\\n"},
      // Anything but a whole number after the colon moves nothing.
      {"setplaytick:abc", {}, spdlog::level::err, "setplaytick:abc carries no tick"},
      {"setplaytick: 480", {}, spdlog::level::err, "setplaytick: 480 carries no tick"},
      {"setplaytick:5\nrefresh", {}, spdlog::level::err, "setplaytick:5\\nrefresh carries no tick"},
      {"setplaytick:99999999999", {}, spdlog::level::err, "carries no tick"},
      {"setplaytick:-", {}, spdlog::level::err, "carries no tick"},
      // A plain command id is not a command.
      {"216", {}, spdlog::level::info, ""},
      {"{}", {}, spdlog::level::info, ""},
      {R"({"command":"WM_COMMAND"})", {}, spdlog::level::err,
       R"(command in {"command":"WM_COMMAND"} carries no id to post)"},
      {"Refresh", {}, spdlog::level::err, "while parsing Refresh"},
      {"setplaytick:", {}, spdlog::level::err, "while parsing setplaytick:"},
      {"", {}, spdlog::level::err, "while parsing "},
  };
  m_poster.Attach(m_peer);
  for (const Case& c : cases) {
    // A new capture for each case limits Count to the lines of this one text.
    test::LogCapture log;
    ParseAndPostTextCommand(c.text, m_poster);
    EXPECT_EQ(TakePosted(), c.posted) << '"' << c.text << '"';
    if (c.logged.empty()) {
      EXPECT_EQ(log.Count(), 0U) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(log.Count(), 1U) << '"' << c.text << '"';
      EXPECT_TRUE(log.Contains(c.level, c.logged)) << '"' << c.text << '"';
    }
  }
}

TEST_F(MessageParserTest, TextsArrivingWithoutAPeerAreDroppedAndLogged) {
  test::LogCapture log;
  EXPECT_FALSE(m_poster.IsAttached());
  ParseAndPostTextCommand("refresh", m_poster);
  EXPECT_TRUE(TakePosted().empty());
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "listener dropped refresh"));
  EXPECT_FALSE(log.Contains(spdlog::level::info, "listener received"));

  m_poster.Attach(m_peer);
  ParseAndPostTextCommand("refresh", m_poster);
  EXPECT_EQ(TakePosted().size(), 1U);

  // The frame detaches before its window goes; later texts post nothing.
  m_poster.Detach();
  ParseAndPostTextCommand("setplaytick:1", m_poster);
  EXPECT_TRUE(TakePosted().empty());
}

TEST_F(MessageParserTest, WhileARefusalStandsEveryTextIsRefusedWithItsReason) {
  // With a peer attached, the refusal is what holds the texts back, not a missing window.
  m_poster.Attach(m_peer);
  m_poster.SetRefusal("the automatic layout is running");
  {
    test::LogCapture log;
    for (const char* text : {"refresh", "setplaytick:10", "fliptickdisplay"}) {
      ParseAndPostTextCommand(text, m_poster);
    }
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_EQ(log.Count(), 3U);
    EXPECT_TRUE(log.Contains(spdlog::level::warn, "text command setplaytick:10 refused: the automatic layout is running"));
  }
  // An empty reason lifts the refusal, and the peer is still attached, so posting resumes at once.
  m_poster.SetRefusal({});
  ParseAndPostTextCommand("refresh", m_poster);
  // Only the new text is posted; the refused ones were dropped, not kept for later.
  EXPECT_EQ(TakePosted().size(), 1U);
}

}  // namespace
}  // namespace qv
