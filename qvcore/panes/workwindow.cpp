#include "qvcore/panes/workwindow.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/graphics/world_mapping.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/palettes/palette_factory.h"
#include "qvcore/panes/ipalette.h"

namespace qv {

namespace work_window {

using K = PaletteKind;

constexpr std::array<K, kPaletteKindCount> kRepaintOrder{K::KeySig,   K::Clef,     K::Note,  K::MidiEvent, K::TimeSig,
                                                         K::Stave,    K::Symbol,   K::GuitarTab, K::Ornament, K::Rest,
                                                         K::Dynamic,  K::Region,   K::Player, K::Track};
constexpr std::array<K, kPaletteKindCount> kSaveOrder{K::KeySig,  K::Clef,    K::TimeSig, K::Note,   K::MidiEvent,
                                                      K::Ornament, K::Rest,   K::Dynamic, K::Region, K::Player,
                                                      K::Stave,   K::Symbol,  K::GuitarTab, K::Track};
constexpr std::array<K, 4> kCascadeA{K::GuitarTab, K::Symbol, K::Stave, K::Track};
constexpr std::array<K, 10> kCascadeB{K::Ornament, K::Dynamic, K::Note,      K::KeySig, K::Clef,
                                      K::Region,   K::MidiEvent, K::Rest,    K::TimeSig, K::Player};

constexpr geom::Rect<int> kPageWindowRect{0, 30, 470, 130};
// The caption height of Windows' default metrics.
constexpr int kDefaultCaptionHeight = 23;
// No screen is wider or taller: a saved size beyond it was not a palette's.
constexpr std::int64_t kLargestPaletteSide = 1 << 15;

std::function<int()>& CaptionHeightSource() {
  static std::function<int()> source;
  return source;
}

int CaptionHeight() {
  const auto& source = CaptionHeightSource();
  return source ? source() : kDefaultCaptionHeight;
}

// Where the cascade of all palettes puts this one: the place a palette
// without a saved layout takes, so that such palettes do not cover each
// other.
geom::Point<int> CascadePlace(PaletteKind kind) {
  const int step = CaptionHeight();
  for (std::size_t i = 0; i < kCascadeA.size(); ++i) {
    if (kCascadeA[i] == kind) {
      return {50 + static_cast<int>(i) * step, static_cast<int>(i) * step};
    }
  }
  for (std::size_t i = 0; i < kCascadeB.size(); ++i) {
    if (kCascadeB[i] == kind) {
      return {static_cast<int>(i) * step, static_cast<int>(i) * step};
    }
  }
  return {0, 0};
}

// The room kept between the page and a palette, and between palettes.
constexpr int kPaletteGap = 4;

bool Overlaps(const geom::Rect<int>& a, const geom::Rect<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The first place of a width x height rectangle within `area` that none of
// `taken` covers. It looks down one column after another: beside the
// paper's printed area (`printed`, its left and right in `area`'s
// coordinates) on its right, then on its left, and only then over it, from
// its right edge on. Nothing when there is no such place.
std::optional<geom::Point<int>> FreePlace(const geom::Rect<int>& area, int width, int height,
                                          std::pair<int, int> printed, const std::vector<geom::Rect<int>>& taken) {
  if (width <= 0 || height <= 0 || width > area.right - area.left || height > area.bottom - area.top) {
    return std::nullopt;
  }
  const auto freeInColumn = [&](int x) -> std::optional<geom::Point<int>> {
    for (int y = area.top; y + height <= area.bottom;) {
      const geom::Rect<int> here{x, y, x + width, y + height};
      const auto covering = std::find_if(taken.begin(), taken.end(),
                                         [&here](const geom::Rect<int>& other) { return Overlaps(here, other); });
      if (covering == taken.end()) {
        return geom::Point<int>{x, y};
      }
      y = std::max(y + 1, covering->bottom);
    }
    return std::nullopt;
  };
  const auto [printedLeft, printedRight] = printed;
  for (int x = printedRight + kPaletteGap; x + width <= area.right; x += kPaletteGap) {
    if (const auto place = freeInColumn(x)) return place;
  }
  for (int x = area.left; x + width + kPaletteGap <= printedLeft; x += kPaletteGap) {
    if (const auto place = freeInColumn(x)) return place;
  }
  for (int x = std::min(printedRight, area.right) - width; x >= area.left; x -= kPaletteGap) {
    if (const auto place = freeInColumn(x)) return place;
  }
  return std::nullopt;
}

}  // namespace work_window

std::string PaletteSettingsName(PaletteKind kind) {
  static constexpr std::array<const char*, kPaletteKindCount> kNames{
      "KeySignaturePalette", "ClefPalette",   "NotePalette",    "MidiEventPalette", "TimeSignaturePalette",
      "StavePalette",        "OrnamentPalette", "RestPalette",  "DynamicPalette",   "RegionPalette",
      "TrackPalette",        "SymbolPalette", "GuitarTabPalette", "PlayerPalette"};
  const auto index = static_cast<std::size_t>(kind);
  return index < kNames.size() ? kNames[index] : std::string();
}

WorkWindow::WorkWindow(int offset) : m_defaultRect{0, offset + 30, 470, offset + 130} {}

WorkWindow::~WorkWindow() = default;

void WorkWindow::SetCaptionHeightSource(std::function<int()> source) {
  work_window::CaptionHeightSource() = std::move(source);
}

void WorkWindow::SetContext(IQVCoreContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
  for (IPalette* palette : m_palettes) {
    if (palette != nullptr) {
      palette->SetContext(context, notifier);
    }
  }
}

void WorkWindow::MakePalettes() {
  for (int i = 0; i < kPaletteKindCount; ++i) {
    const auto kind = static_cast<PaletteKind>(i);
    if (FindPalette(kind) != nullptr) {
      continue;
    }
    if (std::unique_ptr<IPalette> palette = MakePalette(PaletteSettingsName(kind))) {
      SetPalette(kind, std::move(palette));
    }
  }
}

void WorkWindow::SetPalette(PaletteKind kind, std::unique_ptr<IPalette> palette) {
  IPalette*& held = m_palettes.at(static_cast<std::size_t>(kind));
  if (held != nullptr && held != palette.get()) {
    std::erase_if(m_ownPalettes, [held](const std::unique_ptr<IPalette>& own) { return own.get() == held; });
  }
  held = palette.get();
  if (palette != nullptr) {
    if (m_context != nullptr) {
      palette->SetContext(m_context, m_notifier);
    }
    m_ownPalettes.push_back(std::move(palette));
  }
}

IPalette* WorkWindow::GetPalette(PaletteKind kind) {
  MakePaletteWindow(kind);
  return FindPalette(kind);
}

void WorkWindow::MakePaletteWindow(PaletteKind kind) {
  IPalette* palette = FindPalette(kind);
  IWindowFactory* factory = m_context != nullptr ? m_context->GetWindowFactory() : nullptr;
  if (palette == nullptr || palette->GetWindow().GetPeer() != nullptr || factory == nullptr || GetPeer() == nullptr ||
      !factory->CreateChildWindow(palette->GetWindow(), *this, palette->GetInitialRect())) {
    return;
  }
  // Its native window owns it from here on.
  for (auto& own : m_ownPalettes) {
    if (own.get() == palette) {
      static_cast<void>(own.release());
    }
  }
  std::erase(m_ownPalettes, nullptr);
  palette->BringToTop();
  if (m_layoutRestored) {
    RestorePaletteLayout(*palette, PaletteSettingsName(kind), UnsavedPlace(kind), true);
  } else {
    palette->Hide();
  }
}

WindowParams WorkWindow::GetWindowParams() const {
  WindowParams params;
  params.border = false;
  // Only a fill (or nothing): no need of the screen renderer.
  params.plainPainting = true;
  return params;
}

void WorkWindow::Setup() {
  if (m_context == nullptr) {
    return;
  }
  IWindowFactory* factory = m_context->GetWindowFactory();
  auto page = std::make_unique<PageWindow>();
  IStateFactory* states = m_context->GetStateFactory();
  page->SetContext(m_context, m_notifier, states != nullptr ? &states->GetState() : nullptr);
  m_context->SetPageWindow(page.get());
  // A page window whose set-up throws is deleted here on the way out, and
  // its destructor takes it off the context again.
  if (factory != nullptr && factory->CreateChildWindow(*page, *this, work_window::kPageWindowRect)) {
    m_pageWindow = page.release();  // owned by its peer from here on
  } else {
    m_context->SetPageWindow(nullptr);
  }
  if (m_notifier != nullptr) {
    m_connections.emplace_back(
        m_notifier->SubscribeProperty(PropertyId::CurrentPalette, false, [this](const std::string& name) {
          for (IPalette* palette : m_palettes) {
            if (palette != nullptr) {
              palette->OnSetCurrentPalette(name);
            }
          }
        }));
    m_connections.emplace_back(
        m_notifier->SubscribeProperty(PropertyId::ContextMusicTool, false, [this](const std::string& name) {
          for (IPalette* palette : m_palettes) {
            if (palette != nullptr) {
              palette->OnToolChanged(name);
            }
          }
        }));
  }
}

void WorkWindow::Paint(graphics::IRenderer& /*renderer*/, const Rect& /*updateRect*/) {
  // The page window and the palettes cover the whole area.
}

void WorkWindow::ArrangePalettes() {
  const int step = work_window::CaptionHeight();
  const auto cascade = [this, step](auto kinds, geom::Point<int> at) {
    for (PaletteKind kind : kinds) {
      IPalette* palette = FindPalette(kind);
      if (palette == nullptr || !palette->IsVisible()) {
        continue;
      }
      const Rect rect = palette->GetRect();
      palette->SetRect({at.x, at.y, at.x + rect.right - rect.left, at.y + rect.bottom - rect.top});
      palette->BringToTop();
      at = {at.x + step, at.y + step};
    }
  };
  cascade(work_window::kCascadeA, {50, 0});
  cascade(work_window::kCascadeB, {0, 0});
}

void WorkWindow::UpdatePalettes() {
  for (PaletteKind kind : work_window::kRepaintOrder) {
    if (IPalette* palette = FindPalette(kind)) {
      palette->Invalidate();
    }
  }
}

void WorkWindow::SaveLayout() {
  for (PaletteKind kind : work_window::kSaveOrder) {
    if (IPalette* palette = FindPalette(kind)) {
      SavePaletteLayout(*palette, PaletteSettingsName(kind));
    }
  }
}

void WorkWindow::SavePaletteLayout(IPalette& palette, const std::string& name) {
  const auto config = m_context != nullptr ? m_context->GetConfig() : nullptr;
  if (config == nullptr) {
    return;
  }
  const std::string key = "Layout." + name;
  if (!palette.IsVisible()) {
    config->SetBool(key + ".Visible", false);
    return;
  }
  const Rect rect = palette.GetRect();
  geom::Point<int> topLeft{rect.left, rect.top};
  geom::Point<int> bottomRight{rect.right, rect.bottom};
  if (IWindowPeer* peer = GetPeer()) {
    topLeft = peer->ScreenToClient(topLeft);
    bottomRight = peer->ScreenToClient(bottomRight);
  }
  config->SetBool(key + ".Visible", true);
  config->SetPoint(key, topLeft);
  config->SetPoint(key + ".BottomRight", bottomRight);
}

void WorkWindow::RestorePaletteLayout(IPalette& palette, const std::string& name, geom::Point<int> unsaved,
                                      bool hidden) {
  const auto config = m_context != nullptr ? m_context->GetConfig() : nullptr;
  if (config == nullptr) {
    return;
  }
  const std::string key = "Layout." + name;
  // A position nobody can have saved tells that none was.
  constexpr geom::Point<int> kNone{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
  const geom::Point<int> saved = config->GetPoint(key, kNone);
  const bool visible = config->GetBool(key + ".Visible", false);
  const geom::Point<int> topLeft = saved == kNone ? unsaved : saved;
  const Rect current = palette.GetRect();
  const int ownWidth = current.right - current.left;
  const int ownHeight = current.bottom - current.top;
  int width = ownWidth;
  int height = ownHeight;
  if (palette.IsResizable() && saved != kNone) {
    // Without a stored corner the size is nothing, so the palette keeps its own.
    const geom::Point<int> bottomRight = config->GetPoint(key + ".BottomRight", topLeft);
    width = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{bottomRight.x} - topLeft.x, 0, work_window::kLargestPaletteSide));
    height = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{bottomRight.y} - topLeft.y, 0, work_window::kLargestPaletteSide));
    if (width <= 0 || height <= 0) {
      width = ownWidth;
      height = ownHeight;
    }
  }
  // Saved on a larger or another screen, or written by hand: the palette
  // comes back whole within the area it floats over.
  int x = std::max(0, topLeft.x);
  int y = std::max(0, topLeft.y);
  if (IWindowPeer* peer = GetPeer()) {
    const Rect area = peer->GetParentClientRect();
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    if (areaWidth > 0 && areaHeight > 0) {
      width = std::min(width, areaWidth);
      height = std::min(height, areaHeight);
      x = std::min(x, areaWidth - width);
      y = std::min(y, areaHeight - height);
    }
  }
  if (visible && !hidden) {
    palette.ShowPalette();
  } else {
    palette.Hide();
  }
  palette.SetRect({x, y, x + width, y + height});
}

std::pair<geom::Rect<int>, std::pair<int, int>> WorkWindow::PageArea() const {
  IWindowPeer* peer = GetPeer();
  const Rect work = peer != nullptr ? peer->GetClientRect() : Rect{};
  IWindowPeer* pagePeer = m_pageWindow != nullptr ? m_pageWindow->GetPeer() : nullptr;
  if (peer == nullptr || pagePeer == nullptr) {
    return {work, {work.left, work.left}};
  }
  // The page window's client area, without its scroll bars, in this
  // window's client coordinates.
  const Rect pageRect = pagePeer->GetWindowRect();
  const geom::Point<int> origin = peer->ScreenToClient({pageRect.left, pageRect.top});
  const Rect client = pagePeer->GetClientRect();
  const geom::Rect<int> area{std::max(work.left, origin.x), std::max(work.top, origin.y),
                             std::min(work.right, origin.x + client.right), std::min(work.bottom, origin.y + client.bottom)};
  const WorldMapping mapping = m_pageWindow->GetPageMapping();
  const auto deviceX = [&mapping](double pageX) {
    return mapping.viewportOrgX + (pageX - mapping.windowOrgX) * mapping.ScaleX();
  };
  const auto within = [&area, &origin](double x) {
    return static_cast<int>(std::clamp<double>(origin.x + x, area.left, area.right));
  };
  // The music lies between the margins: at page width the paper fills the
  // window, and only its margins are free.
  double left = 0;
  double right = static_cast<double>(PageWindow::kPageWidth);
  if (const IPageSize* size = m_context != nullptr ? m_context->GetPageSize() : nullptr) {
    left = size->GetMargins().left;
    right = static_cast<double>(size->GetSize().width) - size->GetMargins().right;
  }
  return {area, {within(deviceX(left)), within(deviceX(right))}};
}

geom::Point<int> WorkWindow::UnsavedPlace(PaletteKind kind) const {
  const IPalette* placing = FindPalette(kind);
  IWindowPeer* peer = GetPeer();
  if (placing == nullptr || peer == nullptr) {
    return work_window::CascadePlace(kind);
  }
  // Every other palette that has its window, shown or hidden (a hidden one
  // keeps its place for when it is shown again), in this window's client
  // coordinates.
  std::vector<geom::Rect<int>> taken;
  for (IPalette* other : m_palettes) {
    if (other == nullptr || other == placing || other->GetWindow().GetPeer() == nullptr) {
      continue;
    }
    const Rect rect = other->GetRect();
    const geom::Point<int> topLeft = peer->ScreenToClient({rect.left, rect.top});
    taken.push_back({topLeft.x - work_window::kPaletteGap, topLeft.y - work_window::kPaletteGap,
                     topLeft.x + rect.right - rect.left + work_window::kPaletteGap,
                     topLeft.y + rect.bottom - rect.top + work_window::kPaletteGap});
  }
  const Rect own = placing->GetRect();
  const auto [area, printed] = PageArea();
  const std::optional<geom::Point<int>> place =
      work_window::FreePlace(area, own.right - own.left, own.bottom - own.top, printed, taken);
  return place.value_or(work_window::CascadePlace(kind));
}

bool WorkWindow::SavedVisible(PaletteKind kind) const {
  const auto config = m_context != nullptr ? m_context->GetConfig() : nullptr;
  return config != nullptr && config->GetBool("Layout." + PaletteSettingsName(kind) + ".Visible", false);
}

void WorkWindow::Restore(PaletteKind kind) {
  IPalette* palette = FindPalette(kind);
  // One without its window stays so, hidden; it is placed when made.
  if (palette != nullptr && palette->GetWindow().GetPeer() != nullptr) {
    RestorePaletteLayout(*palette, PaletteSettingsName(kind), UnsavedPlace(kind), false);
  }
}

void WorkWindow::RestoreLayout() {
  using K = PaletteKind;
  // The shown ones' windows first, in the order of the kinds: each made
  // comes on top, so they stack as they always have.
  for (int i = 0; i < kPaletteKindCount; ++i) {
    if (SavedVisible(static_cast<K>(i))) {
      MakePaletteWindow(static_cast<K>(i));
    }
  }
  m_layoutRestored = true;
  for (K kind : {K::KeySig, K::Clef, K::Note, K::MidiEvent, K::TimeSig, K::Stave}) {
    Restore(kind);
  }
  if (m_notifier != nullptr) {
    m_notifier->Notify(static_cast<SignalType>(0));
  }
  for (K kind : {K::Symbol, K::GuitarTab}) {
    Restore(kind);
    if (IPalette* palette = FindPalette(kind)) {
      palette->FillList();
    }
  }
  for (K kind : {K::Ornament, K::Rest, K::Dynamic, K::Region, K::Player, K::Track}) {
    Restore(kind);
  }
  if (m_notifier != nullptr) {
    m_notifier->Notify(static_cast<SignalType>(1));
  }
}

}  // namespace qv
