/*
 * Converts an object's accidental and its three flags to and from two stored bit layouts. One
 * table serves both directions of the 16-bit form, so writer and reader cannot disagree about
 * which bit means which accidental. That form stores the flags as negatives, so a word of 0 reads
 * as visible and editable, whereas in the track form 0 reads as not visible, not editable and not
 * printable.
 */
#include "qvcleancore/values/object_flags.h"

#include <array>

namespace qv {
namespace {

struct AccidentalBit {
  std::uint16_t bit;
  Accidental accidental;
};

// In the order in which the bits are read back; the last one set wins.
constexpr std::array<AccidentalBit, 7> kAccidentalBits = {{
    {0x10, Accidental::Sharp},
    {0x20, Accidental::Flat},
    {0x40, Accidental::Natural},
    {0x100, Accidental::DoubleSharp},
    {0x200, Accidental::DoubleFlat},
    {0x400, Accidental{8}},
    {0x800, Accidental{7}},
}};

constexpr std::uint16_t kNotVisible = 0x1000;
constexpr std::uint16_t kNotEditable = 0x2000;

constexpr std::uint32_t kTrackVisible = 0x1;
constexpr std::uint32_t kTrackEditable = 0x4;
constexpr std::uint32_t kTrackPrintable = 0x8;

}  // namespace

std::uint16_t ObjectAttributesToFileFlags(const ObjectAttributes& attributes) {
  std::uint16_t flags = 0;
  for (const auto& entry : kAccidentalBits) {
    // An accidental occurs at most once in the table, so at most one of these bits is written;
    // plain assignment works because the flag bits are added afterwards.
    if (entry.accidental == attributes.accidental) {
      flags = entry.bit;
    }
  }
  if (!attributes.isVisible) {
    flags |= kNotVisible;
  }
  if (!attributes.isEditable) {
    flags |= kNotEditable;
  }
  return flags;
}

ObjectAttributes ObjectAttributesFromFileFlags(std::uint16_t flags) {
  ObjectAttributes attributes;
  attributes.accidental = Accidental::None;
  for (const auto& entry : kAccidentalBits) {
    // There is no early exit, so 0x30 reads as Flat and would be written back as 0x20.
    if ((flags & entry.bit) != 0) {
      attributes.accidental = entry.accidental;
    }
  }
  attributes.isVisible = (flags & kNotVisible) == 0;
  attributes.isEditable = (flags & kNotEditable) == 0;
  // The word has no bit for this, so false comes back as true after a round trip.
  attributes.isPrintable = true;
  return attributes;
}

std::uint32_t ObjectAttributesToTrackFlags(const ObjectAttributes& attributes) {
  std::uint32_t flags = 0;
  if (attributes.isVisible) {
    flags |= kTrackVisible;
  }
  if (attributes.isEditable) {
    flags |= kTrackEditable;
  }
  if (attributes.isPrintable) {
    flags |= kTrackPrintable;
  }
  return flags;
}

ObjectAttributes ObjectAttributesFromTrackFlags(std::uint32_t flags) {
  ObjectAttributes attributes;
  attributes.accidental = Accidental::None;
  attributes.isVisible = (flags & kTrackVisible) != 0;
  attributes.isEditable = (flags & kTrackEditable) != 0;
  attributes.isPrintable = (flags & kTrackPrintable) != 0;
  return attributes;
}

}  // namespace qv
