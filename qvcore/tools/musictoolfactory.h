#pragma once

// The tool factory: which class stands for each tool type. Each tool's own
// file adds its classes to the table through a registration function listed
// in musictoolfactory.cpp; a type without a class makes no tool.

#include <functional>
#include <memory>
#include <vector>

#include "qvcleancore/context/music_tool_type.h"
#include "qvcore/tools/musictoolbase.h"

namespace qv {

using MusicToolMaker =
    std::function<std::shared_ptr<IMusicTool>(IQVCoreContext*, INotifier*, const ToolWarningCallback&)>;

struct MusicToolClass {
  MusicToolType type = MusicToolType::Invalid;
  MusicToolMaker make;
};

// Makes a tool of class Tool, held by shared reference from the start (so it
// can take references to itself at once).
template <typename Tool>
std::shared_ptr<IMusicTool> MakeMusicTool(IQVCoreContext* context, INotifier* notifier,
                                          const ToolWarningCallback& warning) {
  return std::make_shared<Tool>(context, notifier, warning);
}

// A tool family's registration: appends its types and makers.
using MusicToolRegistration = void (*)(std::vector<MusicToolClass>& table);

// Every registered class, built once on first use.
const std::vector<MusicToolClass>& GetMusicToolClasses();

// The tool of the type with its own copy of the callback; empty for
// Invalid, Player, values outside the table and types without a class.
std::shared_ptr<IMusicTool> CreateMusicTool(MusicToolType type, IQVCoreContext* context, INotifier* notifier,
                                            const ToolWarningCallback& warning);

}  // namespace qv
