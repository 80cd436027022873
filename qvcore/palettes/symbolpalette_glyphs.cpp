// The symbol palette's two commands on the music font's glyph catalog: a
// glyph chosen in the Bravura Symbols dialog becomes a symbol definition, or
// the head symbol of the selected notes.

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "file/io/bravura_glyph_catalog.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/symbols/glyph_table.h"
#include "qvcleancore/symbols/symbol_definition.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/dlg/bravuraglyphdlg.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/palettes/symbolpalettes.h"

namespace qv {

namespace symbol_glyphs {

constexpr const char* kMusicFont = "Bravura";
constexpr int kPointSize = 42;
constexpr int kOffsetY = -10;
constexpr const char* kSetNoteheadName = "Set Bravura Notehead";
constexpr int kOperationKind = 1;
using namespace message_box;

void TellGlyphUser(IQVCoreContext* context, const std::string& text, int icon) {
  ResourceInterface().ShowMessage(context != nullptr ? context->GetFrameWindow() : nullptr, text, kProgramTitle,
                                  kButtonsOk, icon);
}

// The catalog of the support folder; nothing, after telling the user why,
// when it is missing or unreadable.
std::optional<std::vector<io::BravuraGlyph>> LoadGlyphCatalog(IQVCoreContext* context,
                                                               const std::filesystem::path& supportFolder) {
  const std::filesystem::path path = supportFolder / SymbolPalette::kCatalogFileName;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    TellGlyphUser(context, fmt::format("The Bravura glyph catalog was not found at {}", path.string()), kIconError);
    return std::nullopt;
  }
  Expected<std::vector<io::BravuraGlyph>> glyphs = io::BravuraGlyphCatalog::Load(path);
  if (!glyphs) {
    TellGlyphUser(context, fmt::format("Could not load the Bravura glyph catalog: {}", glyphs.error().Message()),
                  kIconError);
    return std::nullopt;
  }
  return std::move(*glyphs);
}

// The glyph the user chose from the support folder's catalog in the dialog,
// opened on the category; nothing when the catalog could not be read (the
// user is told why), when `refuseEmpty` and it holds no glyph, or when the
// dialog was cancelled.
std::optional<io::BravuraGlyph> ChooseCatalogGlyph(IQVCoreContext* context, const std::filesystem::path& supportFolder,
                                                   const char* category, bool refuseEmpty) {
  std::optional<std::vector<io::BravuraGlyph>> glyphs = LoadGlyphCatalog(context, supportFolder);
  if (!glyphs) {
    return std::nullopt;
  }
  if (refuseEmpty && glyphs->empty()) {
    TellGlyphUser(context, "The Bravura glyph catalog is empty.", kIconError);
    return std::nullopt;
  }
  dlg::BravuraGlyphArgs args;
  args.glyphs = std::move(*glyphs);
  args.category = category;
  dlg::BravuraGlyphDlg dialog(&args);
  const int result = dlg::RunModal(context->GetWindowFactory(), dialog, context->GetFrameWindow(),
                                   dlg::BravuraGlyphDlg::kTemplateId);
  if (result != 0 || args.selected < 0 || args.selected >= static_cast<int>(args.glyphs.size())) {
    return std::nullopt;
  }
  return args.glyphs[static_cast<std::size_t>(args.selected)];
}

std::vector<std::shared_ptr<Note>> SelectedNotes(ISong* song) {
  std::vector<std::shared_ptr<Note>> notes;
  const ISelectList* selection = song != nullptr ? song->GetSelectList() : nullptr;
  if (selection == nullptr) {
    return notes;
  }
  for (const ISelectList::Entry& entry : selection->GetObjects()) {
    // The selection hands out const views of the song's own objects.
    auto note = std::const_pointer_cast<Note>(std::dynamic_pointer_cast<const Note>(entry));
    if (note != nullptr) {
      notes.push_back(std::move(note));
    }
  }
  return notes;
}

}  // namespace symbol_glyphs

SymbolDefinition SymbolPalette::DefinitionOfGlyph(const io::BravuraGlyph& glyph) {
  using namespace symbol_glyphs;
  // The definition holds one 16-bit unit: a glyph beyond U+FFFF keeps only
  // its low bits.
  const std::u16string text(1, static_cast<char16_t>(glyph.codepoint & 0xFFFF));
  return SymbolDefinition(fmt::format("Bravura: {} (U+{:04X})", glyph.name, glyph.codepoint), kMusicFont, kPointSize,
                          text, {0, kOffsetY});
}

void SymbolPalette::ShowBravuraGlyphs(const std::filesystem::path& supportFolder) {
  using namespace symbol_glyphs;
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  if (!IsVisible()) {
    Show();
    BringToTop();
  }
  const std::optional<io::BravuraGlyph> glyph = ChooseCatalogGlyph(context, supportFolder, "All", true);
  if (!glyph) {
    return;
  }
  const SymbolDefinition definition = DefinitionOfGlyph(*glyph);
  AddSymbolDefinition(context->GetSymbols(), definition);
  if (INotifier* notifier = GetNotifier()) {
    notifier->Notify(SignalType::SymbolsChanged);
  }
  ShowName(definition.GetListingTitle());
  ChooseName(definition.GetListingTitle());
}

void SymbolPalette::SetBravuraNotehead(const std::filesystem::path& supportFolder) {
  using namespace symbol_glyphs;
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  const std::shared_ptr<ISong> song = context->GetSong();
  const std::vector<std::shared_ptr<Note>> notes = SelectedNotes(song.get());
  if (notes.empty()) {
    TellGlyphUser(context, "Select one or more notes first.", kIconInformation);
    return;
  }
  // An empty catalog is no error here: the dialog then lists nothing.
  const std::optional<io::BravuraGlyph> glyph = ChooseCatalogGlyph(context, supportFolder, "Noteheads", false);
  if (!glyph) {
    return;
  }
  const int symbol = GlyphTable::FindByName(glyph->name);
  if (symbol == 0) {
    TellGlyphUser(context, "That glyph is not one of the Bravura noteheads.", kIconWarning);
    return;
  }
  bool changed = false;
  for (const std::shared_ptr<Note>& note : notes) {
    const std::shared_ptr<ITrack> track = note->GetTrack();
    // A note on a locked track keeps its head and starts no undo step.
    if (note->GetHeadSymbol() == symbol || (track != nullptr && !track->IsEditable())) {
      continue;
    }
    if (!changed) {
      song->StartNewOperation(kSetNoteheadName, kOperationKind);
      changed = true;
    }
    note->SetHeadSymbol(symbol);
  }
  if (!changed) {
    return;
  }
  if (DisplayList* display = context->GetDisplayList()) {
    display->SetRelayout(true);
  }
  PageWindow* page = context->GetPageWindow();
  if (page != nullptr && page->GetPeer() != nullptr) {
    page->GetPeer()->Invalidate({});
  }
}

}  // namespace qv
