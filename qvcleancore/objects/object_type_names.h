#pragma once

// Names of the object types, and the validating conversions of stored type
// numbers.

#include <cstdint>
#include <string>

#include "qvcleancore/objects/object_type.h"

namespace qv {

// The readable name that statistics, dialogs and logs show ("Key Signature"
// for 1); "Stave" for 0, 73 and every value without a name of its own. 14 and
// 75 both read "Ornament".
std::string ObjectTypeDisplayName(ObjectType type);

// The identifier written under "objectType" in property lists ("KeySig" for
// 1, "Invalid" for 0, "OrnamentExceptRest" for 75); empty for a value without
// a name.
std::string ObjectTypePropertyName(ObjectType type);

// A stored type number as an ObjectType: 1 to 3, 5 to 22, 30 to 34, 40 to 48,
// 50, 60 and 70 to 76 come back unchanged, anything else (negative numbers
// included) gives 0.
ObjectType ObjectTypeFromShort(std::uint16_t value);
ObjectType ObjectTypeFromInt(std::int32_t value);

}  // namespace qv
