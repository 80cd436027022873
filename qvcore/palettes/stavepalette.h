#pragma once

// The "Staves" palette: a list of the song's staves (shown 'V' and printed
// 'P' flags before each name), a row of clef buttons that add a stave with
// that clef, and "Edit" and "Delete" buttons for the stave chosen in the
// list. Choosing a shown stave moves the marker onto it, which makes it the
// current stave. The list is rebuilt from the song whenever the staves
// change (StavesChanged).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcore/palettes/listpalette.h"

namespace qv {

class Stave;
class IconButton;
class TextButton;

class StavePalette final : public ListPalette {
 public:
  static constexpr int kList = 2410;
  static constexpr int kFirstClefButton = 2400;
  static constexpr int kEdit = 2420;
  static constexpr int kDelete = 2421;

  StavePalette();

  // IWindow
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  void OnListBoxSelChange(int controlId) override;
  void OnListBoxDoubleClick(int controlId) override;

  // PaletteComponent
  void OnButton(int commandId) override;

  // The list's line for the stave.
  static std::string LineOf(const Stave& stave);

 protected:
  std::vector<std::string> Lines() const override;

 private:
  std::shared_ptr<Stave> ChosenStave() const;
  void EditStave(const std::shared_ptr<Stave>& stave);

  std::array<IconButton*, 7> m_clefButtons{};
  TextButton* m_edit = nullptr;
  TextButton* m_delete = nullptr;
  boost::signals2::scoped_connection m_stavesChanged;
};

}  // namespace qv
