/*
 * Exercises the TOML settings store: typed reads with a caller's default, writes to dotted keys,
 * loading from a stream and saving to one. Most tests fill a store through LoadedConfig, read or
 * change it, and use SavedConfigText to compare the bytes or load them again. Tests of refused
 * input mostly start from a store holding x = 1 and read x afterwards, which shows that the
 * earlier document stayed in force. Conversions are driven by a table whose rows go through Read,
 * which tells a stored value from a default.
 */
#include "qvcleancore/settings/config.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/failing_stream.h"

namespace {

using qv::Config;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A document that
// fails to load marks the test as failed, and the caller still gets the store.
std::shared_ptr<Config> LoadedConfig(const std::string& document) {
  auto config = Config::Create();
  std::istringstream in(document);
  const auto result = config->Load(in);
  EXPECT_TRUE(result.has_value()) << document;
  return config;
}

std::string SavedConfigText(const Config& config) {
  std::ostringstream out;
  config.Save(out);
  return out.str();
}

// A failing conversion prints its getter as a number counted from UChar as 0, so String shows up
// as 6.
enum class Getter { UChar, Short, UInt, Double, Int, Bool, String };

// Reads key "v" twice, with two different defaults: "default" when each read
// gave its own default, else the value read, as text.
std::string Read(const Config& config, Getter getter) {
  // One read could not tell a stored 7 from the default 7. With defaults 7 and 8, a stored 7 reads
  // as 7 and 7: the second read differs from its default, so the result is "7". A missing value
  // reads as 7 and 8, which gives "default". Two unequal reads that are not both defaults give
  // "inconsistent".
  const auto judge = [](auto first, auto second, auto defaultFirst, auto defaultSecond) -> std::string {
    if (first == defaultFirst && second == defaultSecond) {
      return "default";
    }
    if (first != second) {
      return "inconsistent";
    }
    // The formatter writes an unsigned char as a number and a whole double without a decimal
    // point, so the table can expect "3" from either of them.
    return fmt::format("{}", first);
  };
  const std::string key = "v";
  switch (getter) {
    case Getter::UChar:
      return judge(config.GetUChar(key, 7), config.GetUChar(key, 8), 7, 8);
    case Getter::Short:
      return judge(config.GetShort(key, 7), config.GetShort(key, 8), 7, 8);
    case Getter::UInt:
      // The defaults are unsigned here so that judge compares values of the same signedness.
      return judge(config.GetUInt(key, 7), config.GetUInt(key, 8), 7U, 8U);
    case Getter::Double:
      return judge(config.GetDouble(key, 7.5), config.GetDouble(key, 8.5), 7.5, 8.5);
    case Getter::Int:
      return judge(config.GetInt(key, 7), config.GetInt(key, 8), 7, 8);
    case Getter::Bool:
      return judge(config.GetBool(key, false), config.GetBool(key, true), false, true);
    case Getter::String:
      return judge(config.GetString(key, std::string("d1")), config.GetString(key, std::string("d2")),
                   std::string("d1"), std::string("d2"));
  }
  // Reached only by a value outside the enumerators; its text matches no expected result, so such
  // a case would fail.
  return "unknown getter";
}

struct ConversionCase {
  const char* value;  // TOML text stored as "v = <value>"
  Getter getter;
  const char* expected;  // "default" for the caller's default
};

// UInt takes negative integers down to -2147483648 and wraps them: -1 becomes 4294967296 - 1 =
// 4294967295. UChar does not wrap, so -1 gives its default. Double takes integers only up to
// 9007199254740992 (2 to the 53rd) either side of zero, because the next one, ending in 993, has
// no exact double. Floats reach the integer getters only when whole, and GetBool takes integers
// but no floats.
const ConversionCase kConversions[] = {
    // integers within and beyond each range
    {"3", Getter::UChar, "3"},
    {"3", Getter::Short, "3"},
    {"3", Getter::UInt, "3"},
    {"3", Getter::Double, "3"},
    {"3", Getter::Int, "3"},
    {"3", Getter::String, "default"},
    {"255", Getter::UChar, "255"},
    {"256", Getter::UChar, "default"},
    {"-1", Getter::UChar, "default"},
    {"32767", Getter::Short, "32767"},
    {"32768", Getter::Short, "default"},
    {"-32768", Getter::Short, "-32768"},
    {"-32769", Getter::Short, "default"},
    {"2147483647", Getter::Int, "2147483647"},
    {"2147483648", Getter::Int, "default"},
    {"-2147483648", Getter::Int, "-2147483648"},
    {"-2147483649", Getter::Int, "default"},
    {"4294967295", Getter::Int, "default"},
    {"4294967295", Getter::UInt, "4294967295"},
    {"4294967296", Getter::UInt, "default"},
    {"-1", Getter::UInt, "4294967295"},
    {"-2147483648", Getter::UInt, "2147483648"},
    {"-2147483649", Getter::UInt, "default"},
    {"9007199254740992", Getter::Double, "9007199254740992"},
    {"9007199254740993", Getter::Double, "default"},
    {"-9007199254740992", Getter::Double, "-9007199254740992"},
    {"-9007199254740993", Getter::Double, "default"},
    {"0", Getter::Bool, "false"},
    {"7", Getter::Bool, "true"},
    {"-1", Getter::Bool, "true"},
    // floats: whole and in range, or the default
    {"2.0", Getter::Int, "2"},
    {"2.0", Getter::UChar, "2"},
    {"2.0", Getter::Short, "2"},
    {"2.0", Getter::UInt, "2"},
    {"2.5", Getter::Int, "default"},
    {"2.5", Getter::UInt, "default"},
    {"2.5", Getter::Double, "2.5"},
    {"1e10", Getter::Int, "default"},
    {"1e10", Getter::UInt, "default"},
    {"1e10", Getter::Double, "10000000000"},
    {"1e300", Getter::Int, "default"},
    {"-1.0", Getter::UInt, "4294967295"},
    {"-1.0", Getter::UChar, "default"},
    {"255.0", Getter::UChar, "255"},
    {"-32769.0", Getter::Short, "default"},
    {"inf", Getter::Int, "default"},
    {"nan", Getter::Int, "default"},
    {"1.0", Getter::Bool, "default"},
    {"1.0", Getter::String, "default"},
    // booleans: 0 or 1 for the integers, themselves for GetBool
    {"true", Getter::UChar, "1"},
    {"true", Getter::Short, "1"},
    {"true", Getter::UInt, "1"},
    {"true", Getter::Int, "1"},
    {"false", Getter::Int, "0"},
    {"true", Getter::Double, "default"},
    {"true", Getter::Bool, "true"},
    {"false", Getter::Bool, "false"},
    {"true", Getter::String, "default"},
    // strings are only strings
    {"\"true\"", Getter::Bool, "default"},
    {"\"3\"", Getter::Int, "default"},
    {"\"3\"", Getter::Double, "default"},
    {"\"text\"", Getter::String, "text"},
    {"\"\"", Getter::String, ""},
    // other kinds give the default
    {"[1]", Getter::Int, "default"},
    {"[\"a\"]", Getter::String, "default"},
    {"{ x = 1 }", Getter::Int, "default"},
    {"1979-05-27", Getter::Int, "default"},
    {"1979-05-27", Getter::String, "default"},
};

// Every row stores its value under the same key "v", so each gets a store of its own. The loop at
// the end covers the remaining way to a default, a key that is missing altogether.
TEST(ConfigTest, TypedGettersConvertOnlyWhatFitsTheirRange) {
  for (const auto& conversion : kConversions) {
    const auto config = LoadedConfig(std::string("v = ") + conversion.value);
    EXPECT_EQ(Read(*config, conversion.getter), conversion.expected)
        << "value " << conversion.value << ", getter " << static_cast<int>(conversion.getter);
  }
  const auto empty = Config::Create();
  for (const Getter getter : {Getter::UChar, Getter::Short, Getter::UInt, Getter::Double, Getter::Int, Getter::Bool,
                              Getter::String}) {
    EXPECT_EQ(Read(*empty, getter), "default");
  }
}

TEST(ConfigTest, StoredIntegersCreateTheirTableAndReadThroughEveryNumericGetter) {
  const auto config = Config::Create();
  config->SetInt("Display.StaveLineThickness", 3);
  EXPECT_EQ(config->GetShort("Display.StaveLineThickness", 0), 3);
  EXPECT_EQ(config->GetUChar("Display.StaveLineThickness", 0), 3);
  EXPECT_EQ(config->GetUInt("Display.StaveLineThickness", 0), 3U);
  EXPECT_EQ(config->GetDouble("Display.StaveLineThickness", 0.0), 3.0);
  EXPECT_THAT(SavedConfigText(*config), HasSubstr("[Display]\nStaveLineThickness = 3"));

  // Unsigned values stay positive; small types widen.
  config->SetUInt("a", 4294967295U);
  EXPECT_EQ(config->GetDouble("a", 0.0), 4294967295.0);
  // 4294967295 does not fit a signed 32-bit integer, so the caller's 5 comes back instead of a
  // wrapped -1.
  EXPECT_EQ(config->GetInt("a", 5), 5);
  config->SetShort("b", -2);
  EXPECT_EQ(config->GetInt("b", 0), -2);
  config->SetUChar("c", 200);
  EXPECT_EQ(config->GetInt("c", 0), 200);
}

// There are three outcomes to keep apart: the two exact words give true and false, any other
// string gives no value whatever the default is, and a missing key or a value that is not a string
// gives the default.
TEST(ConfigTest, TriStatesAreOnlyTheExactWordsTrueAndFalse) {
  const auto config = LoadedConfig(
      "a = \"true\"\nb = \"false\"\nc = \"indeterminate\"\nd = \"TRUE\"\ne = \"1\"\nf = true\ng = 1\n");
  EXPECT_EQ(config->GetTriState("a", std::nullopt), std::optional<bool>(true));
  EXPECT_EQ(config->GetTriState("b", true), std::optional<bool>(false));
  // The default is true in these three reads, so an empty result can only come from the stored
  // string and not from falling back.
  EXPECT_EQ(config->GetTriState("c", true), std::nullopt);
  EXPECT_EQ(config->GetTriState("d", true), std::nullopt);
  EXPECT_EQ(config->GetTriState("e", true), std::nullopt);
  for (const std::optional<bool> defaultValue : {std::optional<bool>(true), std::optional<bool>(false),
                                                 std::optional<bool>()}) {
    EXPECT_EQ(config->GetTriState("missing", defaultValue), defaultValue);
    EXPECT_EQ(config->GetTriState("f", defaultValue), defaultValue);  // a boolean is not a string
    EXPECT_EQ(config->GetTriState("g", defaultValue), defaultValue);
  }

  // The undecided state is stored as a word. Leaving the key out instead would make the last read
  // of this test return its default, true.
  config->SetTriState("s.none", std::nullopt);
  config->SetTriState("s.yes", true);
  config->SetTriState("s.no", false);
  EXPECT_EQ(config->GetString("s.none", ""), "indeterminate");
  EXPECT_EQ(config->GetString("s.yes", ""), "true");
  EXPECT_EQ(config->GetString("s.no", ""), "false");
  EXPECT_EQ(config->GetTriState("s.none", true), std::nullopt);
}

TEST(ConfigTest, StringListsKeepTheStringsOfAnArrayAndNothingElse) {
  const auto config =
      LoadedConfig("mixed = [1, \"one\", true, \"two\"]\nempty = []\nnumbers = [1, 2]\ntext = \"one\"\n");
  const std::vector<std::string> fallback = {"fallback"};
  EXPECT_THAT(config->GetStringList("mixed", fallback), ElementsAre("one", "two"));
  // An array without strings still counts as a list, an empty one. The fallback is only for a
  // missing key or a value that is no array.
  EXPECT_THAT(config->GetStringList("empty", fallback), IsEmpty());
  EXPECT_THAT(config->GetStringList("numbers", fallback), IsEmpty());
  EXPECT_EQ(config->GetStringList("text", fallback), fallback);
  EXPECT_EQ(config->GetStringList("missing", fallback), fallback);
}

TEST(ConfigTest, StringsComeOnlyFromStringsWhicheverDefaultIsGiven) {
  const auto config = LoadedConfig("s = \"value\"\nn = 1\n");
  EXPECT_EQ(config->GetString("s", "d"), "value");
  EXPECT_EQ(config->GetString("n", "d"), "d");
  EXPECT_EQ(config->GetString("n", std::string_view("view")), "view");
  // A null default is taken as the empty string.
  EXPECT_EQ(config->GetString("n", static_cast<const char*>(nullptr)), "");

  config->SetString("a", "c text");
  config->SetString("b", std::string_view("view text"));
  // Setting a null pointer stores an empty string and does not skip the entry: the read below
  // gives "" and not its default "d".
  config->SetString("c", static_cast<const char*>(nullptr));
  EXPECT_EQ(config->GetString("a", ""), "c text");
  EXPECT_EQ(config->GetString("b", ""), "view text");
  EXPECT_EQ(config->GetString("c", "d"), "");
}

TEST(ConfigTest, RectanglesAndPointsFallBackMemberByMember) {
  const auto config = LoadedConfig("[Win]\nleft = 1\ntop = \"x\"\nbottom = 2.5\n[Pos]\ny = -4\n");
  // Only left is usable: top is a string, right is missing and 2.5 is not whole, so those three
  // keep 20, 30 and 40. A bad member does not spoil the others.
  EXPECT_EQ(config->GetRect("Win", {10, 20, 30, 40}), (geom::Rect<int>{1, 20, 30, 40}));
  EXPECT_EQ(config->GetPoint("Pos", {5, 6}), (geom::Point<int>{5, -4}));

  // Both are stored as tables with one integer for each member, so the members can also be read
  // through dotted keys such as "Frame.Placement.right".
  config->SetRect("Frame.Placement", {-1, 2, 800, 600});
  config->SetPoint("Frame.Origin", {7, -8});
  EXPECT_EQ(config->GetInt("Frame.Placement.right", 0), 800);
  EXPECT_EQ(config->GetInt("Frame.Origin.y", 0), -8);
  EXPECT_EQ(config->GetRect("Frame.Placement", {}), (geom::Rect<int>{-1, 2, 800, 600}));
  EXPECT_EQ(config->GetPoint("Frame.Origin", {}), (geom::Point<int>{7, -8}));
}

// The composite getters read through the basic ones, so a store that
// overrides a basic getter changes them as well.
class ConfigWithFixedBasics : public Config {
 public:
  std::int32_t GetInt(const std::string&, std::int32_t) const override { return 5; }
  // Overriding this form hides the other GetString overloads of the base class; the using
  // declaration below makes them visible again.
  std::string GetString(const std::string&, const std::string&) const override { return "false"; }
  using Config::GetString;
};

TEST(ConfigTest, CompositeGettersReadThroughTheBasicGetters) {
  const ConfigWithFixedBasics config;
  // The store is empty, so the fives and the false can only come from the overrides. A composite
  // getter that looked into the document itself would return the defaults passed in here.
  EXPECT_EQ(config.GetRect("r", {}), (geom::Rect<int>{5, 5, 5, 5}));
  EXPECT_EQ(config.GetPoint("p", {}), (geom::Point<int>{5, 5}));
  EXPECT_EQ(config.GetTriState("t", true), std::optional<bool>(false));
}

TEST(ConfigTest, SettersReplaceWhateverStandsInTheirWay) {
  const auto config = LoadedConfig("a = 5\nk = 1\n[x]\nb = 5\n");
  // The integer 5 stands where a table is needed, so it gives way to one holding b. After that "a"
  // is no value any more and reads as the default.
  config->SetString("a.b", "text");
  EXPECT_EQ(config->GetString("a.b", ""), "text");
  EXPECT_EQ(config->GetInt("a", 9), 9);  // now a table

  config->SetString("k", "s");
  EXPECT_EQ(config->GetInt("k", 9), 9);
  EXPECT_EQ(config->GetString("k", ""), "s");

  // A read may not pass through an integer either.
  EXPECT_EQ(config->GetInt("x.b.c", 9), 9);
  // Unlike a setter, the failed read of "x.b.c" changes nothing on its way: x.b still holds its
  // integer.
  EXPECT_EQ(config->GetInt("x.b", 9), 5);
}

TEST(ConfigTest, KeysAreCaseSensitiveAndMayHaveEmptySegments) {
  const auto config = Config::Create();
  config->SetInt("Display.Zoom", 1);
  EXPECT_EQ(config->GetInt("display.zoom", 9), 9);
  EXPECT_EQ(config->GetInt("Display.zoom", 9), 9);
  config->SetInt("display.zoom", 2);
  EXPECT_EQ(config->GetInt("Display.Zoom", 9), 1);
  EXPECT_EQ(config->GetInt("display.zoom", 9), 2);

  // Each dot separates two segments even when nothing stands between them. "a..b" is a, an empty
  // name, then b, so it shares only the table a with "a.b"; ".lead" and "trail." have an empty
  // name at the start and at the end.
  config->SetInt("a..b", 3);
  config->SetInt(".lead", 4);
  config->SetInt("trail.", 5);
  EXPECT_EQ(config->GetInt("a..b", 9), 3);
  EXPECT_EQ(config->GetInt("a.b", 9), 9);
  EXPECT_EQ(config->GetInt(".lead", 9), 4);
  EXPECT_EQ(config->GetInt("lead", 9), 9);
  EXPECT_EQ(config->GetInt("trail.", 9), 5);

  // The empty key names the document, which is no value, and no entry to set.
  const std::string before = SavedConfigText(*config);
  EXPECT_EQ(config->GetInt("", 9), 9);
  // Setting the empty key has to be a no-op, which comparing the saved text before and after shows
  // for the whole document.
  config->SetInt("", 6);
  EXPECT_EQ(SavedConfigText(*config), before);
}

TEST(ConfigTest, ADocumentThatDoesNotParseLeavesThePreviousOneInForce) {
  const auto config = LoadedConfig("x = 1\n");
  std::string parserMessage;
  // The expected message is taken from the parser itself, so the test does not depend on the
  // library's wording. The check that it is not empty makes sure the parser really threw here.
  try {
    (void)toml::parse("a =");
  } catch (const toml::parse_error& error) {
    parserMessage = std::string(error.description());
  }
  ASSERT_FALSE(parserMessage.empty());

  std::istringstream broken("a =");
  const auto result = config->Load(broken);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), parserMessage);
  EXPECT_EQ(config->GetInt("x", 9), 1);
}

using qv::test::FailingBuffer;

TEST(ConfigTest, AStreamThatFailsWhileReadLeavesThePreviousDocument) {
  const auto config = LoadedConfig("x = 1\n");
  FailingBuffer buffer;
  std::istream in(&buffer);
  // With badbit in the mask the stream passes on an exception thrown while reading, where it would
  // otherwise only note the bad state. Load has to catch it and return its text as the error.
  in.exceptions(std::ios::badbit);
  const auto result = config->Load(in);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "device gone");
  EXPECT_EQ(config->GetInt("x", 9), 1);
}

TEST(ConfigTest, AStreamThatFailsQuietlyIsAnErrorNotAnEmptyDocument) {
  // Without stream exceptions the failure only shows as the stream's bad
  // state: taking what was read for the document would reset every setting.
  const auto config = LoadedConfig("x = 1\n");
  FailingBuffer buffer;
  std::istream in(&buffer);
  EXPECT_FALSE(config->Load(in).has_value());
  // A file that could not be opened leaves its stream failed before anything is read. That must
  // not pass for an empty document, which an intact stream at its end does stand for.
  std::ifstream unopened("/no such folder/settings.toml");
  EXPECT_FALSE(config->Load(unopened).has_value());
  EXPECT_EQ(config->GetInt("x", 9), 1);
}

TEST(ConfigTest, TablesNestedPastTheLimitAreRefusedBeforeTheyAreParsed) {
  const auto config = LoadedConfig("x = 1\n");
  // The three builders nest through dotted keys, table headers and inline tables, each about 4000
  // levels deep against a limit of 64. Arrays are built where the cases are listed.
  std::string dotted = "a";
  std::string header = "[a";
  std::string inlineTables = "a = ";
  for (int i = 0; i < 4000; ++i) {
    dotted += ".a";
    header += ".a";
    inlineTables += "{b = ";
  }
  // A byte-order mark, which the parser passes over, before a deep header.
  const std::string cases[] = {dotted + " = 1\n", header + "]\n", inlineTables + "1" + std::string(4000, '}'),
                               "v = " + std::string(4000, '['), "\xEF\xBB\xBF" + header + "]\n"};
  // The array case never closes its brackets, so the depth has to be noticed while they open. An
  // error about the missing brackets would not contain the expected text.
  for (const std::string& text : cases) {
    std::istringstream in(text);
    const auto result = config->Load(in);
    // Only the first 20 characters are shown on failure, since these documents run to thousands.
    ASSERT_FALSE(result.has_value()) << text.substr(0, 20);
    EXPECT_THAT(result.error(), HasSubstr("nested deeper than 64 levels"));
  }
  EXPECT_EQ(config->GetInt("x", 9), 1);
  // The program's own depth, and dots and brackets inside strings, pass.
  LoadedConfig("[Window.Frame]\nleft = 1\n[a.b]\nc.d = { e = [1.5, 2.5, {f = \"x.y.z[{\"}] }\n");
}

TEST(ConfigTest, CharactersTheParserCannotTestAreRefusedOutsideStringValuesAndComments) {
  // The parser's test for white space is undefined on most characters
  // beyond ASCII, and it applies it to everything outside a string value or
  // a comment, and to the characters of a key.
  const auto config = LoadedConfig("x = 1\n");
  const struct {
    std::string text;
    const char* message;
  } refused[] = {
      {"\xC3\xB6 = 1\n", "not allowed outside strings and comments at line 1"},
      {"a = 1\nb =\xC2\xA0 2\n", "not allowed outside strings and comments at line 2"},
      {"a = \x0c" "1\n", "not allowed outside strings and comments"},
      {"\"\xC3\xB6\" = 1\n", "a key with a character other than ASCII at line 1"},
      {"[T]\n'k\xC3\xB6' = 1\n", "a key with a character other than ASCII at line 2"},
      {"[\"\xC3\xB6\"]\n", "a key with a character other than ASCII"},
      {"t = { \"\xC3\xB6\" = 1 }\n", "a key with a character other than ASCII"},
      {"a = \"\"\"\\\xC3\xB6\"\"\"\n", "not allowed outside strings and comments"},
      {"a = \"\"\"x \\\n\n   \xC3\xB6\"\"\"\n", "not allowed outside strings and comments at line 3"},
  };
  for (const auto& c : refused) {
    std::istringstream in(c.text);
    const auto result = config->Load(in);
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_THAT(result.error(), HasSubstr(c.message)) << c.text;
  }
  EXPECT_EQ(config->GetInt("x", 9), 1);

  // Values, comments, escapes and a byte-order mark at the start are fine.
  const auto fine = LoadedConfig(
      "\xEF\xBB\xBF# \xC3\xB6\na = \"\xC3\xB6\" # \xC2\xA0\nb = ['\xC3\xB6', \"\"\"\xC3\xB6\n\"\"\"]\n"
      "\"\\u00F6\" = \"x \\u00A0\"\nc = \"\"\"x \\\n  y\xC3\xB6\"\"\"\n");
  EXPECT_EQ(fine->GetString("a", ""), "\xC3\xB6");
  EXPECT_THAT(fine->GetStringList("b", {}), ElementsAre("\xC3\xB6", "\xC3\xB6\n"));
  EXPECT_EQ(fine->GetString("\xC3\xB6", ""), "x \xC2\xA0");
  // The backslash drops the line break and the indentation after it. The y ends that skipping, so
  // the letter behind it is ordinary string content and allowed, unlike in the refused rows above.
  EXPECT_EQ(fine->GetString("c", ""), "x y\xC3\xB6");
}

TEST(ConfigTest, TextTheParserOnceMisjudgedIsReadOrRefusedSafely) {
  // The parser tests what it reads ahead over a malformed value, and what
  // follows a line-ending backslash, against its white space; letters from
  // the ranges that test once left undefined (U+00A1..U+0499,
  // U+2FEE..U+33E7, U+FB26..U+FEFE) are no white space.
  const std::string letters[] = {"\xC2\xA1", "\xC3\xA9", "\xD2\x99", "\xE3\x81\x82", "\xEF\xB4\xBF", "\xEF\xBB\xBE"};
  const auto config = LoadedConfig("x = 1\n");
  // The letters cover both ends of the first range and a point inside it, a point inside the
  // second, and a point inside the third as well as its end.
  for (const std::string& letter : letters) {
    for (const std::string& text : {"LoadData =+\"C:\\\\Users\\\\Jos" + letter + "\"\n",
                                    "en =[[2\"*lain" + letter + "\"\n", "Edit = 1''''''g'''\"\"\"''" + letter + "\n"}) {
      std::istringstream in(text);
      EXPECT_FALSE(config->Load(in).has_value()) << text;
    }
    // Calls the parser directly, because Load refuses a character beyond ASCII that follows a
    // line-ending backslash and its error would hide how the parser treats it.
    const toml::table table = toml::parse("a = \"\"\"x \\\n  " + letter + "\"\"\"\nb = \"" + letter + "\"\n");
    // The letter must still be there: a parser that took it for white space would drop it along
    // with the indentation and leave only "x ".
    EXPECT_EQ(table["a"].value_or(std::string()), "x " + letter);
    EXPECT_EQ(table["b"].value_or(std::string()), letter);
  }
  // A closing bracket of the other kind reaches the parser's value reader on
  // itself, which it once asserted could not happen.
  for (const std::string text : {"name = [}\n", "a = {a =[} {a = 1}}\n", "a = {b = ]}\n", "a = [1, }]\n"}) {
    // Only the refusal is checked and not its message. What matters is that the parser returns an
    // error and the program goes on.
    std::istringstream in(text);
    EXPECT_FALSE(config->Load(in).has_value()) << text;
  }
  EXPECT_EQ(config->GetInt("x", 9), 1);
}

TEST(ConfigTest, EveryStringSavedReadsBackAndSavesToTheSameBytes) {
  // Strings that a literal or multi-line form cannot hold (a value holding
  // three apostrophes and a line break) or gives back otherwise (a leading
  // line break), and keys beyond ASCII.
  const std::string values[] = {"'''\n",
                                "\nleading line break",
                                "name ''' with\nline break",
                                "\"\"\"\n\"\"\"",
                                "'",
                                "\r\n\r\n",
                                "tab\tand DEL \x7f and NUL " + std::string(1, '\0'),
                                "back\\slash \\n",
                                "\xC3\xB6 \xC2\xA0 \xE2\x80\xA8 \xF0\x9D\x84\x9E",
                                "",
                                "trailing line break\n"};
  for (const std::string& value : values) {
    // Load refuses a key with raw bytes beyond ASCII, so the second key survives the round trip
    // only if Save writes those characters as escapes.
    for (const std::string key : {"Appearance.Theme", "Th\xC3\xA8me.n\xC3\xA4me"}) {
      const auto config = Config::Create();
      config->SetString(key, value);
      const std::string saved = SavedConfigText(*config);
      std::istringstream in(saved);
      const auto again = Config::Create();
      ASSERT_TRUE(again->Load(in).has_value()) << saved;
      // The default "<absent>" tells a lost entry from the empty string, which is one of the
      // values.
      EXPECT_EQ(again->GetString(key, "<absent>"), value) << saved;
      EXPECT_EQ(SavedConfigText(*again), saved);
    }
  }

  // A key the library would write bare though it cannot be (it holds an
  // apostrophe) is left out, and the rest reads back.
  const auto odd = Config::Create();
  // The apostrophe key is set next to an ordinary one in the same table. Leaving it out must
  // neither take its neighbour along nor leave text behind that fails to load, which LoadedConfig
  // checks.
  odd->SetString("Odd.b'", "x");
  odd->SetString("Odd.c", "y");
  const auto again = LoadedConfig(SavedConfigText(*odd));
  EXPECT_EQ(again->GetString("Odd.b'", "<absent>"), "<absent>");
  EXPECT_EQ(again->GetString("Odd.c", ""), "y");
}

TEST(ConfigTest, AHeaderWithoutAKeyIsRefusedAndAKeyTheWriterCannotWriteIsLeftOut) {
  // The library's parser stops the program on a header like "[\x01]"; its
  // writer writes the key "b'" bare, which no parser reads back.
  const auto config = LoadedConfig("x = 1\n");
  // The messages are left open here; the test asks for an error result, with the earlier document
  // kept.
  for (const char* text : {"[\x01]\na = 1\n", "[[ \x03]]\n", "[]\n"}) {
    std::istringstream in(text);
    const auto result = config->Load(in);
    ASSERT_FALSE(result.has_value()) << text;
  }
  EXPECT_EQ(config->GetInt("x", 9), 1);

  // Quoted, these keys are valid to read, so the document loads in full. On saving, "b'" stands
  // between entries that must survive, and "c'" holds a table of its own, yet e after it still has
  // to be written to the table T.
  const auto odd = LoadedConfig("a = 1\n\"b'\" = 2\n[T]\n\"c'\" = { d = 3 }\ne = 4\n");
  EXPECT_EQ(odd->GetInt("a", 9), 1);
  EXPECT_EQ(odd->GetInt("T.e", 9), 4);
  const auto again = LoadedConfig(SavedConfigText(*odd));
  EXPECT_EQ(again->GetInt("a", 9), 1);
  EXPECT_EQ(again->GetInt("T.e", 9), 4);
}

TEST(ConfigTest, StringsThatAreNotUtf8AreRepairedOnTheWayInAndUtf8ComesBackExactly) {
  const auto config = Config::Create();
  config->SetString("Directories.LoadData", "C:\\Users\\Jos\xC3\xA9\\Scores");
  // The byte C3 opens a two-byte character whose second byte is cut off, and E9 in the next line
  // stands alone as well. Each comes back as one U+FFFD, the bytes EF BF BD. TOML text has to be
  // UTF-8, so the raw bytes would make the saved document unreadable.
  config->SetString("Cut", std::string("Jos\xC3", 4));
  config->SetString("Ansi", std::string_view("Jos\xE9"));
  const auto again = LoadedConfig(SavedConfigText(*config));
  EXPECT_EQ(again->GetString("Directories.LoadData", ""), "C:\\Users\\Jos\xC3\xA9\\Scores");
  EXPECT_EQ(again->GetString("Cut", ""), "Jos\xEF\xBF\xBD");
  EXPECT_EQ(again->GetString("Ansi", ""), "Jos\xEF\xBF\xBD");
}

TEST(ConfigTest, LoadingReplacesTheWholeDocumentAndAnEmptyStreamEmptiesIt) {
  const auto config = LoadedConfig("x = 1\n[T]\ny = 2\n");
  std::istringstream other("z = 3\n");
  ASSERT_TRUE(config->Load(other).has_value());
  // Nothing is merged: keys that the new document lacks, in the root and in the table T, fall back
  // to their defaults.
  EXPECT_EQ(config->GetInt("x", 9), 9);
  EXPECT_EQ(config->GetInt("T.y", 9), 9);
  EXPECT_EQ(config->GetInt("z", 9), 3);

  // This stream reads to its end without an error, so it is a valid document with no entries.
  // Streams that fail leave the store as it was.
  std::istringstream empty;
  ASSERT_TRUE(config->Load(empty).has_value());
  EXPECT_EQ(config->GetInt("z", 9), 9);
  EXPECT_EQ(SavedConfigText(*config), "");
}

TEST(ConfigTest, SaveThenLoadKeepsEveryStoredKind) {
  // The list is loaded as text so that it can hold an integer among its strings. The 2 is kept in
  // the saved document, though GetStringList passes over it.
  const auto original = LoadedConfig("List = [\"a\", 2, \"b\"]\n");
  original->SetString("Text.Plain", "Piano");
  original->SetString("Text.Special", "line\nbreak \"quoted\" back\\slash tab\t \xC3\xA9");
  original->SetString("Text.Empty", "");
  // Written as a subtraction because 2147483648 does not fit an int, so the smallest value has no
  // literal of its own.
  original->SetInt("Numbers.Int", -2147483647 - 1);
  original->SetUInt("Numbers.UInt", 4294967295U);
  original->SetUChar("Numbers.UChar", 255);
  original->SetShort("Numbers.Short", -32768);
  original->SetDouble("Numbers.Tenth", 0.1);
  original->SetDouble("Numbers.Huge", 1e300);
  original->SetDouble("Numbers.Whole", 2.0);
  original->SetBool("Flags.On", true);
  original->SetBool("Flags.Off", false);
  original->SetTriState("Flags.Unknown", std::nullopt);
  original->SetRect("Window.Placement", {-10, 20, 1024, 768});
  original->SetPoint("Window.Origin", {3, 4});
  // Four segments, with spaces in three of them and one empty. None can stand bare in TOML, so
  // Save has to quote them all.
  original->SetInt("Odd keys.with space..and empty", 11);

  const std::string saved = SavedConfigText(*original);
  const auto copy = LoadedConfig(saved);
  // Comparing the two texts also covers what the reads below do not ask for, such as the integer
  // inside List.
  EXPECT_EQ(SavedConfigText(*copy), saved);

  EXPECT_THAT(copy->GetStringList("List", {}), ElementsAre("a", "b"));
  EXPECT_EQ(copy->GetString("Text.Plain", ""), "Piano");
  EXPECT_EQ(copy->GetString("Text.Special", ""), "line\nbreak \"quoted\" back\\slash tab\t \xC3\xA9");
  EXPECT_EQ(copy->GetString("Text.Empty", "d"), "");
  EXPECT_EQ(copy->GetInt("Numbers.Int", 0), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(copy->GetUInt("Numbers.UInt", 0), 4294967295U);
  EXPECT_EQ(copy->GetUChar("Numbers.UChar", 0), 255);
  EXPECT_EQ(copy->GetShort("Numbers.Short", 0), -32768);
  // An exact comparison on purpose: Save has to write enough digits for the same double to be read
  // back.
  EXPECT_EQ(copy->GetDouble("Numbers.Tenth", 0.0), 0.1);
  EXPECT_EQ(copy->GetDouble("Numbers.Huge", 0.0), 1e300);
  EXPECT_EQ(copy->GetInt("Numbers.Whole", 0), 2);
  // Both flags are read with the opposite value as default, so a lost entry could not pass for a
  // stored one.
  EXPECT_EQ(copy->GetBool("Flags.On", false), true);
  EXPECT_EQ(copy->GetBool("Flags.Off", true), false);
  EXPECT_EQ(copy->GetTriState("Flags.Unknown", true), std::nullopt);
  EXPECT_EQ(copy->GetRect("Window.Placement", {}), (geom::Rect<int>{-10, 20, 1024, 768}));
  EXPECT_EQ(copy->GetPoint("Window.Origin", {}), (geom::Point<int>{3, 4}));
  EXPECT_EQ(copy->GetInt("Odd keys.with space..and empty", 0), 11);
}

}  // namespace
