#pragma once

#include <cstdint>

namespace qv {

// The key of a key signature, from seven flats (1) to seven sharps (15);
// the signed accidental count is the value - 8. 0 is no valid key.
enum class KeySigType : std::int32_t {
  Invalid = 0,
  CFlatMajor = 1,
  GFlatMajor = 2,
  DFlatMajor = 3,
  AFlatMajor = 4,
  EFlatMajor = 5,
  BFlatMajor = 6,
  FMajor = 7,
  CMajor = 8,
  GMajor = 9,
  DMajor = 10,
  AMajor = 11,
  EMajor = 12,
  BMajor = 13,
  FSharpMajor = 14,
  CSharpMajor = 15,
};

}  // namespace qv
