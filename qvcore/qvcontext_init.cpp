// The context's start and end: Init in its order of steps, the settings file
// (loading, moving an unreadable one aside, the one-time import offer),
// logging, the first song, the themes, and destruction.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "common/debug.h"
#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/page_defaults.h"
#include "qvcleancore/fonts/font_utils.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/settingsfile.h"
#include "qvcleancore/settings/setting_ranges.h"
#include "qvcleancore/settings/settingsstaging.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/theme/theme_loader.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "qvcleancore/values/version.h"
#include "qvcore/dlg/layoutdlg.h"
#include "qvcore/dlg/stavetitlesdlg.h"
#include "qvcore/folder_manager.h"
#include "qvcore/qvcontext.h"
#include "qvcore/qvcontext_state_text.h"
#include "qvcore/settings_path_text.h"
#include "qvcore/support_lists.h"

namespace qv {

namespace fs = std::filesystem;

namespace context_init {

constexpr const char* kLogFileName = "Quillotone.log";

// The active unit named by the page units per unit, compared exactly.
std::string UnitName(double units) {
  if (units == 500.0) {
    return "cm";
  }
  if (units == 1270.0) {
    return "inches";
  }
  if (units == 211.6667) {
    return "picas";
  }
  if (units == 17.63889) {
    return "points";
  }
  return "mm";
}

// The page units per unit of the stored unit: the preferences dialog stores
// the unit's name, older settings its number of page units. A number is held
// to 1 to 100000, around the units the dialog offers (a point is 17.6 page
// units, an inch 1270): lengths are divided by it to be shown.
constexpr double kFewestUnits = 1.0;
constexpr double kMostUnits = 100000.0;

double StoredUnits(const IConfig& config) {
  constexpr std::pair<const char*, double> kUnits[] = {
      {"mm", 50.0}, {"cm", 500.0}, {"inches", 1270.0}, {"picas", 211.6667}, {"points", 17.63889}};
  const std::string name = config.GetString("Preferences.Units", "");
  for (const auto& [unitName, units] : kUnits) {
    if (name == unitName) {
      return units;
    }
  }
  return ReadRealSetting(config, "Preferences.Units", 50.0, kFewestUnits, kMostUnits);
}

bool SameLoggerOptions(const logger::LoggerOptions& a, const logger::LoggerOptions& b) {
  return a.fileName == b.fileName && a.level == b.level && a.debugLevel == b.debugLevel &&
         a.autoFlush == b.autoFlush && a.maxFileSize == b.maxFileSize && a.maxFiles == b.maxFiles &&
         a.console == b.console && a.logEverythingToVS == b.logEverythingToVS;
}

static_assert(SettingRow("Preferences.MaxUndoListSize").defaultValue == Undo::kDefaultLimit);
static_assert(SettingRow("Layout.LengthShortStaveTitles").highest == dlg::StaveTitleDlg::kMaxLength);

// The division factor of the settings when it is one the layout dialog
// offers; any other is logged and gives 1: a factor of 0 or below would make
// divisions of no ticks.
double ReadDivisionFactor(const IConfig& config) {
  constexpr const char* kKey = "Preferences.DivisionFactor";
  const double factor = ReadRealSetting(config, kKey, 1.0, -std::numeric_limits<double>::max(),
                                        std::numeric_limits<double>::max());
  if (std::find(std::begin(dlg::kDivisionFactors), std::end(dlg::kDivisionFactors), factor) ==
      std::end(dlg::kDivisionFactors)) {
    QV_LOG_WARN("setting {} = {} is none of the layout's division factors; 1 is used", kKey, factor);
    return 1.0;
  }
  return factor;
}

int ShowBox(const std::string& text, int buttons, int icon) {
  ResourceInterface resources("qvweng");
  return resources.ShowMessage(nullptr, text, kProgramTitle, buttons, icon);
}

}  // namespace context_init

void QVContext::Init(const ContextInitArgs& args) {
  // 1. The owned objects and the services kept.
  KeepServices(args);
  // 2 to 7. The settings file, with logging before and after it is read;
  // then the layout and the page table (whose size is the settings' page
  // limit).
  ReadSettingsFile(args);
  MakePageObjects();
  // 8. Debug flags: QV_DEBUG_FLAGS over Debug.Flags.
  debug::InstallFlags(m_config->GetString("Debug.Flags", ""));
  // 9 to 13. Folders, fonts and the first-run copy.
  PrepareFoldersAndFonts();
  // 14. The first song.
  MakeFirstSong();
  // 15 to 19. Display settings, fonts, colours and modes.
  ReadDisplaySettings();
  // 20. The first song's time signature and tempo.
  AddFirstSongSignatures();
  // 22 to 28. Units, divisions, page and titles.
  ReadUnitsAndDivisions();
  ReadPageAndTitles();
  // 29 to 30. Support lists, filters and record settings.
  LoadSupportListsAndRecording();
  // 31 to 33. The subscriptions kept for the whole run, the listener and the
  // themes.
  SubscribeForRun();
  if (m_listenPort.has_value() && m_platform.startServer) {
    m_stopServer = m_platform.startServer(*m_listenPort, args.listenerCallback);
  }
  LoadThemes();
}

void QVContext::KeepServices(const ContextInitArgs& args) {
  m_undoManager = std::make_unique<UndoManager>(
      [this](IUndoManager* manager) { return std::make_unique<Undo>(this, manager); });
  m_notifier = args.notifier;
  m_font = FontDescription{};
  m_currentToolProperties = std::make_unique<CurrentToolProperties>(*this, m_notifier);
  m_debugLevel = args.debugLevel;
  m_listenPort = args.listenPort;
  m_pathProvider = args.pathProvider;
  m_fileDialogSvc = args.fileDialogSvc;
  m_folderManager = args.folderManager;
}

void QVContext::ReadSettingsFile(const ContextInitArgs& args) {
  OfferSettingsImport(m_folderManager, args.configFile);
  if (m_folderManager != nullptr) {
    m_configFileName = m_folderManager->LocateConfigFile(args.configFile);
  } else {
    m_configFileName = args.configFile;
  }
  m_config = Config::Create();
  SetupLogger(args.logLevel, args.debugLogLevel, args.logToConsole, args.logFile);
  LoadConfig();
  SetupLogger(args.logLevel, args.debugLogLevel, args.logToConsole, args.logFile);
}

void QVContext::MakePageObjects() {
  m_layout = std::make_unique<Layout>(this, m_notifier);
  m_pageDetails = std::make_unique<PageDetails>(this, m_notifier);
  m_displayList = std::make_unique<DisplayList>(this, m_notifier);
}

void QVContext::PrepareFoldersAndFonts() {
  if (m_folderManager != nullptr) {
    m_folderManager->CreateFolders(m_config.get());
  }
  QV_LOG_INFO("music font face: '{}' (secondary '{}')", m_controlFlags->musicFontName,
              m_controlFlags->symbolFontName);
  LoadPrivateFonts();
  RunFirstTimeCopy();
  if (m_folderManager != nullptr) {
    m_folderManager->UpdateDefaultTemplateFile(m_config.get());
  }
}

// The first song is made with the crotchet duration of the settings, the one
// every later song and the tools use: a first song of another duration would
// give notes of the wrong length.
void QVContext::MakeFirstSong() {
  m_crotchetDuration = static_cast<Tick>(ReadIntSetting(*m_config, SettingRow("Limits.CrotchetDuration")));
  m_song = Song::Create(this, m_notifier, m_undoManager.get(), *m_config, m_crotchetDuration);
}

void QVContext::ReadDisplaySettings() {
  m_displayIni = DisplayIni::Read(m_config.get());
  FontUtils::SelectHeightConverter(!m_displayIni.useOldFonts);
  BuildFonts();
  LoadColours();
  m_dragOnlySelectedNotes = m_config->GetBool("Modes.DragOnlySelectedNotes", true);
  m_snap = m_config->GetBool("Modes.Snap", true) ? Snap::On : Snap::Off;
}

void QVContext::ReadUnitsAndDivisions() {
  m_useSavedLocaction = m_config->GetBool("Preferences.UseSavedLocation", false);
  m_activeUnitsToQvUnits = context_init::StoredUnits(*m_config);
  m_activeUnitName = context_init::UnitName(m_activeUnitsToQvUnits);
  m_disableWarning = m_config->GetBool("Preferences.DisableWarnings", true);
  // The crotchet duration was read (and checked) for the first song; nothing
  // since has changed it. A gap beyond it would leave divisions of no ticks.
  constexpr SettingRange kGap = SettingRow("Limits.DivisionGap");
  const int gap = ReadSettingInRange(*m_config, kGap.key, static_cast<int>(kGap.defaultValue),
                                     static_cast<int>(kGap.lowest), static_cast<int>(m_crotchetDuration));
  m_ticksPerDivision = m_crotchetDuration / static_cast<Tick>(gap);
  m_doDivisionsMatchNote = m_config->GetBool("Preferences.DivisionsMatchNote", true);
  m_adjustNoteLengths = m_config->GetBool("Preferences.AdjustNoteLengths", false);
  m_divisionFactor = context_init::ReadDivisionFactor(*m_config);
  m_numFilesToDisplay = static_cast<std::uint64_t>(ReadSetting(*m_config, SettingRow("Preferences.FileListSize")));
  // A size below one record would empty the history at the next edit; the
  // preferences take no such size either.
  IUndo* undo = m_undoManager != nullptr ? m_undoManager->GetUndo() : nullptr;
  const int undoSize = ReadIntSetting(*m_config, SettingRow("Preferences.MaxUndoListSize"));
  if (undo != nullptr) {
    undo->SetLimit(undoSize);
  }
  m_preferences.maxUndoListSize = undo != nullptr ? undo->GetLimit() : Undo::kDefaultLimit;
}

void QVContext::ReadPageAndTitles() {
  m_headWidth = 130;
  m_lineGap = kDefaultLineGap;
  m_pageSetup = kDefaultPageSetup;
  m_pageSize->SetSize(kA4PageSize);
  m_pageSize->SetMargins({kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin});
  m_noteNames = std::make_unique<NoteDurationNames>(m_crotchetDuration,
                                                    m_config->GetString("Preferences.Language", "qvweng"));
  ReadTitlePosition();
  m_repeatStaveTitlesEachPage = m_config->GetBool("Layout.RepeatStaveTitlesEachPage", false);
  const int shortLength = ReadIntSetting(*m_config, SettingRow("Layout.LengthShortStaveTitles"));
  m_shortStaveTitleLength = shortLength != 0 ? std::optional<int>(shortLength) : std::nullopt;
  m_addStaveArgs.spaceAbove = 4;
  m_addStaveArgs.spaceBelow = 4;
}

void QVContext::LoadSupportListsAndRecording() {
  if (m_folderManager != nullptr) {
    SupportLists lists = LoadSupportLists(*m_config, *m_folderManager);
    m_patchList = std::move(lists.patchList);
    m_drumList = std::move(lists.drumList);
    m_recordPatchList = lists.recordPatchList;
    m_controlList = std::move(lists.controlList);
    m_guitarTabs = std::move(lists.guitarTabs);
    m_symbols = std::move(lists.symbols);
  }
  ReadRecordSettings();
}

void QVContext::SubscribeForRun() {
  if (m_notifier != nullptr) {
    m_connections.emplace_back(
        m_notifier->SubscribePlayerStatus([this](PlayerStatus status) { m_playerStatus = status; }));
    m_connections.emplace_back(m_notifier->SubscribeProperty(PropertyId::ConfigImportantChange, false,
                                                             [this](const std::string&) { SaveSettingsFile(); }));
  }
}

QVContext::~QVContext() {
  if (m_stopServer) {
    m_stopServer();
    m_stopServer = nullptr;
  }
  // The control flags write their saved values into the store as they go.
  m_controlFlags.reset();
  if (m_config != nullptr && !m_configFileName.empty() && !m_keepSettingsFile) {
    if (auto saved = ::qv::SaveSettingsFile(*m_config, m_configFileName); !saved) {
      QV_LOG_ERROR("the settings could not be written to {}: {}", PathToSettingText(m_configFileName),
                   saved.error());
    }
  }
  m_song.reset();
}

void QVContext::OfferSettingsImport(io::FolderManager* folderManager, const fs::path& configFile) {
  if (folderManager == nullptr) {
    return;
  }
  fs::path target = configFile;
  if (target.empty()) {
    const fs::path root = folderManager->MakeUserDataRoot();
    if (root.empty()) {
      return;
    }
    target = root / "Quillotone.toml";
  }
  const fs::path pending = SettingsStaging::PendingPath(target);
  if (SettingsStaging::FileExists(pending)) {
    if (auto applied = SettingsStaging::ApplyStaged(pending, target); !applied) {
      context_init::ShowBox(applied.error(), message_box::kButtonsOk, message_box::kIconError);
    }
    return;
  }
  std::error_code error;
  if (!configFile.empty() || fs::exists(target, error)) {
    return;
  }
  const fs::path previous = SettingsStaging::PreviousVersionFile(target);
  if (!SettingsStaging::FileExists(previous)) {
    return;
  }
  const std::string question = fmt::format(
      "{} can copy the settings from Quillotone Solivane 4.0.\n\nThe old settings are at "
      "{}\n\nCopy them now? You can also import them later from Settings > Settings File.",
      kProgramTitle, PathToSettingText(previous));
  if (context_init::ShowBox(question, message_box::kButtonsYesNo, message_box::kIconInformation) ==
      message_box::kAnswerYes) {
    auto imported = SettingsStaging::PrepareImport(previous, pending);
    if (imported) {
      imported = SettingsStaging::ApplyStaged(pending, target);
    }
    if (!imported) {
      context_init::ShowBox(imported.error(), message_box::kButtonsOk, message_box::kIconError);
    }
    return;
  }
  // Remember that the offer was made, so it is not made again.
  std::ofstream marker(target, std::ios::binary | std::ios::trunc);
  marker << "[Settings]\nV4ImportOffered = true\n";
}

void QVContext::SetupLogger(const std::string& logLevel, const std::string& debugLogLevel,
                            std::optional<bool> logToConsole, const std::string& logFile) {
  const fs::path defaultLogFile = m_configFileName.parent_path() / context_init::kLogFileName;
  logger::LoggerOptions options;
  options.level = !logLevel.empty() ? logLevel : m_config->GetString("Logging.Level", "info");
  options.debugLevel = !debugLogLevel.empty() ? debugLogLevel : m_config->GetString("Logging.DebugLoggerLevel", "error");
  const std::string fileName =
      !logFile.empty() ? logFile : m_config->GetString("Logging.FileName", PathToSettingText(defaultLogFile));
  m_logFileName = SettingTextToPath(fileName);
  options.fileName = os::PathToNarrow(m_logFileName);
  options.autoFlush = m_config->GetBool("Logging.AutoFlush", false);
  options.console = logToConsole.has_value() ? *logToConsole : m_config->GetBool("Logging.Console", false);
  options.logEverythingToVS = m_config->GetBool("Logging.LogEverythingToVS", false);
  // The set-up after the settings file is read changes nothing when the file
  // changes no logging option: the loggers and their start-up lines stay as
  // the first set-up made them.
  if (m_loggerOptions.has_value() && context_init::SameLoggerOptions(*m_loggerOptions, options)) {
    return;
  }
  m_loggerOptions = options;
  if (m_platform.initLogger) {
    m_platform.initLogger(options);
  } else {
    logger::InitLogger(options);
  }
  QV_LOG_INFO("defaultLogFileName {}", PathToSettingText(defaultLogFile));
  QV_LOG_INFO("logFileName {}", PathToSettingText(m_logFileName));
  QV_LOG_INFO("logLevel {}", options.level);
  QV_LOG_INFO("autoFlush {}", options.autoFlush);
  QV_LOG_INFO("debugLogLevel {}", options.debugLevel);
}

void QVContext::LoadConfig() {
  if (m_config == nullptr) {
    m_config = Config::Create();
  }
  fs::path older = m_configFileName;
  older.replace_extension(".config");
  try {
    if (m_config->MigrateFromInfoFile(older, m_configFileName)) {
      if (auto saved = ::qv::SaveSettingsFile(*m_config, m_configFileName); !saved) {
        QV_LOG_ERROR("the migrated settings could not be written to {}", PathToSettingText(m_configFileName));
      }
    }
  } catch (const std::exception& e) {
    QV_LOG_ERROR("settings migration failed: {}", e.what());
    // Until the older file is dealt with this happens at every start: the
    // user has to know why the settings of the older version are missing.
    context_init::ShowBox(
        fmt::format("Quillotone could not take over the settings of its older version from {}:\n\n{}\n\nIt has "
                    "started without them. Move that file elsewhere to stop this message.",
                    PathToSettingText(older), e.what()),
        message_box::kButtonsOk, message_box::kIconWarning);
  }
  std::ifstream in(m_configFileName, std::ios::binary);
  // The settings file is created empty when it is first located, so an
  // empty file is as much "no settings file" as a missing one.
  if (!in || in.peek() == std::ifstream::traits_type::eof()) {
    QV_LOG_INFO("no settings file at {}", PathToSettingText(m_configFileName));
  } else if (auto loaded = m_config->Load(in); !loaded) {
    in.close();
    QuarantineSettingsFile(m_configFileName, loaded.error());
  }
  ReloadControlFlags();
}

void QVContext::QuarantineSettingsFile(const fs::path& path, const std::string& error) {
  const auto moved = SettingsStaging::MarkBad(path);
  QV_LOG_ERROR("settings file could not be read: {}: {}", PathToSettingText(path), error);
  std::string message = fmt::format(
      "Quillotone could not read its settings file, so it has started with the default settings.\n\nThe file could "
      "not be parsed: {}\n\n",
      error);
  if (moved) {
    message += fmt::format("A copy has been kept as {}.\n\nYou can delete it once the new settings look right.",
                           PathToSettingText(*moved));
    QV_LOG_WARN("the settings file was moved to {}", PathToSettingText(*moved));
  } else {
    message += fmt::format("It has been left where it was, at {}.\n", PathToSettingText(path));
    QV_LOG_ERROR("{}", moved.error());
    // The unreadable file is still there and holds the user's settings: it
    // must never be overwritten with the defaults.
    m_keepSettingsFile = true;
  }
  context_init::ShowBox(message, message_box::kButtonsOk, message_box::kIconWarning);
}

void QVContext::ReloadControlFlags() {
  if (m_controlFlags != nullptr) {
    m_controlFlags->doNotSaveConfig = true;
  }
  m_controlFlags = std::make_unique<ControlFlags>(m_config.get());
  Publish(PropertyId::DebugFlag, m_config->GetString("Debug.Flags", ""));
}

void QVContext::ReadRecordSettings() {
  LoadFilters();
  m_recordBuffer = RecordBufferSettings{ReadIntSetting(*m_config, SettingRow("Record.NumberOfBuffers")),
                                        ReadIntSetting(*m_config, SettingRow("Record.SizeOfBuffers"))};
  m_dragNotePlayDuration = ReadIntSetting(*m_config, SettingRow("Limits.DragNotePlayDuration"));
}

void QVContext::LoadPrivateFonts() {
  if (m_folderManager == nullptr) {
    return;
  }
  const fs::path folder = m_folderManager->GetFontsFolder();
  std::vector<fs::path> files;
  std::error_code error;
  fs::directory_iterator entry(folder, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    files.push_back(entry->path());
  }
  if (error) {
    // Without its fonts the program still runs (text falls back to the
    // system's fonts), so a missing or unreadable folder does not stop it.
    QV_LOG_WARN("the fonts folder {} could not be listed: {}", PathToSettingText(folder),
                os::SystemErrorMessage(error));
    return;
  }
  std::vector<fs::path> added;
  for (const fs::path& file : files) {
    if (!m_platform.addPrivateFont || m_platform.addPrivateFont(file)) {
      added.push_back(file);
    } else {
      QV_LOG_WARN("the font {} could not be added", PathToSettingText(file));
    }
  }
  MakePrivateFontHandles(added, m_platform.removePrivateFont, m_privateFonts);
}

void QVContext::RunFirstTimeCopy() {
  if (m_folderManager == nullptr) {
    return;
  }
  const std::string lastRun = m_config->GetString("Configure.VersionNumberOfLastRun", kDefaultLastRunVersion);
  std::optional<Version> last;
  try {
    last = Version::Parse(lastRun);
  } catch (const std::exception& e) {
    QV_LOG_WARN("Configure.VersionNumberOfLastRun = \"{}\" is not a version ({}); taken as a new version", lastRun,
                e.what());
  }
  FirstTimeRun copier(m_folderManager->FindInstallFolder(nullptr), *m_folderManager);
  if (last != Version::Running()) {
    m_config->SetString("Configure.VersionNumberOfLastRun", Version::Running().ToString());
    copier.CopyNewInstalledFiles(*m_controlFlags, m_platform.selectMidiDevices);
  } else {
    copier.CopyNewInstalledFiles();
  }
}

void QVContext::BuildFonts() {
  m_defaultFont = FontDescription{};
  m_defaultFont.height = ReadIntSetting(*m_config, SettingRow("Defaults.FontHeight"));
  m_defaultFont.weight = 400;
  m_defaultFont.quality = 2;
  m_defaultFont.pitchAndFamily = 18;
  m_defaultFont.faceName = m_config->GetString("Defaults.FontName", "Times New Roman");
  m_currentFont = m_defaultFont;
  m_font = m_defaultFont;
  m_tabFont = m_defaultFont;
  m_tabFont.height = ReadIntSetting(*m_config, SettingRow("Defaults.GuitarTabFontHeight"));
  m_tabFont.charSet = 2;
  m_tabFont.pitchAndFamily = 2;
  m_tabFont.faceName = "DUZ Guitar Tabs";
}

void QVContext::AddFirstSongSignatures() {
  ObjectList& globals = m_song->GetGlobalsList();
  const auto timeSig = std::make_shared<TimeSig>(this, m_song, m_notifier, m_undoManager.get(), 0,
                                                 m_controlFlags->defaultNumerator,
                                                 m_controlFlags->defaultDenominator, false);
  bl::ListUtils::Add(globals, *m_notifier, *m_undoManager, timeSig, bl::ListUtils::kMergeMode);
  m_resourceInterface = std::make_unique<ResourceInterface>(m_config->GetString("Preferences.Language", "qvweng"));
  const auto tempo =
      std::make_shared<Tempo>(this, m_song, m_notifier, m_undoManager.get(), 0, m_controlFlags->defaultTempo);
  bl::ListUtils::Add(globals, *m_notifier, *m_undoManager, tempo, bl::ListUtils::kMergeMode);
  // No 2/8 signature follows: it would replace the default one just added,
  // so every first song would start in 2/8 whatever the settings say.
}

void QVContext::ReadTitlePosition() {
  m_titlePosition = StaveTitlePositionFromName(m_config->GetString("Layout.StaveTitlePosition", "Above"));
}

void QVContext::NewSong() {
  const int tests = ReadIntSetting(*m_config, SettingRow("Debug.FileNewTest"));
  m_song = Song::Create(this, m_notifier, m_undoManager.get(), *m_config, m_crotchetDuration);
  // Every page of the new song is laid out afresh.
  if (m_layout != nullptr) {
    m_layout->ClearRulers();
  }
  if (m_pageDetails != nullptr) {
    m_pageDetails->ResetPagesAfter(0);
  }
  // The old song's display objects go; the next paint rebuilds the page.
  if (m_displayList != nullptr) {
    m_displayList->flush();
  }
  if ((tests & 0x20) != 0) {
    ObjectList& globals = m_song->GetGlobalsList();
    bl::ListUtils::Add(globals, *m_notifier, *m_undoManager,
                       std::make_shared<TimeSig>(this, m_song, m_notifier, m_undoManager.get(), 0, 4, 4, false),
                       bl::ListUtils::kMergeMode);
    bl::ListUtils::Add(globals, *m_notifier, *m_undoManager,
                       std::make_shared<Tempo>(this, m_song, m_notifier, m_undoManager.get(), 0, 120),
                       bl::ListUtils::kMergeMode);
  }
  if ((tests & 0x40) != 0) {
    m_currentPage = 1;
  }
  m_songTitle = "Untitled Composition";
  m_composer.clear();
  m_userString1.clear();
  m_userString2.clear();
  m_userString3.clear();
  m_copyright.clear();
  if (m_config->GetBool("Files.ReadDivisionSetting", true)) {
    m_lineGap = 100;
    m_widthFactor = 100;
    SetTicksPerDivision(m_crotchetDuration);
  }
  ReadTitlePosition();
}

void QVContext::LoadThemes() {
  const fs::path folder = m_folderManager != nullptr ? m_folderManager->GetThemesFolder() : fs::path();
  std::vector<std::string> errors;
  m_themes = ThemeLoader::LoadFolder(folder, errors);
  for (const std::string& error : errors) {
    QV_LOG_WARN("theme: {}", error);
  }
  QV_LOG_INFO("themes: {} scheme(s) in {}", m_themes.size(), PathToSettingText(folder));
  if (m_config != nullptr && !m_config->GetString("meta.canvas", "").empty()) {
    QV_LOG_WARN(
        "theme: [meta] canvas belongs in a theme file, not in the settings - it is ignored here, and does nothing "
        "unless the file it is in is a theme in {}",
        PathToSettingText(folder));
  }
  const std::string name = m_config != nullptr ? m_config->GetString("Appearance.Theme", "") : std::string();
  for (const Theme& theme : m_themes) {
    if (theme.name == name) {
      m_chosenTheme = theme;
      break;
    }
  }
  if (!name.empty() && !m_chosenTheme.has_value()) {
    QV_LOG_WARN("theme: \"{}\" is chosen but not installed in {}", name, PathToSettingText(folder));
  }
  ApplyTheme(m_chosenTheme);
}

}  // namespace qv
