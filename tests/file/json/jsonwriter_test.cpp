/*
 * Checks how a song becomes JSON text and how that text reaches disk. Transform builds the
 * document from a map of view state and a song, while SaveFile obtains that map by calling the
 * context's dumpState and must write the same text. The expected strings are assembled from the
 * objects' own GetProperties(), so defaults of those objects are not repeated here. Tests that
 * check the log create their LogCapture before the call they watch, so its messages are recorded.
 */
#include "file/json/jsonwriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/os.h"
#include "qvcleancore/objects/timesig.h"
#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

// A property map as the document must spell it: members in byte order, no
// blanks. The test values hold no character that JSON escapes.
std::string Object(const PropertyMap& properties) {
  std::string text = "{";
  for (const auto& [name, value] : properties) {
    // A size above 1 means a member already follows the brace, so a comma is due: a=1, b=2 gives
    // {"a":"1","b":"2"}, and an empty map gives {}.
    text += (text.size() > 1 ? ",\"" : "\"") + name + "\":\"" + value + "\"";
  }
  return text + "}";
}

class JsonWriterTest : public test::TempFolderTest {
 protected:
  // The callback goes into the fixture's one context, so a second call replaces the first callback
  // there. A test that needs two writers finishes with the first before making the second. The
  // context is a fixture member and so outlives the writers, which are locals of the tests.
  JsonWriter MakeWriter(std::function<PropertyMap()> state) {
    m_context.dumpState = std::move(state);
    return JsonWriter(&m_context, "Quillotone Solivane 5");
  }
  std::size_t Utf8Warnings(const test::LogCapture& log) const {
    return log.Find(spdlog::level::warn, "is not valid UTF-8").size();
  }

  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
};

TEST_F(JsonWriterTest, ASmallSongIsOneLineWithEveryListInOrderAndMembersInByteOrder) {
  const auto track = m_env.AddTrack("Piano");
  const auto stave = m_env.AddStave("Upper");
  test::TestScoreObject::Placement placement;
  placement.tick = 960;
  placement.pitch = 35;
  placement.track = track;
  placement.stave = stave;
  const auto note = m_env.MakeObject(placement);
  m_env.song->AddToList(note);
  const auto timeSig =
      std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 3, 4, false);
  m_env.song->AddToList(timeSig);
  const PropertyMap state{{"currentPage", "1"}, {"crotchetDuration", "960"}, {"Zoom", "2"}};

  const std::string text = JsonWriter::Transform(state, m_env.song.get());

  // The track and stave were added first but are expected last: the array runs note, time
  // signature, stave, track. In byte order "Zoom" leads because capitals sort before small
  // letters, and "cr" comes before "cu".
  const std::string expected = R"({"context":{"Zoom":"2","crotchetDuration":"960","currentPage":"1"},)"
                               R"("data":{"Song":{"music":[{"Note":)" +
                               Object(note->GetProperties()) + R"(},{"Time Signature":)" +
                               Object(timeSig->GetProperties()) + R"(},{"Stave":)" + Object(stave->GetProperties()) +
                               R"(},{"Track":)" + Object(track->GetProperties()) + R"(}],"properties":)" +
                               Object(m_env.song->GetProperties()) + "}}}";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Object() takes its order from the map it is given, so the comparison above cannot by itself
  // pin the order of the song's members; these literal names do.
  EXPECT_NE(text.find("\"crotchetDuration\":\"960\",\"currentTick\""), std::string::npos)
      << "the song's members in byte order";
}

TEST_F(JsonWriterTest, ASongWithNothingInItHasAnEmptyMusicArray) {
  const std::string text = JsonWriter::Transform({}, m_env.song.get());
  EXPECT_EQ(text, R"({"context":{},"data":{"Song":{"music":[],"properties":)" +
                      Object(m_env.song->GetProperties()) + "}}}");
  EXPECT_EQ(JsonWriter::Transform({}, nullptr), "") << "no song, no document";
}

TEST_F(JsonWriterTest, InvalidUtf8IsWrittenAsReplacementCharactersAndReportedOncePerValue) {
  // Seven bytes, two of them invalid. Each FF becomes its own EF BF BD (U+FFFD) in the text, yet
  // the whole value gives a single warning, which dumps the original bytes.
  const auto stave = m_env.AddStave("Up\xFFper\xFF");
  test::LogCapture log;
  const std::string text = JsonWriter::Transform({}, m_env.song.get());
  EXPECT_NE(text.find("\"name\":\"Up\xEF\xBF\xBDper\xEF\xBF\xBD\""), std::string::npos);
  const auto records = log.Find(spdlog::level::warn, "is not valid UTF-8");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "json: Stave id " + std::to_string(stave->GetId()) +
                                    ".name is not valid UTF-8 (7 bytes): 55 70 ff 70 65 72 ff ");
}

TEST_F(JsonWriterTest, ALongInvalidValueIsReportedWithItsLengthAndItsFirst32Bytes) {
  std::string dump;
  // The dump stops at 32 of the 40 bytes, while the message still gives the full length. Each byte
  // is followed by a blank, the last one included.
  for (int i = 0; i < 32; ++i) {
    dump += "ff ";
  }
  test::LogCapture log;
  JsonWriter::Transform({{"title", std::string(40, '\xFF')}}, m_env.song.get());
  const auto records = log.Find(spdlog::level::warn, "is not valid UTF-8");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "json: context.title is not valid UTF-8 (40 bytes): " + dump);
}

TEST_F(JsonWriterTest, OnlyWellFormedUtf8PassesTheCheck) {
  // The bytes are read as a C string, so a case cannot contain a zero byte. The literal "\xC3" "A"
  // is split because A is a hex digit and would otherwise be taken into the escape.
  const struct {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},          // euro sign
      {"\xF0\x9F\x8E\xB5", true},      // a four-byte character
      {"\xF4\x8F\xBF\xBF", true},      // the last code point
      {"\x80", false},                 // a continuation byte alone
      {"\xC0\x80", false},             // overlong
      {"\xE0\x80\xAF", false},         // overlong
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
      {"\xE2\x82", false},             // cut short
      {"\xC3" "A", false},             // a lead byte followed by ASCII
      {"\xF8\x88\x80\x80\x80", false}, // five-byte form
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the warnings of earlier cases out of the count.
    test::LogCapture log;
    const std::string text = JsonWriter::Transform({{"value", c.bytes}}, m_env.song.get());
    EXPECT_EQ(Utf8Warnings(log), c.valid ? 0u : 1u) << c.bytes;
    EXPECT_EQ(text.find(c.bytes) != std::string::npos, c.valid) << "invalid bytes never reach the document";
  }
}

TEST_F(JsonWriterTest, SavingWritesTheDocumentWithoutAFinalLineBreak) {
  m_env.AddTrack("Piano");
  const PropertyMap state{{"currentPage", "1"}};
  // The lambda refers to the local state, which is declared before the writer and so outlives it.
  JsonWriter writer = MakeWriter([&state] { return state; });
  const auto path = m_temp.Path() / "song.qvjson";
  ASSERT_TRUE(writer.SaveFile(*m_env.song, path, 480, 74, false, nullptr));
  EXPECT_EQ(test::TempFolder::ReadFile(path), JsonWriter::Transform(state, m_env.song.get()))
      << "origin, revision and the whole-song flag change nothing";
  EXPECT_FALSE(std::filesystem::exists(m_temp.Path() / "song.qvjson.tmp"));
}

TEST_F(JsonWriterTest, AFailedExportReportsFailureAndLeavesTheOldFile) {
  const auto path = m_temp.WriteFile("song.qvjson", "old contents");

  // The return type is spelled out because a body that only throws would deduce void, which does
  // not fit the callback type. SaveFile has to turn the exception into a false result and a logged
  // error.
  JsonWriter throwing = MakeWriter([]() -> PropertyMap { throw std::runtime_error("no state"); });
  {
    test::LogCapture log;
    EXPECT_FALSE(throwing.SaveFile(*m_env.song, path, 0, 78, true, nullptr));
    EXPECT_TRUE(log.Contains(spdlog::level::err, "json: could not transform the song for '" +
                                                     os::PathToNarrow(path) + "': no state"));
  }
  // The state is asked for before the target is touched, so a failure there costs the user
  // nothing.
  EXPECT_EQ(test::TempFolder::ReadFile(path), "old contents");

  // The temporary file cannot be made in a folder that does not exist; a
  // user's own file named like a temporary file is never in the way.
  m_temp.WriteFile("song.qvjson.tmp", "the user's own file");
  const auto unreachable = m_temp.Path() / "no such folder" / "song.qvjson";
  JsonWriter writer = MakeWriter([] { return PropertyMap{}; });
  {
    test::LogCapture log;
    EXPECT_FALSE(writer.SaveFile(*m_env.song, unreachable, 0, 78, true, nullptr));
    EXPECT_TRUE(log.Contains(spdlog::level::err, "json: could not open '" + os::PathToNarrow(unreachable) +
                                                     "' for writing"));
  }
  // This save succeeds beside the existing song.qvjson.tmp and leaves its contents alone, so a
  // change to the temporary file's naming must not overwrite or remove a file already there.
  EXPECT_TRUE(writer.SaveFile(*m_env.song, path, 0, 78, true, nullptr));
  EXPECT_EQ(test::TempFolder::ReadFile(m_temp.Path() / "song.qvjson.tmp"), "the user's own file");
}

}  // namespace
}  // namespace qv
