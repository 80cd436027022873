#pragma once

// A palette that logs what is asked of it, one line per call.

#include <string>
#include <utility>
#include <vector>

#include "qvcleancore/window/iwindow.h"
#include "qvcore/panes/ipalette.h"

namespace qv::test {

using CallLog = std::vector<std::string>;

// A palette whose rectangle is kept in work-window client coordinates; the
// work window sits at screen (0, 0) in these tests.
class FakePalette final : public IPalette, public IWindow {
 public:
  FakePalette(CallLog& log, std::string name, geom::Rect<int> rect, bool resizable)
      : rect(rect), resizable(resizable), m_log(log), m_name(std::move(name)) {}

  IWindow& GetWindow() override { return *this; }
  geom::Rect<int> GetInitialRect() const override { return {1, 2, 3, 4}; }
  void SetContext(IQVCoreContext*, INotifier*) override {}
  bool IsVisible() const override { return visible; }
  void Hide() override { visible = false; }
  void ShowPalette() override { visible = true; }
  void BringToTop() override { m_log.push_back(m_name + " top"); }
  void SetRect(const geom::Rect<int>& to) override { rect = to; }
  geom::Rect<int> GetRect() const override { return rect; }
  bool IsResizable() const override { return resizable; }
  void Invalidate() override { m_log.push_back(m_name + " paint"); }
  std::string GetName() const override { return m_name; }
  void OnSetCurrentPalette(const std::string& name) override { m_log.push_back(m_name + " current " + name); }
  void OnToolChanged(const std::string& name) override { m_log.push_back(m_name + " tool " + name); }
  void FillList() override { m_log.push_back(m_name + " fill"); }
  void Paint(graphics::IRenderer&, const Rect&) override {}
  void Setup() override { m_log.push_back(m_name + " made"); }

  bool visible = false;
  geom::Rect<int> rect;
  bool resizable;

 private:
  CallLog& m_log;
  std::string m_name;
};

}  // namespace qv::test
