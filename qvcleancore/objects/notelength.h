#pragma once

// Note values, their lengths and the ticks of a ruler division.
//
// A length is counted in 1/256 of a semibreve, so a crotchet is 64; a note
// type t (0 hemidemisemiquaver .. 7 breve) is 4 << t long. A length l lasts
// crotchetDuration * l / 64 ticks. A dot adds half of the plain length, two
// dots three quarters. The two length tables are built once, on first use,
// and read-only afterwards.

#include <cstdint>
#include <map>
#include <vector>

#include "qvcleancore/notes/note_types.h"

namespace qv {

// A written note value: dots (0 to 2) and type.
struct NoteLengthEntry {
  int dots = 0;
  NoteType type = NoteType::HemiDemiSemiQuaver;

  friend bool operator==(const NoteLengthEntry&, const NoteLengthEntry&) = default;
};

namespace NoteLength {

// From a length to the note value of that length.
using LengthTable = std::map<int, NoteLengthEntry>;

// 4 << type for 0 to 7; 0 for Invalid and any other value.
int GetLengthOfType(int type);
// The plain lengths and the single-dotted ones (16 entries).
const LengthTable& GetSingleDotLengthTable();
// The single-dot table and the double-dotted lengths (24 entries).
const LengthTable& GetDottedLengthTable();
// The entry whose length is nearest to the ticks (ticks * 64 /
// crotchetDuration, truncating): a tie goes to the longer value, anything
// below the shortest gives the shortest, anything above the longest the
// longest. A crotchet duration of 0 or less has no lengths: the shortest
// entry. An empty table gives {0, HemiDemiSemiQuaver}.
NoteLengthEntry LookupNoteType(const LengthTable& table, int crotchetDuration, int ticks);
// The key nearest to a length, by the same rule; the length itself for an
// empty table.
int SnapLength(const LengthTable& table, int length);
// 7 down to 0: the order in which the current tool cycles note values.
std::vector<int> GetNoteTypesLongestFirst();

}  // namespace NoteLength

// The ruler's division arithmetic for one set of division settings.
class RulerDivision {
 public:
  RulerDivision(int crotchetDuration, bool useTriplets, double divisionFactor)
      : m_crotchetDuration(crotchetDuration), m_useTriplets(useTriplets), m_divisionFactor(divisionFactor) {}

  int GetCrotchetDuration() const { return m_crotchetDuration; }
  bool GetUseTriplets() const { return m_useTriplets; }
  double GetDivisionFactor() const { return m_divisionFactor; }

  // The ticks of the plain note value; dots are ignored. 0 for a type
  // outside 0 to 7.
  int GetTicksOfType(int type, int dots) const;
  // The length of one ruler division: the crotchet for a division of 0; the
  // division itself when the beat is a whole number of divisions; otherwise
  // the ticks of the plain note value nearest to the division.
  int GetDivisionTicks(int beatLength, int division) const;
  // tick plus one division step: the remainder of the beat over the
  // division (or the smaller of the two when it divides evenly), scaled by
  // the division factor (rounded half away from zero), never shorter than a
  // 32nd note (crotchetDuration / 8), two thirds of that with triplets, and
  // never less than 1 tick, so it always advances (up to the largest tick,
  // where it stays). The second argument is not read. A division of 0, or a
  // factor that gives no finite number, steps by the 32nd note.
  int NextDivisionTick(int tick, int other, int beatLength, int division) const;
  // crotchetDuration / 8, truncating.
  static int GetSmallestDivision(int crotchetDuration);

 private:
  int m_crotchetDuration;
  bool m_useTriplets;
  double m_divisionFactor;
};

}  // namespace qv
