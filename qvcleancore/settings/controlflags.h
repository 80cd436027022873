#pragma once

// A snapshot of the settings that many parts of the program read often,
// taken from the settings store in one go so that readers use plain fields.
// Each number is held to its range in the settings' table of ranges: one
// outside it, or of another kind, gives the default with a warning.
// Twenty-two of the values may change while the program runs; they are
// written back to the store (not to disk) by Save and by the destructor,
// unless the snapshot has been marked stale with doNotSaveConfig. The
// context marks the old snapshot stale before it replaces it, so values
// loaded into the store since are not overwritten. User-interface thread
// only; no locks.

#include <cstdint>
#include <filesystem>
#include <string>

#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/settings/midi_device_selection.h"
#include "qvcleancore/values/key_sig_type.h"
#include "qvcleancore/values/text_alignment.h"

namespace qv {

class IControlFlags {
 public:
  virtual ~IControlFlags() = default;
  virtual bool GetPlayAutoRepeat() const = 0;
  // Changes the snapshot only; the store takes it at the next save.
  virtual void SetPlayAutoRepeat(bool value) = 0;
};

class ControlFlags : public IControlFlags {
 public:
  // Reads every key with its default (a null store gives every default and
  // a snapshot that never writes); a number outside its range gives the
  // default too, logged with its key. The store is not owned and must outlive
  // the snapshot.
  explicit ControlFlags(IConfig* config);
  // Saves (see Save).
  ~ControlFlags() override;
  ControlFlags(const ControlFlags&) = delete;
  ControlFlags& operator=(const ControlFlags&) = delete;
  ControlFlags(ControlFlags&&) = delete;
  ControlFlags& operator=(ControlFlags&&) = delete;

  // Writes the 22 saved values into the store, every one even when it did not
  // change; nothing when doNotSaveConfig is set.
  void Save();

  bool GetPlayAutoRepeat() const override;
  void SetPlayAutoRepeat(bool value) override;

  // Copies the numbers of each side of the selection that found a device: the
  // outputs into playerDevice, passThroughDevice, metronomeDevice and
  // notePlayerDevice, the input into recorderDevice (-1 becomes 4294967295).
  // The fields of a side without a device keep their values.
  static void ApplyDefaultMidiDevices(ControlFlags& flags, const MidiDeviceSelection& selection);

  bool showNotesWhileRecording = false;
  bool showPlayPosition = false;
  bool showBarBeatTick = false;
  bool oneBasedPatches = false;
  bool oneBasedChannels = false;
  // Run-time state, not in the store.
  bool drumMode = false;
  bool displayMidiMode = false;
  bool passThrough = false;
  bool allMidiOutput = false;
  // False whenever usePresetChannel is true.
  bool useDodgyChannelFix = false;
  bool usePresetChannel = false;
  std::int32_t controlPlayer = 0;
  std::int32_t metronomeMode = 0;
  std::uint32_t passThroughDevice = 0;
  std::uint32_t playerDevice = 0;
  std::uint32_t recorderDevice = 0;
  std::uint32_t metronomeDevice = 0;
  std::uint32_t notePlayerDevice = 0;
  std::int32_t verboseLevel = 0;
  bool useHexForMidiEvents = false;
  std::int32_t channel = 0;
  bool playEmptyTracks = false;
  bool writeVelocityChanges = false;
  std::int32_t defaultTrackVelocity = 0;
  std::int32_t defaultNoteVelocity = 0;
  // 0 to 6; any other setting gives the default, 0.
  std::int32_t defaultClef = 0;
  bool useMidiForNoteComparison = false;
  std::int32_t roundNote = 0;
  bool cheat = false;
  bool useVariableVelocity = false;
  bool useTemplates = false;
  bool verticalLineFix = false;
  // Symbol ids; a number that is no symbol id gives 0.
  int drumHead = 0;
  int breveHead = 0;
  int semiBreveHead = 0;
  int minimHead = 0;
  int crotchetHead = 0;
  bool speedRecord = false;
  std::int32_t showTab = 0;
  std::int32_t staveDefaultDistance = 0;
  std::int32_t staveFactor = 0;
  std::int32_t usePatchCaches = 0;
  std::int32_t patchBank = 0;
  std::int32_t drumPatchBank = 0;
  std::int32_t drumPatch = 0;
  bool showLeftDropOnRepeatMarkers = false;
  std::int32_t writeMidiTime1 = 0;
  std::int32_t writeMidiTime2 = 0;
  bool useMetaOutputForScreen = false;
  bool selectBeamEnds = false;
  std::int32_t showObjectExtents = 0;
  bool showPickExtents = false;
  // Run-time state of the debug menu: object-type filters of the debug
  // drawing of extents and of objects, and the page and margin outlines.
  std::string objectExtentsFilter;
  std::string objectsFilter;
  bool showPageLimits = false;
  bool showMarginLimits = false;
  bool lyricOnPage = false;
  // Where new lyrics stand; stored as "Left", "Centred" or "Right".
  TextAlignment lyricAlignment = TextAlignment::Left;
  // A bool kept as 0 or 1.
  std::int32_t setDeletedMarkerToZero = 0;
  std::int32_t nMetaFilePageSizeX = 0;
  std::int32_t nMetaFilePageSizeY = 0;
  std::int32_t nMetaFileSizeMethod = 0;
  std::int32_t nMetaFilePageSizeXMM = 0;
  std::int32_t nMetaFilePageSizeYMM = 0;
  bool justifyLastSystem = false;
  bool clipRulers = false;
  bool resizeRulers = false;
  bool useDoubleSharpSymbol = false;
  bool allColoursToBlack = false;
  bool showTransposeWarning = false;
  // The store the snapshot was read from and saves into; not owned.
  IConfig* config = nullptr;
  // Written back to both Directories.LoadData and Directories.SaveData.
  std::filesystem::path dataFolder;
  // The stale mark: set, the snapshot writes nothing back.
  bool doNotSaveConfig = false;
  std::int32_t pickArea = 0;
  std::int32_t mouseMoveTolerance = 0;
  std::int32_t tieTolerance = 0;
  std::int32_t defaultTempo = 0;
  // 1 to 64.
  std::int32_t defaultNumerator = 0;
  std::int32_t defaultDenominator = 0;
  KeySigType defaultKeySig = KeySigType::Invalid;
  // "Quillotone Symbols" or "Bravura"; older and unknown names give the
  // first.
  std::string musicFontName;
  std::string symbolFontName;
  bool rightButtonSetPointer = false;
  // Shows the progress window while the undo list is trimmed.
  bool showUndoTrim = false;
  bool useDebugNote = false;
  // The page table's size: 1 to 10000.
  std::int32_t maxNumPages = 0;
  bool playAutoRepeat = false;
};

}  // namespace qv
