/*
 * Runs the score page's window: it paints the page, rebuilds the layout when that is out of date,
 * and maps page units to pixels for the zoom and scroll position. Changes to staves or tracks only
 * invalidate the window; the next paint asks NeedsRelayout whether DoPage must rebuild the rulers
 * and display list before anything is shown. While a song run is in flight and the gate is on,
 * painting and WithRenderer do nothing, and the end of the run posts a message that repaints.
 * SetContext has to come before Setup, which uses the pointers it stores.
 */
#include "qvcore/page/pagewindow.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "common/debug.h"
#include "common/fnv1a.h"
#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/property_decoding.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/theme/theme.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/iscroller.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displayable.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/rulerconstructor.h"
#include "qvcore/page/positionstate.h"

namespace qv {

namespace page_window_detail {

// Atomic because a run may end on a thread other than the one that paints.
std::atomic<bool> g_songRunInFlight{false};
// The page window that a run's end repaints; guarded so that a run ending on
// another thread never posts to a window being destroyed.
std::mutex g_liveWindowMutex;
PageWindow* g_liveWindow = nullptr;

double ElapsedMs(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace page_window_detail

// The gate is off only when the value's first character is something other than '0'. Unset, empty,
// "0" and "01" leave it on; "1" turns it off. The null test comes first, so the first character is
// never read through a null pointer.
RunGateSetting ReadRunGateSetting(const char* environmentValue) {
  RunGateSetting setting;
  const bool set = environmentValue != nullptr && environmentValue[0] != '\0';
  setting.gateOn = !(set && environmentValue[0] != '0');
  setting.logLine = fmt::format("run gate: the page window {} a paint while a run is in flight (QV_NO_RUN_GATE={})",
                                setting.gateOn ? "refuses" : "ALLOWS",
                                environmentValue != nullptr ? environmentValue : "(unset)");
  return setting;
}

PageWindow::PageWindow() = default;

PageWindow::~PageWindow() {
  {
    std::lock_guard<std::mutex> lock(page_window_detail::g_liveWindowMutex);
    // Another window's Setup may have replaced the pointer since, and that window must stay
    // registered.
    if (page_window_detail::g_liveWindow == this) page_window_detail::g_liveWindow = nullptr;
  }
  // The handlers capture this window, so they have to be cut off before its members go.
  for (boost::signals2::connection& connection : m_subscriptions) connection.disconnect();
  // Nothing may reach a page window that is gone through the context.
  if (m_context != nullptr && m_context->GetPageWindow() == this) m_context->SetPageWindow(nullptr);
}

// The pointers are stored without ownership and may be null. The context must outlive the window,
// because the destructor still calls through it.
void PageWindow::SetContext(IQVCoreContext* context, INotifier* notifier, PositionState* positionState) {
  m_context = context;
  m_notifier = notifier;
  m_positionState = positionState;
}

WindowParams PageWindow::GetWindowParams() const {
  WindowParams params;
  params.name = "PageWindow";
  params.border = true;
  params.hasHScroll = true;
  params.hasVScroll = true;
  params.doubleClicks = true;
  params.hasBackground = true;
  // Without a context there is no theme to ask for, so a built-in palette stands in and the window
  // can still be created.
  const ThemePalette palette = m_context != nullptr ? GetThemePalette() : MakeBuiltInPalette(false);
  params.backgroundColour = palette.Get(ThemeRole::CanvasSurround).ToColorRef();
  return params;
}

// Run it once for each window: a further call would subscribe every handler a second time.
void PageWindow::Setup() {
  {
    std::lock_guard<std::mutex> lock(page_window_detail::g_liveWindowMutex);
    page_window_detail::g_liveWindow = this;
  }
  if (m_context != nullptr && m_positionState != nullptr) {
    // The same 60 serves as the default for a missing setting and as the value kept when reading
    // the settings throws, so the tracker step is set either way.
    int step = 60;
    try {
      step = m_context->GetConfig()->GetInt("Play.MinDisplayTrackerTickInterval", 60);
    } catch (const std::exception& error) {
      QV_LOG_ERROR("page window: no settings for the tracker step: {}", error.what());
    }
    m_positionState->m_minTrackerStep = step;
  }
  if (m_context != nullptr) m_context->SetCurrentMusicTool(MusicToolType::Pointer);

  if (m_notifier != nullptr) {
    INotifier& bus = *m_notifier;
    auto repaint = [this] { RepaintAll(); };
    m_subscriptions.push_back(bus.SubscribeSignal(SignalType::StavesChanged, repaint));
    m_subscriptions.push_back(bus.SubscribeSignal(SignalType::TracksChanged, repaint));
    m_subscriptions.push_back(
        bus.SubscribeProperty(PropertyId::ContextTicksPerDivision, true, [this](const std::string&) { RepaintAll(); }));
    m_subscriptions.push_back(
        bus.SubscribeProperty(PropertyId::ContextDivisionFactor, true, [this](const std::string&) { RepaintAll(); }));
    m_subscriptions.push_back(bus.SubscribeProperty(PropertyId::CurrentPalette, true, [](const std::string&) {}));
    m_subscriptions.push_back(bus.SubscribeProperty(PropertyId::FileNew, true, [this](const std::string&) {
      if (m_context != nullptr) m_context->SetCurrentMusicTool(MusicToolType::Pointer);
    }));
    m_subscriptions.push_back(bus.SubscribeProperty(PropertyId::PlayTick, false, [this](const std::string& value) {
      // Without "Follow playback" the page stays where the user left it.
      if (m_context != nullptr && !m_context->GetControlFlags().showPlayPosition) return;
      SetPlayTrackerPosBP(DecodeInt(value), true);
    }));
    // Unlike the play ticks above, this does not depend on showPlayPosition: the tracker takes the
    // final tick first and is then hidden.
    m_subscriptions.push_back(bus.SubscribeProperty(PropertyId::PlayFinish, false, [this](const std::string& value) {
      SetPlayTrackerPosBP(DecodeInt(value), true);
      HidePlayTracker();
    }));
    m_subscriptions.push_back(bus.SubscribeAction([this](ActionType type, const IPersistable* object) {
      OnActionForSelection(static_cast<int>(type), object);
    }));
    // The counter covers paints as well as scrolls, so the two can overlap. A paint refused during
    // a run sends neither signal, which keeps the count balanced.
    m_subscriptions.push_back(bus.SubscribeSignal(SignalType::PaintStarting, [this] {
      if (m_positionState != nullptr) ++m_positionState->m_scrollsInProgress;
    }));
    m_subscriptions.push_back(bus.SubscribeSignal(SignalType::PaintFinished, [this] {
      if (m_positionState != nullptr) --m_positionState->m_scrollsInProgress;
    }));
    // Each "start" needs its "finish", or the counter never comes back to zero. Other values are
    // ignored.
    m_subscriptions.push_back(
        bus.SubscribeProperty(PropertyId::PageWindowScroll, false, [this](const std::string& value) {
          if (m_positionState == nullptr) return;
          if (value == "start") {
            HidePlayTracker();
            ++m_positionState->m_scrollsInProgress;
          } else if (value == "finish") {
            --m_positionState->m_scrollsInProgress;
          }
        }));
  }

  if (IScroller* scroller = Scroller()) {
    scroller->SetUnitSize(kPageWidth, kPageHeight);
    scroller->SetRange(kPageWidth, kPageHeight);
    scroller->SetOptions(true);
  }
  // One page unit to a pixel would show the blank top left of the margin:
  // the first view is fitted once the window has its size.
  m_startZoomPending = true;
}

// Receives what SetSongRunInFlight posts. False for any other number tells the caller that the
// message was not handled here.
bool PageWindow::OnUserMessage(unsigned message, std::uint64_t /*wParam*/, std::int64_t /*lParam*/) {
  if (message != kRunEndedMessage) return false;
  RepaintAll();
  return true;
}

// The page handles no command itself but passes each one to the frame window; without a context or
// a frame the command is dropped.
void PageWindow::OnCommand(int commandId) {
  if (m_context == nullptr) return;
  if (IWindow* frame = m_context->GetFrameWindow()) frame->OnCommand(commandId);
}

geom::Size<int> PageWindow::ClientSize() const {
  IWindowPeer* peer = GetPeer();
  // Callers rely on the zero size when there is no peer: GetKeptPicture then offers no picture,
  // and GetPaperOrigin finds no spare room and returns 0.
  if (peer == nullptr) return {0, 0};
  const geom::Rect<int> client = peer->GetClientRect();
  return {client.right - client.left, client.bottom - client.top};
}

IScroller* PageWindow::Scroller() const {
  IWindowPeer* peer = GetPeer();
  return peer != nullptr ? peer->GetScroller() : nullptr;
}

geom::Point<int> PageWindow::ScrollPosition() const {
  IScroller* scroller = Scroller();
  return scroller != nullptr ? geom::Point<int>{scroller->GetXPos(), scroller->GetYPos()} : geom::Point<int>{0, 0};
}

void PageWindow::RepaintAll() {
  if (IWindowPeer* peer = GetPeer()) peer->Invalidate({});
}

std::shared_ptr<IMusicTool> PageWindow::CurrentTool() const {
  return m_context != nullptr ? m_context->GetCurrentMusicTool() : nullptr;
}

// ---------------------------------------------------------------------------
// Painting

void PageWindow::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  PaintPage(renderer, updateRect, ScrollPosition(), true);
}

// Describes a picture of the whole page that can be reused as long as its key stays the same.
// There is none without a context or while the client area is empty.
std::optional<KeptPictureLayout> PageWindow::GetKeptPicture() {
  const geom::Size<int> client = ClientSize();
  if (m_context == nullptr || client.width <= 0 || client.height <= 0) return std::nullopt;
  const double zoom = EffectiveZoom();
  const geom::Point<int> scroll = ScrollPosition();
  KeptPictureLayout layout;
  // Each side must cover the client area, the zoomed page and the far edge of the scrolled view.
  // With a client width of 500, a zoomed page of 800 and a scroll of 400, the width is max(500,
  // 800, 900) = 900.
  layout.size = {std::max({client.width, static_cast<int>(std::ceil(zoom * kPageWidth)), scroll.x + client.width}),
                 std::max({client.height, static_cast<int>(std::ceil(zoom * kPageHeight)), scroll.y + client.height})};
  layout.clientOrigin = scroll;
  // Everything the whole picture shows besides what invalidates itself: the
  // page and its build (one more while a rebuild is due, which the paint
  // makes), the zoom and centring, the colours and the limits shown.
  const ThemePalette palette = GetThemePalette();
  const ControlFlags& flags = m_context->GetControlFlags();
  const geom::Point<int> origin = GetPaperOrigin(m_zoomFactor);
  // Taking the exact bits means that even a tiny zoom change alters the key, with no rounding in
  // between.
  const std::uint64_t zoomBits = std::bit_cast<std::uint64_t>(m_zoomFactor);
  // All parts are 64-bit values, so the hash sees no padding bytes. The two limit flags share one
  // part: 1 for page limits, 2 for margin limits, 3 for both. Anything new that the whole picture
  // shows has to be added here, or an outdated picture would be kept.
  const std::uint64_t parts[] = {static_cast<std::uint64_t>(m_context->GetCurrentPage()),
                                 m_pageBuilds + (NeedsRelayout() ? 1 : 0),
                                 zoomBits,
                                 static_cast<std::uint32_t>(origin.x),
                                 static_cast<std::uint32_t>(origin.y),
                                 palette.dark ? 1u : 0u,
                                 palette.Get(ThemeRole::CanvasSurround).ToColorRef(),
                                 m_context->GetPageColour(),
                                 m_context->GetMarginColour(),
                                 (flags.showPageLimits ? 1u : 0u) | (flags.showMarginLimits ? 2u : 0u)};
  layout.key = Fnv1a64(parts, sizeof(parts));
  return layout;
}

// The area's corner acts as the scroll position, and drawing starts at 0, 0 on the renderer. An
// area from 100, 200 to 500, 600 becomes an update rectangle of 400 by 400 with scroll 100, 200.
// The marks are left out because PaintOver draws them separately, so they can move without a new
// picture.
bool PageWindow::PaintPicture(graphics::IRenderer& renderer, const Rect& area) {
  return PaintPage(renderer, {0, 0, area.right - area.left, area.bottom - area.top}, {area.left, area.top}, false);
}

// Uses the live scroll position, unlike PaintPicture. Ink and mapping are set again here, since
// nothing set by an earlier PaintPage call can be counted on for this renderer.
void PageWindow::PaintOver(graphics::IRenderer& renderer, const Rect& /*updateRect*/) {
  if (SongRunInFlight()) return;
  const ThemePalette palette = m_context != nullptr ? GetThemePalette() : MakeBuiltInPalette(false);
  if (palette.dark) renderer.SetInkColour(palette.Get(ThemeRole::CanvasInk));
  renderer.SetWorldMapping(GetPageMapping());
  PaintMarks(renderer);
}

// The order decides what covers what: the tool's cursor comes last and lies over the tracker and
// the marker.
void PageWindow::PaintMarks(graphics::IRenderer& renderer) {
  DrawPlayTracker(renderer);
  DrawMarker(renderer);
  if (const std::shared_ptr<IMusicTool> tool = CurrentTool()) tool->PaintUserCursor(renderer);
}

// Paints from back to front: surround, margin and paper, limits, tool overlays, display objects,
// then the marks if asked for. A due rebuild runs before the page is filled, because it replaces
// the display list shown later. Returns false, with nothing drawn and no signal sent, while a run
// is in flight.
bool PageWindow::PaintPage(graphics::IRenderer& renderer, const Rect& updateRect, const geom::Point<int>& scroll,
                           bool overMarks) {
  using Clock = std::chrono::steady_clock;
  if (SongRunInFlight()) return false;
  m_selectionBoundsInvalidated.reset();
  // What the user has seen stays as it is when the window is resized.
  m_startZoomPending = false;
  // Display objects set the world themselves (SetWorld): on this renderer it
  // must be the paint's, scrolled where the paint is, until the paint ends.
  struct PaintingScope {
    PageWindow& window;
    std::optional<Painting> saved;
    PaintingScope(PageWindow& w, const Painting& painting) : window(w), saved(w.m_painting) {
      window.m_painting = painting;
    }
    // Restoring the earlier value, and not just clearing it, lets a nested paint hand back to the
    // outer one; being a destructor, it also runs when the paint throws.
    ~PaintingScope() { window.m_painting = saved; }
    PaintingScope(const PaintingScope&) = delete;
    PaintingScope& operator=(const PaintingScope&) = delete;
  } paintingScope(*this, Painting{&renderer, scroll});

  const ThemePalette palette = m_context != nullptr ? GetThemePalette() : MakeBuiltInPalette(false);
  const bool screen = renderer.GetOutputDeviceType() == graphics::OutputDeviceType::Screen;
  // Only the screen gets the dark palette's ink; on other devices the renderer's ink is left
  // alone.
  if (palette.dark && screen) renderer.SetInkColour(palette.Get(ThemeRole::CanvasInk));

  const Clock::time_point started = Clock::now();
  LogGuiResources("Paint", ">>");
  if (m_notifier != nullptr) m_notifier->Notify(SignalType::PaintStarting);

  // The update rectangle is in device pixels, so this fill has to come before the page mapping is
  // set. After that, coordinates are page units.
  renderer.FillRect(updateRect, palette.Get(ThemeRole::CanvasSurround));
  renderer.SetWorldMapping(GetPageMappingAt(scroll));
  DebugScroller(renderer, Scroller(), "after paint setup");

  Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  // Showing the display objects can move the layout's current ruler, so it is remembered here and
  // put back after the show.
  const std::shared_ptr<Ruler> keptRuler = layout != nullptr ? layout->GetCurrentRuler() : nullptr;
  double rebuildMs = 0.0;
  bool rebuilt = false;
  if (NeedsRelayout()) {
    const Clock::time_point start = Clock::now();
    DoPage(renderer);
    rebuildMs = page_window_detail::ElapsedMs(start);
    rebuilt = true;
  }

  if (m_context != nullptr && m_context->GetPageSize() != nullptr) {
    const geom::Size<int> size = m_context->GetPageSize()->GetSize();
    const geom::Rect<int> margins = m_context->GetPageSize()->GetMargins();
    const geom::Rect<int> page{0, 0, size.width, size.height};
    // The paper is the page less its margins: a width of 10000 with margins of 500 left and 400
    // right gives a paper from 500 to 9600.
    const geom::Rect<int> paper{margins.left, margins.top, size.width - margins.right,
                                size.height - margins.bottom};
    // With a dark palette the margin is not filled, so the surround colour shows there.
    if (!palette.dark) renderer.FillRect(page, Colour::FromColorRef(m_context->GetMarginColour()));
    renderer.FillRect(paper, palette.dark ? palette.Get(ThemeRole::CanvasPaper)
                                          : Colour::FromColorRef(m_context->GetPageColour()));
    const ControlFlags& flags = m_context->GetControlFlags();
    if (flags.showPageLimits || flags.showMarginLimits) {
      graphics::Pen grey;
      grey.colour = Colour(0xFF808080u);
      grey.width = 1.0f;
      if (flags.showPageLimits) renderer.Box(page, grey);
      if (flags.showMarginLimits) renderer.Box(paper, grey);
    }
  }

  const double zoom = EffectiveZoom();
  const geom::Point<int> origin = GetPaperOrigin(m_zoomFactor);
  // Reverses the page mapping, so that only objects near the update rectangle need showing. With
  // zoom 0.5, scroll 100 and origin -200, device 300 becomes (300 + 100) / 0.5 - 200 = 600.
  const auto toPage = [zoom](int device, int scrollPos, int originPos) {
    return static_cast<int>((device + scrollPos) / zoom) + originPos;
  };
  const geom::Rect<int> region{toPage(updateRect.left, scroll.x, origin.x), toPage(updateRect.top, scroll.y, origin.y),
                               toPage(updateRect.right, scroll.x, origin.x),
                               toPage(updateRect.bottom, scroll.y, origin.y)};
  QV_LOG_DEBUG("rect {} regionAsQv {} scroller pos {} {}", updateRect, region, scroll.x, scroll.y);

  const std::shared_ptr<IMusicTool> tool = CurrentTool();
  if (screen) {
    // The overlays are filled before the display objects, so the notes stay visible on top. The
    // member keeps what the last screen paint showed; painting on another device leaves it
    // unchanged.
    m_toolOverlays = tool ? tool->GetOverlayRects() : std::vector<ToolOverlayRect>{};
    for (const ToolOverlayRect& overlay : m_toolOverlays) renderer.FillRect(overlay.rect, overlay.colour);
  }

  const Clock::time_point showStart = Clock::now();
  ShowDisplayObjects(renderer, region);
  const double showMs = page_window_detail::ElapsedMs(showStart);

  // After a rebuild the remembered ruler belongs to the layout that DoPage cleared, so it must not
  // be put back.
  if (!rebuilt && layout != nullptr && keptRuler) layout->SetCurrentRuler(keptRuler);

  double overlayMs = 0.0;
  if (screen && overMarks) {
    const Clock::time_point start = Clock::now();
    PaintMarks(renderer);
    overlayMs = page_window_detail::ElapsedMs(start);
  }

  if (m_notifier != nullptr) m_notifier->Notify(SignalType::PaintFinished);
  LogGuiResources("Paint", "<<");
  QV_LOG_DEBUG("paint {} ms (rebuild {} ms, show {} ms, overlay {} ms)", page_window_detail::ElapsedMs(started),
               rebuildMs, showMs, overlayMs);
  if (debug::IsFlagSet("paint")) QV_LOG_TRACE("end");
  return true;
}

// Display list and rulers are cleared before the song is looked at, so a page with no song, page
// size or staves keeps nothing from the previous build. The cursor location is published whenever
// there is a context, even if nothing was laid out.
void PageWindow::DoPage(graphics::IRenderer& renderer) {
  LogGuiResources("DoPage", ">>");
  // GetKeptPicture counts a due rebuild in advance: with 7 builds and one due its key uses 8, and
  // this step then makes the count 8, so the key still fits the picture once the rebuild is done.
  ++m_pageBuilds;
  FlushDisplayList();
  if (m_context == nullptr) {
    LogGuiResources("DoPage", "<<");
    return;
  }
  Layout* layout = m_context->GetLayout();
  if (layout != nullptr) layout->ClearRulers();
  const graphics::OutputDeviceType device = renderer.GetOutputDeviceType();
  const std::shared_ptr<ISong> song = m_context->GetSong();
  IPageSize* pageSize = m_context->GetPageSize();
  if (song && pageSize != nullptr && layout != nullptr) {
    const auto [height, count] = StaveList::GetPageStaveHeight(song->GetStaves(), *pageSize, m_context->GetLineGap(), device);
    (void)height;
    PageDetails* details = m_context->GetPageDetails();
    const int page = m_context->GetCurrentPage();
    if (count > 0 && details != nullptr) {
      // Only the start tick of the page is needed; the rulers are constructed from there.
      const Tick start = details->GetPageTicks(page).first;
      RulerConstructor::ConstructRulers(*m_context, m_notifier, device, page, start, details->MakeTitleMeasure());
      RebuildDisplayListFor(song, device);
    }
  }
  PublishCursorLocation();
  LogGuiResources("DoPage", "<<");
}

// Centres the page on each axis where the window has room to spare. For a client of 1000, a page
// of 1600 and zoom 0.5, the spare room is 200 pixels, half of it is 100, and 100 / 0.5 gives an
// origin of -200 page units. A page that fills the window gets 0, so scrolling starts at its edge.
// The zoom test also prevents a division by zero.
geom::Point<int> PageWindow::GetPaperOrigin(double zoom) const {
  const geom::Size<int> client = ClientSize();
  const auto axis = [zoom](int clientExtent, int pageExtent) {
    const int spare = clientExtent - static_cast<int>(zoom * pageExtent);
    if (spare <= 0 || zoom <= 0.0) return 0;
    return static_cast<int>(-(spare / 2) / zoom);
  };
  return {axis(client.width, kPageWidth), axis(client.height, kPageHeight)};
}

WorldMapping PageWindow::GetPageMapping() const { return GetPageMappingAt(ScrollPosition()); }

// A page point is shifted by the origin, scaled by the zoom and moved back by the scroll. With
// zoom 0.5, origin -200 and scroll 100, page x 600 lands at (600 + 200) * 0.5 - 100 = 300.
// PaintPage's region is the reverse of this, so the two must change together.
WorldMapping PageWindow::GetPageMappingAt(const geom::Point<int>& scroll) const {
  WorldMapping mapping;
  mapping.windowExtX = kPageWidth;
  mapping.windowExtY = kPageHeight;
  mapping.viewportExtX = static_cast<std::int32_t>(m_zoomFactor * kPageWidth);
  mapping.viewportExtY = static_cast<std::int32_t>(m_zoomFactor * kPageHeight);
  const geom::Point<int> origin = GetPaperOrigin(m_zoomFactor);
  mapping.windowOrgX = origin.x;
  mapping.windowOrgY = origin.y;
  mapping.viewportOrgX = -scroll.x;
  mapping.viewportOrgY = -scroll.y;
  mapping.identity = false;
  return mapping;
}

// Works at 50 page units to the millimetre. Without a context the size is A4, 210 by 297 mm.
WorldMapping PageWindow::GetMetafileMapping() const {
  geom::Size<int> page{kPageWidth, kPageHeight};
  if (m_context != nullptr && m_context->GetPageSize() != nullptr) page = m_context->GetPageSize()->GetSize();
  double widthMm = 210.0;
  double heightMm = 297.0;
  if (m_context != nullptr) {
    const ControlFlags& flags = m_context->GetControlFlags();
    // This bit takes the size from the page, rounded to whole millimetres: a width of 10520 gives
    // 210.4, so 210 mm and an extent of 10500. Otherwise the sizes in the control flags are used.
    if ((flags.nMetaFileSizeMethod & 2) != 0) {
      widthMm = std::round(page.width / 50.0);
      heightMm = std::round(page.height / 50.0);
    } else {
      widthMm = flags.nMetaFilePageSizeXMM;
      heightMm = flags.nMetaFilePageSizeYMM;
    }
  }
  WorldMapping mapping;
  mapping.windowExtX = static_cast<std::int32_t>(std::round(widthMm * 50.0));
  mapping.windowExtY = static_cast<std::int32_t>(std::round(heightMm * 50.0));
  return mapping;
}

// Chooses the mapping by output device. Printer and metafile get the whole page with no zoom or
// scroll; any other device gets the window's zoomed and scrolled view, and the scroll ranges are
// brought up to date with it.
void PageWindow::SetWorld(graphics::IRenderer& renderer) {
  LogGuiResources("SetWorld", ">>");
  const graphics::OutputDeviceType device = renderer.GetOutputDeviceType();
  if (device == graphics::OutputDeviceType::Printer) {
    geom::Size<int> page{kPageWidth, kPageHeight};
    if (m_context != nullptr && m_context->GetPageSize() != nullptr) page = m_context->GetPageSize()->GetSize();
    const geom::Size<int> dpi = renderer.GetDpi();
    WorldMapping mapping;
    mapping.windowExtX = page.width;
    mapping.windowExtY = page.height;
    // 50 units to the millimetre make 1270 to the inch. A page 10500 wide at 600 dpi becomes 10500
    // * 600 / 1270, rounded to 4961 pixels.
    mapping.viewportExtX = static_cast<std::int32_t>(std::round(page.width * static_cast<double>(dpi.width) / 1270.0));
    mapping.viewportExtY =
        static_cast<std::int32_t>(std::round(page.height * static_cast<double>(dpi.height) / 1270.0));
    // A width of 0, as when the renderer reports no dpi, would squeeze the page to nothing, so
    // fixed extents replace both sides.
    if (mapping.viewportExtX == 0) {
      mapping.viewportExtX = 10000;
      mapping.viewportExtY = 10000;
    }
    renderer.SetWorldMapping(mapping);
    return;
  }
  if (device == graphics::OutputDeviceType::Metafile) {
    renderer.SetWorldMapping(GetMetafileMapping());
    return;
  }
  // Updating the scroll ranges can lead back here; the inner call returns at once and leaves the
  // outer one to finish.
  if (m_inSetWorld) return;
  m_inSetWorld = true;
  try {
    // During PaintPicture the scroll is the corner of the painted area and not the scroller's
    // position, so a display object that calls this while painting must get the paint's own value.
    const bool painting = m_painting && m_painting->renderer == &renderer;
    renderer.SetWorldMapping(GetPageMappingAt(painting ? m_painting->scroll : ScrollPosition()));
    UpdateScrollRanges();
  } catch (...) {
    // If the flag stayed set after an exception, every later screen call would return without
    // setting a mapping.
    m_inSetWorld = false;
    throw;
  }
  m_inSetWorld = false;
}

// Runs the callback with the page mapping already set. It is skipped during a run or without a
// peer, so callers must start with a usable result. They also read that result as soon as this
// returns, which relies on DrawNow calling back before it returns.
void PageWindow::WithRenderer(const std::function<void(graphics::IRenderer&)>& draw) {
  if (SongRunInFlight()) return;
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) return;
  peer->DrawNow([this, &draw](graphics::IRenderer& renderer) {
    SetWorld(renderer);
    draw(renderer);
  });
}

bool PageWindow::SongRunInFlight() {
  // Evaluated at the first call only: the environment is read and the log line written once, and a
  // later change to the variable has no effect.
  static const bool gateOn = [] {
    const RunGateSetting setting = ReadRunGateSetting(std::getenv("QV_NO_RUN_GATE"));
    QV_LOG_INFO("{}", setting.logLine);
    return setting.gateOn;
  }();
  return gateOn && page_window_detail::g_songRunInFlight.load();
}

void PageWindow::SetSongRunInFlight(bool inFlight) {
  // The exchange reveals the old state, so only a change from running to ended goes on to post; a
  // start or a repeated end does not. The flag is already down by then, so the paint that follows
  // is not refused.
  const bool was = page_window_detail::g_songRunInFlight.exchange(inFlight);
  if (!was || inFlight) return;
  // What the paints refused during the run must be painted now, from the
  // changed song: post, since the run may end on its own thread.
  std::lock_guard<std::mutex> lock(page_window_detail::g_liveWindowMutex);
  PageWindow* window = page_window_detail::g_liveWindow;
  if (window != nullptr && window->GetPeer() != nullptr) window->GetPeer()->PostMessage(kRunEndedMessage, 0, 0);
}

// Scales the glyph's measured size by the symbol's percentages: a glyph 40 wide at 50 percent
// gives 20. The font is four line gaps high, so a gap of 100 means size 400. The result stays 0, 0
// when no renderer can be had.
geom::Size<int> PageWindow::CalculateOffset(std::int32_t symbol) {
  geom::Size<int> size{0, 0};
  if (m_context == nullptr) return size;
  WithRenderer([this, symbol, &size](graphics::IRenderer& renderer) {
    const ControlFlags& flags = m_context->GetControlFlags();
    graphics::FontSpec music;
    music.face = flags.musicFontName;
    music.size = static_cast<float>(4.0 * m_context->GetLineGap());
    graphics::FontSpec fallback;
    fallback.face = flags.symbolFontName;
    fallback.size = music.size;
    const geom::Size<int> glyph = renderer.MeasureGlyph(symbol, music, fallback);
    const auto [percentX, percentY] = FontSymbolMap::GetOffset(symbol);
    size = {static_cast<int>(std::lround(glyph.width * percentX / 100.0)),
            static_cast<int>(std::lround(glyph.height * percentY / 100.0))};
  });
  return size;
}

// Gives the page point back unconverted during a run or without a peer, so the result is not proof
// that a conversion took place.
geom::Point<int> PageWindow::LogicalToDevice(const geom::Point<int>& pagePoint) {
  if (SongRunInFlight()) return pagePoint;
  geom::Point<int> device = pagePoint;
  WithRenderer([&](graphics::IRenderer& renderer) { device = renderer.LogicalToDevice(pagePoint); });
  return device;
}

// Converts all points within one DrawNow call instead of opening a renderer for each.
std::vector<geom::Point<int>> PageWindow::LogicalToDeviceMany(const std::vector<geom::Point<int>>& pagePoints) {
  if (SongRunInFlight()) return pagePoints;
  std::vector<geom::Point<int>> device = pagePoints;
  WithRenderer([&](graphics::IRenderer& renderer) {
    for (geom::Point<int>& point : device) point = renderer.LogicalToDevice(point);
  });
  return device;
}

// Tells whether the visible state changed. Two valid rectangles are compared by value; otherwise
// only a change of validity counts. Going from invalid to invalid with another rectangle stores it
// but returns false.
bool PageWindow::SetSelectionBounds(const geom::Rect<int>& bounds, bool valid) {
  const bool changed = (valid && m_selectionBoundsValid) ? bounds != m_selectionBounds
                                                         : valid != m_selectionBoundsValid;
  m_selectionBounds = bounds;
  m_selectionBoundsValid = valid;
  return changed;
}

// Without a position state the message still goes out, with page and drum mode filled in and the
// other fields as CursorLocation starts them. A cursor whose stave is gone sends an empty name.
void PageWindow::PublishCursorLocation() {
  if (m_notifier == nullptr || m_context == nullptr) return;
  CursorLocation location;
  location.page = m_context->GetCurrentPage();
  location.drumMode = m_context->GetControlFlags().drumMode;
  if (m_positionState != nullptr) {
    const ScorePos& cursor = m_positionState->m_cursor;
    location.tick = static_cast<int>(cursor.GetTick());
    const std::shared_ptr<Stave> stave = cursor.GetStave();
    location.staveName = stave ? stave->GetStaveName() : std::string();
    location.displayPitch = cursor.GetPitch();
  }
  location.secondFlag = false;
  m_notifier->Notify(MessageType::Cursor, location);
}

// Uses the same title measure that DoPage passes to the ruler construction, so both get their text
// sizes from one source.
geom::Size<int> PageWindow::MeasureTextWithFont(const FontDescription& font, const std::string& text) const {
  if (m_context == nullptr || m_context->GetPageDetails() == nullptr) return {0, 0};
  return m_context->GetPageDetails()->MakeTitleMeasure()(font, text);
}

}  // namespace qv
