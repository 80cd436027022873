/*
 * Checks how object type numbers turn into names and back into types, and how object ids are
 * handed out. Display names fall back to a default text, property names fall back to an empty one,
 * and stored numbers outside an accepted set become Invalid. The ids come from a counter that
 * outlives a single test, so the id tests compare with earlier ids and not with fixed numbers.
 */
#include "qvcleancore/objects/object_type_names.h"

#include <gtest/gtest.h>

#include "qvcleancore/objects/object_id.h"

namespace qv {
namespace {

TEST(ObjectTypeNamesTest, DisplayNamesFollowTheTableAndFallBackToStave) {
  const struct {
    int value;
    const char* name;
  } cases[] = {
      {1, "Key Signature"},  {3, "End Note"},
      {14, "Ornament"},      {75, "Ornament"},
      {16, "PlayMarker"},    {21, "System Exclusive"},
      {31, "EndMark"},       {48, "Pedal Up Region"},
      {72, "MultiBar Rest"}, {76, "Song"},
      {0, "Stave"},          {4, "Stave"},
      {51, "Stave"},         {73, "Stave"},
      {200, "Stave"},        {-1, "Stave"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectTypeDisplayName(static_cast<ObjectType>(c.value)), c.name) << c.value;
  }
}

// Having a property name is separate from having a display name: 51 and 73 are named here but show
// as "Stave" above.
TEST(ObjectTypeNamesTest, PropertyNamesAreTheIdentifiersAndEmptyForUnknownValues) {
  const struct {
    int value;
    const char* name;
  } cases[] = {
      {0, "Invalid"},
      {1, "KeySig"},
      {31, "EndMark"},
      {51, "DebugNote"},
      {72, "MultiBarRestRegion"},
      {73, "ConnectObject"},
      {75, "OrnamentExceptRest"},
      {76, "Song"},
      {4, ""},
      {77, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectTypePropertyName(static_cast<ObjectType>(c.value)), c.name) << c.value;
  }
}

TEST(ObjectTypeNamesTest, StoredTypeNumbersOutsideTheAcceptedSetBecomeZero) {
  // 51 is refused although it has a property name, and 65535 is what -1 becomes in 16 bits.
  for (const int refused : {4, 23, 29, 35, 49, 51, 61, 69, 77, 65535}) {
    EXPECT_EQ(ObjectTypeFromShort(static_cast<std::uint16_t>(refused)), ObjectType::Invalid) << refused;
  }
  for (const int accepted : {1, 3, 5, 22, 30, 34, 40, 48, 50, 60, 70, 73, 75, 76}) {
    EXPECT_EQ(static_cast<int>(ObjectTypeFromShort(static_cast<std::uint16_t>(accepted))), accepted);
    EXPECT_EQ(static_cast<int>(ObjectTypeFromInt(accepted)), accepted);
  }
  EXPECT_EQ(ObjectTypeFromInt(-1), ObjectType::Invalid);
  // Cut to 16 bits, 65537 would become 1, an accepted type, so the range has to be checked before
  // narrowing.
  EXPECT_EQ(ObjectTypeFromInt(65536 + 1), ObjectType::Invalid);
}

TEST(ObjectIdTest, IdsFollowOneAnotherAndTheLastIsReported) {
  const std::uint64_t first = GenerateObjectId();
  EXPECT_GE(first, 1u);
  EXPECT_EQ(GetLastObjectId(), first);
  EXPECT_EQ(GenerateObjectId(), first + 1);
}

TEST(ObjectIdTest, AReservedIdKeepsLaterIdsAboveIt) {
  const std::uint64_t far = GetLastObjectId() + 1000;
  ReserveObjectId(far);
  EXPECT_EQ(GenerateObjectId(), far + 1);
  // The counter already stands above 1000 here, so reserving 5 or 0 must not pull it back and
  // cause ids to repeat.
  ReserveObjectId(5);  // below the counter: nothing moves
  ReserveObjectId(0);
  EXPECT_EQ(GenerateObjectId(), far + 2);
}

}  // namespace
}  // namespace qv
