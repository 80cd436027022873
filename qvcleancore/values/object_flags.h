#pragma once

// The stored forms of an object's accidental and its visible, printable and
// editable flags: the 16-bit flag word of each object record of the native
// format, and the flag word of a track.

#include <cstdint>

#include "qvcleancore/objects/object_attributes.h"

namespace qv {

// Accidental 2 -> 0x20, 3 -> 0x10, 4 -> 0x40, 5 -> 0x200, 6 -> 0x100,
// 7 -> 0x800, 8 -> 0x400, 1 and any other code no bit; 0x1000 when not
// visible, 0x2000 when not editable. Printable is not stored.
std::uint16_t ObjectAttributesToFileFlags(const ObjectAttributes& attributes);

// The accidental from the bits tested in the order 0x10, 0x20, 0x40, 0x100,
// 0x200, 0x400, 0x800, a later bit overriding an earlier one, None when none
// is set; visible unless 0x1000, editable unless 0x2000, printable always.
ObjectAttributes ObjectAttributesFromFileFlags(std::uint16_t flags);

// 0x1 visible, 0x4 editable, 0x8 printable; the accidental is not stored.
std::uint32_t ObjectAttributesToTrackFlags(const ObjectAttributes& attributes);

// The three flags from their bits; accidental None.
ObjectAttributes ObjectAttributesFromTrackFlags(std::uint32_t flags);

}  // namespace qv
