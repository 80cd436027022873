/*
 * Checks how object records are framed: the size of each revision's fixed body, the length word of
 * variable records, and what the reader skips, rejects or accepts. Hand-made streams open with an
 * end mark that closes an empty connector section, so the records after it are read as the track's
 * list. A note that loads after odd records shows that the reader stayed on record boundaries.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "file/native/object_record.h"
#include "tests/file/native/object_record_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

class ObjectRecordTest : public ObjectRecordFixture {};

TEST_F(ObjectRecordTest, FixedBodiesFollowTheRevision) {
  // The pairs sit on both sides of each change in size, so a bound that is off by one shows: 72
  // gives 58 bytes, 71 gives 56. The type word is not counted.
  const std::pair<std::int32_t, std::size_t> cases[] = {
      {200, 58}, {72, 58}, {71, 56}, {69, 56}, {68, 54}, {56, 54}, {55, 46}, {54, 42}, {53, 40}, {49, 40},
      {48, 38},  {45, 38}, {44, 30}, {39, 30}, {38, 28}, {34, 28}, {33, 24}, {30, 24}, {29, 22}, {28, 22},
      {27, 14},  {25, 14}, {24, 13}, {23, 0}};
  for (const auto& [revision, size] : cases) {
    EXPECT_EQ(native::FixedBodySize(revision), size) << revision;
  }
  for (std::uint16_t type : {11, 12, 17, 70}) {
    EXPECT_TRUE(native::IsVariableLengthType(type)) << type;
  }
  EXPECT_FALSE(native::IsVariableLengthType(15));
}

TEST_F(ObjectRecordTest, UnknownAndVariableRecordsAreSkippedInStep) {
  LogCapture log;
  Bytes bytes;
  bytes.U16(native::kEndMark);
  bytes.U16(99).PadTo(2 + 2 + 58);                 // unknown code: a fixed body
  // The length 6 covers its own word and the two payload words, not the type word.
  bytes.U16(11).U16(6).U16(0xAAAA).U16(0xBBBB);    // text: length word counts itself
  bytes.U16(30).Zeros(58);                         // jump
  bytes.Append(NoteRecord({}));
  bytes.U16(native::kEndMark);
  EXPECT_TRUE(Load(bytes.Get()));
  EXPECT_EQ(LoadedNotes().size(), 1u);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unexpected object type Jump found while loading file"));
}

TEST_F(ObjectRecordTest, BadLengthsAndCutRecordsFailTheInputWithoutReadingPastIt) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> tail;
  };
  // The 80 zeros after length 1 leave plenty to read, so that case fails on the length itself and
  // not on a short buffer.
  const Case cases[] = {
      {"length word below 2", Bytes().U16(12).U16(1).Zeros(80).Get()},
      {"length past the end", Bytes().U16(70).U16(400).Zeros(10).Get()},
      {"length word cut", Bytes().U16(17).Get()},
      {"fixed body cut", Bytes().U16(15).Zeros(20).Get()},
  };
  for (const Case& c : cases) {
    Bytes bytes;
    bytes.U16(native::kEndMark).Append(c.tail);
    EXPECT_FALSE(Load(bytes.Get())) << c.name;
  }
  EXPECT_TRUE(LoadedNotes().empty());
}

TEST_F(ObjectRecordTest, AnOrnamentRecordIsANoteUpToRevision32) {
  // Revision 32 bodies are 24 bytes: tick, six words, stave, three links.
  auto body = Bytes().I32(0).U16(40 + 65).U16(240).U16(100).U16(0).U16(255).U16(0).U16(0);
  body.U16(255).U16(255).U16(255);
  const auto bytes = Bytes().U16(native::kEndMark).U16(14).Append(body.Get()).U16(native::kEndMark).Get();
  ASSERT_TRUE(Load(bytes, 32));
  EXPECT_EQ(LoadedNotes().size(), 1u);
  m_loaded.song->GetNoteList().clear();
  // Bodies are 24 bytes at revision 33 too, so the same bytes stay in step and only the meaning of
  // type 14 changes.
  ASSERT_TRUE(Load(bytes, 33));
  EXPECT_TRUE(LoadedNotes().empty());
}

TEST_F(ObjectRecordTest, SavingAJumpLogsAndWritesNothing) {
  LogCapture log;
  TestScoreObject::Placement placement;
  placement.type = ObjectType::Jump;
  auto jump = m_env.MakeObject(placement);
  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  native::SaveNote(context, jump);
  EXPECT_EQ(out.Size(), 0u);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unexpected object type Jump found while saving file"));
}

}  // namespace
}  // namespace qv::test
