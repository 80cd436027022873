#pragma once

// A main window for the tool tests that records the editors asked for and
// answers them all alike (1: cancelled); warnings are taken as agreed.

#include <functional>
#include <string>
#include <vector>

#include "qvcleancore/window/iwindow.h"
#include "qvcore/frame/iqvbasewindow.h"

namespace qv::test {

class EditRecordingFrame final : public IWindow, public IQVBaseWindow {
 public:
  struct Edit {
    const IMusicObjectBase* object;
    DisplayObjectType part;
  };
  void Paint(graphics::IRenderer& /*renderer*/, const Rect& /*updateRect*/) override {}
  bool ShowWarning(const std::string& /*message*/, CanDisableWarning /*kind*/, std::function<bool()> /*stillWanted*/,
                   std::function<void(bool)> /*store*/) override {
    return true;
  }
  int EditObject(IMusicObjectBase& object, DisplayObjectType part) override {
    edits.push_back({&object, part});
    return answer;
  }
  std::vector<Edit> edits;
  int answer = 1;
};

}  // namespace qv::test
