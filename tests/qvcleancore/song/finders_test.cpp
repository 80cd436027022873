/*
 * Checks how a KeySigFinder tells which key signature is in force at a tick. The fixture wires a
 * context to a small song with two staves, files key signatures in its list and makes finders that
 * read that list. Tests query one finder at rising and falling ticks, since an answer must not
 * depend on the queries before it.
 */
#include "qvcleancore/song/finders.h"

#include <gtest/gtest.h>

#include <memory>

#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/values/key_sig_names.h"
#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

class KeySigFinderTest : public ::testing::Test {
 protected:
  KeySigFinderTest() {
    // The key signatures and the finders are given this context, so it has to point at the song
    // and its services before any of them is made.
    m_context.song = m_env.song;
    m_context.notifier = &m_env.notifier;
    m_context.undoManager = &m_env.undoManager;
    m_upper = m_env.AddStave("Upper");
    m_lower = m_env.AddStave("Lower");
  }

  std::shared_ptr<KeySig> AddKeySig(const std::shared_ptr<Stave>& stave, Tick tick, KeySigType type,
                                    int playTickOffset = 0) {
    auto keySig = std::make_shared<KeySig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, stave, tick,
                                           KeySigDetails(type, KeySigMode::Major), playTickOffset);
    m_env.song->AddToList(keySig, 0);
    return keySig;
  }
  KeySigFinder Make(bool usePlayTicks = false) {
    // The finder is made for the upper stave but receives the whole key-signature list, lower
    // stave included. It gets the address of the song's own list, so the song must outlive it.
    return KeySigFinder(&m_context, m_upper, &m_env.song->GetKeySigList(), usePlayTicks);
  }

  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
  std::shared_ptr<Stave> m_upper;
  std::shared_ptr<Stave> m_lower;
};

TEST_F(KeySigFinderTest, AKeySignatureIsInForceFromItsTickOnAndTheDefaultKeyBeforeIt) {
  m_context.config->SetString("Defaults.KeySignature", KeySigTypeName(KeySigType::FMajor));
  // The default key is written to the configuration first and the flags reloaded after, before the
  // finder is made, so that the new default is in place when it is asked for.
  m_context.ReloadControlFlags();
  const auto d = AddKeySig(m_upper, 960, KeySigType::DMajor);
  auto finder = Make();
  EXPECT_EQ(finder.GetMusicObjectAt(0, false), nullptr);
  EXPECT_EQ(finder.GetMusicObjectAt(959, false), nullptr);
  EXPECT_EQ(finder.GetMusicObjectAt(960, false), d);
  EXPECT_EQ(finder.GetMusicObjectAt(100000, false), d);
  // Back before the stretch: a fresh walk from the start.
  EXPECT_EQ(finder.GetMusicObjectAt(100, false), nullptr);
  // Where no key signature is in force the object is null, but the details still have an answer:
  // the default key, F major here.
  EXPECT_EQ(finder.GetKeySigDetailsAt(0), KeySigDetails(KeySigType::FMajor, KeySigMode::Major));
  EXPECT_EQ(finder.GetKeySigDetailsAt(2000), KeySigDetails(KeySigType::DMajor, KeySigMode::Major));
}

TEST_F(KeySigFinderTest, TheLatestKeySignatureWinsAndOfOneTickTheLaterInTheListWhateverTheStave) {
  const auto g = AddKeySig(m_upper, 0, KeySigType::GMajor);
  const auto onUpper = AddKeySig(m_upper, 960, KeySigType::DMajor);
  const auto onLower = AddKeySig(m_lower, 960, KeySigType::AMajor);
  // A clef in the same list, at 480. The query at 959 must still give the G major signature from
  // 0.
  m_env.song->AddToList(m_env.MakeObject({480, 0, ObjectType::Clef, ListType::KeySigList, nullptr, nullptr}), 0);
  const auto e = AddKeySig(m_lower, 1920, KeySigType::EMajor);
  auto finder = Make();
  EXPECT_EQ(finder.GetMusicObjectAt(0, false), g);
  EXPECT_EQ(finder.GetMusicObjectAt(959, false), g);
  // Both signatures at 960 qualify, and the one filed later wins although it stands on the lower
  // stave and the finder was made for the upper.
  EXPECT_EQ(finder.GetMusicObjectAt(1000, false), onLower);
  EXPECT_EQ(finder.GetMusicObjectAt(1919, false), onLower);
  EXPECT_EQ(finder.GetMusicObjectAt(1920, false), e);
  EXPECT_EQ(finder.GetMusicObjectAt(500, true), g);
  (void)onUpper;
}

TEST_F(KeySigFinderTest, WithPlayTicksAKeySignatureTakesOverAtItsPlayTick) {
  // The play tick is 960 - 60 = 900, so with play ticks the key changes at 900 and not yet at 899.
  // By plain ticks nothing is in force at 900.
  const auto d = AddKeySig(m_upper, 960, KeySigType::DMajor, -60);
  auto byTick = Make(false);
  auto byPlayTick = Make(true);
  EXPECT_EQ(byTick.GetMusicObjectAt(900, false), nullptr);
  EXPECT_EQ(byPlayTick.GetMusicObjectAt(900, false), d);
  EXPECT_EQ(byPlayTick.GetMusicObjectAt(899, false), nullptr);
}

TEST_F(KeySigFinderTest, ANegativeTickIsLoggedAndAnswersEmptyAndTheFinderStaysUsable) {
  const auto d = AddKeySig(m_upper, 960, KeySigType::DMajor);
  test::LogCapture log;
  auto finder = Make();
  EXPECT_EQ(finder.GetMusicObjectAt(-5, false), nullptr);
  // The upper end of the logged range, 960, is the tick of the last key signature. It does not
  // limit queries, as another test asks for 100000 and gets an answer.
  EXPECT_TRUE(log.Contains(spdlog::level::err, "beat -5 out of range (0 ... 960)"));
  EXPECT_EQ(finder.GetMusicObjectAt(960, false), d);
}

TEST_F(KeySigFinderTest, OnlyAKeySignatureAtTickZeroCountsAsOneAtTheStart) {
  m_env.song->AddToList(m_env.MakeObject({0, 0, ObjectType::Clef, ListType::KeySigList, nullptr, nullptr}), 0);
  AddKeySig(m_upper, 480, KeySigType::DMajor);
  // The clef at 0 is of the wrong kind and the key signature at 480 is too late, so neither
  // counts.
  EXPECT_FALSE(Make().HasKeySigAtStart());
  AddKeySig(m_lower, 0, KeySigType::DMajor);
  EXPECT_TRUE(Make().HasKeySigAtStart());
  // The key signature made to compare with never enters the song.
  EXPECT_EQ(m_env.song->GetKeySigList().size(), 3u);
}

TEST_F(KeySigFinderTest, AFinderWalksTheListItWasGivenEvenWhenTheContextHasNoSong) {
  const auto d = AddKeySig(m_upper, 960, KeySigType::DMajor);
  // Just the context lets go of the song. The environment still owns it, so the list the finder
  // walks stays alive.
  m_context.song.reset();
  auto finder = Make();
  EXPECT_EQ(finder.GetMusicObjectAt(960, false), d);
  // Without a list there is nothing to walk, and the answer is null.
  EXPECT_TRUE(KeySigFinder(&m_context, m_upper, nullptr, false).GetMusicObjectAt(960, false) == nullptr);
}

}  // namespace
}  // namespace qv
