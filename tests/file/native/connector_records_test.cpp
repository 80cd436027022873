/*
 * Checks how ties, slurs, triplets and beams are saved as 60-byte records and read back from
 * several file revisions. The saving tests look at the link number each record carries and at the
 * conditions under which a connector is left out. The reading tests build records by hand, run
 * them through ReadList and inspect the connectors gathered in the read context. Link numbers tie
 * the two sides together: they identify a connector within the file, so saving must not repeat one
 * and reading reports a repeat.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "file/native/connector_records.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/triplet.h"
#include "tests/file/native/object_record_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

class ConnectorRecordsTest : public ObjectRecordFixture {
 protected:
  // Reads connector records (type word first) at the revision into a fresh
  // read context and returns it, connector list included.
  native::NativeReadContext ReadConnectors(const std::vector<std::vector<std::uint8_t>>& records,
                                           std::int32_t revision, const std::shared_ptr<Track>& track = nullptr) {
    Bytes bytes;
    for (const auto& record : records) {
      bytes.Append(record);
    }
    bytes.U16(native::kEndMark);
    native::NativeInput in(bytes.Get());
    in.SetRevision(revision);
    native::NativeReadContext context = ReadContext();
    ReadList(in, context, track);
    EXPECT_TRUE(in.Good());
    return context;
  }
  template <typename T>
  static std::shared_ptr<T> ConnectorAt(const native::NativeReadContext& context, std::size_t index) {
    return index < context.connectors.size() ? std::dynamic_pointer_cast<T>(context.connectors[index]->GetConnector())
                                             : nullptr;
  }
  // Link words of the connector records in saved bytes, in order.
  static std::vector<std::uint16_t> LinkNumbers(const std::vector<std::uint8_t>& saved) {
    std::vector<std::uint16_t> numbers;
    // Records are 60 bytes long with the type in bytes 0 and 1 and the link number in bytes 2 and
    // 3, low byte first. A type of 0xFFFF ends the list.
    for (std::size_t at = 0; at + 60 <= saved.size() && (saved[at] | (saved[at + 1] << 8)) != 0xFFFF; at += 60) {
      numbers.push_back(static_cast<std::uint16_t>(saved[at + 2] | (saved[at + 3] << 8)));
    }
    return numbers;
  }
};

TEST_F(ConnectorRecordsTest, ThreeHundredConnectorsAreNumberedWithout255) {
  for (int i = 0; i < 300; ++i) {
    TieNotes(AddNote(i * 480, 40, 240), AddNote(i * 480 + 240, 40, 240));
  }
  const auto numbers = LinkNumbers(Save());
  ASSERT_EQ(numbers.size(), 300u);
  std::vector<std::uint16_t> expected;
  // Three hundred ties need the numbers 1 to 301, because 255 is passed over.
  for (std::uint16_t n = 1; n <= 301; ++n) {
    if (n != 255) {
      expected.push_back(n);
    }
  }
  EXPECT_EQ(numbers, expected);
}

TEST_F(ConnectorRecordsTest, UsedUpLinkNumbersLeaveTheConnectorOutInsteadOfRepeatingOne) {
  EXPECT_EQ(native::NextLinkNumber(253), 254);
  EXPECT_EQ(native::NextLinkNumber(254), 256);
  // The result 0 means that no number is left. A context whose counter is 0 is therefore used up,
  // and SaveTie must neither write a record nor enter the tie in the link table.
  EXPECT_EQ(native::NextLinkNumber(65535), 0);
  LogCapture log;
  auto tie = TieNotes(AddNote(0, 40, 240), AddNote(240, 40, 240));
  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  context.linkCounter = 0;
  native::SaveTie(context, tie);
  EXPECT_EQ(out.Size(), 0u);
  EXPECT_TRUE(context.linkTable.empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "link numbers used up"));
}

TEST_F(ConnectorRecordsTest, AConnectorOfferedTwiceIsWrittenOnce) {
  auto tie = TieNotes(AddNote(0, 40, 240), AddNote(240, 40, 240));
  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  native::SaveNote(context, tie);
  // The second call adds no bytes, and the tie keeps link number 1.
  native::SaveNote(context, tie);
  EXPECT_EQ(out.Size(), 60u);
  EXPECT_EQ(context.linkTable.at(tie->GetId()), 1);
}

TEST_F(ConnectorRecordsTest, SavingTheSelectionNeedsTheConnectorAndBothEndsSelected) {
  auto start = AddNote(0, 40, 240);
  auto end = AddNote(240, 40, 240);
  auto tie = TieNotes(start, end);
  auto beam = BeamNotes({start, end});
  Select(tie);
  Select(beam);
  Select(start);
  native::NativeOutput out;
  native::NativeWriteContext context = WriteContext(out);
  context.wholeSong = false;
  native::SaveTie(context, tie);
  native::SaveBeam(context, beam);
  // Both connectors are selected, but the end note is not, so nothing is written. The refusal is
  // not remembered: once the end note is selected, the same context writes two records of 60
  // bytes.
  EXPECT_EQ(out.Size(), 0u);
  Select(end);
  native::SaveTie(context, tie);
  native::SaveBeam(context, beam);
  EXPECT_EQ(out.Size(), 120u);
}

TEST_F(ConnectorRecordsTest, OldRevisionsReadTheDefaultGaps) {
  struct Case {
    std::uint16_t type;
    int startGap;
    int endGap;
    int midOffset;
  };
  const Case cases[] = {{7, 2, 2, 4}, {8, 15, 15, 20}, {22, 15, 15, 20}};
  for (const Case& c : cases) {
    // The gaps 99, 98 and 97 are in the record, but at revision 58 the reader must ignore them and
    // take the defaults for the type. The record is also shorter, 54 bytes after the type word,
    // and the check in ReadConnectors fails if the reader asks for more.
    auto record = ConnectorRecord(c.type, 1, {0, 99, 98, 97, 50, 60, 7, 1});
    record.resize(2 + 54);
    const auto context = ReadConnectors({record}, 58);
    const auto connector = ConnectorAt<TieImpl>(context, 0);
    ASSERT_NE(connector, nullptr) << c.type;
    EXPECT_EQ(connector->GetStartGap(), c.startGap) << c.type;
    EXPECT_EQ(connector->GetEndGap(), c.endGap) << c.type;
    EXPECT_EQ(connector->GetMidOffset(), c.midOffset) << c.type;
    EXPECT_EQ(connector->GetStartHorizOffset(), 0) << c.type;
    EXPECT_EQ(connector->GetOrientation(), 1) << c.type;
  }
  auto old = ConnectorRecord(22, 1);
  old.resize(2 + 54);
  const auto triplet = ConnectorAt<Triplet>(ReadConnectors({old}, 60), 0);
  ASSERT_NE(triplet, nullptr);
  EXPECT_EQ(triplet->GetNumberToShow(), 3);
}

TEST_F(ConnectorRecordsTest, TheHiddenFlagOfTripletsCountsFromRevision76) {
  // The last value is the hidden flag and the one before it the number to show. The same bytes
  // give a visible number at revision 75 and a hidden one at 76.
  const auto record = ConnectorRecord(22, 1, {0, 10, 10, 10, 0, 0, 5, 1});
  EXPECT_TRUE(ConnectorAt<Triplet>(ReadConnectors({record}, 75), 0)->GetAccidental().isVisible);
  const auto hidden = ConnectorAt<Triplet>(ReadConnectors({record}, 76), 0);
  EXPECT_FALSE(hidden->GetAccidental().isVisible);
  EXPECT_EQ(hidden->GetNumberToShow(), 5);
}

TEST_F(ConnectorRecordsTest, ABeamOfRevision60StoresItsPitches65Higher) {
  auto record = ConnectorRecord(9, 1, {100, 101, 1});
  record.resize(2 + 54);
  const auto beam = ConnectorAt<Beam>(ReadConnectors({record}, 60), 0);
  ASSERT_NE(beam, nullptr);
  // Stored 100 and 101, less 65.
  EXPECT_EQ(beam->GetLeftPitch(), 35);
  EXPECT_EQ(beam->GetRightPitch(), 36);
  EXPECT_EQ(beam->GetOrientation(), 0);
}

TEST_F(ConnectorRecordsTest, ADuplicateLinkNumberOnOneTrackIsReportedAndTheSecondWins) {
  // Both beams carry link number 4. One connector remains, and its left pitch of 50 shows that it
  // is the second.
  const auto context =
      ReadConnectors({ConnectorRecord(9, 4, {40, 41, 0}), ConnectorRecord(9, 4, {50, 51, 0})}, 78, m_loadTrack);
  EXPECT_EQ(CountErrors("Duplicate Beam."), 1);
  ASSERT_EQ(context.connectors.size(), 1u);
  EXPECT_EQ(ConnectorAt<Beam>(context, 0)->GetLeftPitch(), 50);

  // Types 7 and 8 share their link numbers, so a slur collides with a tie, is reported as a tie
  // and replaces it.
  const auto ties = ReadConnectors({ConnectorRecord(7, 4), ConnectorRecord(8, 4)}, 78);
  EXPECT_EQ(CountErrors("Duplicate Tie."), 1);
  ASSERT_EQ(ties.connectors.size(), 1u);
  EXPECT_NE(ConnectorAt<Slur>(ties, 0), nullptr);
}

TEST_F(ConnectorRecordsTest, AFilterWithoutNotesReadsNoConnector) {
  Filter::Flags flags;
  flags.set(2).set(3);
  const Filter filter(flags, Filter::ControlChanges());
  Bytes bytes;
  bytes.Append(ConnectorRecord(7, 1)).U16(native::kEndMark);
  native::NativeInput in(bytes.Get());
  in.SetRevision(78);
  native::NativeReadContext context = ReadContext();
  context.filter = &filter;
  ReadList(in, context, nullptr);
  // The connector's bytes must still be consumed, or the end mark after it would not be found.
  EXPECT_TRUE(in.Good());
  EXPECT_TRUE(context.connectors.empty());
}

TEST_F(ConnectorRecordsTest, AConnectObjectAnswersAsItsLinkNumber) {
  const ConnectObject a(7, nullptr);
  const ConnectObject b(7, nullptr);
  const ConnectObject c(8, nullptr);
  EXPECT_EQ(a.GetClassId(), 264);
  EXPECT_EQ(a.GetObjectType(), ObjectType::ConnectObject);
  EXPECT_EQ(a.GetListType(), ListType::None);
  EXPECT_EQ(a.GetTypeName(), "ConnectObject");
  EXPECT_EQ(a.GetDisplayName(), "Connect Object");
  // Hash and equality both come from the link number, so separately made objects with the same
  // number match in lookups.
  EXPECT_EQ(a.hashValue(), 7u);
  EXPECT_TRUE(a.IsSameObject(b));
  EXPECT_FALSE(a.IsSameObject(c));
  EXPECT_TRUE(a.GetProperties().empty());
  EXPECT_FALSE(a.IsStartClaimed());
  EXPECT_FALSE(a.IsEndClaimed());
}

}  // namespace
}  // namespace qv::test
