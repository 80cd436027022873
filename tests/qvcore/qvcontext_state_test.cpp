// The running context: setters that publish and write settings once per real
// change, the current tool properties, the filters and colours it saves, and
// the state dump.

#include <cmath>

#include <gtest/gtest.h>

#include "qvcleancore/dlg/process_dlg.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcore/layout/ruler.h"
#include "tests/qvcore/context_fixture.h"
#include "tests/support/fake_window.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv::test {
namespace {

using ContextState = ContextFixture;

// The seven properties are watched before any setter runs, so each later list must hold exactly
// the values published for real changes.
TEST_F(ContextState, SettersPublishAndWriteOnlyWhenTheValueChanges) {
  QVContext& context = Start();
  RecordingSubscriber bus(m_notifier);
  for (const PropertyId id : {PropertyId::ContextSnap, PropertyId::ContextDivisionFactor,
                              PropertyId::ContextDivisionsMatchNote, PropertyId::ContextUseTriplets,
                              PropertyId::ContextAdjustNoteLengths, PropertyId::ContextPlayNoteWhenDragging,
                              PropertyId::ContextTicksPerDivision}) {
    bus.WatchProperty(id);
  }
  IConfig& config = *context.GetConfig();
  context.SetSnap(Snap::On);  // held already
  // The context starts with a division factor of 1.0, as the state dump test also shows, so this
  // is a repeat of the held value.
  context.SetDivisionFactor(1.0);
  // NaN compares unequal to everything, itself included, so a bare inequality test in the setter
  // would take it for a change. The count of zero below requires that it is dropped instead.
  context.SetDivisionFactor(std::nan(""));
  context.SetTicksPerDivision(context.GetTicksPerDivision());
  EXPECT_EQ(bus.Count(), 0u);
  context.SetSnap(Snap::Off);
  // The fallback handed to the store is the opposite of the expected value, so a key that was
  // never written fails the check. The other reads below follow the same pattern.
  EXPECT_FALSE(config.GetBool("Modes.Snap", true));
  context.SetDivisionFactor(2.5);
  EXPECT_EQ(config.GetDouble("Preferences.DivisionFactor", 0), 2.5);
  context.SetDivisionsMatchNote(false);
  context.SetUseTriplets(true);
  // The repeated call must add nothing: the list for this property is expected to hold a single
  // "true".
  context.SetUseTriplets(true);
  context.SetAdjustNoteLengths(true);
  context.SetPlayNoteWhenDragging(true);
  context.SetTicksPerDivision(60);
  EXPECT_EQ(bus.PropertyValues(PropertyId::ContextSnap), std::vector<std::string>{"false"});
  // The factor is published as text with six decimals, so 2.5 arrives as "2.500000" although the
  // store gives back the number 2.5.
  EXPECT_EQ(bus.PropertyValues(PropertyId::ContextDivisionFactor), std::vector<std::string>{"2.500000"});
  EXPECT_EQ(bus.PropertyValues(PropertyId::ContextDivisionsMatchNote), std::vector<std::string>{"false"});
  EXPECT_EQ(bus.PropertyValues(PropertyId::ContextUseTriplets), std::vector<std::string>{"true"});
  EXPECT_EQ(bus.PropertyValues(PropertyId::ContextAdjustNoteLengths), std::vector<std::string>{"true"});
  EXPECT_EQ(bus.PropertyValues(PropertyId::ContextPlayNoteWhenDragging), std::vector<std::string>{"true"});
  EXPECT_EQ(bus.PropertyValues(PropertyId::ContextTicksPerDivision), std::vector<std::string>{"60"});
  EXPECT_FALSE(config.GetBool("Preferences.DivisionsMatchNote", true));
}

TEST_F(ContextState, LayoutSettersWriteTheirKeys) {
  QVContext& context = Start();
  IConfig& config = *context.GetConfig();
  context.SetTitlePosition(7);
  EXPECT_EQ(context.GetTitlePosition(), 7);
  EXPECT_EQ(config.GetString("Layout.StaveTitlePosition", "<none>"), "");
  context.SetTitlePosition(1);
  EXPECT_EQ(config.GetString("Layout.StaveTitlePosition", ""), "Below");
  // Zero means no length. None is held at the start, so this is no change and the key stays
  // absent.
  context.SetShortStaveTitleLength(0);
  EXPECT_EQ(config.GetString("Layout.LengthShortStaveTitles", "<none>"), "<none>") << "nothing held, nothing written";
  context.SetShortStaveTitleLength(12);
  EXPECT_EQ(config.GetInt("Layout.LengthShortStaveTitles", 0), 12);
  // With 12 held, zero is a real change: the getter goes back to nullopt and 0 is written over the
  // stored 12. The fallback of 5 below proves that the 0 comes from the store.
  context.SetShortStaveTitleLength(0);
  EXPECT_EQ(context.GetShortStaveTitleLength(), std::nullopt);
  EXPECT_EQ(config.GetInt("Layout.LengthShortStaveTitles", 5), 0);
  context.SetRepeatStaveTitlesEachPage(true);
  EXPECT_TRUE(config.GetBool("Layout.RepeatStaveTitlesEachPage", false));
  // The font name is read back through the control flags, so the setter has to update that
  // structure as well.
  context.SetMusicFontName("Bravura");
  EXPECT_EQ(context.GetControlFlags().musicFontName, "Bravura");
}

TEST_F(ContextState, ToolPropertiesPublishOncePerRealChangeAndDriveTheDivisions) {
  QVContext& context = Start();
  RecordingSubscriber bus(m_notifier);
  bus.WatchProperty(PropertyId::CurrentToolPropertiesNoteType);
  bus.WatchProperty(PropertyId::ContextTicksPerDivision);
  CurrentToolProperties& tool = context.GetCurrentToolProperties();
  // A crotchet lasts 240 ticks, so a quaver gives 240 / 2 = 120, and choosing the note type also
  // sets the context's ticks per division to it.
  tool.SetNoteType(3);  // quaver
  tool.SetNoteType(3);
  // The dot lengthens the note to 120 + 60 = 180, but the divisions stay at 120 and neither
  // watched property is published again.
  tool.SetDot(1);
  EXPECT_EQ(bus.PropertyValues(PropertyId::CurrentToolPropertiesNoteType), std::vector<std::string>{"Quaver"});
  EXPECT_EQ(bus.PropertyValues(PropertyId::ContextTicksPerDivision), std::vector<std::string>{"120"});
  EXPECT_EQ(context.GetTicksPerDivision(), 120);
  EXPECT_EQ(tool.GetDuration(), 180);
}

TEST_F(ContextState, TheUndoListsShowTheTrimmingWindowOverTheContextsFrame) {
  // The setting and the window factory are both put in place before Start, so that the context
  // comes up with them.
  WriteSettings("[Preferences]\nShowUndoTrim = true\n");
  auto factory = std::make_unique<FakeWindowFactory>();
  // The reference is taken before the factory is moved into the fixture, because the local pointer
  // is empty afterwards.
  FakeWindowFactory& windows = *factory;
  m_windowFactory = std::move(factory);
  QVContext& context = Start();
  auto frame = std::make_unique<test::PlainWindow>();
  // The raw pointer is taken first, since release leaves the unique_ptr empty and the context
  // still has to be told which window is its frame.
  IWindow* framePointer = frame.get();
  windows.CreateTopLevelWindow(*frame.release(), {100, 100, 900, 700});
  context.SetFrameWindow(framePointer);
  IUndo& undo = *context.GetUndoManager()->GetUndo();
  undo.SetLimit(5);
  TestSongEnvironment env;
  const auto object = env.AddObject(0);
  // Five rounds make ten entries: five with no object and the text "op", and five that carry the
  // object. Up to here no further window opens, so the frame is the single peer.
  for (int op = 0; op < 5; ++op) {
    undo.Register(nullptr, nullptr, "op");
    undo.Register(object, nullptr, "");
  }
  EXPECT_EQ(windows.peers.size(), 1u);
  undo.Register(nullptr, nullptr, "op");  // more than ten markers: the list is trimmed
  // The eleventh entry opens the second peer. It is already destroyed when Register returns, and
  // the undo count is back at the limit of 5.
  ASSERT_EQ(windows.peers.size(), 2u);
  EXPECT_EQ(windows.peers[1]->params.name, "Processing...");
  EXPECT_TRUE(windows.peers[1]->destroyed);
  EXPECT_EQ(undo.GetUndoCount(), 5u);
}

TEST_F(ContextState, ThePlayerStatusFollowsTheBus) {
  QVContext& context = Start();
  // The status goes in through the notifier and no setter is called. It is read back on the next
  // line, so the context must take it during Notify.
  m_notifier.Notify(PlayerStatus::Playing);
  EXPECT_EQ(context.GetPlayerStatus(), PlayerStatus::Playing);
}

TEST_F(ContextState, FiltersAndColoursAreSavedAndReadBackTheSame) {
  QVContext& context = Start();
  // Saving before any change writes all eight kinds, each with the same default texts.
  context.SaveFilters();
  IConfig& config = *context.GetConfig();
  for (const char* name : {"FileIn", "FileOut", "Merge", "Paste", "PasteSpecial", "Play", "Record", "Default"}) {
    const std::string prefix = std::string("Filters.") + name;
    EXPECT_EQ(config.GetString(prefix + ".Flags", ""), "111111111111111111111111111100") << name;
    EXPECT_EQ(config.GetString(prefix + ".ControlChanges", ""), std::string(128, '1')) << name;
    EXPECT_EQ(config.GetString(prefix + ".OverrideControlChange", ""), "true") << name;
  }
  // These values differ from the default filter, so the comparison after the restart cannot pass
  // merely because the setting was not read.
  context.GetFilters().at(FilterKind::Record) = Filter(Filter::Flags(1), Filter::ControlChanges(5));
  context.SaveFilters();
  context.SaveColours();
  EXPECT_EQ(config.GetInt("Colors.MarginColor.red", 0), 252);
  EXPECT_EQ(config.GetInt("Colors.HighlightColor.blue", 0), 255);
  // The array holds copies taken before Stop, to be compared with what the second start reads from
  // the saved settings.
  const auto colours = std::array{context.GetPageColour(), context.GetHandleColour(), context.GetRulerMarkerColour()};
  Stop();
  QVContext& again = Start();
  EXPECT_EQ(again.GetFilters().at(FilterKind::Record), Filter(Filter::Flags(1), Filter::ControlChanges(5)));
  // Reading back must neither lose a kind nor add one to the eight that were saved.
  EXPECT_EQ(again.GetFilters().size(), 8u);
  EXPECT_EQ((std::array{again.GetPageColour(), again.GetHandleColour(), again.GetRulerMarkerColour()}), colours);
}

TEST_F(ContextState, ABadFilterSettingIsLoggedAndStartUpGoesOn) {
  // The 2 is not a binary digit, so the text cannot be read as flags. The kind then keeps the
  // default filter, and the warning has to name the full key.
  WriteSettings("[Filters.Play]\nFlags = \"10201\"\n");
  QVContext& context = Start();
  EXPECT_EQ(context.GetFilters().at(FilterKind::Play), Filter());
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "Filters.Play.Flags"));
}

TEST_F(ContextState, TheTitleBarShortensTheSongsPath) {
  QVContext& context = Start();
  context.SetApplicationTitle("Quillotone Solivane 5");
  // The version is appended to the title that was set, after " - ".
  EXPECT_EQ(context.GetApplicationTitle(), "Quillotone Solivane 5 - 5.0.1.0");
  context.SetSongFileName({});
  // With no song the separator still stands, so the text ends in " - " with nothing after it.
  EXPECT_EQ(context.GetTitleBarText(), "Quillotone Solivane 5 - 5.0.1.0 - ");
  context.SetSongFileName("abcdefghij.duz");
  EXPECT_EQ(context.GetTitleBarText(), "Quillotone Solivane 5 - 5.0.1.0 - abcdefghij.duz");
  context.SetSongFileName("C:/Music/Songs/Long folder name/tune.duz");
  const std::string title = context.GetTitleBarText();
  // The 40 characters of the path shrink to the drive, "..." and the file name, while the short
  // name above was shown whole.
  EXPECT_EQ(title, "Quillotone Solivane 5 - 5.0.1.0 - C:/.../tune.duz");
  // In spite of the method's name, the folders are left out of what it returns here.
  EXPECT_EQ(context.GetSongFilePath(), "tune.duz");
}

TEST_F(ContextState, TheStateDumpHasEveryKeyInAlphabeticalOrderWithItsTexts) {
  QVContext& context = Start();
  PropertyMap dump = context.DumpState();
  // The count is taken before the lookups below, because operator[] adds an entry for a key that
  // is absent.
  EXPECT_EQ(dump.size(), 244u);
  EXPECT_EQ(dump.begin()->first, "abortPrint");
  EXPECT_EQ(dump.rbegin()->first, "zoomIncrement");
  // One sample for each kind of text: numbers, enum names, "nullopt" for an empty optional,
  // "<unknown>" for an object that is not there, and composed texts, which are compared character
  // for character.
  const std::pair<const char*, std::string> expected[] = {
      {"pageColour", "16777215"},
      {"divisionFactor", "1.000000"},
      {"crotchetDuration", "240"},
      {"snap", "On"},
      {"editMode", "Null"},
      {"playerStatus", "Stopped"},
      {"editSelected_isStemDown", "nullopt"},
      {"currentTool_noteType", "Invalid"},
      {"currentTool_accidental", "None"},
      {"currentTool_timeSig", "-1/-1;0"},
      {"currentGuitarTab", "<unknown>"},
      {"layout", ""},
      {"page", "paperSizeAsUnitMM (10500, 14850) MmrginsAsUnitMM (1250, 1250, 1250, 1250)"},
      {"recordBuffer", "noOfBuffers 2 sizeOfBuffer 10240"},
      {"flags_defaultKeySig", "C Major/A Minor"},
      {"displayIni_showTabBodies", "nullopt"},
      {"addStave_spaceAbove", "4"},
      {"staveFontHeight", "-12"},
      {"tabFontName", "DUZ Guitar Tabs"},
      {"activeUnitName", "mm"},
  };
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(dump[key], value) << key;
  }
  std::string numbers;
  for (int i = 0; i < 128; ++i) {
    // The separator goes before every number but the first, giving "0, 1, ..., 127".
    numbers += (i > 0 ? ", " : "") + std::to_string(i);
  }
  EXPECT_EQ(dump["patchList"], numbers);
  // The record list has 129 entries, one more than the patch list, so its text ends with 128.
  EXPECT_EQ(dump["recordPatchList"], numbers + ", 128");
  // Mode 3 has no text in the dump and comes out empty, unlike the "Null" of a fresh context.
  context.SetEditMode(EditMode{3});
  EXPECT_EQ(context.DumpState()["editMode"], "");
}

// The layout's questions the core asks through the context, and the dump of
// the page objects they come from.
TEST_F(ContextState, ASystemAnswersWhetherAnXLiesOnItAndIsDumpedWithThePages) {
  QVContext& context = Start();
  auto ruler = std::make_shared<Ruler>(&context, &m_notifier, 1000, 2200, nullptr, nullptr);
  // A mark gives its x first and then its tick, so the system runs from x 1000 at tick 0 to x 1900
  // at tick 1920. The 1000 and 2200 passed to the ruler are its y values, as the dump below shows.
  ruler->AddRuleMark({1000, 0, RuleMarkType::Bar});
  ruler->AddRuleMark({1900, 1920, RuleMarkType::Bar});
  ruler->SetStartTick(0);
  ruler->SetEndTick(1920);
  context.GetLayout()->AddRuler(ruler);
  context.GetPageDetails()->SetPageTicks(1, 0, 1920);

  struct Case {
    Tick tick;
    int x;
    // There are three outcomes: the tick itself when x lies on the system, -1 when the system
    // holds the tick but x is off it, and nullopt when no system holds the tick.
    std::optional<Tick> answer;
  };
  // Both ends count as on the system: 1000 and 1900 are accepted, 999 and 1901 are one unit
  // outside. Tick 5000 is past the end at 1920, so x does not matter.
  const Case cases[] = {{480, 1000, 480}, {480, 1900, 480}, {480, 999, -1}, {480, 1901, -1}, {5000, 1200, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(context.GetTickWithinRuler(c.tick, c.x), c.answer) << c.tick << " at " << c.x;
  }
  const PropertyMap dump = context.DumpState();
  EXPECT_EQ(dump.at("layout"), "(tick 0, 1920 y 1000, 2200)");
  EXPECT_NE(dump.at("pageDetails").find(", startTick 0 endTick 1920 isDirty "), std::string::npos)
      << dump.at("pageDetails");
}

TEST(ContextBeforeInit, TheSettingsStoreIsRefusedAndTheDumpNamesMissingObjects) {
  // No fixture is used here: the context gets three null pointers and is never initialised.
  QVContext context(nullptr, nullptr, nullptr);
  try {
    (void)context.GetConfig();
    // FAIL returns from the test, so a call that does not throw is reported and the dump checks
    // below are skipped.
    FAIL() << "no store yet";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "internal error: attempted to access config structure before initialisation");
  }
  // The dump has to work without a settings store: lists come out empty and a missing object as
  // "<unknown>", with no exception.
  const PropertyMap dump = context.DumpState();
  EXPECT_EQ(dump.at("patchList"), "");
  EXPECT_EQ(dump.at("noteNames"), "<unknown>");
  EXPECT_EQ(context.GetThemeName(), "");
}

}  // namespace
}  // namespace qv::test
