#pragma once

// A clipboard for tests: it keeps the bytes put on it (the program's own
// format) and records the size of each picture, drawn on a recording
// renderer; `whileDrawing` runs while a picture is drawn, so that a test
// can look at the windows then. A clipboard that cannot be cleared takes
// nothing.

#include <functional>
#include <string>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/context/iclipboard.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {

struct PictureClipboard final : IClipboard {
  bool Clear() override {
    if (canClear) data.clear();
    return canClear;
  }
  bool HasData() override { return !data.empty(); }
  std::string GetData() override { return data; }
  bool SetData(const std::string& bytes) override {
    data = bytes;
    return true;
  }
  bool SetMetafile(const std::function<void(graphics::IRenderer&)>& draw, const geom::Size<int>& size) override {
    RecordingRenderer renderer;
    draw(renderer);
    pictures.push_back(size);
    whileDrawing();
    return true;
  }
  bool canClear = true;
  std::string data;
  std::vector<geom::Size<int>> pictures;
  std::function<void()> whileDrawing = [] {};
};

}  // namespace qv::test
