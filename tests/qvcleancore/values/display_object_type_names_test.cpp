/*
 * Checks the names of display object types and their kind codes, which equal the type's value
 * except for three types. Both directions are covered, with unknown values included.
 */
#include "qvcleancore/values/display_object_type_names.h"

#include <gtest/gtest.h>

namespace {

using qv::DisplayObjectType;

TEST(DisplayObjectTypeNamesTest, NamesAndKindCodesWithTheThreeExceptions) {
  struct Row {
    int type;
    const char* name;
    int kind;
  };
  // The exceptions are 136 to 135, 2011 to 1060 and 2012 to 1080. Unknown types get kind 0, the
  // same as Stave, so a kind of 0 alone does not tell the two apart.
  const Row rows[] = {
      {0, "Stave", 0},          {10, "Note", 10},           {135, "Invalid", 0},
      {136, "EndOfSong", 135},  {900, "HiddenObject", 900}, {1010, "TieLeft", 1010},
      {2011, "RegionEnd", 1060}, {2012, "RegionTo", 1080},  {2033, "NoteDot", 2033},
      {2110, "EndOfSongExtra", 2110}, {1, "Invalid", 0},    {-5, "Invalid", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    EXPECT_EQ(qv::DisplayObjectTypeName(DisplayObjectType{r.type}), r.name);
    EXPECT_EQ(qv::DisplayKindCode(DisplayObjectType{r.type}), r.kind);
  }
}

TEST(DisplayObjectTypeNamesTest, KindCodesMapBackToTheirTypes) {
  EXPECT_EQ(qv::DisplayObjectTypeFromKindCode(135), DisplayObjectType::EndOfSong);
  EXPECT_EQ(qv::DisplayObjectTypeFromKindCode(1060), DisplayObjectType::RegionEnd);
  EXPECT_EQ(qv::DisplayObjectTypeFromKindCode(1080), DisplayObjectType::RegionTo);
  EXPECT_EQ(qv::DisplayObjectTypeFromKindCode(2050), DisplayObjectType::TieExtra);
  // 136 and 2011 are type values whose codes differ, so as codes they are as unknown as 7 and give
  // type 0.
  EXPECT_EQ(qv::DisplayObjectTypeFromKindCode(136), DisplayObjectType{0});
  EXPECT_EQ(qv::DisplayObjectTypeFromKindCode(2011), DisplayObjectType{0});
  EXPECT_EQ(qv::DisplayObjectTypeFromKindCode(7), DisplayObjectType{0});
}

}  // namespace
