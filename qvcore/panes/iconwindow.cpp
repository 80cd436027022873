/*
 * Builds the tool bar from one table and turns clicks into tool changes or commands. Setup makes
 * one button for each entry and stores its address in the entry, so the entries link control ids,
 * tools and buttons from then on. A release passes through m_drawn to OnButton, which sets the
 * context's current tool or posts a command, but never changes a button's look. That happens in
 * OnToolChanged, when the notifier publishes the new tool. SetContext has to run before Setup,
 * which is where the subscription is made.
 */
#include "qvcore/panes/iconwindow.h"

#include <algorithm>

#include "qvcleancore/context/current_tool_properties.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/panes/iconbutton.h"
#include "qvcore/tools/imusictool.h"

namespace qv {

namespace icon_window {

using T = MusicToolType;

// Left to right; the groups are 5 pixels apart.
const std::vector<IconEntry>& Table() {
  // Values follow the field order of IconEntry. An entry has either a tool or a command: OnButton
  // returns from its tool branch before it reads the command, so tool entries leave that at 0.
  // Positions count in button widths, so 5.0 / 36 stands for a gap of 5 pixels.
  static const std::vector<IconEntry> table{
      {nullptr, 4083, 0.0, 0, 132, 0, 0, T::Invalid, T::Invalid, 24331, 42},
      {nullptr, 4011, 1.0, 0, 2088, 0, 0, T::Invalid, T::Invalid, 24332, 43},
      {nullptr, 4012, 2.0, 0, 2240, 0, 0, T::Invalid, T::Invalid, 24333, 44},
      {nullptr, 4013, 3.0, 0, 2190, 0, 0, T::Invalid, T::Invalid, 24337, 45},
      {nullptr, 2001, 4.0 + 5.0 / 36, 0, 2187, 2188, 0, T::Pointer, T::Invalid, 0, 46},
      {nullptr, 2002, 5.0 + 5.0 / 36, 0, 2129, 2130, 0, T::Note, T::Invalid, 0, 47},
      {nullptr, 2015, 6.0 + 5.0 / 36, 0, 2017, 2018, 5015, T::Beam, T::InvertedBeam, 0, 48},
      {nullptr, 2014, 7.0 + 5.0 / 36, 0, 2259, 2260, 5012, T::Tie, T::InvertedTie, 0, 49},
      {nullptr, 2018, 8.0 + 5.0 / 36, 0, 2243, 2244, 5013, T::Slur, T::InvertedSlur, 0, 50},
      {nullptr, 2012, 9.0 + 5.0 / 36, 0, 2269, 2270, 5014, T::Tuplet, T::InvertedTuplet, 0, 51},
      {nullptr, 2019, 10.0 + 5.0 / 36, 0, 2091, 2092, 0, T::Lyric, T::Invalid, 0, 52},
      {nullptr, 2013, 11.0 + 5.0 / 36, 0, 2257, 2258, 0, T::Text, T::Invalid, 0, 53},
      {nullptr, 2006, 12.0 + 10.0 / 36, 0, 2289, 0, 0, T::Invalid, T::Invalid, 512, 54},
      {nullptr, 2007, 13.0 + 10.0 / 36, 0, 2291, 0, 0, T::Invalid, T::Invalid, 513, 55},
      {nullptr, 2021, 14.0 + 10.0 / 36, 0, 2293, 0, 0, T::Invalid, T::Invalid, 514, 56},
      {nullptr, 2020, 15.0 + 10.0 / 36, 0, 2292, 0, 0, T::Invalid, T::Invalid, 515, 57},
      {nullptr, 2008, 16.0 + 15.0 / 36, 0, 2024, 0, 0, T::Invalid, T::Invalid, 545, 58},
      {nullptr, 2009, 17.0 + 15.0 / 36, 0, 2022, 0, 0, T::Invalid, T::Invalid, 546, 59},
      {nullptr, 2010, 18.0 + 15.0 / 36, 0, 2262, 0, 0, T::Invalid, T::Invalid, 547, 60},
      {nullptr, 2011, 19.0 + 15.0 / 36, 0, 2090, 0, 0, T::Invalid, T::Invalid, 548, 61},
  };
  return table;
}

}  // namespace icon_window

// Each window works on its own copy, because Setup writes button pointers into the entries while
// the shared table stays constant.
IconWindow::IconWindow() : m_buttons(icon_window::Table()) {}

IconWindow::~IconWindow() = default;

void IconWindow::SetContext(IQVCoreContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
}

WindowParams IconWindow::GetWindowParams() const {
  WindowParams params;
  params.name = "IconWindow";
  // A fill and the buttons' bitmaps: no need of the screen renderer.
  params.plainPainting = true;
  // Its buttons change only when a tool or a state does: a repaint of the
  // bar, after a window over it went away, copies the last paint.
  params.keepLastPaint = true;
  return params;
}

// Meant to run once: a second call would add another set of buttons and another subscription.
void IconWindow::Setup() {
  for (IconEntry& entry : m_buttons) {
    // The entry at 3.0 gets x = 3.0 x 36 = 108, so its button covers 108 to 144.
    const int x = static_cast<int>(entry.position * kButtonWidth);
    IconButton& button = m_drawn.Add(std::make_unique<IconButton>(entry.controlId, entry.upImage, entry.downImage,
                                                                  entry.altImage, [this](int id) { OnButton(id); }),
                                     {x, entry.top, x + kButtonWidth, entry.top + kButtonHeight});
    button.SetToolTip(entry.toolTip);
    // The address stays good while later buttons are added, since m_drawn holds each button
    // through a unique_ptr and only the pointers move.
    entry.button = &button;
  }
  // Without a notifier the buttons still report clicks, but none is shown pressed. The scoped
  // connection ends the subscription when the window goes.
  if (m_notifier != nullptr) {
    m_connections.emplace_back(m_notifier->SubscribeProperty(
        PropertyId::ContextMusicTool, false, [this](const std::string& name) { OnToolChanged(name); }));
  }
}

void IconWindow::OnSize(const Size& /*clientSize*/) {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  const Rect client = peer->GetClientRect();
  // Only the strip gained by growing is repainted, from 5 pixels inside the old edge. From 800 to
  // 1000 wide that is 795 to 1000; from 1000 to 800, left is 995 and nothing is invalidated. The
  // first call starts at 0 and covers the full width.
  const int left = std::max(0, m_previousRight - 5);
  m_previousRight = client.right;
  if (left < client.right) {
    peer->Invalidate({left, client.top, client.right, client.bottom});
  }
}

void IconWindow::MouseUp(const Point& point, MouseModifier modifier) { m_drawn.MouseUp(point, modifier); }

void IconWindow::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  const ThemePalette palette = m_context != nullptr ? m_context->GetThemeColours() : MakeBuiltInPalette(false);
  // The fill comes first or it would cover the buttons. It takes the whole client area, as m_drawn
  // then draws every button whatever the update rectangle is.
  renderer.FillRect(GetPeer() != nullptr ? GetPeer()->GetClientRect() : updateRect,
                    palette.Get(ThemeRole::SurfaceRaised));
  m_drawn.Paint(renderer);
}

void IconWindow::OnButton(int controlId) {
  const auto entry = std::find_if(m_buttons.begin(), m_buttons.end(),
                                  [controlId](const IconEntry& e) { return e.controlId == controlId; });
  if (entry == m_buttons.end() || m_context == nullptr) {
    return;
  }
  if (entry->tool != MusicToolType::Invalid) {
    if (entry->invertedTool == MusicToolType::Invalid) {
      m_context->SetCurrentMusicTool(entry->tool);
      return;
    }
    // No current tool counts as Invalid, which matches neither variant and so leads to the last
    // branch.
    const auto current = m_context->GetCurrentMusicTool();
    const MusicToolType type = current != nullptr ? current->GetToolType() : MusicToolType::Invalid;
    if (type == entry->tool) {
      m_context->SetCurrentMusicTool(entry->invertedTool);
    } else if (type == entry->invertedTool) {
      m_context->SetCurrentMusicTool(entry->tool);
    } else {
      // Coming from a different tool, the click does not toggle: the current tool properties
      // decide what is set for the entry's plain type.
      m_context->SetCurrentMusicTool(m_context->GetCurrentToolProperties().GetValueForType(entry->tool));
    }
    return;
  }
  IWindow* frame = m_context->GetFrameWindow();
  if (frame != nullptr && frame->GetPeer() != nullptr) {
    frame->GetPeer()->PostCommand(entry->command);
  }
}

void IconWindow::OnToolChanged(const std::string& toolName) {
  const MusicToolType type = MusicToolTypeFromName(toolName);
  if (type == MusicToolType::Invalid) {
    return;
  }
  // Both variants belong to one button, so Tie and InvertedTie find the same entry.
  const auto entry = std::find_if(m_buttons.begin(), m_buttons.end(), [type](const IconEntry& e) {
    return e.tool == type || e.invertedTool == type;
  });
  if (entry == m_buttons.end()) {
    return;
  }
  // InvertedTie has the alternate image 5012 and gives state 2, while Tie gives 1. An inverted
  // tool without an alternate image would show as plain down.
  const int state = entry->invertedTool == type && entry->altImage != 0 ? 2 : 1;
  // Releases the button pressed before; done after SetState, it would release the new one too.
  ResetButtons();
  if (entry->button != nullptr) {
    entry->button->SetState(state);
  }
}

void IconWindow::ResetButtons() {
  for (const IconEntry& entry : m_buttons) {
    // The pointers are null until Setup has run.
    if (entry.button != nullptr) {
      entry.button->SetState(0);
    }
  }
}

}  // namespace qv
