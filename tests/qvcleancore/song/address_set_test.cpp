#include "qvcleancore/song/address_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

namespace qv {
namespace {

const void* Address(std::uintptr_t value) { return reinterpret_cast<const void*>(value); }

// Random inserts, erases and clears over a pool of addresses spaced as heap
// objects are (so many share their low bits and their home slots, and
// probes run into each other and wrap at the end of the table), checked
// against the standard set after every step.
TEST(AddressSetTest, AgreesWithTheStandardSetThroughRandomInsertsErasesAndClears) {
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  for (const std::uintptr_t spacing : {std::uintptr_t{16}, std::uintptr_t{400}, std::uintptr_t{4096}}) {
    std::vector<const void*> pool{nullptr};
    for (std::uintptr_t i = 1; i <= 600; ++i) {
      pool.push_back(Address(0x7f0000000000u + i * spacing));
    }
    AddressSet set;
    std::unordered_set<const void*> expected;
    for (int step = 0; step < 20000; ++step) {
      const void* address = pool[random() % pool.size()];
      const unsigned action = random() % 100;
      if (action < 55) {
        ASSERT_EQ(set.insert(address), expected.insert(address).second) << "step " << step;
      } else if (action < 99) {
        ASSERT_EQ(set.erase(address), expected.erase(address) == 1) << "step " << step;
      } else {
        set.clear();
        expected.clear();
      }
      ASSERT_EQ(set.size(), expected.size()) << "step " << step;
      if (step % 97 == 0) {
        for (const void* member : pool) {
          ASSERT_EQ(set.contains(member), expected.count(member) == 1) << "step " << step;
        }
      }
    }
  }
}

TEST(AddressSetTest, ReservingKeepsTheMembersAndAnEmptySetHoldsNothing) {
  AddressSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(Address(64)));
  EXPECT_FALSE(set.erase(Address(64)));
  EXPECT_FALSE(set.contains(nullptr));
  for (std::uintptr_t i = 1; i <= 100; ++i) {
    set.insert(Address(i * 64));
  }
  set.reserve(100000);
  EXPECT_EQ(set.size(), 100u);
  for (std::uintptr_t i = 1; i <= 100; ++i) {
    EXPECT_TRUE(set.contains(Address(i * 64))) << i;
  }
  EXPECT_FALSE(set.contains(Address(101 * 64)));
}

}  // namespace
}  // namespace qv
