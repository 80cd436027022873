#include "qvmidi/playback_parts.h"

#include <memory>
#include <utility>

#include "qvmidi/playwindowmodel.h"

namespace qv {

void RegisterProgramPlaybackParts() {
  PlaybackParts parts;
  parts.makeModel = [](IQVCoreContext* context, ModelMessageCallback message) -> std::unique_ptr<IPlayWindowModel> {
    return std::make_unique<PlayWindowModel>(context, std::move(message), play::CreateMidiDeviceManager());
  };
  RegisterPlaybackParts(std::move(parts));
}

}  // namespace qv
