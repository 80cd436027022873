#pragma once

// The View menu's palette items: each shows its palette (which then becomes
// the current palette) or hides it when shown, and is checked while the
// palette is shown. The key O chooses the ornament palette's next ornament.

#include <array>

#include "qvcore/panes/workwindow.h"

namespace qv {

class CommandRegistry;
class INotifier;

struct PaletteCommand {
  int commandId;
  PaletteKind kind;
};

// The palette items in menu order, one for every palette.
const std::array<PaletteCommand, kPaletteKindCount>& PaletteCommands();
inline constexpr int kNextOrnamentKeyCommand = 32793;

// A shown or hidden palette asks for the settings to be written
// ("Config.ImportantChange").
void RegisterPaletteCommands(CommandRegistry& registry, WorkWindow& work, INotifier* notifier);

}  // namespace qv
