/*
 * Checks that the running program's own module handle can be had.
 */
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(PlatformTest, TheProgramModuleIsLoaded) { EXPECT_NE(::GetModuleHandleA(nullptr), nullptr); }

}  // namespace
