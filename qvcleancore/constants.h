#pragma once

// Texts and resource numbers shared by many units, defined once here.

#include <string_view>

namespace qv {

// The program's title: the caption of its messages.
inline constexpr const char* kProgramTitle = "Quillotone Solivane 5";
// The string resource that holds the title.
inline constexpr int kProgramTitleStringId = 453;
// The program's icon: the main window's and the splash screen's.
inline constexpr int kProgramIconId = 3006;

// Support files: the default file name, and the name that ends the settings
// keys under which a user may name another file.
inline constexpr std::string_view kSymbolFileName = "symbols.json";
inline constexpr std::string_view kSymbolFileSetting = "SymbolFile";
inline constexpr std::string_view kPatchListFileName = "patch.lst";
inline constexpr std::string_view kPatchListSetting = "PatchFile";
inline constexpr std::string_view kDrumListFileName = "drum.lst";
inline constexpr std::string_view kDrumListSetting = "DrumFile";
inline constexpr std::string_view kRecordPatchListFileName = "record.lst";
inline constexpr std::string_view kRecordPatchListSetting = "RecordPatchFile";
inline constexpr std::string_view kControlChangeListFileName = "controls.lst";
inline constexpr std::string_view kControlChangeListSetting = "ControlChangeFile";
inline constexpr std::string_view kTabListFileName = "qv_tabs.lst";
inline constexpr std::string_view kTabListSetting = "TabFile";
inline constexpr std::string_view kFontSymbolMapFileName = "quillotone_symbols_fontmap.json";
inline constexpr std::string_view kFontSymbolMapSetting = "FontSymbolMapFile";
// The music font's glyph catalog, opened by the symbol palette; no setting
// names another.
inline constexpr std::string_view kGlyphCatalogFileName = "bravura_glyphs.json";

// First lines of the list files: a file is accepted only as the kind whose
// header it starts with.
inline constexpr std::string_view kPatchListHeader = "Quillotone Patch File";
inline constexpr std::string_view kRecordPatchListHeader = "Quillotone Record Patch File";
inline constexpr std::string_view kDrumListHeader = "Quillotone Drum File";
inline constexpr std::string_view kControlChangeListHeader = "Quillotone Control Changes File";
inline constexpr std::string_view kGuitarTabFileHeader = "Quillotone Guitar Tab File";

// Placeholders of edit fields. A field left at its placeholder is not applied.
// The selected objects differ in this field.
inline constexpr std::string_view kMultiplePlaceholder = "[multiple]";
// The entry that stands for every item of a list (all tracks, all staves).
inline constexpr std::string_view kAllPlaceholder = "[all]";
// A value that could not be determined.
inline constexpr std::string_view kUnknownPlaceholder = "[unknown]";
// The note takes its channel, or its patch, from its layer.
inline constexpr std::string_view kUseChannelFromLayer = "[Use Channel from Layer]";
inline constexpr std::string_view kUsePatchFromLayer = "[Use Patch from Layer]";

// The player's menu items, each pair switching with the player's state.
inline constexpr std::string_view kPlayMenuText = "&Play\tCtrl+L";
inline constexpr std::string_view kStopMenuText = "&Stop\tCtrl+L";
inline constexpr std::string_view kPauseMenuText = "&Pause\tCtrl+L";
inline constexpr std::string_view kResumeMenuText = "&Resume\tCtrl+R";

// Default of the setting Files.Prototype: the document new songs start from.
inline constexpr std::string_view kPrototypeFileName = "qv.duz";

// Words of the standard MIDI file reader's log line for meta events.
inline constexpr std::string_view kMetaEventHandled = " handled ";
inline constexpr std::string_view kMetaEventIgnored = " ignored ";

// Prefix of the entries in the stave and track palettes' lists (three blanks
// and a tab); the palette cuts its length off a selected entry to get the
// name back.
inline constexpr std::string_view kPaletteEntryPrefix = "   \t";

}  // namespace qv
