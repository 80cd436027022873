#pragma once

// The tool bar along the top of the frame window: twenty image buttons in
// four groups (file commands, music tools, zoom, ruler and spacing). A tool
// button makes its tool current (a second click on the beam, tie, slur or
// tuplet button switches to the inverted variant); every other button posts
// its command to the frame window. The pressed button follows
// "Context.MusicTool", whatever changed the tool.

#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcleancore/context/music_tool_type.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcore/panes/panebuttons.h"

namespace qv {

class IQVCoreContext;
class INotifier;
class IconButton;

struct IconEntry {
  IconButton* button = nullptr;  // owned by the tool bar, which draws it
  int controlId = 0;
  // Left edge in button widths; x = position x 36, truncated.
  double position = 0.0;
  int top = 0;
  int upImage = 0;
  int downImage = 0;
  int altImage = 0;
  MusicToolType tool = MusicToolType::Invalid;
  MusicToolType invertedTool = MusicToolType::Invalid;
  int command = 0;
  int toolTip = 0;
};

class IconWindow final : public IWindow {
 public:
  static constexpr int kButtonWidth = 36;
  static constexpr int kButtonHeight = 26;

  IconWindow();
  ~IconWindow() override;

  // Before the native window is made.
  void SetContext(IQVCoreContext* context, INotifier* notifier);

  void OnButton(int controlId);
  void OnToolChanged(const std::string& toolName);
  // Every button up.
  void ResetButtons();

  const std::vector<IconEntry>& GetEntries() const { return m_buttons; }

  // IWindow
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  // A release over a button is its click.
  void MouseUp(const Point& point, MouseModifier modifier) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

 private:
  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  std::vector<boost::signals2::scoped_connection> m_connections;
  std::vector<IconEntry> m_buttons;
  PaneButtons m_drawn{*this};
  int m_previousRight = 0;
};

}  // namespace qv
