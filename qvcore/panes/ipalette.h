#pragma once

// What the work window needs of a floating palette: showing, hiding and
// placing it, its settings, and the two notifications it passes on. The
// palettes implement it; the work window holds them by kind.

#include <string>

#include "common/geom.h"

namespace qv {

class IQVCoreContext;
class INotifier;
class IWindow;

class IPalette {
 public:
  virtual ~IPalette() = default;

  // The palette's own window, for creating its native window.
  virtual IWindow& GetWindow() = 0;
  // Where its native window is first made (work window client coordinates).
  virtual geom::Rect<int> GetInitialRect() const = 0;
  virtual void SetContext(IQVCoreContext* context, INotifier* notifier) = 0;

  virtual bool IsVisible() const = 0;
  virtual void Hide() = 0;
  // Shows it without making it the current palette.
  virtual void ShowPalette() = 0;
  // Shows it as the user asks: it becomes the current palette too.
  virtual void Show() { ShowPalette(); }
  virtual void BringToTop() = 0;
  // In the work window's client coordinates.
  virtual void SetRect(const geom::Rect<int>& rect) = 0;
  // In screen coordinates.
  virtual geom::Rect<int> GetRect() const = 0;
  virtual bool IsResizable() const = 0;
  virtual void Invalidate() = 0;
  // Its name, which "QVBaseWnd.CurrentPalette" carries.
  virtual std::string GetName() const = 0;

  // "QVBaseWnd.CurrentPalette": releases its buttons unless the name is its
  // own.
  virtual void OnSetCurrentPalette(const std::string& paletteName) = 0;
  // "Context.MusicTool".
  virtual void OnToolChanged(const std::string& toolName) = 0;
  // The symbol and guitar-tab palettes refill their lists; others do
  // nothing.
  virtual void FillList() {}
};

// What a palette needs of the window that keeps the current palette (the
// frame window).
class IPaletteHost {
 public:
  virtual ~IPaletteHost() = default;
  // Null when none.
  virtual IPalette* GetCurrentPalette() const = 0;
  // A new current palette (or none) is published as
  // "QVBaseWnd.CurrentPalette"; the same one publishes nothing.
  virtual void SetCurrentPalette(IPalette* palette) = 0;
};

}  // namespace qv
