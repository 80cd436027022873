// The commands on the music font's glyph catalog, both carried out by the
// work window's symbol palette: a chosen glyph becomes a placeable symbol,
// or the head of the selected notes.

#include "qvcore/folder_manager.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/palettes/symbolpalettes.h"
#include "qvcore/panes/workwindow.h"

namespace qv {

void QVFrameWindow::RegisterGlyphCommands() {
  const auto symbolPalette = [this]() -> SymbolPalette* {
    return m_workWindow != nullptr ? dynamic_cast<SymbolPalette*>(m_workWindow->GetPalette(PaletteKind::Symbol))
                                   : nullptr;
  };
  const auto supportFolder = [this] {
    return m_folders != nullptr ? m_folders->GetSupportFolder() : std::filesystem::path();
  };
  m_registry.Register(cmd::kBravuraGlyphs, [symbolPalette, supportFolder] {
    if (SymbolPalette* palette = symbolPalette()) {
      palette->ShowBravuraGlyphs(supportFolder());
    }
  });
  m_registry.Register(cmd::kBravuraNoteheads, [symbolPalette, supportFolder] {
    if (SymbolPalette* palette = symbolPalette()) {
      palette->SetBravuraNotehead(supportFolder());
    }
  });
}

}  // namespace qv
