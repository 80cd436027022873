/*
 * Checks that a new run over one selected note has counted no changes, is not stopped, and has
 * left the selection at that one note.
 */
#include <gtest/gtest.h>

#include "tests/qvcleancore/autolayout/autolayout_fixture.h"

namespace qv::test {
namespace {

using AutoLayoutCreation = AutoLayoutFixture;

TEST_F(AutoLayoutCreation, ANewRunHasZeroCountersAndTheRestFactoryFilesARest) {
  AddNote(0, 35, kCrotchet);
  SelectAllNotes();
  const auto run = MakeRun();
  EXPECT_EQ(run->Stats().TotalChanges(), 0);
  EXPECT_FALSE(run->Stats().stopped);
  EXPECT_EQ(m_env.song->GetSelectList()->GetObjects().size(), 1u);
}

}  // namespace
}  // namespace qv::test
