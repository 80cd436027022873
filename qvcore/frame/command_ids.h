/*
 * Gives each command one number shared by the resources and the frame window, which registers
 * handlers under these constants, as QVFrameWindow::RegisterClipboardCommands does with a handler
 * and, for some, a function that enables the item. The groups follow the menus and not the
 * numbers, so a new id has to be checked against the whole list. A changed value must change in
 * the resources as well, or the menu item no longer reaches its handler.
 */
#pragma once

// The frame window's command ids: menu items, accelerators and posted
// commands. The menu and accelerator resources (qvsolivane/resources/
// menu.rc) use the same numbers.

namespace qv::cmd {

// File
inline constexpr int kNew = 24331;
inline constexpr int kOpen = 24332;
inline constexpr int kSave = 24333;
inline constexpr int kSaveAs = 24334;
inline constexpr int kOpenSpecial = 116;
inline constexpr int kMerge = 110;
inline constexpr int kSaveAsSpecial = 117;
// Ids from here up can exceed 32767, so they must not pass through a signed 16-bit type: 32807
// would turn into -32729.
inline constexpr int kSaveAsTemplate = 32807;
inline constexpr int kExportQv23 = 32902;
inline constexpr int kPrint = 24337;
inline constexpr int kExit = 24343;
// Edit
inline constexpr int kUndo = 24341;
inline constexpr int kRedo = 24342;
// The handler deletes the selection only after the copy has reached the clipboard, and does
// nothing while the player runs.
inline constexpr int kCut = 24322;
inline constexpr int kCopy = 24323;
inline constexpr int kPaste = 24324;
inline constexpr int kClear = 24326;
inline constexpr int kSelectAll = 210;
inline constexpr int kSelect = 212;
inline constexpr int kEditSelected = 216;
// View
inline constexpr int kRefresh = 662;
// Score
inline constexpr int kQuantise = 310;
inline constexpr int kShift = 316;
inline constexpr int kCompress = 317;
inline constexpr int kInsertBars = 32950;
inline constexpr int kDeleteBars = 32951;
inline constexpr int kReplicate = 32955;
inline constexpr int kAutoLayout = 356;
inline constexpr int kAutoLayoutWholeScore = 32921;
// Settings
inline constexpr int kMidiDevices = 463;
inline constexpr int kMetronome = 32970;
// Continues the run 32980 to 32982 of the dialog commands below.
inline constexpr int kMidiFilePreferences = 32983;
// Player
inline constexpr int kPlay = 322;
inline constexpr int kRecord = 323;
inline constexpr int kStop = 325;
inline constexpr int kPause = 326;
inline constexpr int kRewind = 327;
inline constexpr int kPlaySelected = 332;
inline constexpr int kPlayStave = 32960;
inline constexpr int kPlayTrack = 32961;
inline constexpr int kStepRecord = 32962;
inline constexpr int kCloseDevices = 32963;
// Dialog commands
inline constexpr int kTranspose = 311;
inline constexpr int kGoTo = 32980;
inline constexpr int kAbout = 32981;
inline constexpr int kLayout = 510;
inline constexpr int kPreferences = 511;
inline constexpr int kDisplayPreferences = 136;
inline constexpr int kCopyPage = 218;
inline constexpr int kDeselectAll = 211;
// Enabled by the same test as kPaste: clipboard data and a song.
inline constexpr int kPasteSpecial = 213;
inline constexpr int kSetFilters = 32982;
inline constexpr int kShowPageLimits = 32916;
inline constexpr int kShowMarginLimits = 32917;
inline constexpr int kLyricOnPage = 32944;
inline constexpr int kInformation = 517;
inline constexpr int kShowPaths = 518;
inline constexpr int kShowStatistics = 519;
// Staves and tracks: the seven add-stave commands run in clef-type order
// from kAddStaveTreble.
inline constexpr int kAddStaveTreble = 33010;
// The add-stave commands take 33010 to 33016, so an eighth clef type would collide with this id.
inline constexpr int kDeleteCurrentStave = 33017;
inline constexpr int kAddTrack = 363;
// Tool bar steps and hiding
inline constexpr int kLargerRulerDivisions = 545;
inline constexpr int kSmallerRulerDivisions = 546;
inline constexpr int kLessSpaceBetweenNotes = 547;
inline constexpr int kMoreSpaceBetweenNotes = 548;
inline constexpr int kHideSelected = 220;
inline constexpr int kShowSelected = 221;
// The music font's glyph catalog
inline constexpr int kBravuraGlyphs = 32924;
inline constexpr int kBravuraNoteheads = 32936;

}  // namespace qv::cmd
