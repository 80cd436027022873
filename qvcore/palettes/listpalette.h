#pragma once

// The base of the palettes that list the song's staves or tracks: a list
// box under the title bar over two rows of buttons, resizable down to 150
// by 120. Each line is four flag characters (blank unless set), a tab and
// a name; the list is rebuilt whole from the song.

#include <memory>
#include <string>
#include <vector>

#include "qvcore/palettes/palettecomponent.h"

namespace qv {

class IListBox;

// The line of a name with up to three flag characters ('' for a blank).
std::string PaletteListLine(const std::string& flags, const std::string& name);
// The name of a line: the line without its four flag characters.
std::string NameOfPaletteListLine(const std::string& line);
// The page window takes the keyboard focus; nothing without one.
void FocusPageWindow(IQVCoreContext* context);

class ListPalette : public PaletteComponent {
 public:
  static constexpr int kListHeight = 100;
  static constexpr int kMinimumWidth = 150;
  static constexpr int kMinimumHeight = 120;

  ~ListPalette() override;

  void GetMinimumSize(int& width, int& height) override;
  void ResetButtons() override {}
  bool IsResizable() const override { return true; }
  // Clears the list and adds the current lines.
  void FillList();

 protected:
  // `buttonColumns` button widths plus 2 wide, the title, the list and two
  // button rows high.
  ListPalette(std::string name, int listId, int buttonColumns);
  // Makes the list box under the title, as wide as the palette; the first
  // step of Setup.
  void CreateList();
  // Places the list for the client size, above the two button rows.
  void PlaceList(const Size& clientSize);
  // The lines of the list, in the song's order.
  virtual std::vector<std::string> Lines() const = 0;
  // The name of the selected line; empty when none is selected.
  std::string SelectedName() const;
  IListBox* List() const { return m_list.get(); }
  static void MoveChild(IWindow* child, const Rect& rect);

 private:
  int m_listId;
  std::unique_ptr<IListBox> m_list;
};

}  // namespace qv
