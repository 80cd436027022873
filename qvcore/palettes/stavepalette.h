#pragma once

// The "Staves" palette: a list of the song's staves (shown 'V' and printed
// 'P' flags before each name), a row of clef buttons that add a stave with
// that clef, and "Edit" and "Delete" buttons for the stave chosen in the
// list. Choosing a shown stave moves the marker onto it, which makes it the
// current stave. The list is rebuilt from the song whenever the staves
// change (StavesChanged). Resizable.

#include <array>
#include <memory>
#include <string>

#include <boost/signals2/connection.hpp>

#include "qvcore/palettes/palettecomponent.h"

namespace qv {

class IListBox;
class Stave;
class IconButton;
class TextButton;

// The list line of a stave or track: four flag characters (blank unless
// set), a tab and the name.
std::string PaletteListLine(const std::string& flags, const std::string& name);
// The name of a list line: the line without its four flag characters.
std::string NameOfPaletteListLine(const std::string& line);
// The page window takes the keyboard focus; nothing without one.
void FocusPageWindow(IQVCoreContext* context);

class StavePalette final : public PaletteComponent {
 public:
  static constexpr int kList = 2410;
  static constexpr int kFirstClefButton = 2400;
  static constexpr int kEdit = 2420;
  static constexpr int kDelete = 2421;
  static constexpr int kMinimumWidth = 150;
  static constexpr int kMinimumHeight = 120;

  StavePalette();
  ~StavePalette() override;

  // IWindow
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  void OnListBoxSelChange(int controlId) override;
  void OnListBoxDoubleClick(int controlId) override;
  void GetMinimumSize(int& width, int& height) override;

  // PaletteComponent
  void ResetButtons() override {}
  void OnButton(int commandId) override;
  bool IsResizable() const override { return true; }

  // The list's line for the stave.
  static std::string LineOf(const Stave& stave);
  void FillList();

 private:
  std::shared_ptr<Stave> ChosenStave() const;
  void EditStave(const std::shared_ptr<Stave>& stave);

  std::unique_ptr<IListBox> m_list;
  std::array<IconButton*, 7> m_clefButtons{};
  TextButton* m_edit = nullptr;
  TextButton* m_delete = nullptr;
  boost::signals2::scoped_connection m_stavesChanged;
};

}  // namespace qv
