#pragma once

// Turning the payload texts of property notifications back into values.
// Publishers write a bool as exactly "true" or "false" and a number as a
// plain decimal integer; the decoders check the whole text and never throw:
// a payload of another form is logged as an error and gives false or 0, so
// a malformed notification cannot stop its subscriber.

#include <cstdint>
#include <string_view>

#include "qvcleancore/objects/model_values.h"

namespace qv {

// True for "true", false for "false" (whole text, case counts); anything
// else is logged ("property payload '...' is not a bool") and gives false.
bool DecodeBool(std::string_view payload);

// The value of a whole decimal integer: an optional leading "-" and one or
// more digits up to the end, within -2147483648 .. 2147483647. No "+", no
// spaces; leading zeros are allowed. Anything else is logged ("property
// payload '...' is not an int") and gives 0.
std::int32_t DecodeInt(std::string_view payload);

// The same rule, for the tick payloads ("Play.Tick", "Play.Finish").
Tick DecodeTick(std::string_view payload);

}  // namespace qv
