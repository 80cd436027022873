/*
 * Builds the table of tool classes once, by running each registration in kMusicToolRegistrations,
 * and makes a tool by searching that table for its type.
 */
#include "qvcore/tools/musictoolfactory.h"

#include "qvcore/tools/musictoolregistrations.h"

namespace qv {

const std::vector<MusicToolClass>& GetMusicToolClasses() {
  static const std::vector<MusicToolClass> table = [] {
    std::vector<MusicToolClass> classes;
    for (MusicToolRegistration registration : kMusicToolRegistrations) registration(classes);
    return classes;
  }();
  return table;
}

std::shared_ptr<IMusicTool> CreateMusicTool(MusicToolType type, IQVCoreContext* context, INotifier* notifier,
                                            const ToolWarningCallback& warning) {
  for (const MusicToolClass& entry : GetMusicToolClasses()) {
    // The first entry with a maker wins, so a later duplicate of a type is not reached.
    if (entry.type == type && entry.make) return entry.make(context, notifier, warning);
  }
  return nullptr;
}

}  // namespace qv
