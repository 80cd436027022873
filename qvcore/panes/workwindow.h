#pragma once

// The work area between the tool bars and the status line: it makes the page
// window and holds the floating palettes, passes two notifications on to
// every palette, cascades them on request and keeps their places and
// visibility in the settings ("Layout." + the palette's name, ".Visible" and
// ".BottomRight"). It draws nothing itself.
//
// A palette's native window (with its buttons and list, some ten windows)
// is made when the palette is first shown or asked for, not at start: most
// palettes stay hidden in a session, and making them all held up the
// program's first window.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcleancore/window/iwindow.h"

namespace qv {

class IQVCoreContext;
class INotifier;
class IPalette;
class PageWindow;

// The fourteen palettes, in the order the work window holds them.
enum class PaletteKind : int {
  KeySig = 0,
  Clef,
  Note,
  MidiEvent,
  TimeSig,
  Stave,
  Ornament,
  Rest,
  Dynamic,
  Region,
  Track,
  Symbol,
  GuitarTab,
  Player,
};
inline constexpr int kPaletteKindCount = 14;

// "KeySignaturePalette", "ClefPalette", ... the name in the settings keys.
std::string PaletteSettingsName(PaletteKind kind);

class WorkWindow final : public IWindow {
 public:
  // The frame passes an offset of 30.
  explicit WorkWindow(int offset);
  ~WorkWindow() override;

  // Before the native window is made; also given to every palette.
  void SetContext(IQVCoreContext* context, INotifier* notifier);
  // A palette joins the work area (in place of any of its kind); the work
  // window keeps it until its window is made, which owns it from then on.
  void SetPalette(PaletteKind kind, std::unique_ptr<IPalette> palette);
  // The palette of the kind (null when none), its native window made first
  // when it has none yet and the work window's own exists: made hidden, at
  // the place the restored layout gives it, above the other palettes.
  IPalette* GetPalette(PaletteKind kind);
  // The same without making its window: for what only reads the palette
  // (a menu item's check mark).
  IPalette* FindPalette(PaletteKind kind) const { return m_palettes[static_cast<std::size_t>(kind)]; }
  // Makes, by its layout name, every palette the program has for a kind
  // that holds none yet. The work window keeps each until its window is
  // made, which owns it from then on.
  void MakePalettes();

  // (0, offset + 30, 470, offset + 130): where the frame makes the window.
  Rect GetDefaultRect() const { return m_defaultRect; }
  // Null before Setup.
  PageWindow* GetPageWindow() const { return m_pageWindow; }

  // The system's caption height, the step of the cascade; the platform
  // tells it (23 until then).
  static void SetCaptionHeightSource(std::function<int()> source);

  // Cascades the visible palettes in two groups.
  void ArrangePalettes();
  // Repaints every palette.
  void UpdatePalettes();
  // Writes every palette's visibility and, when visible, its corners.
  void SaveLayout();
  // Shows and places the palettes as saved (hidden when never saved), each
  // kept whole within the frame's client area; one without a saved place
  // opens beside the page where no other palette is, and one saved with no
  // size takes its own size.
  // Only the palettes saved as shown get their windows here; each other one
  // is placed so when its window is made.
  void RestoreLayout();

  // IWindow
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

 private:
  void SavePaletteLayout(IPalette& palette, const std::string& name);
  // `unsaved`: where the palette goes when no layout of it was saved. With
  // `hidden` it stays hidden whatever was saved.
  void RestorePaletteLayout(IPalette& palette, const std::string& name, geom::Point<int> unsaved, bool hidden);
  void Restore(PaletteKind kind);
  bool SavedVisible(PaletteKind kind) const;
  // Where a palette of the kind goes when no place of it was saved: beside
  // the page, in the first spot of the work area that no other palette's
  // window covers; the cascade's place when there is none.
  geom::Point<int> UnsavedPlace(PaletteKind kind) const;
  // Where the page window shows the page, without its scroll bars, and the
  // left and right edges of the paper's printed area (within its margins)
  // there, in this window's client coordinates; this window's client area
  // without a page window.
  std::pair<geom::Rect<int>, std::pair<int, int>> PageArea() const;
  // Nothing when the palette has its window, or the work window none.
  void MakePaletteWindow(PaletteKind kind);

  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  PageWindow* m_pageWindow = nullptr;  // owned by its peer
  std::array<IPalette*, kPaletteKindCount> m_palettes{};
  // Made here and without a native window yet.
  std::vector<std::unique_ptr<IPalette>> m_ownPalettes;
  // Set by RestoreLayout: a palette whose window is made later is placed
  // as it would have placed it.
  bool m_layoutRestored = false;
  Rect m_defaultRect;
  std::vector<boost::signals2::scoped_connection> m_connections;
};

}  // namespace qv
