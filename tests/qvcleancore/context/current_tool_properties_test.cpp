/*
 * Checks how the chosen note value, dot, accidental, accent, head type, time signature and
 * connector tools are stored, stepped, published as text and turned into a tick duration. The
 * fixture joins one notifier to a fake context, a recorder and the object under test, so that a
 * setter call comes back as recorded text. Notices also travel towards the object: a music tool
 * notice sets a connector field, and a note-type notice updates the context's ruler division.
 * Tests that depend on what happens before construction or after destruction build their own
 * notifier instead of using the fixture.
 */
#include "qvcleancore/context/current_tool_properties.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/context/music_tool_type.h"
#include "qvcleancore/notify/notifier.h"
#include "tests/support/fake_context.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

TEST(MusicToolTypeTest, NamesAndTheirValuesMatchBothWays) {
  // The index of a name is its enum value, so the order matters: "Slur" stands at 6 and must match
  // MusicToolType{6}. A new type needs an entry here and a higher bound than 16, both in the loop
  // and in the check just past its end.
  const std::vector<std::string> names = {"Invalid", "Pointer",        "Note", "Marker",       "Tie",    "InvertedTie",
                                          "Slur",    "InvertedSlur",   "Tuplet", "InvertedTuplet", "Beam",
                                          "InvertedBeam", "ZoomIn",    "Lyric", "Text",          "Player"};
  for (int value = 0; value < 16; ++value) {
    SCOPED_TRACE(value);
    EXPECT_EQ(MusicToolTypeName(MusicToolType{value}), names[static_cast<std::size_t>(value)]);
    EXPECT_EQ(MusicToolTypeFromName(names[static_cast<std::size_t>(value)]), MusicToolType{value});
  }
  // One step past either end of the list gives an empty name rather than "Invalid", which belongs
  // to value 0 alone.
  EXPECT_EQ(MusicToolTypeName(MusicToolType{16}), "");
  EXPECT_EQ(MusicToolTypeName(MusicToolType{-1}), "");
  // The lookup is exact: a different case, a trailing space and an empty text all end at Invalid.
  EXPECT_EQ(MusicToolTypeFromName("slur"), MusicToolType::Invalid);
  EXPECT_EQ(MusicToolTypeFromName("Slur "), MusicToolType::Invalid);
  EXPECT_EQ(MusicToolTypeFromName(""), MusicToolType::Invalid);
}

// The ruler division is listed beside the tool's own properties, so a setter that published it
// unasked would add an entry and break the tests that expect exactly one.
constexpr PropertyId kToolProperties[] = {
    PropertyId::CurrentToolPropertiesAccent,      PropertyId::CurrentToolPropertiesDot,
    PropertyId::CurrentToolPropertiesHeadType,    PropertyId::CurrentToolPropertiesNoteType,
    PropertyId::CurrentToolPropertiesOrientation, PropertyId::CurrentToolPropertiesSharpOrFlat,
    PropertyId::CurrentToolPropertiesTimeSig,     PropertyId::ContextTicksPerDivision};

class CurrentToolPropertiesTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so m_props already exists when the crotchet length
  // is set; durations come out right because that length is read when a duration is asked for.
  // With 240 ticks to a crotchet (note value 4), each step down halves it: 120 for 3, down to 15
  // for 0.
  CurrentToolPropertiesTest() {
    m_context.notifier = &m_notifier;
    m_context.crotchetDuration = 240;
    for (const auto id : kToolProperties) {
      m_recorder.WatchProperty(id);
    }
  }

  // The notifier is declared first because the recorder and m_props are both built on it. Members
  // are destroyed in reverse order, so it also outlives them.
  Notifier m_notifier;
  test::FakeContext m_context;
  test::RecordingSubscriber m_recorder{m_notifier};
  CurrentToolProperties m_props{m_context, &m_notifier};
};

TEST_F(CurrentToolPropertiesTest, AFreshObjectHasNoNoteValueAndNoDuration) {
  // 8 is Invalid, one past Breve at 7, and this is why the duration below is 0 although a crotchet
  // length is set.
  EXPECT_EQ(m_props.noteType, 8);
  EXPECT_EQ(m_props.GetDuration(), 0);
  EXPECT_EQ(m_props.dot, 0);
  EXPECT_EQ(m_props.orientation, 1);
  // For accent and head type 0 means Invalid, so a fresh object starts at 1, the value their
  // cycles wrap back to.
  EXPECT_EQ(m_props.accent, 1);
  EXPECT_EQ(m_props.accidental, 1);
  EXPECT_EQ(m_props.headType, 1);
  EXPECT_EQ(m_props.timeSig, (TimeSigValue{-1, -1, false}));
  EXPECT_EQ(m_props.slurTool, MusicToolType::Slur);
  EXPECT_EQ(m_props.tupletTool, MusicToolType::Tuplet);
  EXPECT_EQ(m_props.tieTool, MusicToolType::Tie);
  EXPECT_EQ(m_props.beamTool, MusicToolType::Beam);
  EXPECT_EQ(m_recorder.Count(), 0u);
}

// Rows share one object, so each value must differ from what the row before left in the same
// field: the note type goes 8, 3, 9. A value outside the range is still stored and published, with
// an empty text, except that an accidental outside it reads "None".
TEST_F(CurrentToolPropertiesTest, EachSetterPublishesTheValueNameOnlyWhenItChanges) {
  using Setter = void (CurrentToolProperties::*)(int);
  const struct {
    const char* what;
    Setter setter;
    int value;
    PropertyId id;
    std::string text;
  } cases[] = {
      {"note type", &CurrentToolProperties::SetNoteType, 3, PropertyId::CurrentToolPropertiesNoteType, "Quaver"},
      {"note type outside", &CurrentToolProperties::SetNoteType, 9, PropertyId::CurrentToolPropertiesNoteType, ""},
      {"dot", &CurrentToolProperties::SetDot, 2, PropertyId::CurrentToolPropertiesDot, "Double"},
      {"dot outside", &CurrentToolProperties::SetDot, 3, PropertyId::CurrentToolPropertiesDot, ""},
      {"orientation", &CurrentToolProperties::SetOrientation, 0, PropertyId::CurrentToolPropertiesOrientation,
       "Down"},
      {"accent", &CurrentToolProperties::SetAccent, 4, PropertyId::CurrentToolPropertiesAccent, "Martelato"},
      {"accent invalid", &CurrentToolProperties::SetAccent, 0, PropertyId::CurrentToolPropertiesAccent, "Invalid"},
      {"accidental", &CurrentToolProperties::SetSharpOrFlat, 6, PropertyId::CurrentToolPropertiesSharpOrFlat,
       "DoubleSharp"},
      {"accidental outside", &CurrentToolProperties::SetSharpOrFlat, 7, PropertyId::CurrentToolPropertiesSharpOrFlat,
       "None"},
      {"head type", &CurrentToolProperties::SetHeadType, 9, PropertyId::CurrentToolPropertiesHeadType,
       "TriangleDown"},
      {"head type outside", &CurrentToolProperties::SetHeadType, 12, PropertyId::CurrentToolPropertiesHeadType, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Dropping the notices of earlier rows lets the comparison below cover the whole record.
    m_recorder.Clear();
    (m_props.*c.setter)(c.value);
    (m_props.*c.setter)(c.value);
    // The setter ran twice with the same value, so a single entry proves that the second call was
    // silent. Comparing the full list also catches a notice under a wrong property.
    EXPECT_EQ(m_recorder.Properties(), (std::vector<test::RecordingSubscriber::Property>{{c.id, c.text}}));
  }
  // The last note type row passed 9, which is kept and not brought back to 8.
  EXPECT_EQ(m_props.noteType, 9);
  EXPECT_EQ(m_props.accidental, 7) << "stored as given";
}

TEST_F(CurrentToolPropertiesTest, ATimeSignatureIsPublishedWhenAnyOfItsFieldsChanges) {
  // Four calls give three notices: the second repeats the first, the third changes only the flag,
  // and the fourth keeps the flag and changes both numbers. The flag is written as 0 or 1 after
  // the semicolon.
  m_props.SetTimeSig({3, 4, false});
  m_props.SetTimeSig({3, 4, false});
  m_props.SetTimeSig({3, 4, true});
  m_props.SetTimeSig({6, 8, true});
  EXPECT_EQ(m_recorder.PropertyValues(PropertyId::CurrentToolPropertiesTimeSig),
            (std::vector<std::string>{"3/4;0", "3/4;1", "6/8;1"}));
  EXPECT_EQ(m_props.timeSig, (TimeSigValue{6, 8, true}));
}

TEST_F(CurrentToolPropertiesTest, NextOperationsStepThroughTheirCyclesAndWrap) {
  using Next = void (CurrentToolProperties::*)();
  // Note values step downwards and wrap from 0 to 7, so Invalid (8) can be left but is not
  // returned to. Accidentals do not follow their numbers: 1 goes to 3, and 5 goes to 4 before the
  // wrap to 1. Accents and heads skip 0 when they wrap, while dots return to 0.
  const struct {
    const char* what;
    Next next;
    int CurrentToolProperties::*field;
    int from;
    int to;
  } cases[] = {
      {"note type from Invalid", &CurrentToolProperties::NextNoteType, &CurrentToolProperties::noteType, 8, 7},
      {"note type from Breve", &CurrentToolProperties::NextNoteType, &CurrentToolProperties::noteType, 7, 6},
      {"note type from DemiSemiQuaver", &CurrentToolProperties::NextNoteType, &CurrentToolProperties::noteType, 1, 0},
      {"note type from HemiDemiSemiQuaver", &CurrentToolProperties::NextNoteType, &CurrentToolProperties::noteType, 0,
       7},
      {"accidental from None", &CurrentToolProperties::NextSharpOrFlat, &CurrentToolProperties::accidental, 1, 3},
      {"accidental from DoubleFlat", &CurrentToolProperties::NextSharpOrFlat, &CurrentToolProperties::accidental, 5,
       4},
      {"accidental from Natural", &CurrentToolProperties::NextSharpOrFlat, &CurrentToolProperties::accidental, 4, 1},
      {"accent from Tenuto", &CurrentToolProperties::NextAccent, &CurrentToolProperties::accent, 6, 1},
      {"accent from Invalid", &CurrentToolProperties::NextAccent, &CurrentToolProperties::accent, 0, 1},
      {"accent from Staccato", &CurrentToolProperties::NextAccent, &CurrentToolProperties::accent, 2, 3},
      {"dot from Double", &CurrentToolProperties::NextDot, &CurrentToolProperties::dot, 2, 0},
      {"dot from None", &CurrentToolProperties::NextDot, &CurrentToolProperties::dot, 0, 1},
      {"head from Plus", &CurrentToolProperties::NextHeadType, &CurrentToolProperties::headType, 11, 1},
      {"head from Invalid", &CurrentToolProperties::NextHeadType, &CurrentToolProperties::headType, 0, 1},
      {"head from Slash", &CurrentToolProperties::NextHeadType, &CurrentToolProperties::headType, 5, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Writing the field directly sets the starting point without a notice, which a setter would
    // send.
    m_props.*c.field = c.from;
    m_recorder.Clear();
    (m_props.*c.next)();
    EXPECT_EQ(m_props.*c.field, c.to);
    EXPECT_EQ(m_recorder.Properties().size(), 1u) << "the step is published like a setter";
  }
}

TEST_F(CurrentToolPropertiesTest, TheDurationFollowsTheNoteValueDotsAndCrotchet) {
  // One dot adds half and two add three quarters: 240 with two dots is 240 + 120 + 60 = 420. A
  // crotchet of 250 makes note value 3 last 125, and 187.5 with its dot is cut to 187. Note values
  // 8 and 9 last 0 ticks, and a dot count of 3 adds nothing.
  const struct {
    int crotchet;
    int noteType;
    int dot;
    int ticks;
  } cases[] = {
      {240, 3, 1, 180}, {240, 4, 2, 420}, {240, 0, 0, 15}, {240, 7, 0, 1920},
      {250, 3, 1, 187}, {240, 8, 1, 0},   {240, 9, 0, 0},  {240, 4, 3, 240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.crotchet << " " << c.noteType << " " << c.dot);
    // The fields are set without setters or notices, so the result must be worked out afresh on
    // each call; a cached duration would fail here.
    m_context.crotchetDuration = c.crotchet;
    m_props.noteType = c.noteType;
    m_props.dot = c.dot;
    EXPECT_EQ(m_props.GetDuration(), c.ticks);
  }
}

TEST_F(CurrentToolPropertiesTest, TheRulerDivisionFollowsTheNoteValueButNotTheDot) {
  m_context.divisionsMatchNote = true;
  m_props.SetNoteType(3);
  EXPECT_EQ(m_context.ticksPerDivision, 120);
  m_recorder.Clear();

  // The dotted duration would be 180, but the division stays at the plain 120 and no notice about
  // it goes out.
  m_props.SetDot(1);
  EXPECT_EQ(m_context.ticksPerDivision, 120);
  EXPECT_TRUE(m_recorder.PropertyValues(PropertyId::ContextTicksPerDivision).empty());

  // Invalid has no length, so the division drops to 0, and that zero is published like another
  // value.
  m_props.SetNoteType(8);
  EXPECT_EQ(m_context.ticksPerDivision, 0);
  EXPECT_EQ(m_recorder.PropertyValues(PropertyId::ContextTicksPerDivision), (std::vector<std::string>{"0"}));
}

TEST_F(CurrentToolPropertiesTest, TheRulerDivisionStaysWhenDivisionsDoNotFollowTheNote) {
  // Note value 4 would give 240 if the division followed the note; divisionsMatchNote is left
  // unset here, so 60 must survive.
  m_context.ticksPerDivision = 60;
  m_props.SetNoteType(4);
  EXPECT_EQ(m_context.ticksPerDivision, 60);
}

// Rows run in order on one object, and the later checks rely on what they leave behind. The family
// word inside the text picks the field, while the stored value comes from the exact name, so
// "MySlur" replaces InvertedSlur with Invalid.
TEST_F(CurrentToolPropertiesTest, ChoosingAConnectorToolRemembersItsVariant) {
  const struct {
    const char* tool;
    MusicToolType CurrentToolProperties::*field;
    MusicToolType stored;
  } cases[] = {
      {"InvertedSlur", &CurrentToolProperties::slurTool, MusicToolType::InvertedSlur},
      {"InvertedTuplet", &CurrentToolProperties::tupletTool, MusicToolType::InvertedTuplet},
      {"InvertedTie", &CurrentToolProperties::tieTool, MusicToolType::InvertedTie},
      {"InvertedBeam", &CurrentToolProperties::beamTool, MusicToolType::InvertedBeam},
      {"Beam", &CurrentToolProperties::beamTool, MusicToolType::Beam},
      // Contains a family word but is no tool name.
      {"MySlur", &CurrentToolProperties::slurTool, MusicToolType::Invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    m_notifier.Notify(PropertyId::ContextMusicTool, c.tool);
    EXPECT_EQ(m_props.*c.field, c.stored);
  }
  EXPECT_EQ(m_props.GetValueForType(MusicToolType::Slur), MusicToolType::Invalid);
  EXPECT_EQ(m_props.GetValueForType(MusicToolType::Tuplet), MusicToolType::InvertedTuplet);
  EXPECT_EQ(m_props.GetValueForType(MusicToolType::Beam), MusicToolType::Beam);
  EXPECT_EQ(m_props.GetValueForType(MusicToolType::Tie), MusicToolType::InvertedTie);
  // A type outside the four families gets the tie variant as its fallback.
  EXPECT_EQ(m_props.GetValueForType(MusicToolType::Pointer), MusicToolType::InvertedTie);

  // A tool name without a family word leaves all four remembered variants alone, including the
  // Invalid slur.
  m_notifier.Notify(PropertyId::ContextMusicTool, "Pointer");
  EXPECT_EQ(m_props.slurTool, MusicToolType::Invalid);
  EXPECT_EQ(m_props.tupletTool, MusicToolType::InvertedTuplet);
  EXPECT_EQ(m_props.tieTool, MusicToolType::InvertedTie);
  EXPECT_EQ(m_props.beamTool, MusicToolType::Beam);
}

// The notifier hands a new subscriber the values published earlier, so both notices below reach
// the object while it is being constructed.
TEST(CurrentToolPropertiesReplayTest, ValuesPublishedBeforeTheObjectExistedAreTakenIntoAccount) {
  Notifier notifier;
  test::FakeContext context;
  context.notifier = &notifier;
  context.crotchetDuration = 240;
  context.divisionsMatchNote = true;
  // 17 matches neither 0 nor the 120 ticks of a quaver, so the final value shows that an update
  // ran and which note value it used.
  context.ticksPerDivision = 17;
  notifier.Notify(PropertyId::ContextMusicTool, "InvertedSlur");
  notifier.Notify(PropertyId::CurrentToolPropertiesNoteType, "Quaver");

  CurrentToolProperties props(context, &notifier);
  EXPECT_EQ(props.slurTool, MusicToolType::InvertedSlur);
  // The replayed note-type notice updates the division from the object's own
  // (still Invalid) note value.
  EXPECT_EQ(context.ticksPerDivision, 0);
}

TEST(CurrentToolPropertiesLifetimeTest, ADestroyedObjectHearsNoMoreAndANullBusPublishesNothing) {
  Notifier notifier;
  test::FakeContext context;
  {
    // The object subscribes and is destroyed before the notices below. A subscription left behind
    // would make them call into a dead object.
    CurrentToolProperties props(context, &notifier);
  }
  notifier.Notify(PropertyId::ContextMusicTool, "InvertedSlur");
  notifier.Notify(PropertyId::CurrentToolPropertiesDot, "Single");

  // Without a notifier the fields must still change: one step takes the note value from 8 to 7.
  CurrentToolProperties quiet(context, nullptr);
  quiet.NextNoteType();
  quiet.SetTimeSig({2, 2, false});
  EXPECT_EQ(quiet.noteType, 7);
  EXPECT_EQ(quiet.timeSig, (TimeSigValue{2, 2, false}));
}

TEST(FakeContextToolPropertiesTest, TheContextOwnsOneSetOfToolPropertiesUnlessGivenAnother) {
  Notifier notifier;
  test::FakeContext context;
  context.notifier = &notifier;
  test::RecordingSubscriber recorder(notifier);
  recorder.WatchProperty(PropertyId::CurrentToolPropertiesNoteType);

  CurrentToolProperties& own = context.GetCurrentToolProperties();
  // The const and non-const getters must return the same object, or changes made through one would
  // be missed by readers of the other.
  EXPECT_EQ(&own, &static_cast<const test::FakeContext&>(context).GetCurrentToolProperties());
  own.SetNoteType(4);
  EXPECT_EQ(recorder.PropertyValues(PropertyId::CurrentToolPropertiesNoteType), (std::vector<std::string>{"Crotchet"}));
  // Note value 4 lasts exactly one crotchet, so 120 is the fake context's own crotchet length;
  // this test does not set 240 as the fixture does.
  EXPECT_EQ(context.GetCurrentToolProperties().GetDuration(), 120);

  CurrentToolProperties other(context, nullptr);
  context.toolProperties = &other;
  EXPECT_EQ(&context.GetCurrentToolProperties(), &other);
}

}  // namespace
}  // namespace qv
