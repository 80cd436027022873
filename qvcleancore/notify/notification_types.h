#pragma once

// The values that travel on the notification bus: what happened to a score
// object, player events and status, cursor locations and points keyed by a
// message type, plain signals and the named properties.

#include <string>
#include <string_view>

namespace qv {

class IPersistable;

// What happened to a score object. Published with the object, except
// SelectionReplaced and SelectionCleared, which carry a null pointer.
enum class ActionType : int {
  Add = 0,
  Remove = 1,
  Change = 2,
  Select = 3,
  SelectionReplaced = 4,
  Deselect = 5,
  SelectionCleared = 6,
};

// A player or recorder event, published with two ints: the frame window's
// private message number minus 1084. Values 0 and 4 have no name; they are
// passed on like the others.
enum class EventType : int {
  PlayTick = 1,      // (0, 0)
  RecordStart = 2,   // playback passed the start of the record range; (0, 0)
  PlayFinished = 3,  // status code and value
};

enum class PlayerStatus : int {
  Playing = 0,
  Stopped = 1,
};

// The key of a plain signal without data.
enum class SignalType : int {
  StavesChanged = 0,
  TracksChanged = 1,
  SymbolsChanged = 2,
  GuitarTabsChanged = 3,
  PaintStarting = 4,
  PaintFinished = 5,
};

// The key of cursor-location and point messages. The two kinds keep separate
// tables, so one value can key both.
enum class MessageType : int {
  Cursor = 0,  // CursorLocation
  Marker = 1,  // geom::Point<int>
};

// The cursor position that the page window publishes as the pointer or the
// marker moves. A default location is all zeros with an empty name.
struct CursorLocation {
  int page = 0;
  bool drumMode = false;  // the control flags' drum mode when it was made
  int tick = 0;
  std::string staveName;  // empty over no stave
  int displayPitch = 0;
  bool secondFlag = false;  // the page window always sets it false

  friend bool operator==(const CursorLocation&, const CursorLocation&) = default;
};

// The bus's named properties; each is published with its value as text.
enum class PropertyId : int {
  ConfigImportantChange = 0,
  ContextAdjustNoteLengths = 1,
  ContextDivisionFactor = 2,
  ContextDivisionsMatchNote = 3,
  ContextMusicTool = 4,
  ContextPlayNoteWhenDragging = 5,
  ContextSnap = 6,
  ContextTicksPerDivision = 7,
  ContextUseTriplets = 8,
  CurrentRuler = 9,
  CurrentToolPropertiesAccent = 10,
  CurrentToolPropertiesDot = 11,
  CurrentToolPropertiesHeadType = 12,
  CurrentToolPropertiesNoteType = 13,
  CurrentToolPropertiesOrientation = 14,
  CurrentToolPropertiesSharpOrFlat = 15,
  CurrentToolPropertiesTimeSig = 16,
  CurrentTrack = 17,
  DebugFlag = 18,
  FileLoad = 19,
  FileNew = 20,
  FileSave = 21,
  LyricToolEditText = 22,
  LyricToolBackspace = 23,
  CurrentPalette = 24,
  PageWindowScroll = 25,
  PlayFinish = 26,
  PlayTick = 27,
  StartNewOperation = 28,
  StatusEditChar = 29,
  StatusWindowMousePosition = 30,
  StatusWindowPick = 31,
};

inline constexpr int kPropertyIdCount = 32;

// The property's name ("Config.ImportantChange" for 0); empty for any value
// outside 0 to 31.
std::string_view PropertyName(PropertyId id);

}  // namespace qv
