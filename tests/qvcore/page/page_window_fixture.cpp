#include "tests/qvcore/page/page_window_fixture.h"

#include <fmt/format.h>

namespace qv::test {

bool RecordingTool::Record(const char* name, const Point& p, MouseModifier m) {
  calls.push_back(fmt::format("{} {},{} {}", name, p.x, p.y, static_cast<int>(m)));
  return true;
}

bool RecordingTool::LButtonDown(graphics::IRenderer&, const Point& p, MouseModifier m) {
  return Record("LButtonDown", p, m);
}
bool RecordingTool::LButtonUp(graphics::IRenderer&, const Point& p, MouseModifier m) {
  return Record("LButtonUp", p, m);
}
bool RecordingTool::LButtonDblClk(graphics::IRenderer&, const Point& p, MouseModifier m) {
  return Record("LButtonDblClk", p, m);
}
bool RecordingTool::RButtonDown(graphics::IRenderer&, const Point& p, MouseModifier m) {
  return Record("RButtonDown", p, m);
}
bool RecordingTool::RButtonDblClk(graphics::IRenderer&, const Point& p, MouseModifier m) {
  return Record("RButtonDblClk", p, m);
}
bool RecordingTool::MouseMove(graphics::IRenderer&, const Point& p, MouseModifier m) {
  return Record("MouseMove", p, m);
}
void RecordingTool::PaintUserCursor(graphics::IRenderer&) { calls.push_back("PaintUserCursor"); }

PageWindowFixture::PageWindowFixture() {
  context.windowFactory = &factory;
  context.marginColour = 0x00C0C0C0;
  context.pageColour = 0x00FFFFFF;
  context.highlightColour = 0x000000FF;
  context.musicToolSource = [this](MusicToolType type) -> std::shared_ptr<IMusicTool> { return Tool(type); };
}

PageWindowFixture::~PageWindowFixture() = default;

PageWindow& PageWindowFixture::Make(int width, int height) {
  auto made = std::make_unique<PageWindow>();
  made->SetContext(&context, &env.notifier, &state);
  window = made.get();
  factory.CreateTopLevelWindow(*made.release(), {0, 0, width, height});
  peer = factory.PeerOf(*window);
  peer->drawNowRenderer = &immediate;
  context.SetPageWindow(window);
  return *window;
}

void PageWindowFixture::Resize(int width, int height) {
  peer->windowRect = {0, 0, width, height};
  window->OnSize({width, height});
}

std::shared_ptr<RecordingTool> PageWindowFixture::Tool(MusicToolType type) {
  for (const auto& tool : tools) {
    if (tool->GetToolType() == type) return tool;
  }
  return tools.emplace_back(std::make_shared<RecordingTool>(type));
}

}  // namespace qv::test
