#pragma once

// The application context as the program's core sees it (start-up, the frame
// window, the file handler, the tools, the undo history): the four views of
// the context joined, and the operations only the core uses.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/context/context_views.h"
#include "qvcleancore/context/music_tool_type.h"
#include "qvcleancore/symbols/filter.h"

namespace qv {

namespace graphics {
enum class OutputDeviceType : std::int32_t;
}

class DisplayList;
class IClipboard;
class Stave;
class IMusicTool;
class IStateFactory;
class IWindow;
class PageDetails;
class PageWindow;
class IWindowFactory;

// What a filter of the context's filter map is for; the names are those of
// the settings keys ("Filters.FileIn.Flags").
enum class FilterKind : std::int32_t {
  FileIn = 0,
  FileOut = 1,
  Merge = 2,
  Paste = 3,
  PasteSpecial = 4,
  Play = 5,
  Record = 6,
  Default = 7,
};
inline constexpr std::array<FilterKind, 8> kFilterKinds{FilterKind::FileIn, FilterKind::FileOut,
                                                        FilterKind::Merge,  FilterKind::Paste,
                                                        FilterKind::PasteSpecial, FilterKind::Play,
                                                        FilterKind::Record, FilterKind::Default};
// "FileIn" ... "Default"; empty for a value outside the table.
std::string FilterKindName(FilterKind kind);
using FilterMap = std::map<FilterKind, Filter>;

// The number and byte size of the buffers given to the MIDI input device.
struct RecordBufferSettings {
  int noOfBuffers = 0;
  int sizeOfBuffer = 0;

  friend bool operator==(const RecordBufferSettings&, const RecordBufferSettings&) = default;
};
// "noOfBuffers {} sizeOfBuffer {}".
std::string RecordBufferSettingsText(const RecordBufferSettings& settings);

class IQVCoreContext : public IDisplayContext,
                       public ISettingsContext,
                       public ISongMetadataContext,
                       public IEditorStateContext {
 public:
  // The frame window, as a window (its peer is the program's main native
  // window); null until the frame window registers itself.
  virtual IWindow* GetFrameWindow() const = 0;
  // Called by the frame window when it is made; the context only hands it
  // out.
  virtual void SetFrameWindow(IWindow* frameWindow) = 0;
  // The factory of native windows; null until start-up hands it over.
  virtual IWindowFactory* GetWindowFactory() const = 0;
  // The system clipboard; null until start-up hands it over.
  virtual IClipboard* GetClipboard() const = 0;

  // The table of laid-out pages; null only in a test context that was
  // given none.
  virtual PageDetails* GetPageDetails() const = 0;
  // The display objects of the page; null only in a test context that was
  // given none.
  virtual DisplayList* GetDisplayList() const = 0;
  // How many display objects the page has; 0 without a display list.
  virtual std::size_t GetDisplayObjectCount() const = 0;
  // Whether x lies on the system that holds the tick: the tick when it does
  // (both edges belong to it), -1 when it does not, nothing when no system
  // holds the tick.
  virtual std::optional<Tick> GetTickWithinRuler(Tick tick, int x) const = 0;
  // The note pitch at y on the stave there (the hint when y lies between
  // staves), in the clef given, as the page layout finds it.
  virtual int GetPitchAtY(graphics::OutputDeviceType device, const std::shared_ptr<Stave>& hint, int clef, Tick tick,
                          int category, int y) const = 0;
  virtual bool GetRepeatStaveTitlesEachPage() const = 0;
  // Writes Layout.RepeatStaveTitlesEachPage when it changes.
  virtual void SetRepeatStaveTitlesEachPage(bool value) = 0;
  // After page 1 only this many characters of a stave title show; none when
  // the titles are not shortened.
  virtual std::optional<int> GetShortStaveTitleLength() const = 0;
  // 0 means no length; writes Layout.LengthShortStaveTitles when it changes.
  virtual void SetShortStaveTitleLength(int length) = 0;
  // "cm", "inches", "picas", "points" or "mm".
  virtual std::string GetActiveUnitName() const = 0;
  virtual void SetActiveUnitName(const std::string& name) = 0;
  virtual void SetActiveUnitsToQvUnits(double units) = 0;
  // Replaces the current song by a new empty one.
  virtual void NewSong() = 0;
  // Loads the settings file into the store again.
  virtual void LoadConfig() = 0;
  // Read and write the eight filters of the filter map ("Filters." keys).
  virtual void LoadFilters() = 0;
  virtual void SaveFilters() = 0;
  // Writes the eight display colours ("Colors." keys).
  virtual void SaveColours() = 0;
  virtual std::vector<std::string> GetDrumList() const = 0;
  virtual std::vector<std::string> GetControlList() const = 0;
  // The font chosen for new text.
  virtual FontDescription GetCurrentFont() const = 0;
  virtual void SetCurrentFont(const FontDescription& font) = 0;
  virtual bool GetAdjustNoteLengths() const = 0;
  virtual bool GetDisableWarning() const = 0;
  virtual bool GetAbortPrint() const = 0;
  virtual std::filesystem::path GetConfigFileName() const = 0;
  virtual std::filesystem::path GetLogFileName() const = 0;
  virtual int GetDebugLevel() const = 0;
  virtual void SetDebugLevel(int level) = 0;
  // The player device when all MIDI goes to it, else the note player's.
  virtual std::uint32_t GetNotePlayerDevice() const = 0;
  virtual int GetDragNotePlayDuration() const = 0;
  virtual bool GetRedrawing() const = 0;
  virtual bool GetPlayNoteWhenDragging() const = 0;
  virtual bool GetUseSavedLocation() const = 0;
  virtual bool GetBulkMoving() const = 0;
  // Length of the recent-file list, 0 to 10.
  virtual std::uint64_t GetNumFilesToDisplay() const = 0;
  virtual void SetNumFilesToDisplay(std::uint64_t count) = 0;
  // What printing includes: 0 Nothing, 1 MidiData, 2 All.
  virtual int GetPrintFlag() const = 0;
  virtual void SetPrintFlag(int flag) = 0;
  virtual void SetListenPort(std::optional<int> port) = 0;
  virtual FilterMap& GetFilters() = 0;
  virtual const FilterMap& GetFilters() const = 0;
  virtual RecordBufferSettings& GetRecordBuffer() = 0;
  virtual const RecordBufferSettings& GetRecordBuffer() const = 0;
  // Writes Defaults.MusicFontName and takes a new control-flag snapshot, so
  // that the font takes effect.
  virtual void SetMusicFontName(const std::string& name) = 0;

  // The page window, null until the work window registers it (and after it
  // is gone); the context only hands it out.
  virtual PageWindow* GetPageWindow() const = 0;
  virtual void SetPageWindow(PageWindow* pageWindow) = 0;
  // The editor's position record (cursor, insertion marker, play tracker).
  virtual IStateFactory* GetStateFactory() const = 0;
  // The current editing tool; may be null.
  virtual std::shared_ptr<IMusicTool> GetCurrentMusicTool() const = 0;
  // Makes the tool of that type current (nothing when it is already) and
  // publishes "Context.MusicTool" with the tool's name.
  virtual void SetCurrentMusicTool(MusicToolType type) = 0;
  // The tool of that type for one gesture: RestoreMusicTool brings back the
  // tool that was current before it.
  virtual void SetTemporaryMusicTool(MusicToolType type) = 0;
  virtual void RestoreMusicTool() = 0;
};

}  // namespace qv
