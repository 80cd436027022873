/*
 * Checks conversions between note names and table indexes, for the seven letters and the twelve
 * chromatic names, and the naming of diatonic steps. Text look-ups answer -1 for an unlisted name,
 * whereas index look-ups have no failure answer and wrap instead.
 */
#include "qvcleancore/values/note_names.h"

#include <gtest/gtest.h>

namespace {

TEST(NoteNamesTest, LookUpsMatchWholeCaseSensitiveEntriesOnly) {
  EXPECT_EQ(qv::NoteLetterNameToIndex("C"), 0);
  EXPECT_EQ(qv::NoteLetterNameToIndex("A"), 5);
  EXPECT_EQ(qv::NoteLetterNameToIndex("B"), 6);
  EXPECT_EQ(qv::NoteLetterNameToIndex("c"), -1);
  EXPECT_EQ(qv::NoteLetterNameToIndex(""), -1);
  EXPECT_EQ(qv::NoteLetterNameToIndex("CD"), -1);

  EXPECT_EQ(qv::NoteLetterToIndex('G'), 4);
  EXPECT_EQ(qv::NoteLetterToIndex('H'), -1);
  EXPECT_EQ(qv::NoteLetterToIndex('\0'), -1);

  EXPECT_EQ(qv::ChromaticNameToIndex("C"), 0);
  EXPECT_EQ(qv::ChromaticNameToIndex("F#"), 6);
  EXPECT_EQ(qv::ChromaticNameToIndex("A#"), 10);
  EXPECT_EQ(qv::ChromaticNameToIndex("B"), 11);
  // The table spells its black keys with sharps, so a flat is unknown.
  EXPECT_EQ(qv::ChromaticNameToIndex("Bb"), -1);
  EXPECT_EQ(qv::ChromaticNameToIndex(""), -1);
}

TEST(NoteNamesTest, NamesOfAnIndexWrapRoundTheTable) {
  EXPECT_EQ(qv::NoteLetterName(0), "C");
  EXPECT_EQ(qv::NoteLetterName(6), "B");
  EXPECT_EQ(qv::NoteLetterName(9), "E");
  EXPECT_EQ(qv::ChromaticName(3), "D#");
  EXPECT_EQ(qv::ChromaticName(13), "C#");
  // -1 read as 2^64 - 1: remainder 1 by 7 and 3 by 12.
  EXPECT_EQ(qv::NoteLetterName(-1), "D");
  EXPECT_EQ(qv::ChromaticName(-1), "D#");
}

TEST(NoteNamesTest, AStepIsNamedByItsLetterAndOctave) {
  const struct {
    int step;
    const char* name;
  } cases[] = {{35, "C4"}, {34, "B3"}, {15, "D1"}, {46, "G5"}, {7, "C0"}, {0, "C-1"}, {-1, "B-2"}, {-7, "C-2"}};
  // The octave is the step divided by 7, rounded down, minus 1: 34 is 4 * 7 + 6, giving B3.
  // Rounding down matters below zero, where -1 is -1 * 7 + 6 and gives B-2.
  for (const auto& c : cases) {
    EXPECT_EQ(qv::StepName(c.step), c.name) << c.step;
  }
}

}  // namespace
