/*
 * Answers the application-context interface from memory, so that code needing a context can run
 * without the program around it. Data goes from a test's assignment to a field, through an
 * overridden getter, into the code under test, and what that code sets can be read back from the
 * field. Some calls do more: they rebuild the control flags, publish a change, make a tool or
 * count themselves. Objects behind raw pointers belong to the test, which keeps them alive for as
 * long as the context may hand them out.
 */
#pragma once

// An application context for tests: every value is a public field that a
// test sets before use; the getters and setters read and write them. The
// settings store is an empty Config unless replaced (set `config` to null to
// see GetConfig throw); the control-flag snapshot is taken from it at
// construction (call ReloadControlFlags after changing the store). The
// current tool properties are the context's own, made on first use with the
// `notifier` set then (so set it first when a test watches their
// publications); point `toolProperties` at another object to use that one
// instead.

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>

#include "qvcleancore/context/current_tool_properties.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/context/page_defaults.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/values/note_duration_names.h"

namespace qv::test {

// The fields are independent of each other unless a method ties them together: setting a song, for
// example, leaves the current page, stave and title as they were, so a test sets each value its
// code will read.
class FakeContext : public IQVCoreContext {
 public:
  // Takes the first control-flag snapshot from the empty store, so a test that fills or replaces
  // config afterwards has to reload the flags to see its settings there.
  FakeContext();
  ~FakeContext() override;

  // Replaces the snapshot object instead of updating it. A reference taken earlier from
  // GetControlFlags is left dangling, and flags a test set by hand on the old snapshot are lost.
  void ReloadControlFlags();

  Tick GetCrotchetDuration() const override { return crotchetDuration; }
  bool GetDivisionsMatchNote() const override { return divisionsMatchNote; }
  bool GetUseTriplets() const override { return useTriplets; }
  double GetDivisionFactor() const override { return divisionFactor; }
  // Unlike the plain setters, this one publishes ContextTicksPerDivision with the number as text,
  // provided that the value changes and a notifier is set. Changing from 0 to 30 sends "30";
  // setting 30 again sends nothing.
  void SetTicksPerDivision(Tick ticks) override;

  std::shared_ptr<ISong> GetSong() const override { return song; }
  void SetSong(std::shared_ptr<ISong> newSong) override { song = std::move(newSong); }
  int GetCurrentPage() const override { return currentPage; }
  void SetCurrentPage(int page) override { currentPage = page; }
  // Returns the object at toolProperties when that is set, and otherwise the context's own. The
  // choice is made on each call, so a test may switch between them, but references already handed
  // out do not follow.
  CurrentToolProperties& GetCurrentToolProperties() override;
  const CurrentToolProperties& GetCurrentToolProperties() const override;
  // The context does not keep the stave alive. The answer is null once its last owner is gone, so
  // a test must hold its own shared pointer for as long as the stave should be current.
  std::shared_ptr<IStave> GetCurrentStave() const override { return currentStave.lock(); }
  // Kept apart from currentStave: setting one does not update the other.
  int GetCurrentStaveNumber() const override { return currentStaveNumber; }
  Tick GetTicksPerDivision() const override { return ticksPerDivision; }
  graphics::ITextMeasurer* GetTextMeasurer() const override { return textMeasurer; }
  IPageSize* GetPageSize() const override { return pageSize; }
  int GetLineGap() const override { return lineGap; }
  void SetLineGap(int gap) override { lineGap = gap; }
  int GetWidthFactor() const override { return widthFactor; }
  void SetWidthFactor(int factor) override { widthFactor = factor; }
  // The reference is good only until the snapshot is next replaced, by ReloadControlFlags or
  // SetMusicFontName, so fetch it again after either.
  const ControlFlags& GetControlFlags() const override { return *controlFlags; }
  ControlFlags& GetControlFlags() override { return *controlFlags; }
  const DisplayIni& GetDisplayIni() const override { return displayIni; }
  void SetDisplayIni(const DisplayIni& ini) override { displayIni = ini; }
  ResourceInterface* GetResourceInterface() const override { return resourceInterface; }
  bool GetDragOnlySelectedNotes() const override { return dragOnlySelectedNotes; }
  double GetActiveUnitsToQvUnits() const override { return activeUnitsToQvUnits; }
  // Shares the same store object that config points to, so what a caller writes through it is seen
  // by the test, though not by the control flags until they are reloaded.
  std::shared_ptr<IConfig> GetConfig() const override;
  // Returns a copy, so a caller's changes to the list do not reach the field.
  std::vector<std::string> GetPatchList() const override { return patchList; }
  RecordPatchList GetRecordPatchList() const override { return recordPatchList; }
  const NoteDurationNames& GetNoteNames() const override { return noteNames; }
  // Gives the live list: entries added through this reference are found by FindSymbol straight
  // away.
  SymbolList& GetSymbols() override { return symbols; }
  const SymbolList& GetSymbols() const override { return symbols; }
  // An empty result means that no title matched. The symbol comes back by value, so it stays valid
  // when the list changes, and editing it does not alter the list.
  std::optional<SymbolDefinition> FindSymbol(const std::string& name) const override;
  GuitarTabList& GetGuitarTabs() override { return guitarTabs; }
  const GuitarTabList& GetGuitarTabs() const override { return guitarTabs; }
  FontDescription GetTabFont() const override { return tabFont; }
  void SetTabFont(const FontDescription& font) override { tabFont = font; }
  FontDescription GetDefaultFont() const override { return defaultFont; }
  EditMode GetEditMode() const override { return editMode; }
  std::filesystem::path GetSongFileName() const override { return songFileName; }
  std::string GetSongTitle() const override { return songTitle; }
  std::string GetComposer() const override { return composer; }
  std::string GetUserString1() const override { return userString1; }
  std::string GetUserString2() const override { return userString2; }
  std::string GetUserString3() const override { return userString3; }
  std::string GetCopyright() const override { return copyright; }
  void SetSongTitle(const std::string& text) override { songTitle = text; }
  void SetComposer(const std::string& text) override { composer = text; }
  void SetUserString1(const std::string& text) override { userString1 = text; }
  void SetUserString2(const std::string& text) override { userString2 = text; }
  void SetUserString3(const std::string& text) override { userString3 = text; }
  void SetCopyright(const std::string& text) override { copyright = text; }
  // Callers edit the field itself through this reference; no setter call is needed, and nothing is
  // published.
  data::PreferencesArgs& GetPreferences() override { return preferences; }
  INotifier* GetNotifier() const override { return notifier; }
  IUndoManager* GetUndoManager() const override { return undoManager; }
  PlayerStatus GetPlayerStatus() const override { return playerStatus; }
  // Runs the test's function on every call, so the state can differ between calls; without a
  // function the map is empty.
  PropertyMap DumpState() const override { return dumpState ? dumpState() : PropertyMap{}; }
  const data::AddStaveArgs& GetAddStaveArgs() const override { return addStaveArgs; }
  int GetTitlePosition() const override { return titlePosition; }
  void SetTitlePosition(int position) override { titlePosition = position; }
  PageSetup GetPageSetup() const override { return pageSetup; }
  void SetPageSetup(const PageSetup& setup) override { pageSetup = setup; }
  FontDescription GetFont() const override { return font; }
  void SetFont(const FontDescription& newFont) override { font = newFont; }
  // The frame window, the window factory and the clipboard are null until a test supplies them.
  IWindow* GetFrameWindow() const override { return frameWindow; }
  void SetFrameWindow(IWindow* window) override { frameWindow = window; }
  IWindowFactory* GetWindowFactory() const override { return windowFactory; }
  IClipboard* GetClipboard() const override { return clipboard; }
  ThemePalette GetThemeColours() const override { return themeColours; }

  int GetHeadWidth() const override { return headWidth; }
  void SetHeadWidth(int width) override { headWidth = width; }
  Layout* GetLayout() const override { return layout; }
  ColourRef GetMarginColour() const override { return marginColour; }
  ColourRef GetPageColour() const override { return pageColour; }
  ColourRef GetHandleColour() const override { return handleColour; }
  ColourRef GetHighlightColour() const override { return highlightColour; }
  ColourRef GetRulerDivisionColour() const override { return rulerDivisionColour; }
  ColourRef GetRulerTripletColour() const override { return rulerTripletColour; }
  ColourRef GetRulerBarColour() const override { return rulerBarColour; }
  ColourRef GetRulerMarkerColour() const override { return rulerMarkerColour; }

  // The setters store; they neither write the store nor publish.
  void SetSnap(Snap value) override { snap = value; }
  void SetDivisionsMatchNote(bool value) override { divisionsMatchNote = value; }
  void SetAdjustNoteLengths(bool value) override { adjustNoteLengths = value; }
  void SetPlayNoteWhenDragging(bool value) override { playNoteWhenDragging = value; }
  void SetUseTriplets(bool value) override { useTriplets = value; }
  void SetDivisionFactor(double factor) override { divisionFactor = factor; }
  void SetBulkMoving(bool value) override { bulkMoving = value; }
  void SetDisableWarning(bool value) override { disableWarning = value; }
  void SetAbortPrint(bool value) override { abortPrint = value; }
  void SetRedrawing(bool value) override { redrawing = value; }
  Snap GetSnap() const override { return snap; }

  void SetSongFileName(const std::filesystem::path& path) override { songFileName = path; }
  // Returns only the last part of the stored path: for "songs/a.mid" this gives "a.mid", while
  // GetSongFileName gives the whole "songs/a.mid".
  std::filesystem::path GetSongFilePath() const override { return songFileName.filename(); }
  // Joined anew on each call from the two fields. With "App" and "songs/a.mid" it gives "App -
  // songs/a.mid"; with both empty the separator " - " still stands alone.
  std::string GetTitleBarText() const override { return applicationTitle + " - " + songFileName.string(); }
  void SetApplicationTitle(const std::string& name) override { applicationTitle = name; }
  std::string GetApplicationTitle() const override { return applicationTitle; }

  // Returns the mode that was current before the call, so a caller can keep it and put it back
  // later.
  EditMode SetEditMode(EditMode mode) override { return std::exchange(editMode, mode); }
  int GetEditorValue() const override { return editorValue; }
  void SetEditorValue(int value) override { editorValue = value; }
  dlg::SelectArgs GetSelectArgs() const override { return selectArgs; }
  void SetSelectArgs(const dlg::SelectArgs& args) override { selectArgs = args; }
  const dlg::EditSelectedArgs& GetEditSelectedArgs() const override { return editSelectedArgs; }
  void SetEditSelectedArgs(const dlg::EditSelectedArgs& args) override { editSelectedArgs = args; }
  // Hands out the pointer as it was set. The definition is not copied, so it must stay alive and
  // in place while it is current.
  const GuitarTabDefinition* GetCurrentGuitarTab() const override { return currentGuitarTab; }
  void SetCurrentGuitarTab(const GuitarTabDefinition* tab) override { currentGuitarTab = tab; }
  const SymbolDefinition* GetCurrentSymbol() const override { return currentSymbol; }
  void SetCurrentSymbol(const SymbolDefinition* symbol) override { currentSymbol = symbol; }
  void SetAddStaveArgs(const data::AddStaveArgs& args) override { addStaveArgs = args; }

  PageDetails* GetPageDetails() const override { return pageDetails; }
  DisplayList* GetDisplayList() const override { return displayList; }
  // The layout's answers are the program's (qvcore); a test sets them.
  std::size_t GetDisplayObjectCount() const override { return displayObjectCount; }
  // Without a set answer the tick comes back unchanged, so 130 gives 130. With tickWithinRuler at
  // 480, any tick gives 480. This call therefore never returns an empty result.
  std::optional<Tick> GetTickWithinRuler(Tick tick, int /*x*/) const override {
    return tickWithinRuler ? tickWithinRuler : std::optional<Tick>(tick);
  }
  // Ignores every argument and returns the one value set, so a test that needs another pitch for
  // another position changes pitchAtY between the calls.
  int GetPitchAtY(graphics::OutputDeviceType /*device*/, const std::shared_ptr<Stave>& /*hint*/, int /*clef*/,
                  Tick /*tick*/, int /*category*/, int /*y*/) const override {
    return pitchAtY;
  }
  bool GetRepeatStaveTitlesEachPage() const override { return repeatStaveTitlesEachPage; }
  void SetRepeatStaveTitlesEachPage(bool value) override { repeatStaveTitlesEachPage = value; }
  std::optional<int> GetShortStaveTitleLength() const override { return shortStaveTitleLength; }
  // Takes a plain number where the getter returns an optional: 0 leaves the optional empty, and 3
  // makes it hold 3.
  void SetShortStaveTitleLength(int length) override;
  std::string GetActiveUnitName() const override { return activeUnitName; }
  void SetActiveUnitName(const std::string& name) override { activeUnitName = name; }
  void SetActiveUnitsToQvUnits(double units) override { activeUnitsToQvUnits = units; }
  // Counted only.
  void NewSong() override { ++newSongCalls; }
  // Reads nothing: config and the control flags stay as they are.
  void LoadConfig() override { ++loadConfigCalls; }
  void LoadFilters() override { ++loadFiltersCalls; }
  void SaveFilters() override { ++saveFiltersCalls; }
  void SaveColours() override { ++saveColoursCalls; }
  std::vector<std::string> GetDrumList() const override { return drumList; }
  std::vector<std::string> GetControlList() const override { return controlList; }
  // The current font, the context's font, the default font and the tab font are four separate
  // fields; setting one leaves the others alone.
  FontDescription GetCurrentFont() const override { return currentFont; }
  void SetCurrentFont(const FontDescription& newFont) override { currentFont = newFont; }
  bool GetAdjustNoteLengths() const override { return adjustNoteLengths; }
  bool GetDisableWarning() const override { return disableWarning; }
  bool GetAbortPrint() const override { return abortPrint; }
  std::filesystem::path GetConfigFileName() const override { return configFileName; }
  std::filesystem::path GetLogFileName() const override { return logFileName; }
  int GetDebugLevel() const override { return debugLevel; }
  void SetDebugLevel(int level) override { debugLevel = level; }
  // Has no field of its own. It returns the snapshot's playerDevice while allMidiOutput is on and
  // its notePlayerDevice otherwise, so a test sets the device on controlFlags.
  std::uint32_t GetNotePlayerDevice() const override;
  int GetDragNotePlayDuration() const override { return dragNotePlayDuration; }
  bool GetRedrawing() const override { return redrawing; }
  bool GetPlayNoteWhenDragging() const override { return playNoteWhenDragging; }
  bool GetUseSavedLocation() const override { return useSavedLocation; }
  bool GetBulkMoving() const override { return bulkMoving; }
  std::uint64_t GetNumFilesToDisplay() const override { return numFilesToDisplay; }
  void SetNumFilesToDisplay(std::uint64_t count) override { numFilesToDisplay = count; }
  int GetPrintFlag() const override { return printFlag; }
  void SetPrintFlag(int flag) override { printFlag = flag; }
  // The port is stored in listenPort, where a test reads it; an empty optional is stored like any
  // other value.
  void SetListenPort(std::optional<int> port) override { listenPort = port; }
  FilterMap& GetFilters() override { return filters; }
  const FilterMap& GetFilters() const override { return filters; }
  RecordBufferSettings& GetRecordBuffer() override { return recordBuffer; }
  const RecordBufferSettings& GetRecordBuffer() const override { return recordBuffer; }
  // Writes the name into the store under "Defaults.MusicFontName" and then rebuilds the control
  // flags, so config must not be null here. Flags changed by hand since the last rebuild are lost.
  void SetMusicFontName(const std::string& name) override;
  PageWindow* GetPageWindow() const override { return pageWindow; }
  void SetPageWindow(PageWindow* window) override { pageWindow = window; }
  IPageWindow* GetPageWindowInterface() const override { return pageWindowInterface; }
  IStateFactory* GetStateFactory() const override { return stateFactory; }
  // Shares ownership, so a caller's tool lives on after the context has moved to another one.
  std::shared_ptr<IMusicTool> GetCurrentMusicTool() const override { return currentMusicTool; }
  // Records the request; a type other than the current one takes the tool
  // from musicToolSource (none without it).
  void SetCurrentMusicTool(MusicToolType type) override;
  // Recorded; a temporary tool goes through SetCurrentMusicTool and Restore
  // goes back to the type before it.
  void SetTemporaryMusicTool(MusicToolType type) override;
  // Counts each call, also when no temporary tool is set and nothing else happens. Otherwise it
  // returns to the remembered type, even if SetCurrentMusicTool chose another one in the meantime.
  void RestoreMusicTool() override;

  Tick crotchetDuration = 120;
  bool divisionsMatchNote = false;
  bool useTriplets = false;
  double divisionFactor = 1.0;
  // Because this starts at 0, SetTicksPerDivision(0) on a new context counts as no change and
  // publishes nothing.
  Tick ticksPerDivision = 0;
  std::shared_ptr<ISong> song;
  int currentPage = 1;
  // Null selects the context's own properties. While this is set before the first request, the
  // context's own are not made at all.
  CurrentToolProperties* toolProperties = nullptr;
  std::weak_ptr<IStave> currentStave;
  int currentStaveNumber = -1;
  graphics::ITextMeasurer* textMeasurer = nullptr;
  // Not owned; a test that lays out pages points them at its own objects.
  IPageSize* pageSize = nullptr;
  Layout* layout = nullptr;
  PageDetails* pageDetails = nullptr;
  DisplayList* displayList = nullptr;
  int lineGap = kDefaultLineGap;
  int widthFactor = 100;
  // Must stay declared before controlFlags: members are initialised in declaration order, and the
  // constructor builds the flags from this pointer.
  std::shared_ptr<Config> config = std::make_shared<Config>();
  // Not refreshed when config is changed or replaced. A test may also set flags on it directly,
  // which leaves the store untouched.
  std::unique_ptr<ControlFlags> controlFlags;
  DisplayIni displayIni;
  ResourceInterface* resourceInterface = nullptr;
  bool dragOnlySelectedNotes = false;
  double activeUnitsToQvUnits = 1.0;
  std::vector<std::string> patchList;
  RecordPatchList recordPatchList{};
  // Built once with the context; changing crotchetDuration later does not rebuild these names.
  NoteDurationNames noteNames{120, ""};
  SymbolList symbols;
  GuitarTabList guitarTabs;
  FontDescription tabFont;
  FontDescription defaultFont;
  EditMode editMode = EditMode::Null;
  std::filesystem::path songFileName;
  std::string songTitle = "Untitled Composition";
  std::string composer;
  std::string userString1;
  std::string userString2;
  std::string userString3;
  std::string copyright;
  data::PreferencesArgs preferences;
  // Read at each change of the ticks per division, so a notifier set late still hears later
  // changes there; null turns that publication off.
  INotifier* notifier = nullptr;
  IUndoManager* undoManager = nullptr;
  PlayerStatus playerStatus = PlayerStatus::Stopped;
  std::function<PropertyMap()> dumpState;
  data::AddStaveArgs addStaveArgs;
  int titlePosition = 0;
  PageSetup pageSetup = kDefaultPageSetup;
  FontDescription font;
  IWindow* frameWindow = nullptr;
  IWindowFactory* windowFactory = nullptr;
  IClipboard* clipboard = nullptr;
  std::size_t displayObjectCount = 0;
  // Empty makes GetTickWithinRuler echo the tick it is given.
  std::optional<Tick> tickWithinRuler;
  int pitchAtY = 0;
  ThemePalette themeColours = MakeBuiltInPalette(false);
  int headWidth = 0;
  ColourRef marginColour = 0;
  ColourRef pageColour = 0;
  ColourRef handleColour = 0;
  ColourRef highlightColour = 0;
  ColourRef rulerDivisionColour = 0;
  ColourRef rulerTripletColour = 0;
  ColourRef rulerBarColour = 0;
  ColourRef rulerMarkerColour = 0;
  Snap snap = Snap::Off;
  bool adjustNoteLengths = false;
  bool playNoteWhenDragging = false;
  bool bulkMoving = false;
  bool disableWarning = false;
  bool abortPrint = false;
  bool redrawing = false;
  std::string applicationTitle;
  int editorValue = 0;
  dlg::SelectArgs selectArgs;
  dlg::EditSelectedArgs editSelectedArgs;
  const GuitarTabDefinition* currentGuitarTab = nullptr;
  const SymbolDefinition* currentSymbol = nullptr;
  bool repeatStaveTitlesEachPage = false;
  std::optional<int> shortStaveTitleLength;
  std::string activeUnitName;
  // These counters only go up; a test that checks a later step sets them back to 0 or compares
  // with an earlier reading.
  int newSongCalls = 0;
  int loadConfigCalls = 0;
  int loadFiltersCalls = 0;
  int saveFiltersCalls = 0;
  int saveColoursCalls = 0;
  std::vector<std::string> drumList;
  std::vector<std::string> controlList;
  FontDescription currentFont;
  std::filesystem::path configFileName;
  std::filesystem::path logFileName;
  int debugLevel = 0;
  int dragNotePlayDuration = 0;
  bool useSavedLocation = false;
  std::uint64_t numFilesToDisplay = 0;
  int printFlag = 0;
  std::optional<int> listenPort;
  FilterMap filters;
  RecordBufferSettings recordBuffer;
  // Not owned. The page window's narrow face is set by a test that wants the
  // context to hand one out (SetPageWindow does not set it).
  PageWindow* pageWindow = nullptr;
  IPageWindow* pageWindowInterface = nullptr;
  IStateFactory* stateFactory = nullptr;
  std::shared_ptr<IMusicTool> currentMusicTool;
  // Holds the last type that took effect, temporary or not. It is updated even when the source
  // gives no tool, so the type may be set while currentMusicTool is null.
  MusicToolType currentMusicToolType = MusicToolType::Invalid;
  // Called when the requested type differs from the current one or no tool is held. If it returns
  // null, the next request for the same type calls it again.
  std::function<std::shared_ptr<IMusicTool>(MusicToolType)> musicToolSource;
  // Lists requests in order, repeated ones included. A temporary tool and its restoring add one
  // entry each: from type A, a temporary B and the way back leave B, A.
  std::vector<MusicToolType> musicToolRequests;
  // Has a value only while a temporary tool is in force, which is how a second temporary request
  // and a needless restore are recognised.
  std::optional<MusicToolType> musicToolBeforeTemporary;
  int restoreMusicToolCalls = 0;

 private:
  // Declared last: its subscriptions go before the fields it reads.
  CurrentToolProperties& OwnToolProperties() const;

  // Mutable because the const getter may be the first to ask and has to make the object then.
  mutable std::unique_ptr<CurrentToolProperties> m_ownToolProperties;
};

}  // namespace qv::test
