#pragma once

// The application context as the model sees it: the current song, the
// settings, the notification bus and undo manager, page and font measures,
// the display settings, the support lists (patches, symbols, guitar tabs)
// and the song's descriptive texts. One context exists per run; it is used on
// the user-interface thread only.
//
// IDivisionContext is the ruler-division view; IQVContext adds the main
// operations. The application's context implements both; tests use
// qv::test::FakeContext.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/dialogdata/add_stave_args.h"
#include "qvcleancore/dialogdata/preferences_args.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/notify/notification_types.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/symbols/symbol_definition.h"
#include "qvcleancore/theme/palette.h"

namespace qv {

class ControlFlags;
class CurrentToolProperties;
class GuitarTabDefinition;
class IConfig;
class INotifier;
class IPageSize;
class IPageWindow;
class ISong;
class IStave;
class IUndoManager;
class NoteDurationNames;
class ResourceInterface;

namespace graphics {
class ITextMeasurer;
}

enum class EditMode : std::int32_t { Null = 0, Current = 1, Selected = 2 };

// The page size and its margins, in units of 1/50 mm.
struct PageSetup {
  int width = 0;
  int height = 0;
  int leftMargin = 0;
  int topMargin = 0;
  int rightMargin = 0;
  int bottomMargin = 0;

  bool operator==(const PageSetup&) const = default;
};

class IDivisionContext {
 public:
  virtual ~IDivisionContext() = default;
  // Ticks per crotchet.
  virtual Tick GetCrotchetDuration() const = 0;
  virtual bool GetDivisionsMatchNote() const = 0;
  virtual bool GetUseTriplets() const = 0;
  virtual double GetDivisionFactor() const = 0;
  // Stores the ruler division when it differs and publishes property
  // "Context.TicksPerDivision" with the value in decimal.
  virtual void SetTicksPerDivision(Tick ticks) = 0;
};

class IQVContext : public IDivisionContext {
 public:
  using RecordPatchList = std::array<std::int32_t, 129>;
  using SymbolList = std::vector<std::shared_ptr<SymbolDefinition>>;
  using GuitarTabList = std::vector<std::shared_ptr<GuitarTabDefinition>>;

  // The current song; may be empty.
  virtual std::shared_ptr<ISong> GetSong() const = 0;
  virtual void SetSong(std::shared_ptr<ISong> song) = 0;
  // The page shown or printed, counted from 1.
  virtual int GetCurrentPage() const = 0;
  virtual void SetCurrentPage(int page) = 0;
  virtual CurrentToolProperties& GetCurrentToolProperties() = 0;
  virtual const CurrentToolProperties& GetCurrentToolProperties() const = 0;
  // The editor's current stave, empty when there is none or it has gone;
  // the number kept with it (-1 when there is no entry).
  virtual std::shared_ptr<IStave> GetCurrentStave() const = 0;
  virtual int GetCurrentStaveNumber() const = 0;
  virtual Tick GetTicksPerDivision() const = 0;
  virtual graphics::ITextMeasurer* GetTextMeasurer() const = 0;
  // The paper the song is laid out on (the context's one page size); null
  // only in a test context that was given none.
  virtual IPageSize* GetPageSize() const = 0;
  // The distance between two stave lines in page units.
  virtual int GetLineGap() const = 0;
  // Stores the line gap when it differs.
  virtual void SetLineGap(int lineGap) = 0;
  // Horizontal spacing in percent (100 normal).
  virtual int GetWidthFactor() const = 0;
  virtual void SetWidthFactor(int widthFactor) = 0;
  virtual const ControlFlags& GetControlFlags() const = 0;
  // The same snapshot, for the commands that change device and play
  // settings; the store takes the changes at the snapshot's next save.
  virtual ControlFlags& GetControlFlags() = 0;
  virtual const DisplayIni& GetDisplayIni() const = 0;
  // Replaces the display settings the drawing reads from now on; the
  // settings store is the caller's to write.
  virtual void SetDisplayIni(const DisplayIni& displayIni) = 0;
  virtual ResourceInterface* GetResourceInterface() const = 0;
  // The mode in which dragging moves only selected notes.
  virtual bool GetDragOnlySelectedNotes() const = 0;
  // Page units per unit of the user's active measuring unit.
  virtual double GetActiveUnitsToQvUnits() const = 0;
  // The settings store; throws std::runtime_error "internal error: attempted
  // to access config structure before initialisation" when there is none.
  virtual std::shared_ptr<IConfig> GetConfig() const = 0;
  // Patch names indexed by patch number (a copy).
  virtual std::vector<std::string> GetPatchList() const = 0;
  // For each record-patch entry, its index in the patch list (a copy).
  virtual RecordPatchList GetRecordPatchList() const = 0;
  virtual const NoteDurationNames& GetNoteNames() const = 0;
  virtual SymbolList& GetSymbols() = 0;
  virtual const SymbolList& GetSymbols() const = 0;
  // A copy of the first symbol definition of that name (compared without
  // regard to ASCII case); empty when there is none.
  virtual std::optional<SymbolDefinition> FindSymbol(const std::string& name) const = 0;
  virtual GuitarTabList& GetGuitarTabs() = 0;
  virtual const GuitarTabList& GetGuitarTabs() const = 0;
  virtual FontDescription GetTabFont() const = 0;
  virtual void SetTabFont(const FontDescription& font) = 0;
  virtual FontDescription GetDefaultFont() const = 0;
  virtual EditMode GetEditMode() const = 0;
  virtual std::filesystem::path GetSongFileName() const = 0;
  virtual std::string GetSongTitle() const = 0;
  virtual std::string GetComposer() const = 0;
  virtual std::string GetUserString1() const = 0;
  virtual std::string GetUserString2() const = 0;
  virtual std::string GetUserString3() const = 0;
  virtual std::string GetCopyright() const = 0;
  virtual void SetSongTitle(const std::string& text) = 0;
  virtual void SetComposer(const std::string& text) = 0;
  virtual void SetUserString1(const std::string& text) = 0;
  virtual void SetUserString2(const std::string& text) = 0;
  virtual void SetUserString3(const std::string& text) = 0;
  virtual void SetCopyright(const std::string& text) = 0;
  // The user's preferences as last confirmed in the preferences dialog.
  virtual data::PreferencesArgs& GetPreferences() = 0;
  virtual INotifier* GetNotifier() const = 0;
  virtual IUndoManager* GetUndoManager() const = 0;
  virtual PlayerStatus GetPlayerStatus() const = 0;
  // The context's state fields by name ("crotchetDuration", "currentPage",
  // "lineGap" ...), each value as text: what the JSON export writes.
  virtual PropertyMap DumpState() const = 0;
  // The defaults for new staves (the stave dialog's last record).
  virtual const data::AddStaveArgs& GetAddStaveArgs() const = 0;
  // Where stave titles are drawn: 0 Above, 1 Below, 2 Left, 3 Disabled.
  virtual int GetTitlePosition() const = 0;
  virtual void SetTitlePosition(int position) = 0;
  // The page size and margins that documents store and restore.
  virtual PageSetup GetPageSetup() const = 0;
  virtual void SetPageSetup(const PageSetup& setup) = 0;
  // The description of the main font (the one documents store).
  virtual FontDescription GetFont() const = 0;
  virtual void SetFont(const FontDescription& font) = 0;
  // The colours the panes paint with: the chosen theme's, or the built-in
  // light set.
  virtual ThemePalette GetThemeColours() const = 0;
  // The page window's narrow face; null without a page window.
  virtual IPageWindow* GetPageWindowInterface() const = 0;
};

}  // namespace qv
