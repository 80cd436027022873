/*
 * Ties one menu command to each palette kind in its table and one key command to the ornament
 * palette. The registration loop turns every table row into a toggle handler and a menu-state
 * handler, and both look the palette up in the work window each time they run. The handlers keep a
 * reference to the work window and the bare notifier pointer, so both objects must live as long as
 * the registered handlers can be called.
 */
#include "qvcore/frame/frame_palette_commands.h"

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/commands/command_registry.h"
#include "qvcore/palettes/markpalettes.h"
#include "qvcore/panes/ipalette.h"

namespace qv {

const std::array<PaletteCommand, kPaletteKindCount>& PaletteCommands() {
  using K = PaletteKind;
  // The array length comes from kPaletteKindCount: a surplus row does not compile, but a missing
  // one would leave a zeroed entry with command id 0.
  static constexpr std::array<PaletteCommand, kPaletteKindCount> kCommands{{{33250, K::Note},
                                                             {33251, K::Rest},
                                                             {33252, K::Clef},
                                                             {33253, K::KeySig},
                                                             {33254, K::TimeSig},
                                                             {33255, K::Dynamic},
                                                             {33256, K::Ornament},
                                                             {33257, K::Region},
                                                             {33258, K::MidiEvent},
                                                             {33259, K::Player},
                                                             {33260, K::Stave},
                                                             {33261, K::Track},
                                                             {33262, K::Symbol},
                                                             {33263, K::GuitarTab}}};
  return kCommands;
}

void RegisterPaletteCommands(CommandRegistry& registry, WorkWindow& work, INotifier* notifier) {
  for (const PaletteCommand& command : PaletteCommands()) {
    const PaletteKind kind = command.kind;
    registry.Register(
        command.commandId,
        [&work, notifier, kind] {
          IPalette* palette = work.GetPalette(kind);
          if (palette == nullptr) {
            return;
          }
          if (palette->IsVisible()) {
            palette->Hide();
          } else {
            palette->Show();
            palette->BringToTop();
          }
          // Reached after showing as well as hiding, but not when the work window had no palette
          // to give; a null notifier is allowed.
          if (notifier != nullptr) {
            notifier->Notify(PropertyId::ConfigImportantChange, "");
          }
        },
        [&work, kind](ICommandEnabler& item) {
          // Opening the menu makes no palette's window.
          const IPalette* palette = work.FindPalette(kind);
          item.Enable(palette != nullptr);
          item.Check(palette != nullptr && palette->IsVisible());
        });
  }
  registry.Register(kNextOrnamentKeyCommand, [&work] {
    // The cast gives null for a missing palette and for one of another type, so the key then does
    // nothing.
    if (auto* ornaments = dynamic_cast<OrnamentPalette*>(work.GetPalette(PaletteKind::Ornament))) {
      ornaments->OnButton(OrnamentPalette::kNextOrnamentCommand);
    }
  });
}

}  // namespace qv
