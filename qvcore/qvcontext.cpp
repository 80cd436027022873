/*
 * Keeps the editor's shared state and carries changes of it to the settings store and the
 * notifier. Most setters return early on an unchanged value; the others set the member first, so
 * that a listener asking the context during the notification reads the new value. Some settings
 * are only stored, some only published and some both. The store, the control flags and the tool
 * properties throw when used before initialisation has made them, while a missing layout, notifier
 * or tool manager is tolerated.
 */
#include "qvcore/qvcontext.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "common/log.h"
#include "common/program_version.h"
#include "qvcleancore/context/iclipboard.h"
#include "qvcleancore/fonts/font_utils.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/settingsfile.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/undomanager.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcore/filter_settings.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/folder_manager.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/qvcontext_state_text.h"
#include "qvcore/tools/imusictool.h"
#include "qvcore/tools/musictoolmanager.h"
#include "qvcore/settings_path_text.h"
#include "qvcore/util/file_utils.h"

namespace qv {

namespace {

// The limit applies to the song's file name alone; the application title in front of it is not
// counted.
constexpr std::size_t kTitleFileNameLimit = 25;
// The label after the application title: the build's version.
constexpr const char* kBuildLabel = QV_VERSION_TEXT;

// The spelling in which flags reach the notifier's listeners; the store is given the bool itself.
const char* BoolText(bool value) { return value ? "true" : "false"; }

}  // namespace

QVContext::QVContext(std::unique_ptr<graphics::ITextMeasurer> textMeasurer, std::unique_ptr<IClipboard> clipboard,
                     std::unique_ptr<IWindowFactory> windowFactory, ContextPlatform platform)
    : m_platform(std::move(platform)),
      m_textMeasurer(std::move(textMeasurer)),
      m_clipboard(std::move(clipboard)),
      m_windowFactory(std::move(windowFactory)) {}

std::size_t QVContext::GetDisplayObjectCount() const {
  return m_displayList != nullptr ? m_displayList->size() : 0;
}

// Has three outcomes: nothing when there is no layout or no ruler for the tick, -1 when x lies
// outside the ruler, otherwise the tick itself. Both edges count as inside: with a ruler from 100
// to 500, x = 500 returns the tick and x = 501 returns -1. A caller must therefore test for -1 as
// well as for an empty result.
std::optional<Tick> QVContext::GetTickWithinRuler(Tick tick, int x) const {
  const std::shared_ptr<Ruler> ruler = m_layout != nullptr ? m_layout->GetRulerOfTick(tick) : nullptr;
  if (ruler == nullptr) {
    return std::nullopt;
  }
  if (x < ruler->GetLeftXPos() || x > ruler->GetRightXPos()) {
    return -1;
  }
  return tick;
}

int QVContext::GetPitchAtY(graphics::OutputDeviceType device, const std::shared_ptr<Stave>& hint, int clef, Tick tick,
                           int category, int y) const {
  if (m_layout == nullptr) {
    return 0;
  }
  return GetStavePitchAtY(*m_layout, device, hint, clef, tick, category, y).pitch;
}

// Without a notifier the message is dropped, not kept for later.
void QVContext::Publish(PropertyId id, const std::string& value) const {
  if (m_notifier != nullptr) {
    m_notifier->Notify(id, value);
  }
}

// The reference outlives the temporary shared pointer because m_config keeps its own share.
// Throws, as GetConfig does, while there is no store.
IConfig& QVContext::Store() const { return *GetConfig(); }

void QVContext::SetTicksPerDivision(Tick ticks) {
  if (ticks == m_ticksPerDivision) {
    return;
  }
  m_ticksPerDivision = ticks;
  Publish(PropertyId::ContextTicksPerDivision, std::to_string(ticks));
}

CurrentToolProperties& QVContext::GetCurrentToolProperties() {
  if (m_currentToolProperties == nullptr) {
    throw std::logic_error("the current tool properties are made by the context's initialisation");
  }
  return *m_currentToolProperties;
}

// The cast picks the non-const overload, which holds the null check and changes nothing; without
// it this function would call itself for ever.
const CurrentToolProperties& QVContext::GetCurrentToolProperties() const {
  return const_cast<QVContext*>(this)->GetCurrentToolProperties();
}

const ControlFlags& QVContext::GetControlFlags() const {
  return const_cast<QVContext*>(this)->GetControlFlags();
}

ControlFlags& QVContext::GetControlFlags() {
  if (m_controlFlags == nullptr) {
    throw std::logic_error("the control flags are read by the context's initialisation");
  }
  return *m_controlFlags;
}

std::shared_ptr<IConfig> QVContext::GetConfig() const {
  if (m_config == nullptr) {
    throw std::runtime_error("internal error: attempted to access config structure before initialisation");
  }
  return m_config;
}

IUndoManager* QVContext::GetUndoManager() const { return m_undoManager.get(); }

// Returns a copy of the first symbol with exactly this title, so the result stays valid when the
// list changes. Null entries are skipped, and a later symbol with the same title is not reached.
std::optional<SymbolDefinition> QVContext::FindSymbol(const std::string& name) const {
  for (const auto& symbol : m_symbols) {
    if (symbol != nullptr && symbol->GetListingTitle() == name) {
      return *symbol;
    }
  }
  return std::nullopt;
}

// The store receives the position's name, not its number, and no notification is sent.
void QVContext::SetTitlePosition(int position) {
  if (position == m_titlePosition) {
    return;
  }
  m_titlePosition = position;
  Store().SetString("Layout.StaveTitlePosition", StaveTitlePositionName(position));
}

void QVContext::SetSnap(Snap snap) {
  if (snap == m_snap) {
    return;
  }
  m_snap = snap;
  Store().SetBool("Modes.Snap", snap == Snap::On);
  Publish(PropertyId::ContextSnap, BoolText(snap == Snap::On));
}

void QVContext::SetDivisionsMatchNote(bool value) {
  if (value == m_doDivisionsMatchNote) {
    return;
  }
  m_doDivisionsMatchNote = value;
  Store().SetBool("Preferences.DivisionsMatchNote", value);
  Publish(PropertyId::ContextDivisionsMatchNote, BoolText(value));
}

// Only publishes the change; unlike SetDivisionsMatchNote it does not write the store.
void QVContext::SetAdjustNoteLengths(bool value) {
  if (value == m_adjustNoteLengths) {
    return;
  }
  m_adjustNoteLengths = value;
  Publish(PropertyId::ContextAdjustNoteLengths, BoolText(value));
}

void QVContext::SetPlayNoteWhenDragging(bool value) {
  if (value == m_playNoteWhenDragging) {
    return;
  }
  m_playNoteWhenDragging = value;
  Publish(PropertyId::ContextPlayNoteWhenDragging, BoolText(value));
}

void QVContext::SetUseTriplets(bool value) {
  if (value == m_useTriplets) {
    return;
  }
  m_useTriplets = value;
  Publish(PropertyId::ContextUseTriplets, BoolText(value));
}

void QVContext::SetDivisionFactor(double factor) {
  // A NaN compares neither less nor greater: nothing changes.
  if (!(factor < m_divisionFactor || factor > m_divisionFactor)) {
    return;
  }
  m_divisionFactor = factor;
  Store().SetDouble("Preferences.DivisionFactor", factor);
  // The text has six decimals, so 1.5 is published as "1.500000"; the store gets the unrounded
  // double.
  Publish(PropertyId::ContextDivisionFactor, fmt::format("{:f}", factor));
}

std::string QVContext::GetTitleBarText() const {
  return m_quillotoneName + " - " + ShortenText(PathToSettingText(m_songFileName), kTitleFileNameLimit);
}

// The label is joined on here, so GetApplicationTitle returns it too; passing that result back in
// would add the label twice.
void QVContext::SetApplicationTitle(const std::string& name) { m_quillotoneName = name + " - " + kBuildLabel; }

// Hands back the former mode, so that a caller can put it back afterwards.
EditMode QVContext::SetEditMode(EditMode mode) { return std::exchange(m_editMode, mode); }

// Copying first means that a copy that throws leaves the old arguments whole.
void QVContext::SetEditSelectedArgs(const dlg::EditSelectedArgs& args) {
  dlg::EditSelectedArgs copy = args;
  std::swap(copy, m_editSelectedArgs);
}

void QVContext::SetRepeatStaveTitlesEachPage(bool value) {
  if (value == m_repeatStaveTitlesEachPage) {
    return;
  }
  m_repeatStaveTitlesEachPage = value;
  Store().SetBool("Layout.RepeatStaveTitlesEachPage", value);
}

// Zero stands for "no short titles" and is held as an empty optional. From empty, 5 sets and
// stores 5; a following 0 empties it and stores 0; another 0 does nothing.
void QVContext::SetShortStaveTitleLength(int length) {
  if (length != 0 && m_shortStaveTitleLength != length) {
    m_shortStaveTitleLength = length;
    Store().SetInt("Layout.LengthShortStaveTitles", length);
  } else if (length == 0 && m_shortStaveTitleLength.has_value()) {
    m_shortStaveTitleLength.reset();
    Store().SetInt("Layout.LengthShortStaveTitles", 0);
  }
}

// With allMidiOutput set, notes go to the player's device and notePlayerDevice is ignored.
std::uint32_t QVContext::GetNotePlayerDevice() const {
  const ControlFlags& flags = GetControlFlags();
  return flags.allMidiOutput ? flags.playerDevice : flags.notePlayerDevice;
}

void QVContext::SetDisplayIni(const DisplayIni& displayIni) {
  m_displayIni = displayIni;
  // The old fonts measure their heights another way.
  FontUtils::SelectHeightConverter(!m_displayIni.useOldFonts);
}

// There is no check for an unchanged name: each call writes the store and reloads the flags.
void QVContext::SetMusicFontName(const std::string& name) {
  Store().SetString("Defaults.MusicFontName", name);
  ReloadControlFlags();
}

// Held weakly, so the context does not keep the stave alive: once it is gone GetCurrentStave
// returns null, while the number keeps its last value.
void QVContext::SetCurrentStave(std::weak_ptr<IStave> stave, int number) {
  m_currentStave = std::move(stave);
  m_currentStaveNumber = number;
}

// Replaces the entry of each kind, so loading again discards filter changes that were not saved.
void QVContext::LoadFilters() {
  for (const FilterKind kind : kFilterKinds) {
    m_filters.insert_or_assign(kind, FilterSettings::Read(Store(), FilterKindName(kind)));
  }
}

// Needs an entry for every kind, as LoadFilters leaves them: at() throws on a missing one, with
// the kinds before it already written to the store.
void QVContext::SaveFilters() {
  for (const FilterKind kind : kFilterKinds) {
    FilterSettings::Write(Store(), FilterKindName(kind), m_filters.at(kind));
  }
}

ThemePalette QVContext::GetThemeColours() const { return GetThemePalette(); }

// An unknown name clears the choice, stores an empty name and applies no theme. The chosen theme
// is a copy, so it does not depend on m_themes staying unchanged.
void QVContext::SetTheme(const std::string& name) {
  m_chosenTheme.reset();
  for (const Theme& theme : m_themes) {
    if (theme.name == name) {
      m_chosenTheme = theme;
      break;
    }
  }
  // Tests the member instead of calling Store(), which would throw, so a theme can be set before
  // the settings are read.
  if (m_config != nullptr) {
    m_config->SetString("Appearance.Theme", m_chosenTheme ? m_chosenTheme->name : std::string());
  }
  ApplyTheme(m_chosenTheme);
  // Sent last, so that listeners that fetch colours in response find the new theme applied.
  Publish(PropertyId::ConfigImportantChange, "");
}

// The flags go into the store first, or the file would miss their latest values. They are saved
// there even when the file itself is then skipped. The free function needs its qv:: prefix because
// this member hides its name.
void QVContext::SaveSettingsFile() {
  if (m_controlFlags != nullptr) {
    m_controlFlags->Save();
  }
  if (m_config == nullptr || m_configFileName.empty() || m_keepSettingsFile) {
    return;
  }
  // Written through a temporary file: a failed write leaves the old file
  // whole, and the store keeps the values for the next try.
  if (auto saved = qv::SaveSettingsFile(*m_config, m_configFileName); !saved) {
    // A failure is only logged; the caller is not told of it.
    QV_LOG_WARN("the settings could not be written to {}: {}", PathToSettingText(m_configFileName), saved.error());
  }
}

}  // namespace qv

namespace qv {

// Defined here because the conversion to the interface needs PageWindow's full definition, and the
// context's header only declares the class.
IPageWindow* QVContext::GetPageWindowInterface() const { return m_pageWindow; }

std::shared_ptr<IMusicTool> QVContext::GetCurrentMusicTool() const {
  return m_musicToolManager != nullptr ? m_musicToolManager->GetCurrentTool() : nullptr;
}

// Without a manager the request is dropped; one set later does not receive it.
void QVContext::SetCurrentMusicTool(MusicToolType type) {
  if (m_musicToolManager != nullptr) m_musicToolManager->SetCurrentTool(type);
}

void QVContext::SetTemporaryMusicTool(MusicToolType type) {
  if (m_musicToolManager != nullptr) m_musicToolManager->SetTemporaryTool(type);
}

void QVContext::RestoreMusicTool() {
  if (m_musicToolManager != nullptr) m_musicToolManager->RestoreTool();
}

}  // namespace qv
