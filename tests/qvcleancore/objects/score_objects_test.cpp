// What every score-object class shares: constants, property lists, the
// guarded setter with one undo copy per operation, the restore and the
// missing song, checked over each class in one table.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/scoreobjectframe.h"
#include "qvcleancore/objects/timesig.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;

// Runs a table of score-object classes through shared checks, so that a class is covered by a row
// instead of by tests of its own. A row builds an object, states the constants and properties
// expected of it, and maps the numbers 0, 1 and 2 onto one of its values through a set and get
// pair. The table tests then compare the constants, follow a change through undo and redo, and
// make a change after the song is gone. Where a copy is expected, the object is first filed in the
// song and an operation started, since an object without an id gets no copy. The remaining tests
// build their objects directly, for merging properties, looking up the song and copying.
struct ClassCase {
  const char* name;
  // Returns an object not yet filed in the song; a test that needs an id adds it to the list
  // itself. Rows whose class has no stave ignore the second argument.
  std::function<std::shared_ptr<MusicObjectBase>(test::TestSongEnvironment&, const std::shared_ptr<Stave>&)> make;
  ListType listType;
  int classId;
  ObjectType objectType;
  const char* typeName;
  const char* displayName;
  int category;
  DisplayObjectType displayType;
  bool occupiesSpace;
  int space;
  bool hasStave;
  // The class keys of a new object, with their values.
  PropertyMap classProperties;
  // Sets the class value it is given (0, 1, 2: 0 is the value made).
  std::function<void(MusicObjectBase&, int)> set;
  // Reads it back as 0, 1 or 2.
  std::function<int(const MusicObjectBase&)> get;
  // Whether the setter publishes its change.
  bool notifies;
  // Compared with the function name on the logged error, so it must be the fully qualified name of
  // the class's own function.
  const char* undoFunction;
};

// For each row, set and get must be inverses over 0, 1 and 2, and set with 0 must match what make
// builds, or the equal-value check fails. A step from 0 to 1 or from 1 to 2 must change exactly
// one property, because the tests count one published change per step.
std::vector<ClassCase> Cases() {
  // These helpers cast by reference, so a row that pairs a setter with the wrong class throws
  // std::bad_cast. The rows capture them by value, which keeps them usable after this function
  // returns.
  const auto timeSig = [](MusicObjectBase& o) -> TimeSig& { return dynamic_cast<TimeSig&>(o); };
  const auto keySig = [](MusicObjectBase& o) -> KeySig& { return dynamic_cast<KeySig&>(o); };
  const auto clef = [](MusicObjectBase& o) -> Clef& { return dynamic_cast<Clef&>(o); };
  const auto endMark = [](MusicObjectBase& o) -> EndOfSong& { return dynamic_cast<EndOfSong&>(o); };
  // Indexed by the class value, with F major first because the KeySig row is made in F major. The
  // setter captures a copy of the array, so no reference to this local is left behind.
  const KeySigType keys[] = {KeySigType::FMajor, KeySigType::GMajor, KeySigType::DMajor};
  return {
      {"TimeSig",
       [](auto& env, auto&) {
         return std::make_shared<TimeSig>(nullptr, env.song, &env.notifier, &env.undoManager, 480, 6, 8, false);
       },
       ListType::GlobalsList, 340, ObjectType::TimeSig, "TimeSig", "Time Signature", 3, DisplayObjectType::TimeSig,
       true, 1, false, PropertyMap{{"numerator", "6"}, {"denominator", "8"}, {"isAlternateDisplay", "0"}},
       [timeSig](MusicObjectBase& o, int v) { timeSig(o).SetNumerator(6 + v); },
       [](const MusicObjectBase& o) { return dynamic_cast<const TimeSig&>(o).GetNumerator() - 6; }, true,
       "qv::TimeSig::BuildUndoObject"},
      {"KeySig",
       [](auto& env, auto& stave) {
         return std::make_shared<KeySig>(nullptr, env.song, &env.notifier, &env.undoManager, stave, 480,
                                         KeySigDetails(KeySigType::FMajor, KeySigMode::Major), 0);
       },
       ListType::KeySigList, 286, ObjectType::KeySig, "KeySig", "Key Signature", 3, DisplayObjectType::KeySig, true, 12,
       true, PropertyMap{{"keySigType", "F Major/D Minor"}, {"keySigMode", "Major"}},
       [keySig, keys](MusicObjectBase& o, int v) {
         keySig(o).SetKeySigDetails(KeySigDetails(keys[v], KeySigMode::Major));
       },
       [](const MusicObjectBase& o) {
         const KeySigType type = dynamic_cast<const KeySig&>(o).GetKeySigDetails().GetType();
         // Any type other than F or G major reads as 2, so this tells apart only the three keys
         // the setter uses.
         return type == KeySigType::FMajor ? 0 : (type == KeySigType::GMajor ? 1 : 2);
       },
       true, "qv::KeySig::BuildUndoObject"},
      {"ClefScale",
       [](auto& env, auto& stave) {
         // The setter gives 100, 80 and 60 percent for 0, 1 and 2, and the getter reverses it:
         // (100 - 60) / 20 is 2.
         return std::make_shared<Clef>(nullptr, env.song, &env.notifier, &env.undoManager, stave, 480,
                                       ClefType::Bass8va, 100);
       },
       ListType::KeySigList, 271, ObjectType::Clef, "Clef", "Clef", 3, DisplayObjectType::Clef, true, 17, true,
       PropertyMap{{"clef", "Bass8va"}, {"scalePercent", "100"}},
       [clef](MusicObjectBase& o, int v) { clef(o).SetScalePercent(100 - 20 * v); },
       [](const MusicObjectBase& o) { return (100 - dynamic_cast<const Clef&>(o).GetScalePercent()) / 20; }, true,
       "qv::Clef::BuildUndoObject"},
      {"ClefType",
       [](auto& env, auto& stave) {
         // The same class as the row before, with another setter under test. Values 0, 1 and 2
         // become the enum numbers 6, 5 and 4, so 6 has to be Bass8va for the first set to count
         // as equal. This setter publishes nothing, hence the false below.
         return std::make_shared<Clef>(nullptr, env.song, &env.notifier, &env.undoManager, stave, 480,
                                       ClefType::Bass8va, 100);
       },
       ListType::KeySigList, 271, ObjectType::Clef, "Clef", "Clef", 3, DisplayObjectType::Clef, true, 17, true,
       PropertyMap{{"clef", "Bass8va"}, {"scalePercent", "100"}},
       [clef](MusicObjectBase& o, int v) { clef(o).SetClef(ClefType{6 - v}); },
       [](const MusicObjectBase& o) { return 6 - static_cast<int>(dynamic_cast<const Clef&>(o).GetClef()); }, false,
       "qv::Clef::BuildUndoObject"},
      {"EndOfSong",
       [](auto& env, auto&) {
         return std::make_shared<EndOfSong>(nullptr, env.song, &env.notifier, &env.undoManager, 480);
       },
       ListType::GlobalsList, 277, ObjectType::EndMark, "EndOfSong", "End of Song", 4, DisplayObjectType::EndOfSong,
       true, 1, false, PropertyMap{{"ignore", "0"}, {"treatAsPart", "0"}, {"treatAsEnd", "1"}, {"justify", "1"}},
       [endMark](MusicObjectBase& o, int v) {
         // Two flags carry three values: 0 is end on and ignore off, 1 is both off, 2 is end off
         // and ignore on. Going up one step flips a single flag, so it makes one change; a jump
         // from 0 to 2 would flip both.
         endMark(o).SetTreatAsEnd(v == 0);
         endMark(o).SetIgnore(v == 2);
       },
       [](const MusicObjectBase& o) {
         const auto& mark = dynamic_cast<const EndOfSong&>(o);
         // Ignore is tested first because the end flag is off for both 1 and 2.
         return mark.GetIgnore() ? 2 : (mark.GetTreatAsEnd() ? 0 : 1);
       },
       true, "qv::EndOfSong::BuildUndoObject"},
  };
}

// The size of this list enters the expected property count, so a new common key must be added here
// even if no test reads its value.
const std::vector<std::string> kCommonKeys = {
    "accidental",     "graceType", "id",    "isEditable", "isObjectChanged", "isPrintable",
    "isTailHidden",   "isVisible", "links", "objectType", "pitch",           "playDurationTickOffset",
    "playTickOffset", "stave",     "tick",  "track",      "tripletFlag",     "xAdjust",
};

class ScoreObjectFrameTest : public ::testing::Test {
 protected:
  ScoreObjectFrameTest() { m_stave = m_env.AddStave("Upper"); }

  // Counts by object address, so changes published for other objects, or actions of another type,
  // do not disturb the result.
  std::size_t ChangesOf(const IPersistable* object) const {
    std::size_t changes = 0;
    for (const auto& action : m_recorder.Actions()) {
      changes += action.type == ActionType::Change && action.object == object ? 1 : 0;
    }
    return changes;
  }

  test::TestSongEnvironment m_env;
  // Declared after the environment because it is built on that environment's notifier; it is also
  // destroyed first, while the notifier still exists.
  RecordingSubscriber m_recorder{m_env.notifier};
  std::shared_ptr<Stave> m_stave;
};

TEST_F(ScoreObjectFrameTest, EveryClassAnswersItsConstantsAndListsTheCommonKeysWithItsOwn) {
  for (const ClassCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto object = c.make(m_env, m_stave);
    EXPECT_EQ(object->GetListType(), c.listType);
    EXPECT_EQ(object->GetClassId(), c.classId);
    EXPECT_EQ(object->GetObjectType(), c.objectType);
    EXPECT_EQ(object->GetTypeName(), c.typeName);
    EXPECT_EQ(object->GetDisplayName(), c.displayName);
    EXPECT_EQ(object->GetCategory(), c.category);
    EXPECT_EQ(object->GetDisplayObjectType(), c.displayType);
    EXPECT_EQ(object->OccupiesSpace(), c.occupiesSpace);
    EXPECT_EQ(object->GetSpace(), c.space);
    EXPECT_EQ(object->GetEditFields(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_FALSE(object->IsTieable());
    EXPECT_FALSE(object->CanTie());
    EXPECT_EQ(object->GetPitch(), -1);
    // One expected value, 96299, serves the whole table because all the rows are made with 480.
    EXPECT_EQ(object->hashValue(), 480u * 200u + 299u);

    const PropertyMap properties = object->GetProperties();
    // Together with the lookups below, the exact size rules out extra keys. A TimeSig must have 18
    // common keys plus 3 of its own, 21 in all; a class key that repeated a common one would leave
    // the map short.
    EXPECT_EQ(properties.size(), kCommonKeys.size() + c.classProperties.size());
    for (const std::string& key : kCommonKeys) {
      EXPECT_EQ(properties.count(key), 1u) << key;
    }
    for (const auto& [key, value] : c.classProperties) {
      EXPECT_EQ(properties.at(key), value) << key;
    }
    // No row is given a track, so the placeholder is expected for each class.
    EXPECT_EQ(properties.at("track"), "<unknown>");
    EXPECT_EQ(properties.at("stave"), c.hasStave ? "Upper" : "<unknown>");
    EXPECT_EQ(properties.at("pitch"), "-1");
    EXPECT_EQ(properties.at("links"),
              "tieLeft <unknown> tieRight <unknown> slurLeft <unknown> slurRight <unknown> tripletLeft <unknown> "
              "tripletRight <unknown> beam <unknown>");
    // Walked in order, the keys come out byte-wise sorted: capitals before
    // small letters, whatever order the class added them in.
    std::string previous;
    for (const auto& [key, value] : properties) {
      // The comparison is strict, so a repeated key would fail as well as one out of order.
      EXPECT_LT(previous, key);
      previous = key;
    }
  }
}

TEST(ScoreObjectFrame, AClassEntryNeverReplacesACommonOne) {
  // The key tick is in both maps: the common 480 stays and the class's 0 is dropped, so four
  // entries merge into three.
  const PropertyMap merged =
      MergeClassProperties(PropertyMap{{"tick", "480"}, {"id", "7"}}, PropertyMap{{"tick", "0"}, {"numerator", "3"}});
  EXPECT_EQ(merged, (PropertyMap{{"id", "7"}, {"numerator", "3"}, {"tick", "480"}}));
}

TEST_F(ScoreObjectFrameTest, EveryClassSetterTakesOneCopyPerOperationAndUndoRestoresIt) {
  IUndo& undo = *m_env.undoManager.GetUndo();
  for (const ClassCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto object = c.make(m_env, m_stave);
    // The objects of earlier rows stay in the same song and their undo records remain, so the
    // counts below are taken relative to a starting value.
    m_env.song->AddToList(object);
    ASSERT_NE(object->GetId(), 0u);

    m_env.song->StartNewOperation(c.name, 1);
    // Cleared, and the record count read, only after filing and starting the operation, so that
    // nothing those steps do is counted as the setter's work.
    m_recorder.Clear();
    const auto records = undo.GetUndoCount();
    c.set(*object, 0);
    EXPECT_EQ(undo.GetUndoCount(), records) << "an equal value registers nothing";
    EXPECT_EQ(ChangesOf(object.get()), 0u) << "an equal value publishes nothing";

    c.set(*object, 1);
    c.set(*object, 2);
    EXPECT_EQ(c.get(*object), 2);
    // The single copy is taken before the change to 1 and therefore holds value 0. That is why one
    // undo goes from 2 straight back to 0 and not to 1.
    EXPECT_EQ(undo.GetUndoCount(), records + 1) << "one copy per operation";
    EXPECT_EQ(ChangesOf(object.get()), c.notifies ? 2u : 0u);
    EXPECT_TRUE(object->IsLastOpCount(m_env.undoManager.GetOperationNumber()));

    m_env.song->Undo();
    EXPECT_EQ(c.get(*object), 0);
    // The restore leaves the object marked with the operation before the current one, so a further
    // change in this operation would take a fresh copy.
    EXPECT_EQ(object->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);
    m_env.song->Redo();
    EXPECT_EQ(c.get(*object), 2);
  }
}

TEST_F(ScoreObjectFrameTest, AChangeWhenTheSongHasGoneIsLoggedByTheClassAndStillMade) {
  for (const ClassCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Each row gets its own environment because the test destroys the song, which the next row
    // needs again.
    test::TestSongEnvironment env;
    const auto stave = env.AddStave("Upper");
    const auto object = c.make(env, stave);
    // Filing and starting an operation make a copy due. Without them the KeySig row would log
    // nothing, since that class looks for its song only when it has a copy to take.
    env.song->AddToList(object);
    env.song->StartNewOperation(c.name, 1);
    env.song.reset();

    test::LogCapture log;
    c.set(*object, 1);
    EXPECT_EQ(c.get(*object), 1);
    const auto lines = log.Find(spdlog::level::err, "attempting to lock song");
    // Exactly one line is expected because setting 1 changes one property in each row; the
    // assertion also guards the index below.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].function, c.undoFunction);
  }
}

TEST_F(ScoreObjectFrameTest, AKeySignatureLooksForItsSongOnlyWhenACopyIsDue) {
  auto keySig = std::make_shared<KeySig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave, 0,
                                         KeySigDetails(), 0);
  auto timeSig = std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 4, 4, false);
  m_env.song.reset();  // neither object has an id, so no copy is ever due

  test::LogCapture log;
  // The key signature has to go first: both setters write to the same capture, and the time
  // signature's line would spoil the check that the log is empty.
  keySig->SetKeySigDetails(KeySigDetails(KeySigType::DMajor, KeySigMode::Minor));
  EXPECT_TRUE(log.Find("attempting to lock song").empty());
  timeSig->SetNumerator(3);
  EXPECT_EQ(log.Find("attempting to lock song").size(), 1u) << "the others look for the song first";
}

TEST_F(ScoreObjectFrameTest, CopyFromTakesOnlyTheSameClass) {
  const auto timeSig =
      std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 4, 4, false);
  const auto clef =
      std::make_shared<Clef>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave, 0, ClefType::Alto, 80);
  // Differs from the target in tick, numerator, denominator and display flag, and gets an id
  // below, so equal property lists afterwards show that all of these were taken over, the id
  // included.
  const auto copy =
      std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 960, 12, 8, true);
  copy->SetId(42);
  // Passed as the base type, the wrong class shows only at run time. The numerator still being 4
  // shows that the failed copy did not overwrite it.
  EXPECT_THROW(timeSig->CopyFrom(static_cast<const IPersistable&>(*clef)), std::bad_cast);
  EXPECT_EQ(timeSig->GetNumerator(), 4);

  m_recorder.Clear();
  timeSig->CopyFrom(static_cast<const IPersistable&>(*copy));
  EXPECT_EQ(timeSig->GetProperties(), copy->GetProperties());
  // The whole copy is published as one change, however many values differ.
  EXPECT_EQ(ChangesOf(timeSig.get()), 1u);
}

}  // namespace
}  // namespace qv
