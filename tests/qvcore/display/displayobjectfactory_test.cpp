/*
 * Checks how a numeric type code turns into a display object. The factory picks the class from the
 * code alone, passes position, bounds, score object, ruler and index through unchanged, and falls
 * back to the plain DisplayObject for codes it has no class for. A class that needs a particular
 * kind of score object then finds out for itself whether it was given one. The last test covers
 * the names and bands of the codes, which are decided separately from the class.
 */
#include "qvcore/display/displayobjectfactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <typeinfo>

#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/values/display_object_type_names.h"
#include "qvcore/display/displayjump.h"
#include "qvcore/display/displaybeam.h"
#include "qvcore/display/displaytie.h"
#include "qvcore/display/displayevent.h"
#include "qvcore/display/displaynote.h"
#include "qvcore/display/displayregion.h"
#include "qvcore/display/displaysignatures.h"
#include "qvcore/display/displaycustomspace.h"
#include "qvcore/display/displaystave.h"
#include "qvcore/display/displayguitartab.h"
#include "qvcore/display/displaylyric.h"
#include "qvcore/display/displayornament.h"
#include "qvcore/display/displaypad.h"
#include "qvcore/display/displayplaymarker.h"
#include "qvcore/display/displaysymbol.h"
#include "qvcore/display/displaytext.h"
#include "qvcore/layout/ruler.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace qv::test {
namespace {

// Codes go through a cast because the tables also use values with no name, such as 3000 and -1.
DisplayObjectType Code(int value) { return static_cast<DisplayObjectType>(value); }

TEST(DisplayObjectFactoryTest, TheCodeAloneChoosesTheClass) {
  struct Case {
    int code;
    // A type_info cannot be copied, so the table stores the copyable type_index that wraps it.
    std::type_index cls;
  };
  // Many rows sit on the edges of a code range, where an off-by-one would show. Low octave regions
  // run from 2113 to 2116 and the high octave ones start at 2117; clefs take 2101 to 2107, 2108 is
  // plain, and 2149 is a clef again. Some neighbours do not follow the pattern: 2032 is plain
  // among the note codes, 137 and 139 end a repeat while 138 and 140 start one, and 60 and 61 are
  // time then key signature but 2150 and 2151 are key then time.
  const Case cases[] = {
      {0, typeid(DisplayStave)},         {2, typeid(DisplayStave)},          {1050, typeid(DisplayStave)},
      {1051, typeid(DisplayStave)},      {2020, typeid(DisplayStave)},       {2021, typeid(DisplayStave)},
      {2023, typeid(DisplayStave)},      {2024, typeid(DisplayStave)},       {10, typeid(DisplayNote)},
      {1100, typeid(DisplayNote)},       {2030, typeid(DisplayNote)},        {2031, typeid(DisplayNote)},
      {2033, typeid(DisplayNote)},       {2034, typeid(DisplayNote)},        {2035, typeid(DisplayNote)},
      {2032, typeid(DisplayObject)},     {11, typeid(DisplayOrnament)},      {12, typeid(DisplayPlayMarker)},
      {20, typeid(DisplayTie)},          {1010, typeid(DisplayTie)},         {1011, typeid(DisplayTie)},
      {2050, typeid(DisplayTie)},        {30, typeid(DisplayBeam)},          {1020, typeid(DisplayBeam)},
      {1021, typeid(DisplayBeam)},       {2080, typeid(DisplayBeam)},        {40, typeid(DisplaySlur)},
      {1030, typeid(DisplaySlur)},       {1031, typeid(DisplaySlur)},        {2060, typeid(DisplaySlur)},
      {45, typeid(DisplayTriplet)},      {1140, typeid(DisplayTriplet)},     {1141, typeid(DisplayTriplet)},
      {2070, typeid(DisplayTriplet)},    {50, typeid(DisplayLyric)},         {51, typeid(DisplayText)},
      {60, typeid(DisplayTimeSig)},      {2151, typeid(DisplayTimeSig)},     {61, typeid(DisplayKeySig)},
      {2150, typeid(DisplayKeySig)},     {70, typeid(DisplayEvent)},         {80, typeid(DisplayGuitarTab)},
      {2090, typeid(DisplayGuitarTab)},  {85, typeid(DisplaySymbol)},        {90, typeid(DisplayPad)},
      {1040, typeid(DisplayPad)},        {120, typeid(DisplayTempo)},        {130, typeid(DisplayCustomSpace)},
      {131, typeid(DisplayClef)},        {2101, typeid(DisplayClef)},        {2107, typeid(DisplayClef)},
      {2149, typeid(DisplayClef)},       {2108, typeid(DisplayObject)},      {132, typeid(DisplayChannelPressure)},
      {133, typeid(DisplayPitchWheel)},  {134, typeid(DisplaySysEx)},        {135, typeid(DisplayObject)},
      {136, typeid(DisplayEndOfSong)},   {2110, typeid(DisplayEndOfSong)},   {137, typeid(DisplayRepeatEnd)},
      {139, typeid(DisplayRepeatEnd)},   {138, typeid(DisplayRepeatStart)},  {140, typeid(DisplayRepeatStart)},
      {2111, typeid(DisplayDoubleBar)},  {2112, typeid(DisplayDoubleBar)},   {2113, typeid(DisplayLowOctaveRegion)},
      {2116, typeid(DisplayLowOctaveRegion)},    {2117, typeid(DisplayHighOctaveRegion)},
      {2120, typeid(DisplayHighOctaveRegion)},   {2121, typeid(DisplayRepeatContinue)},
      {2124, typeid(DisplayRepeatContinue)},     {2125, typeid(DisplayRepeatRegion)},
      {2128, typeid(DisplayRepeatRegion)},       {2129, typeid(DisplayCrescendoRegion)},
      {2130, typeid(DisplayCrescendoRegion)},    {2132, typeid(DisplayCrescendoRegion)},
      {2133, typeid(DisplayDecrescendoRegion)},  {2136, typeid(DisplayDecrescendoRegion)},
      {2137, typeid(DisplayPedalRegion)},        {2140, typeid(DisplayPedalRegion)},
      {2141, typeid(DisplayPedalUpRegion)},      {2144, typeid(DisplayPedalUpRegion)},
      {2145, typeid(DisplayMultiBarRestRegion)}, {2148, typeid(DisplayMultiBarRestRegion)},
      {100, typeid(DisplayObject)},      {110, typeid(DisplayObject)},       {115, typeid(DisplayObject)},
      {900, typeid(DisplayObject)},      {2010, typeid(DisplayObject)},      {2011, typeid(DisplayObject)},
      {2012, typeid(DisplayObject)},     {2040, typeid(DisplayObject)},      {2100, typeid(DisplayObject)},
      {5, typeid(DisplayObject)},        {3000, typeid(DisplayObject)},      {-1, typeid(DisplayObject)},
  };
  FakeContext context;
  TestSongEnvironment env;
  // One generic score object serves all rows. It is not the kind most of the classes expect, which
  // shows that the factory does not look at it when it chooses.
  auto object = env.MakeObject(0, 35);
  auto ruler = std::make_shared<Ruler>(&context, nullptr, 0, 0, nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Taken anew in each pass. The display object of the previous pass is gone by then, so its
    // reference is no longer counted.
    const long objectCount = object.use_count();
    auto made = DisplayObjectFactory::CreateDisplayObject(&context, {7, 8}, {1, 2, 3, 4}, object, Code(c.code),
                                                          ruler, 42);
    ASSERT_TRUE(made);
    // typeid on the dereferenced pointer gives the most derived class, so an object of a base or a
    // derived class does not pass for the expected one.
    EXPECT_EQ(std::type_index(typeid(*made)), c.cls);
    EXPECT_EQ(made->GetType(), Code(c.code));
    EXPECT_EQ(made->GetPosition(), (geom::Point<int>{7, 8}));
    EXPECT_EQ(made->GetRect(), (geom::Rect<int>{1, 2, 3, 4}));
    EXPECT_EQ(made->GetMusicObject(), object);
    EXPECT_EQ(made->GetRuler(), ruler);
    EXPECT_EQ(made->GetIndex(), 42);
    // Exactly one owning reference may be added. A class that also kept a second shared pointer of
    // its own type to the score object would raise the count by two and fail here.
    EXPECT_EQ(object.use_count(), objectCount + 1);
    // The object can hand out references to itself.
    auto base = std::dynamic_pointer_cast<DisplayObject>(made);
    ASSERT_TRUE(base);
    // shared_from_this works only if a shared_ptr already owns the object, so this fails if the
    // factory hands out an object that was not set up for it.
    EXPECT_EQ(base->shared_from_this(), base);
  }
}

TEST(DisplayObjectFactoryTest, ShortFormIsOffThePageAndAnEmptyObjectIsKept) {
  FakeContext context;
  // A stave, a note, a beam, a region and the fallback class: the missing score object must not
  // stop any of them from being built.
  for (int code : {0, 10, 30, 2130, 3000}) {
    SCOPED_TRACE(code);
    auto made = DisplayObjectFactory::CreateDisplayObject(&context, nullptr, Code(code));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetType(), Code(code));
    EXPECT_EQ(made->GetPosition(), (geom::Point<int>{0, 0}));
    EXPECT_EQ(made->GetRect(), (geom::Rect<int>{0, 0, 0, 0}));
    EXPECT_FALSE(made->GetMusicObject());
    EXPECT_FALSE(made->GetRuler());
    EXPECT_EQ(made->GetIndex(), -1);
  }
}

TEST(DisplayObjectFactoryTest, ClassesKeepTheirScoreObjectOnlyWhenItIsOfTheirKind) {
  FakeContext context;
  TestSongEnvironment env;
  auto stave = env.AddStave("Violin");
  auto notAStave = env.MakeObject(0, 35);
  // BarNumber is drawn by the stave class too, so the cast succeeds and the typed getter returns
  // the stave.
  auto lines = std::dynamic_pointer_cast<DisplayStave>(
      DisplayObjectFactory::CreateDisplayObject(&context, stave, DisplayObjectType::BarNumber));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->GetStave(), stave);
  auto other = std::dynamic_pointer_cast<DisplayStave>(
      DisplayObjectFactory::CreateDisplayObject(&context, notAStave, DisplayObjectType::Stave));
  ASSERT_TRUE(other);
  // The typed getter is empty for an object of another kind, while the general one below still
  // returns it. Code that uses GetStave has to expect null even when a score object is present.
  EXPECT_FALSE(other->GetStave());
  EXPECT_EQ(other->GetMusicObject(), notAStave);

  auto lyric = std::dynamic_pointer_cast<DisplayLyric>(
      DisplayObjectFactory::CreateDisplayObject(&context, nullptr, DisplayObjectType::Lyric));
  ASSERT_TRUE(lyric);
  // With no score object to read from, the lyric fields must still hold definite values.
  EXPECT_EQ(lyric->m_verseNumber, 0);
  EXPECT_EQ(lyric->m_extenderEnd, 0);
  EXPECT_FALSE(lyric->m_suppressHyphen);
  EXPECT_FALSE(lyric->m_leadingHyphen);
}

TEST(DisplayObjectTypeTest, NamesAndBandsOfTheCodes) {
  struct Case {
    int code;
    const char* name;
    bool primary;
    bool extra;
  };
  // Primary is what remains when a code is in neither of the other bands, so the rows named
  // "Invalid" are all primary, even 1500, 2022 and -1. Codes such as 2011 are neither primary nor
  // extra, and no row is both. A code can have an enumerator and still be named "Invalid": 2130 is
  // CrescendoRegionStart.
  const Case cases[] = {
      {0, "Stave", true, false},          {136, "EndOfSong", true, false},
      {137, "Invalid", true, false},      {140, "Invalid", true, false},
      {1040, "PadEnd", false, false},     {1100, "NoteAccident", false, false},
      {2011, "RegionEnd", false, false},  {2012, "RegionTo", false, false},
      {2024, "BarNumber", false, true},   {2110, "EndOfSongExtra", false, true},
      {2101, "Invalid", true, false},     {2112, "Invalid", true, false},
      {2129, "Invalid", true, false},     {2130, "Invalid", true, false},
      {2151, "Invalid", true, false},     {1500, "Invalid", true, false},
      {2022, "Invalid", true, false},     {-1, "Invalid", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(DisplayObjectTypeName(Code(c.code)), c.name);
    EXPECT_EQ(IsPrimaryDisplayType(Code(c.code)), c.primary);
    EXPECT_EQ(IsExtraDisplayType(Code(c.code)), c.extra);
  }
  // The region families: N, Start, End, To.
  EXPECT_EQ(DisplayObjectType::CrescendoRegionStart, Code(2130));
  // The family starts at 2145, so its To code is 2145 + 3 = 2148, and ClefExtra follows directly.
  EXPECT_EQ(DisplayObjectType::MultiBarRestRegionTo, Code(2148));
  EXPECT_EQ(DisplayObjectType::ClefExtra, Code(2149));
}

}  // namespace
}  // namespace qv::test
