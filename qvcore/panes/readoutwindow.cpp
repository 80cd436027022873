/*
 * Turns a tick into position text and draws it. Playback ticks go to the play window first, which
 * calls ShowTick back if the play bar accepts them; Refresh brings in the play-from marker
 * instead. Both ways meet in ShowTick, which stores the text and asks for a repaint, so Paint
 * needs no song and just draws what is stored.
 */
#include "qvcore/panes/readoutwindow.h"

#include <algorithm>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/property_decoding.h"
#include "qvcleancore/theme/theme.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/panes/playwindow.h"

namespace qv {

namespace readout_window {

// Serves as the font size and also as the text height when Paint centres the line.
constexpr int kTextSize = 14;
constexpr int kTextLeft = 2;

graphics::FontSpec ReadoutFont() {
  graphics::FontSpec font;
  font.face = "Arial";
  font.size = static_cast<float>(kTextSize);
  return font;
}

}  // namespace readout_window

QVReadoutWindow::QVReadoutWindow(PlayWindow& playWindow) : m_playWindow(playWindow) {}

QVReadoutWindow::~QVReadoutWindow() = default;

// Has to come before Setup, which subscribes once with the notifier it finds.
void QVReadoutWindow::SetContext(IQVCoreContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
}

WindowParams QVReadoutWindow::GetWindowParams() const {
  WindowParams params;
  params.name = "Readout";
  // An expose repaints it from the copy: a screen-renderer paint costs
  // milliseconds even when nothing in it changed.
  params.keepLastPaint = true;
  return params;
}

void QVReadoutWindow::Setup() {
  if (m_notifier == nullptr) {
    return;
  }
  // Through the play window, which asks the play bar first: while the user
  // holds the bar, playback moves neither of them.
  m_subscriptions.emplace_back(m_notifier->SubscribeProperty(
      PropertyId::PlayTick, false,
      [this](const std::string& payload) { m_playWindow.OnPlayTick(DecodeTick(payload), true); }));
}

// Without markers it passes 0, the song's start.
void QVReadoutWindow::Refresh() {
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  const PlayMarkerSet* markers = song != nullptr ? song->GetPlayMarkers() : nullptr;
  ShowTick(markers != nullptr ? markers->GetPlayFrom() : 0);
}

void QVReadoutWindow::ShowTick(Tick tick) {
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  // Without a song the last text stays and no repaint is asked for.
  if (song == nullptr) {
    return;
  }
  const ControlFlags& flags = m_context->GetControlFlags();
  // The clamp makes a tick of -1 read the same as 0.
  m_text = TickToBarPosition(song->GetGlobalsList(), std::max<Tick>(0, tick),
                             static_cast<int>(song->GetCrotchetDuration()), flags.defaultNumerator,
                             flags.defaultDenominator, 1)
               .ToString();
  // The text is already stored, so a window without a peer still answers GetText correctly.
  if (GetPeer() != nullptr) {
    GetPeer()->Invalidate({});
  }
}

void QVReadoutWindow::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  using namespace readout_window;
  const Rect client = GetPeer() != nullptr ? GetPeer()->GetClientRect() : updateRect;
  const ThemePalette palette = m_context != nullptr ? m_context->GetThemeColours() : GetThemePalette();
  renderer.FillRect(client, palette.Get(ThemeRole::SurfaceSunken));
  // A client height of 28 gives (28 - 14) / 2 = 7 pixels above the text; a height of 10 gives -2,
  // which the next line raises to 0 so that the text starts at the top edge.
  const int half = (client.bottom - client.top - kTextSize) / 2;
  const int y = client.top + std::max(0, half);
  renderer.DrawText(m_text, {client.left + kTextLeft, y}, ReadoutFont(), palette.Get(ThemeRole::Text),
                    graphics::TextAlign::TopLeft);
}

std::unique_ptr<IReadoutWindow> MakeReadoutWindow(PlayWindow& playWindow) {
  return std::make_unique<QVReadoutWindow>(playWindow);
}

}  // namespace qv
