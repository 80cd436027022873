/*
 * Registers the factories with which play windows are built, and tells the record window where to
 * get the scroll arrow width.
 */
#include "qvmidi/playback_parts.h"

#include <memory>
#include <utility>

#include "qvcore/panes/playbar.h"
#include "qvcore/panes/readoutwindow.h"
#include "qvcore/panes/recordwindow.h"
#include "qvmidi/playwindowmodel.h"
#include "qvwin32/dialog/platform_helpers.h"

namespace qv {

void RegisterProgramPlaybackParts() {
  PlaybackParts parts;
  parts.makeModel = [](IQVCoreContext* context, ModelMessageCallback message) -> std::unique_ptr<IPlayWindowModel> {
    // The device manager is requested each time a model is made, not once at registration, and the
    // message callback moves into the model that will use it.
    return std::make_unique<PlayWindowModel>(context, std::move(message), play::CreateMidiDeviceManager());
  };
  parts.makePlayBar = [](PlayWindow& owner) { return MakePlayBar(owner); };
  parts.makeRecordWindow = [](PlayWindow& owner) { return MakeRecordWindow(owner); };
  parts.makeReadout = [](PlayWindow& owner) { return MakeReadoutWindow(owner); };
  RegisterPlaybackParts(std::move(parts));
  // The record bar's margins follow the system's scroll arrows.
  RecordWindow::SetScrollArrowWidthSource(&win::GetScrollArrowWidth);
}

}  // namespace qv
