#pragma once

// The values with which a note is written and drawn: its length type, head
// shape, articulation and stem direction. Shared by notes and beams (a beam's
// orientation wins over its notes'). Stored as 32-bit integers.

#include <cstdint>
#include <string>

namespace qv {

// Written length; a type n below 8 lasts 4 << n in 1/256 of a whole note.
enum class NoteType : std::int32_t {
  HemiDemiSemiQuaver = 0,
  DemiSemiQuaver = 1,
  SemiQuaver = 2,
  Quaver = 3,
  Crotchet = 4,
  Minim = 5,
  Semibreve = 6,
  Breve = 7,
  Invalid = 8,
};

enum class HeadType : std::int32_t {
  Invalid = 0,
  Normal = 1,
  Drum = 2,
  Diamond = 3,
  Triangle = 4,
  Slash = 5,
  Cross = 6,
  CircleX = 7,
  Square = 8,
  TriangleDown = 9,
  Moon = 10,
  Plus = 11,
};

enum class Accent : std::int32_t {
  Invalid = 0,
  None = 1,
  Staccato = 2,
  Staccatissimo = 3,
  Martelato = 4,
  Marcato = 5,
  Tenuto = 6,
};

enum class Orientation : std::int32_t {
  Down = 0,
  Up = 1,
};

// A written length: the number of dots (0, 1 or 2) and the type.
struct NoteTypeAndDots {
  int dots = 0;
  NoteType type = NoteType::HemiDemiSemiQuaver;

  friend bool operator==(const NoteTypeAndDots&, const NoteTypeAndDots&) = default;
};

// The property-list names; empty text for a value outside the enumeration.
std::string NoteTypeName(NoteType type);
std::string HeadTypeName(HeadType type);
std::string AccentName(Accent accent);
std::string OrientationName(Orientation orientation);

}  // namespace qv
