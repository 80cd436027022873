/*
 * Checks a list of remembered accidentals keyed by a pair of numbers. A lookup needs both numbers
 * to match and gives the values last remembered for that pair, or {1, -1} when it has none. The
 * order of the list is part of the contract, so the tests compare the whole entries as well as
 * single lookups.
 */
#include "qvcleancore/midi/bar_accidentals.h"

#include <gtest/gtest.h>

namespace {

using Found = qv::BarAccidentals::Found;
using Entry = qv::BarAccidentals::Entry;

TEST(BarAccidentalsTest, FindingAKeyThatWasNeverRememberedGivesNoneAndNoBar) {
  qv::BarAccidentals list;
  EXPECT_EQ(list.Find(2, 30), (Found{1, -1}));

  list.Remember(2, 30, 5, 3);
  // Find gives the last two arguments of Remember in reverse: 5, 3 comes back as {3, 5}.
  EXPECT_EQ(list.Find(2, 30), (Found{3, 5}));
  EXPECT_EQ(list.Find(2, 31), (Found{1, -1}));
  EXPECT_EQ(list.Find(3, 30), (Found{1, -1}));
}

TEST(BarAccidentalsTest, RememberingAKnownKeyReplacesItsValuesInPlace) {
  qv::BarAccidentals list;
  list.Remember(0, 1, 0, 2);
  list.Remember(0, 2, 0, 3);
  list.Remember(0, 1, 4, 6);
  EXPECT_EQ(list.GetEntries(), (std::vector<Entry>{{0, 1, 4, 6}, {0, 2, 0, 3}}));
  EXPECT_EQ(list.Find(0, 1), (Found{6, 4}));
}

TEST(BarAccidentalsTest, ForgettingRemovesOnlyThatKeyAndKeepsTheOrder) {
  qv::BarAccidentals list;
  list.Remember(0, 1, 0, 2);
  list.Remember(0, 2, 0, 3);
  list.Remember(1, 1, 0, 4);

  list.Forget(5, 5);
  EXPECT_EQ(list.GetEntries().size(), 3u);

  list.Forget(0, 2);
  EXPECT_EQ(list.GetEntries(), (std::vector<Entry>{{0, 1, 0, 2}, {1, 1, 0, 4}}));
  EXPECT_EQ(list.Find(0, 2), (Found{1, -1}));

  // A forgotten key comes back at the end, not in its old place.
  list.Remember(0, 2, 1, 5);
  EXPECT_EQ(list.GetEntries().back(), (Entry{0, 2, 1, 5}));
}

}  // namespace
