#pragma once

// The application context: the one object through which every subsystem
// reaches the current song, the settings store, the notification bus, the
// fonts, the support lists, the themes and the editor's state. One exists
// per run; start-up makes it with its platform services, calls Init once,
// and destroys it at shut-down (which stops the listener and writes the
// settings file). Other code holds it through one of its interfaces.
//
// User-interface thread only; no locks.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/logger.h"
#include "qvcleancore/context/current_tool_properties.h"
#include "qvcleancore/context/iclipboard.h"
#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/preferences_args.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/platform/os_service.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/theme/theme.h"
#include "qvcleancore/values/note_duration_names.h"
#include "qvcleancore/window/ifile_dialog_svc.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/firsttimerun.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/private_font_handle.h"

namespace qv {

class Config;
class MusicToolManager;
class UndoManager;

namespace graphics {
class ITextMeasurer;
}

namespace io {
class FolderManager;
}

// What the context needs of the platform and of subsystems started beside
// it, as functions the application fills; an empty one does nothing.
struct ContextPlatform {
  // Adds a font file for this process only (false when refused), and
  // removes it again.
  std::function<bool(const std::filesystem::path&)> addPrivateFont;
  std::function<void(const std::filesystem::path&)> removePrivateFont;
  // The default MIDI devices proposed on the first start of a new version.
  FirstTimeRun::DeviceSelector selectMidiDevices;
  // Starts the TCP listener on the port, handing each received text to the
  // callback; returns what stops it and joins its thread.
  std::function<std::function<void()>(int port, std::function<void(std::string)> callback)> startServer;
  // Builds the loggers; empty: logger::InitLogger.
  std::function<void(const logger::LoggerOptions&)> initLogger;
};

// The arguments of Init (the command line's and the start-up code's).
struct ContextInitArgs {
  std::filesystem::path executablePath;
  // The settings file named on the command line; may be empty.
  std::filesystem::path configFile;
  INotifier* notifier = nullptr;
  iface::ui::IFileDialogSvc* fileDialogSvc = nullptr;
  const iface::core::IPathProvider* pathProvider = nullptr;
  io::FolderManager* folderManager = nullptr;
  std::optional<int> listenPort;
  std::function<void(std::string)> listenerCallback;
  int debugLevel = 0;
  std::string logLevel;
  std::string debugLogLevel;
  std::optional<bool> logToConsole;
  std::string logFile;
};

class QVContext final : public IQVCoreContext {
 public:
  // The running version that the settings' version stamp is compared with.
  static constexpr const char* kDefaultLastRunVersion = "1.0.0.0";

  // Takes the services over; does no other work.
  QVContext(std::unique_ptr<graphics::ITextMeasurer> textMeasurer, std::unique_ptr<IClipboard> clipboard,
            std::unique_ptr<IWindowFactory> windowFactory, ContextPlatform platform = {});
  // Stops the listener, saves the control flags into the store and the store
  // into the settings file, then releases the song and the rest.
  ~QVContext() override;
  QVContext(const QVContext&) = delete;
  QVContext& operator=(const QVContext&) = delete;

  // Every step of the start, in order (see the .cpp). Throws only what a
  // step cannot survive (a settings folder that cannot be made).
  void Init(const ContextInitArgs& args);

  // IDivisionContext
  Tick GetCrotchetDuration() const override { return m_crotchetDuration; }
  bool GetDivisionsMatchNote() const override { return m_doDivisionsMatchNote; }
  bool GetUseTriplets() const override { return m_useTriplets; }
  double GetDivisionFactor() const override { return m_divisionFactor; }
  void SetTicksPerDivision(Tick ticks) override;

  // IQVContext
  std::shared_ptr<ISong> GetSong() const override { return m_song; }
  void SetSong(std::shared_ptr<ISong> song) override { m_song = std::move(song); }
  int GetCurrentPage() const override { return m_currentPage; }
  void SetCurrentPage(int page) override { m_currentPage = page; }
  CurrentToolProperties& GetCurrentToolProperties() override;
  const CurrentToolProperties& GetCurrentToolProperties() const override;
  std::shared_ptr<IStave> GetCurrentStave() const override { return m_currentStave.lock(); }
  int GetCurrentStaveNumber() const override { return m_currentStaveNumber; }
  Tick GetTicksPerDivision() const override { return m_ticksPerDivision; }
  graphics::ITextMeasurer* GetTextMeasurer() const override { return m_textMeasurer.get(); }
  IPageSize* GetPageSize() const override { return m_pageSize.get(); }
  Layout* GetLayout() const override { return m_layout.get(); }
  PageDetails* GetPageDetails() const override { return m_pageDetails.get(); }
  DisplayList* GetDisplayList() const override { return m_displayList.get(); }
  int GetLineGap() const override { return m_lineGap; }
  void SetLineGap(int lineGap) override { m_lineGap = lineGap; }
  int GetWidthFactor() const override { return m_widthFactor; }
  void SetWidthFactor(int widthFactor) override { m_widthFactor = widthFactor; }
  const ControlFlags& GetControlFlags() const override;
  ControlFlags& GetControlFlags() override;
  const DisplayIni& GetDisplayIni() const override { return m_displayIni; }
  void SetDisplayIni(const DisplayIni& displayIni) override;
  ResourceInterface* GetResourceInterface() const override { return m_resourceInterface.get(); }
  bool GetDragOnlySelectedNotes() const override { return m_dragOnlySelectedNotes; }
  double GetActiveUnitsToQvUnits() const override { return m_activeUnitsToQvUnits; }
  std::shared_ptr<IConfig> GetConfig() const override;
  std::vector<std::string> GetPatchList() const override { return m_patchList; }
  RecordPatchList GetRecordPatchList() const override { return m_recordPatchList; }
  const NoteDurationNames& GetNoteNames() const override { return *m_noteNames; }
  SymbolList& GetSymbols() override { return m_symbols; }
  const SymbolList& GetSymbols() const override { return m_symbols; }
  std::optional<SymbolDefinition> FindSymbol(const std::string& name) const override;
  GuitarTabList& GetGuitarTabs() override { return m_guitarTabs; }
  const GuitarTabList& GetGuitarTabs() const override { return m_guitarTabs; }
  FontDescription GetTabFont() const override { return m_tabFont; }
  void SetTabFont(const FontDescription& font) override { m_tabFont = font; }
  FontDescription GetDefaultFont() const override { return m_defaultFont; }
  EditMode GetEditMode() const override { return m_editMode; }
  std::filesystem::path GetSongFileName() const override { return m_songFileName; }
  std::string GetSongTitle() const override { return m_songTitle; }
  std::string GetComposer() const override { return m_composer; }
  std::string GetUserString1() const override { return m_userString1; }
  std::string GetUserString2() const override { return m_userString2; }
  std::string GetUserString3() const override { return m_userString3; }
  std::string GetCopyright() const override { return m_copyright; }
  void SetSongTitle(const std::string& text) override { m_songTitle = text; }
  void SetComposer(const std::string& text) override { m_composer = text; }
  void SetUserString1(const std::string& text) override { m_userString1 = text; }
  void SetUserString2(const std::string& text) override { m_userString2 = text; }
  void SetUserString3(const std::string& text) override { m_userString3 = text; }
  void SetCopyright(const std::string& text) override { m_copyright = text; }
  INotifier* GetNotifier() const override { return m_notifier; }
  IUndoManager* GetUndoManager() const override;
  PlayerStatus GetPlayerStatus() const override { return m_playerStatus; }
  PropertyMap DumpState() const override;
  const data::AddStaveArgs& GetAddStaveArgs() const override { return m_addStaveArgs; }
  int GetTitlePosition() const override { return m_titlePosition; }
  void SetTitlePosition(int position) override;
  PageSetup GetPageSetup() const override { return m_pageSetup; }
  void SetPageSetup(const PageSetup& setup) override { m_pageSetup = setup; }
  FontDescription GetFont() const override { return m_font; }
  void SetFont(const FontDescription& font) override { m_font = font; }

  // IDisplayContext
  int GetHeadWidth() const override { return m_headWidth; }
  void SetHeadWidth(int width) override { m_headWidth = width; }
  ColourRef GetMarginColour() const override { return m_colours[1]; }
  ColourRef GetPageColour() const override { return m_colours[0]; }
  ColourRef GetHandleColour() const override { return m_colours[2]; }
  ColourRef GetHighlightColour() const override { return m_colours[3]; }
  ColourRef GetRulerDivisionColour() const override { return m_colours[4]; }
  ColourRef GetRulerTripletColour() const override { return m_colours[5]; }
  ColourRef GetRulerBarColour() const override { return m_colours[6]; }
  ColourRef GetRulerMarkerColour() const override { return m_colours[7]; }

  // ISettingsContext
  void SetSnap(Snap snap) override;
  void SetDivisionsMatchNote(bool value) override;
  void SetAdjustNoteLengths(bool value) override;
  void SetPlayNoteWhenDragging(bool value) override;
  void SetUseTriplets(bool value) override;
  void SetDivisionFactor(double factor) override;
  void SetBulkMoving(bool value) override { m_isBulkMoving = value; }
  void SetDisableWarning(bool value) override { m_disableWarning = value; }
  void SetAbortPrint(bool value) override { m_abortPrint = value; }
  void SetRedrawing(bool value) override { m_isRedrawing = value; }
  Snap GetSnap() const override { return m_snap; }

  // ISongMetadataContext
  void SetSongFileName(const std::filesystem::path& path) override { m_songFileName = path; }
  std::filesystem::path GetSongFilePath() const override { return m_songFileName.filename(); }
  std::string GetTitleBarText() const override;
  void SetApplicationTitle(const std::string& name) override;
  std::string GetApplicationTitle() const override { return m_quillotoneName; }

  // IEditorStateContext
  EditMode SetEditMode(EditMode mode) override;
  int GetEditorValue() const override { return m_editorValue; }
  void SetEditorValue(int value) override { m_editorValue = value; }
  dlg::SelectArgs GetSelectArgs() const override { return m_selectArgs; }
  void SetSelectArgs(const dlg::SelectArgs& args) override { m_selectArgs = args; }
  const dlg::EditSelectedArgs& GetEditSelectedArgs() const override { return m_editSelectedArgs; }
  void SetEditSelectedArgs(const dlg::EditSelectedArgs& args) override;
  const GuitarTabDefinition* GetCurrentGuitarTab() const override { return m_currentGuitarTab; }
  void SetCurrentGuitarTab(const GuitarTabDefinition* tab) override { m_currentGuitarTab = tab; }
  const SymbolDefinition* GetCurrentSymbol() const override { return m_currentSymbol; }
  void SetCurrentSymbol(const SymbolDefinition* symbol) override { m_currentSymbol = symbol; }
  void SetAddStaveArgs(const data::AddStaveArgs& args) override { m_addStaveArgs = args; }

  // IQVCoreContext
  IWindow* GetFrameWindow() const override { return m_frameWindow; }
  void SetFrameWindow(IWindow* frameWindow) override { m_frameWindow = frameWindow; }
  IWindowFactory* GetWindowFactory() const override { return m_windowFactory.get(); }
  IClipboard* GetClipboard() const override { return m_clipboard.get(); }
  std::size_t GetDisplayObjectCount() const override;
  std::optional<Tick> GetTickWithinRuler(Tick tick, int x) const override;
  int GetPitchAtY(graphics::OutputDeviceType device, const std::shared_ptr<Stave>& hint, int clef, Tick tick,
                  int category, int y) const override;
  bool GetRepeatStaveTitlesEachPage() const override { return m_repeatStaveTitlesEachPage; }
  void SetRepeatStaveTitlesEachPage(bool value) override;
  std::optional<int> GetShortStaveTitleLength() const override { return m_shortStaveTitleLength; }
  void SetShortStaveTitleLength(int length) override;
  std::string GetActiveUnitName() const override { return m_activeUnitName; }
  void SetActiveUnitName(const std::string& name) override { m_activeUnitName = name; }
  void SetActiveUnitsToQvUnits(double units) override { m_activeUnitsToQvUnits = units; }
  void NewSong() override;
  void LoadConfig() override;
  void LoadFilters() override;
  void SaveFilters() override;
  void SaveColours() override;
  std::vector<std::string> GetDrumList() const override { return m_drumList; }
  std::vector<std::string> GetControlList() const override { return m_controlList; }
  FontDescription GetCurrentFont() const override { return m_currentFont; }
  void SetCurrentFont(const FontDescription& font) override { m_currentFont = font; }
  bool GetAdjustNoteLengths() const override { return m_adjustNoteLengths; }
  bool GetDisableWarning() const override { return m_disableWarning; }
  bool GetAbortPrint() const override { return m_abortPrint; }
  std::filesystem::path GetConfigFileName() const override { return m_configFileName; }
  std::filesystem::path GetLogFileName() const override { return m_logFileName; }
  int GetDebugLevel() const override { return m_debugLevel; }
  void SetDebugLevel(int level) override { m_debugLevel = level; }
  std::uint32_t GetNotePlayerDevice() const override;
  int GetDragNotePlayDuration() const override { return m_dragNotePlayDuration; }
  bool GetRedrawing() const override { return m_isRedrawing; }
  bool GetPlayNoteWhenDragging() const override { return m_playNoteWhenDragging; }
  bool GetUseSavedLocation() const override { return m_useSavedLocaction; }
  bool GetBulkMoving() const override { return m_isBulkMoving; }
  std::uint64_t GetNumFilesToDisplay() const override { return m_numFilesToDisplay; }
  void SetNumFilesToDisplay(std::uint64_t count) override { m_numFilesToDisplay = count; }
  int GetPrintFlag() const override { return m_printFlag; }
  void SetPrintFlag(int flag) override { m_printFlag = flag; }
  void SetListenPort(std::optional<int> port) override { m_listenPort = port; }
  FilterMap& GetFilters() override { return m_filters; }
  const FilterMap& GetFilters() const override { return m_filters; }
  RecordBufferSettings& GetRecordBuffer() override { return m_recordBuffer; }
  const RecordBufferSettings& GetRecordBuffer() const override { return m_recordBuffer; }
  void SetMusicFontName(const std::string& name) override;
  PageWindow* GetPageWindow() const override { return m_pageWindow; }
  void SetPageWindow(PageWindow* pageWindow) override { m_pageWindow = pageWindow; }
  IPageWindow* GetPageWindowInterface() const override;
  IStateFactory* GetStateFactory() const override { return m_stateFactory.get(); }
  // The four forward to the tool manager; without one there is no tool.
  std::shared_ptr<IMusicTool> GetCurrentMusicTool() const override;
  void SetCurrentMusicTool(MusicToolType type) override;
  void SetTemporaryMusicTool(MusicToolType type) override;
  void RestoreMusicTool() override;

  // Not in the interfaces.
  // The tool manager, not owned: the application makes it after the
  // notifier and before Init, and lets it go before the context.
  void SetMusicToolManager(MusicToolManager* manager) { m_musicToolManager = manager; }
  MusicToolManager* GetMusicToolManager() const { return m_musicToolManager; }
  io::FolderManager* GetFolderManager() const { return m_folderManager; }
  data::PreferencesArgs& GetPreferences() override { return m_preferences; }
  const data::PreferencesArgs& GetPreferences() const { return m_preferences; }
  // The editor's current stave and its number (the page window's marker).
  void SetCurrentStave(std::weak_ptr<IStave> stave, int number);
  // The palette in force, the loaded themes and the chosen one's name.
  ThemePalette GetThemeColours() const override;
  const std::vector<Theme>& GetThemes() const { return m_themes; }
  std::string GetThemeName() const { return m_chosenTheme ? m_chosenTheme->name : std::string(); }
  // Chooses the first loaded theme of that exact name (none when no theme has
  // it), writes Appearance.Theme, applies it and publishes
  // "Config.ImportantChange".
  void SetTheme(const std::string& name);
  // Loads the themes folder and applies the chosen theme.
  void LoadThemes();
  // Writes the control flags into the store and the store into the settings
  // file now; a file that cannot be written is left as it was.
  void SaveSettingsFile();
  // A colour from "Colors.{name}.red/.green/.blue" (each masked to 8 bits).
  ColourRef GetRGBFromIniFile(const std::string& name, int red, int green, int blue) const;
  void SetColourInConfig(const std::string& name, ColourRef colour);
  const std::vector<std::shared_ptr<PrivateFontHandle>>& GetPrivateFonts() const { return m_privateFonts; }

 private:
  // The steps of Init, in their order.
  void KeepServices(const ContextInitArgs& args);
  void ReadSettingsFile(const ContextInitArgs& args);
  void MakePageObjects();
  void PrepareFoldersAndFonts();
  void MakeFirstSong();
  void ReadDisplaySettings();
  void ReadUnitsAndDivisions();
  void ReadPageAndTitles();
  void LoadSupportListsAndRecording();
  void SubscribeForRun();
  void OfferSettingsImport(io::FolderManager* folderManager, const std::filesystem::path& configFile);
  void QuarantineSettingsFile(const std::filesystem::path& path, const std::string& error);
  void SetupLogger(const std::string& logLevel, const std::string& debugLogLevel, std::optional<bool> logToConsole,
                   const std::string& logFile);
  void ReloadControlFlags();
  void ReadRecordSettings();
  void LoadColours();
  void LoadPrivateFonts();
  void RunFirstTimeCopy();
  void BuildFonts();
  void AddFirstSongSignatures();
  void ReadTitlePosition();
  void Publish(PropertyId id, const std::string& value) const;
  IConfig& Store() const;
  // The state dump's keys that read the context's own members, each with how
  // its text is read (the records it holds have tables of their own): the
  // context's state, flags and colours; its folders and files, the song's
  // metadata, the page objects, fonts and support lists.
  struct OwnDumpField {
    const char* key;
    std::string (*read)(const QVContext&);
  };
  static std::span<const OwnDumpField> StateDumpFields();
  static std::span<const OwnDumpField> DocumentDumpFields();

  ContextPlatform m_platform;
  std::shared_ptr<ISong> m_song;
  std::vector<Theme> m_themes;
  std::optional<Theme> m_chosenTheme;
  std::unique_ptr<graphics::ITextMeasurer> m_textMeasurer;
  // Made empty with the context; start-up sets A4 and 25 mm margins.
  std::unique_ptr<PageSize> m_pageSize = std::make_unique<PageSize>();
  // Made by the initialisation, from the context and its notifier.
  std::unique_ptr<Layout> m_layout;
  std::unique_ptr<PageDetails> m_pageDetails;
  // Made by the initialisation, from the context and its notifier.
  std::unique_ptr<DisplayList> m_displayList;
  int m_currentPage = 1;
  // Ticks per crotchet of new songs and divisions.
  Tick m_crotchetDuration = 120;
  int m_dragNotePlayDuration = 0;
  int m_printFlag = 0;
  FontDescription m_currentFont;
  int m_headWidth = 0;
  EditMode m_editMode = EditMode::Null;
  FontDescription m_font;
  PageSetup m_pageSetup;
  int m_lineGap = 0;
  int m_widthFactor = 100;
  bool m_isBulkMoving = false;
  bool m_doDivisionsMatchNote = false;
  bool m_adjustNoteLengths = false;
  int m_titlePosition = 0;
  bool m_repeatStaveTitlesEachPage = false;
  std::optional<int> m_shortStaveTitleLength;
  std::shared_ptr<Config> m_config;
  std::unique_ptr<ControlFlags> m_controlFlags;
  DisplayIni m_displayIni;
  std::unique_ptr<ResourceInterface> m_resourceInterface;
  data::AddStaveArgs m_addStaveArgs;
  std::unique_ptr<UndoManager> m_undoManager;
  INotifier* m_notifier = nullptr;
  std::vector<boost::signals2::scoped_connection> m_connections;
  std::unique_ptr<CurrentToolProperties> m_currentToolProperties;
  IWindow* m_frameWindow = nullptr;
  PageWindow* m_pageWindow = nullptr;
  std::unique_ptr<StateFactory> m_stateFactory = std::make_unique<StateFactory>();
  MusicToolManager* m_musicToolManager = nullptr;
  bool m_disableWarning = false;
  std::uint64_t m_numFilesToDisplay = 0;
  std::unique_ptr<IClipboard> m_clipboard;
  std::unique_ptr<IWindowFactory> m_windowFactory;
  const GuitarTabDefinition* m_currentGuitarTab = nullptr;
  const SymbolDefinition* m_currentSymbol = nullptr;
  std::filesystem::path m_songFileName;
  std::string m_quillotoneName;
  std::vector<std::string> m_drumList;
  std::vector<std::string> m_patchList;
  RecordPatchList m_recordPatchList{};
  std::unique_ptr<NoteDurationNames> m_noteNames;
  bool m_dragOnlySelectedNotes = false;
  GuitarTabList m_guitarTabs;
  SymbolList m_symbols;
  FontDescription m_tabFont;
  FontDescription m_defaultFont;
  Snap m_snap = Snap::Off;
  Tick m_ticksPerDivision = 0;
  bool m_playNoteWhenDragging = false;
  bool m_useTriplets = false;
  double m_divisionFactor = 1.0;
  PlayerStatus m_playerStatus = PlayerStatus::Stopped;
  double m_activeUnitsToQvUnits = 0.0;
  std::vector<std::string> m_controlList;
  std::filesystem::path m_configFileName;
  // Set when an unreadable settings file could not be moved aside: it is
  // then never written over.
  bool m_keepSettingsFile = false;
  std::filesystem::path m_logFileName;
  // The options the loggers were last built with.
  std::optional<logger::LoggerOptions> m_loggerOptions;
  std::string m_songTitle = "Untitled Composition";
  std::string m_composer;
  std::string m_userString1;
  std::string m_userString2;
  std::string m_userString3;
  std::string m_copyright;
  std::string m_activeUnitName;
  bool m_abortPrint = false;
  bool m_isRedrawing = false;
  bool m_useSavedLocaction = false;
  int m_zoomIncrement = 20;
  // Page, margin, handle, highlight, ruler division, triplet, bar, marker.
  std::array<ColourRef, 8> m_colours{};
  FilterMap m_filters;
  RecordBufferSettings m_recordBuffer;
  int m_editorValue = 0;
  data::PreferencesArgs m_preferences;
  dlg::SelectArgs m_selectArgs;
  dlg::EditSelectedArgs m_editSelectedArgs;
  io::FolderManager* m_folderManager = nullptr;
  const iface::core::IPathProvider* m_pathProvider = nullptr;
  iface::ui::IFileDialogSvc* m_fileDialogSvc = nullptr;
  std::weak_ptr<IStave> m_currentStave;
  int m_currentStaveNumber = 0;
  std::vector<std::shared_ptr<PrivateFontHandle>> m_privateFonts;
  std::optional<int> m_listenPort;
  // Stops the running listener; empty when none runs.
  std::function<void()> m_stopServer;
  int m_debugLevel = 0;
};

}  // namespace qv
