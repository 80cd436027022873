#include "file/io/text_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

// Runs the parser with a callback that records every message.
struct Parsed {
  TextCommand command;
  std::vector<std::string> reports;
};

Parsed Parse(const std::string& text) {
  Parsed parsed;
  parsed.command = ParseTextCommand(text, [&](const std::string& message) { parsed.reports.push_back(message); });
  return parsed;
}

const TextCommand kNothing{};
const TextCommand kRefresh{0, 0, ""};
const TextCommand kFlip{0, 1, ""};
const TextCommand kWindowCommand{0, std::nullopt, ""};

TextCommand PlayTick(const std::string& argument) {
  return TextCommand{1, std::nullopt, argument};
}

TEST(TextCommandTest, EachTextGivesItsCommandAndOnlyNonJsonIsReported) {
  const struct {
    std::string text;
    TextCommand expected;
    bool reported;
    const char* messagePart;  // what the parser's message says, when it matters
  } cases[] = {
      // Keywords, after the blanks at both ends are gone.
      {"refresh", kRefresh, false, nullptr},
      {"refresh\n", kRefresh, false, nullptr},
      {" \t refresh \t\r\n", kRefresh, false, nullptr},
      {"\v\ffliptickdisplay\f\v", kFlip, false, nullptr},
      // Case matters: these are then read as JSON, and are not JSON.
      {"Refresh", kNothing, true, nullptr},
      {"FLIPTICKDISPLAY", kNothing, true, nullptr},
      {"SETPLAYTICK:480", kNothing, true, nullptr},
      {"refresh now", kNothing, true, nullptr},
      {"re fresh", kNothing, true, nullptr},
      // The play tick: whatever follows the colon, untouched.
      {"setplaytick:480", PlayTick("480"), false, nullptr},
      {"setplaytick:-5", PlayTick("-5"), false, nullptr},
      {"setplaytick:abc", PlayTick("abc"), false, nullptr},
      {"setplaytick: 480", PlayTick(" 480"), false, nullptr},
      {"  setplaytick:480 \r\n", PlayTick("480"), false, nullptr},
      {"setplaytick::", PlayTick(":"), false, nullptr},
      {"setplaytick:x y\tz", PlayTick("x y\tz"), false, nullptr},
      // Twelve characters is only the prefix: read as JSON, fails.
      {"setplaytick:", kNothing, true, nullptr},
      {"  setplaytick:\r\n", kNothing, true, nullptr},
      {"setplaytick", kNothing, true, nullptr},
      // Nothing at all, or only blanks, is the end of input to the parser.
      {"", kNothing, true, "unexpected end of input"},
      {" \f\n\r\t\v", kNothing, true, "unexpected end of input"},
      // The JSON form.
      {R"({"command":"WM_COMMAND"})", kWindowCommand, false, nullptr},
      {" { \"command\" : \"WM_COMMAND\", \"id\": 662 }\n", kWindowCommand, false, nullptr},
      {R"({"command":"wm_command"})", kNothing, false, nullptr},
      {R"({"command":"WM_COMMAND "})", kNothing, false, nullptr},
      {R"({"command":0})", kNothing, false, nullptr},
      {R"({"command":["WM_COMMAND"]})", kNothing, false, nullptr},
      {R"({"Command":"WM_COMMAND"})", kNothing, false, nullptr},
      {R"({"outer":{"command":"WM_COMMAND"}})", kNothing, false, nullptr},
      {R"(["command","WM_COMMAND"])", kNothing, false, nullptr},
      {R"("WM_COMMAND")", kNothing, false, nullptr},
      {"{}", kNothing, false, nullptr},
      {"null", kNothing, false, nullptr},
      // A plain command id is valid JSON but no command.
      {"662", kNothing, false, nullptr},
      {"-1", kNothing, false, nullptr},
      // Strict JSON: no comments, nothing after the value, no bad UTF-8.
      {R"({"command":"WM_COMMAND"} // post)", kNothing, true, nullptr},
      {R"(/* c */ {"command":"WM_COMMAND"})", kNothing, true, nullptr},
      {R"({"command":"WM_COMMAND"} {})", kNothing, true, nullptr},
      {R"({"command":"WM_COMMAND")", kNothing, true, nullptr},
      {"{\"command\":\"WM_\xFF\"}", kNothing, true, nullptr},
      {std::string("refresh\0", 8), kNothing, true, nullptr},
      // A number beyond a double is a failure, reported like a syntax error.
      {"1e999", kNothing, true, "number overflow"},
      {R"({"command":"WM_COMMAND","n":-1e999})", kNothing, true, "number overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text: \"" << c.text << "\"");
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.command, c.expected);
    ASSERT_EQ(parsed.reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_FALSE(parsed.reports.front().empty());
    }
    if (c.messagePart != nullptr) {
      EXPECT_NE(parsed.reports.front().find(c.messagePart), std::string::npos) << parsed.reports.front();
    }
  }
}

TEST(TextCommandTest, DeeplyNestedTextsAreParsedWithoutExhaustingTheStack) {
  const std::string open(100000, '[');
  const std::string close(100000, ']');
  Parsed parsed = Parse(open + close);
  EXPECT_EQ(parsed.command, kNothing);
  EXPECT_TRUE(parsed.reports.empty());

  parsed = Parse(open);
  EXPECT_EQ(parsed.command, kNothing);
  EXPECT_EQ(parsed.reports.size(), 1u);
}

TEST(TextCommandTest, AFailureWithoutACallbackIsSilent) {
  EXPECT_EQ(ParseTextCommand("{", nullptr), kNothing);
  EXPECT_EQ(ParseTextCommand("refresh", nullptr), kRefresh);
}

}  // namespace
}  // namespace qv
