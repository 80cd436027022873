#pragma once

#include <string>

#include "qvcleancore/values/display_object_type.h"

namespace qv {

// "Note", "TieLeft" and the like; "Invalid" for a value without a name.
std::string DisplayObjectTypeName(DisplayObjectType type);

// The code that sorts the type into whole objects (below 1000), parts (1000
// to 1999) and extras (2000 and above): the type itself, except EndOfSong
// 135, RegionEnd 1060 and RegionTo 1080 (so those two count as parts). 0 for
// a value without a name.
int DisplayKindCode(DisplayObjectType type);

// The type whose kind code is `kindCode`; 0 (Stave) for a number that is no
// kind code, which includes 136, 2011 and 2012.
DisplayObjectType DisplayObjectTypeFromKindCode(int kindCode);

}  // namespace qv
