#pragma once

// The palettes' world: the panes' context and fake window system, a frame
// that keeps the current palette as the program's does (publishing its
// name), a work window that makes every palette by name, and a note tool
// that records what the palettes prepare.

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/context/current_tool_properties.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcore/palettes/palettecomponent.h"
#include "qvcore/panes/iconbutton.h"
#include "qvcore/panes/workwindow.h"
#include "qvcore/tools/imusictool.h"
#include "tests/qvcore/panes/pane_fixture.h"

namespace qv::test {

class PaletteHostWindow final : public IWindow, public IPaletteHost {
 public:
  explicit PaletteHostWindow(INotifier* notifier) : m_notifier(notifier) {}
  IPalette* GetCurrentPalette() const override { return m_current; }
  void SetCurrentPalette(IPalette* palette) override {
    if (palette == m_current) {
      return;
    }
    m_current = palette;
    m_notifier->Notify(PropertyId::CurrentPalette, palette != nullptr ? palette->GetName() : std::string());
  }
  void Paint(graphics::IRenderer&, const Rect&) override {}

 private:
  INotifier* m_notifier;
  IPalette* m_current = nullptr;
};

class PreparedObjectTool final : public IMusicTool {
 public:
  explicit PreparedObjectTool(MusicToolType type) : m_type(type) {}
  MusicToolType GetToolType() const override { return m_type; }
  void PrepareNewObject(std::shared_ptr<IMusicObjectBase> object) override { prepared.push_back(std::move(object)); }
  std::vector<std::shared_ptr<IMusicObjectBase>> prepared;

 private:
  MusicToolType m_type;
};

class PaletteFixture : public PaneFixture {
 protected:
  // With `listBoxes` the list palettes get fake list boxes.
  explicit PaletteFixture(bool listBoxes = false) {
    factory.makeListBoxes = listBoxes;
    context.crotchetDuration = 480;
    factory.CreateTopLevelWindow(*host, {0, 0, 800, 600});
    context.frameWindow = host;
    context.musicToolSource = [this](MusicToolType type) -> std::shared_ptr<IMusicTool> {
      return type == MusicToolType::Note ? noteTool : std::make_shared<PreparedObjectTool>(type);
    };
    // Published tool names reach the palettes as the frame's tool bar
    // would pass them on.
    work->MakePalettes();
    work->SetContext(&context, &env.notifier);
    factory.CreateChildWindow(*work, *host, {0, 60, 800, 560});
  }

  template <typename Palette>
  Palette& Get(PaletteKind kind) {
    return dynamic_cast<Palette&>(*work->GetPalette(kind));
  }
  PaletteComponent& Component(PaletteKind kind) { return dynamic_cast<PaletteComponent&>(*work->GetPalette(kind)); }

  // A click on the palette's button, as the user makes it.
  void Click(PaletteKind kind, int commandId) {
    IWindow* button = ButtonWindow(kind, commandId);
    ASSERT_NE(button, nullptr) << commandId;
    button->MouseUp({2, 2}, MouseModifier::None);
  }
  IWindow* ButtonWindow(PaletteKind kind, int commandId) {
    FakeWindowPeer& palette = PeerOf(Component(kind));
    for (const auto& peer : factory.peers) {
      if (peer->parent == &palette && peer->window != nullptr && peer->window->GetCommandId() == commandId) {
        return peer->window.get();
      }
    }
    return nullptr;
  }
  int StateOf(PaletteKind kind, int commandId) {
    return dynamic_cast<IconButton&>(*ButtonWindow(kind, commandId)).GetState();
  }
  // The ids of the buttons that are not up, with their states.
  std::vector<std::pair<int, int>> Latched(PaletteKind kind) {
    std::vector<std::pair<int, int>> latched;
    FakeWindowPeer& palette = PeerOf(Component(kind));
    for (const auto& peer : factory.peers) {
      if (peer->parent == &palette && peer->window != nullptr) {
        const int state = dynamic_cast<IconButton&>(*peer->window).GetState();
        if (state != 0) {
          latched.emplace_back(peer->window->GetCommandId(), state);
        }
      }
    }
    return latched;
  }
  std::shared_ptr<IMusicObjectBase> LastPrepared() {
    return noteTool->prepared.empty() ? nullptr : noteTool->prepared.back();
  }
  CurrentToolProperties& Properties() { return context.GetCurrentToolProperties(); }
  IPalette* Current() { return host->GetCurrentPalette(); }

  std::shared_ptr<PreparedObjectTool> noteTool = std::make_shared<PreparedObjectTool>(MusicToolType::Note);
  PaletteHostWindow* host = new PaletteHostWindow(&env.notifier);  // owned by its peer
  WorkWindow* work = new WorkWindow(30);                           // owned by its peer
};

}  // namespace qv::test
