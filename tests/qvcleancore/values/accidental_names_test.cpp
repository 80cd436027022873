/*
 * Checks the lookups for accidentals: name, list index, semitones, and the neighbour one step up
 * or down, then the way back from names and indices. Values outside the known range read like
 * "None".
 */
#include "qvcleancore/values/accidental_names.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using qv::Accidental;

TEST(AccidentalNamesTest, NamesIndicesAndSemitonesOfEachAccidental) {
  struct Row {
    int value;
    std::string name;
    int index;
    int semitones;
    int raised;
    int lowered;
  };
  // Raising walks 5, 2, 4, 3, 6 and lowering walks back; a step past either end gives 0. The index
  // follows another order than the value: Sharp has value 3 and index 1, Flat value 2 and index 2.
  const Row rows[] = {
      {0, "None", 0, 0, 0, 0},         {1, "None", 0, 0, 0, 0},      {2, "Flat", 2, -1, 4, 5},
      {3, "Sharp", 1, 1, 6, 4},        {4, "Natural", 3, 0, 3, 2},   {5, "DoubleFlat", 5, -2, 2, 0},
      {6, "DoubleSharp", 4, 2, 0, 3},  {7, "None", 0, 0, 0, 0},      {-1, "None", 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    const Accidental a{r.value};
    EXPECT_EQ(qv::AccidentalName(a), r.name);
    EXPECT_EQ(qv::AccidentalToIndex(a), r.index);
    EXPECT_EQ(qv::AccidentalSemitones(a), r.semitones);
    EXPECT_EQ(qv::RaiseAccidental(a), Accidental{r.raised});
    EXPECT_EQ(qv::LowerAccidental(a), Accidental{r.lowered});
  }
}

TEST(AccidentalNamesTest, ReadingBackFromNamesAndIndices) {
  EXPECT_EQ(qv::AccidentalFromName("DoubleSharp"), Accidental::DoubleSharp);
  EXPECT_EQ(qv::AccidentalFromName("Flat"), Accidental::Flat);
  // Names are matched with their case, so a lower-case name falls back to None.
  EXPECT_EQ(qv::AccidentalFromName("sharp"), Accidental::None);
  EXPECT_EQ(qv::AccidentalFromName(""), Accidental::None);

  EXPECT_EQ(qv::AccidentalFromIndex(0), Accidental::None);
  EXPECT_EQ(qv::AccidentalFromIndex(1), Accidental::Sharp);
  EXPECT_EQ(qv::AccidentalFromIndex(5), Accidental::DoubleFlat);
  EXPECT_EQ(qv::AccidentalFromIndex(6), Accidental{0});
  EXPECT_EQ(qv::AccidentalFromIndex(-1), Accidental{0});

  const auto& choices = qv::AccidentalChoices();
  EXPECT_EQ(choices[0], Accidental::None);
  EXPECT_EQ(choices[2], Accidental::DoubleSharp);
  EXPECT_EQ(choices[5], Accidental::Natural);
}

}  // namespace
