// The undo bookkeeping that every score-object class shares, run over a table
// of classes: one undo copy per object and operation, the restore, equal
// values, recording switched off, objects not yet filed, tracks that refuse
// changes and a song that has gone.
//
// To cover another class, add one row to UndoCases(): how to make an object,
// how to set its value 0 (as made), 1 or 2 and read it back, and the few
// ways in which the class departs from the common pattern.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using Env = test::TestSongEnvironment;

struct UndoCase {
  std::string name;
  // An object of the class in the environment's song, not yet filed. The
  // stave is the song's; the track is one the song has, for classes that
  // take a track (others ignore it).
  std::function<std::shared_ptr<MusicObjectBase>(Env&, const std::shared_ptr<Stave>&, const std::shared_ptr<Track>&)>
      make;
  // Sets the class value 0 (the value made), 1 or 2.
  std::function<void(MusicObjectBase&, int)> set;
  // Reads it back as 0, 1 or 2.
  std::function<int(const MusicObjectBase&)> get;
  // The qualified name of the function that logs a missing song.
  std::string undoFunction;
  // Whether the setter publishes its change (a clef's type does not).
  bool notifies = true;
  // Whether the object is made on the track it is given.
  bool onTrack = false;
  // Whether the restore needs the song (and logs "unable to lock song." and
  // keeps its state without it).
  bool restoreNeedsSong = false;
  // The qualified name under which a restore without its song logs.
  std::string restoreFunction{};

  friend void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }
};

template <typename T>
T& As(MusicObjectBase& object);

// A mark of the globals list with no value of its own: its horizontal
// offset stands in (its setter is guarded like every other).
template <typename Mark>
UndoCase OffsetCase(const std::string& name) {
  return {name,
          [](Env& env, auto&, auto&) -> std::shared_ptr<MusicObjectBase> {
            if constexpr (std::is_same_v<Mark, EndOfSong>) {
              return std::make_shared<EndOfSong>(nullptr, env.song, &env.notifier, &env.undoManager, 480);
            } else {
              return std::make_shared<Mark>(nullptr, env.song, &env.notifier, &env.undoManager, 480);
            }
          },
          [](MusicObjectBase& o, int v) { o.SetXAdjust(10.0 * v); },
          [](const MusicObjectBase& o) { return o.GetXAdjust() / 10; },
          std::string("qv::") + (std::is_same_v<Mark, EndOfSong> ? "EndOfSong" : "JumpImpl") + "::BuildUndoObject"};
}

template <typename T>
T& As(MusicObjectBase& object) {
  return dynamic_cast<T&>(object);
}

template <typename T>
const T& As(const MusicObjectBase& object) {
  return dynamic_cast<const T&>(object);
}

std::vector<UndoCase> UndoCases() {
  const KeySigType keys[] = {KeySigType::FMajor, KeySigType::GMajor, KeySigType::DMajor};
  return {
      {"Tempo",
       [](Env& env, auto&, auto&) {
         return std::make_shared<Tempo>(nullptr, env.song, &env.notifier, &env.undoManager, 480, 120);
       },
       [](MusicObjectBase& o, int v) { As<Tempo>(o).SetTempo(120 + 10 * v); },
       [](const MusicObjectBase& o) { return (As<Tempo>(o).GetTempo() - 120) / 10; }, "qv::Tempo::BuildUndoObject"},
      {"TimeSig",
       [](Env& env, auto&, auto&) {
         return std::make_shared<TimeSig>(nullptr, env.song, &env.notifier, &env.undoManager, 480, 6, 8, false);
       },
       [](MusicObjectBase& o, int v) { As<TimeSig>(o).SetDenominator(8 >> v); },
       [](const MusicObjectBase& o) {
         const int denominator = As<TimeSig>(o).GetDenominator();
         return denominator == 8 ? 0 : 3 - denominator / 2;
       },
       "qv::TimeSig::BuildUndoObject"},
      {"KeySig",
       [](Env& env, auto& stave, auto&) {
         return std::make_shared<KeySig>(nullptr, env.song, &env.notifier, &env.undoManager, stave, 480,
                                         KeySigDetails(KeySigType::FMajor, KeySigMode::Major), 0);
       },
       [keys](MusicObjectBase& o, int v) { As<KeySig>(o).SetKeySigDetails(KeySigDetails(keys[v], KeySigMode::Major)); },
       [keys](const MusicObjectBase& o) {
         const KeySigType type = As<KeySig>(o).GetKeySigDetails().GetType();
         return type == keys[0] ? 0 : (type == keys[1] ? 1 : 2);
       },
       "qv::KeySig::BuildUndoObject"},
      {"ClefScale",
       [](Env& env, auto& stave, auto&) {
         return std::make_shared<Clef>(nullptr, env.song, &env.notifier, &env.undoManager, stave, 480, ClefType::Alto,
                                       100);
       },
       [](MusicObjectBase& o, int v) { As<Clef>(o).SetScalePercent(100 - 20 * v); },
       [](const MusicObjectBase& o) { return (100 - As<Clef>(o).GetScalePercent()) / 20; },
       "qv::Clef::BuildUndoObject"},
      {"ClefType",
       [](Env& env, auto& stave, auto&) {
         return std::make_shared<Clef>(nullptr, env.song, &env.notifier, &env.undoManager, stave, 480, ClefType::Alto,
                                       100);
       },
       [](MusicObjectBase& o, int v) { As<Clef>(o).SetClef(ClefType{2 + v}); },
       [](const MusicObjectBase& o) { return static_cast<int>(As<Clef>(o).GetClef()) - 2; },
       "qv::Clef::BuildUndoObject", false},
      // The common pattern on a class that has a track.
      {"TrackedObject",
       [](Env& env, auto& stave, auto& track) {
         test::TestScoreObject::Placement placement;
         placement.tick = 480;
         placement.pitch = 35;
         placement.track = track;
         placement.stave = stave;
         return env.MakeObject(placement);
       },
       [](MusicObjectBase& o, int v) { As<test::TestScoreObject>(o).SetValue(v); },
       [](const MusicObjectBase& o) { return As<test::TestScoreObject>(o).GetValue(); },
       "qv::test::TestScoreObject::BuildUndoObject", true, true, true, "qv::test::TestScoreObject::RestoreUndoData"},
      {"Pad",
       [](Env& env, auto&, auto&) {
         return std::make_shared<Pad>(nullptr, env.song, &env.notifier, &env.undoManager, 480, 1);
       },
       [](MusicObjectBase& o, int v) { As<Pad>(o).SetPadSpace(1 + v); },
       [](const MusicObjectBase& o) { return As<Pad>(o).GetPadSpace() - 1; }, "qv::Pad::BuildUndoObject"},
      {"CustomSpace",
       [](Env& env, auto& stave, auto&) {
         return std::make_shared<CustomSpace>(nullptr, env.song, &env.notifier, &env.undoManager, stave, 480, 100,
                                              false, 0, ObjectType::CustomSpace);
       },
       [](MusicObjectBase& o, int v) { As<CustomSpace>(o).SetFactor(100 + v); },
       [](const MusicObjectBase& o) { return As<CustomSpace>(o).GetFactor() - 100; },
       "qv::CustomSpace::BuildUndoObject"},
      OffsetCase<DoubleBar>("DoubleBar"),
      OffsetCase<RepeatStart>("RepeatStart"),
      OffsetCase<RepeatEnd>("RepeatEnd"),
      OffsetCase<EndOfSong>("EndOfSong"),
  };
}

class ScoreObjectUndo : public ::testing::TestWithParam<UndoCase> {
 protected:
  ScoreObjectUndo() : m_stave(m_env.AddStave("Upper")), m_track(m_env.AddTrack("Piano")) {}

  // An object of the row's class, filed in the song (so it has an id).
  std::shared_ptr<MusicObjectBase> Filed() {
    auto object = GetParam().make(m_env, m_stave, m_track);
    m_env.song->AddToList(object);
    return object;
  }

  std::size_t ChangesOf(const MusicObjectBase& object) const {
    std::size_t changes = 0;
    for (const auto& action : m_recorder.Actions()) {
      changes += action.type == ActionType::Change && action.object == &object ? 1 : 0;
    }
    return changes;
  }

  std::size_t Records() { return m_env.undoManager.GetUndo()->GetUndoCount(); }
  int Operation() const { return m_env.undoManager.GetOperationNumber(); }

  Env m_env;
  test::RecordingSubscriber m_recorder{m_env.notifier};
  std::shared_ptr<Stave> m_stave;
  std::shared_ptr<Track> m_track;
};

TEST_P(ScoreObjectUndo, EachOperationTakesOneCopyAndAnEqualValueNone) {
  const UndoCase& c = GetParam();
  const auto object = Filed();
  ASSERT_NE(object->GetId(), 0u);
  m_env.song->StartNewOperation("First", 1);
  const auto before = Records();
  m_recorder.Clear();

  c.set(*object, 0);
  EXPECT_EQ(Records(), before) << "an equal value registers nothing";
  EXPECT_EQ(ChangesOf(*object), 0u) << "an equal value publishes nothing";
  EXPECT_EQ(object->GetLastOpCount(), 0);

  c.set(*object, 1);
  c.set(*object, 2);
  EXPECT_EQ(c.get(*object), 2);
  EXPECT_EQ(Records(), before + 1) << "one copy per object and operation";
  EXPECT_EQ(ChangesOf(*object), c.notifies ? 2u : 0u);
  EXPECT_EQ(object->GetLastOpCount(), Operation());

  m_env.song->StartNewOperation("Second", 1);
  const auto second = Records();
  c.set(*object, 1);
  c.set(*object, 0);
  EXPECT_EQ(Records(), second + 1) << "the next operation takes its own copy";
  EXPECT_EQ(object->GetLastOpCount(), Operation());
}

TEST_P(ScoreObjectUndo, RestoringSetsTheLastCopyToTheOperationBeforeSoTheNextChangeCopiesAgain) {
  const UndoCase& c = GetParam();
  const auto object = Filed();
  m_env.song->StartNewOperation("Change", 1);
  c.set(*object, 1);
  c.set(*object, 2);

  m_recorder.Clear();
  m_env.song->Undo();
  EXPECT_EQ(c.get(*object), 0);
  EXPECT_EQ(object->GetLastOpCount(), Operation() - 1);
  EXPECT_GE(ChangesOf(*object), 1u) << "the restore is published";
  m_env.song->Redo();
  EXPECT_EQ(c.get(*object), 2);
  EXPECT_EQ(object->GetLastOpCount(), Operation() - 1);

  // Restoring within the current operation: the next change takes a copy.
  const auto saved = object->Clone();
  m_env.song->StartNewOperation("Again", 1);
  c.set(*object, 1);
  object->RestoreUndoData(saved);
  EXPECT_EQ(c.get(*object), 2);
  EXPECT_EQ(object->GetLastOpCount(), Operation() - 1);
  const auto before = Records();
  c.set(*object, 0);
  EXPECT_EQ(Records(), before + 1);

  // A copy of another class restores nothing.
  const auto stranger = std::make_shared<test::TestScoreObject>(m_env.song, &m_env.notifier, &m_env.undoManager,
                                                                test::TestScoreObject::Placement{});
  // (A double bar's copy is one for a repeat mark of the same family.)
  const auto sibling = std::make_shared<DoubleBar>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0);
  for (const std::shared_ptr<MusicObjectBase>& other : {std::shared_ptr<MusicObjectBase>(stranger),
                                                        std::shared_ptr<MusicObjectBase>(sibling)}) {
    if (typeid(*other) == typeid(*object)) {
      continue;
    }
    m_env.song->StartNewOperation("Stranger", 1);
    c.set(*object, 1);
    object->RestoreUndoData(other->Clone());
    EXPECT_EQ(c.get(*object), 1);
    EXPECT_EQ(object->GetLastOpCount(), Operation() - 1) << "the next change still takes a copy";
    c.set(*object, 0);
  }
}

TEST_P(ScoreObjectUndo, WithoutRecordingOrBeforeFilingTheChangeIsMadeWithoutACopy) {
  const UndoCase& c = GetParam();
  const auto object = Filed();
  m_env.song->StartNewOperation("Quiet", 1);
  const auto before = Records();
  m_recorder.Clear();

  m_env.undoManager.EnableUndo(false);
  c.set(*object, 1);
  m_env.undoManager.EnableUndo(true);
  EXPECT_EQ(c.get(*object), 1);
  EXPECT_EQ(ChangesOf(*object), c.notifies ? 1u : 0u);

  const auto unfiled = c.make(m_env, m_stave, m_track);
  ASSERT_EQ(unfiled->GetId(), 0u);
  c.set(*unfiled, 2);
  EXPECT_EQ(c.get(*unfiled), 2);
  EXPECT_EQ(ChangesOf(*unfiled), c.notifies ? 1u : 0u);
  EXPECT_EQ(Records(), before);
  EXPECT_EQ(object->GetLastOpCount(), 0);
  EXPECT_EQ(unfiled->GetLastOpCount(), 0);
}

TEST_P(ScoreObjectUndo, ATrackThatRefusesChangesTurnsTheSetterIntoNothing) {
  const UndoCase& c = GetParam();
  const auto object = Filed();
  m_env.song->StartNewOperation("Locked", 1);
  m_track->SetEditable(false);
  const auto before = Records();
  m_recorder.Clear();
  c.set(*object, 1);
  if (c.onTrack) {
    EXPECT_EQ(c.get(*object), 0);
    EXPECT_EQ(ChangesOf(*object), 0u);
    EXPECT_EQ(Records(), before);
  } else {
    // An object without a track counts as editable.
    EXPECT_EQ(object->GetTrack(), nullptr);
    EXPECT_EQ(c.get(*object), 1);
  }
}

TEST_P(ScoreObjectUndo, WhenTheSongHasGoneTheCopyIsSkippedWithAnError) {
  const UndoCase& c = GetParam();
  const auto object = Filed();
  const auto saved = object->Clone();
  m_env.song->StartNewOperation("Orphan", 1);
  m_env.song.reset();
  ASSERT_TRUE(object->GetSong().expired());

  test::LogCapture log;
  c.set(*object, 1);
  EXPECT_EQ(c.get(*object), 1) << "the change itself is made";
  const auto lines = log.Find(spdlog::level::err, "attempting to lock song");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].function, c.undoFunction);

  object->RestoreUndoData(saved);
  if (c.restoreNeedsSong) {
    EXPECT_EQ(c.get(*object), 1);
    const auto restoreLines = log.Find(spdlog::level::err, "unable to lock song.");
    ASSERT_EQ(restoreLines.size(), 1u);
    EXPECT_EQ(restoreLines[0].function, c.restoreFunction) << "the line names the class's own restore";
  } else {
    EXPECT_EQ(c.get(*object), 0) << "the restore needs no song";
    EXPECT_EQ(object->GetLastOpCount(), Operation() - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, ScoreObjectUndo, ::testing::ValuesIn(UndoCases()),
                         [](const ::testing::TestParamInfo<UndoCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qv
