#pragma once

// Palettes whose body is a grid of picture buttons, one row of a table per
// button; and, built on it, the palettes whose buttons each stand for one
// kind of score object: a click makes the note tool current, makes the
// palette current, latches the button and hands a new object of that kind
// to the current tool, which places copies of it. Becoming current again
// latches the last button and hands the same object over once more.

#include <memory>
#include <string>
#include <vector>

#include "qvcore/palettes/palettecomponent.h"

namespace qv {

class IMusicObjectBase;

struct PaletteButtonRow {
  int commandId = 0;
  // Client coordinates of the button's top-left corner.
  int x = 0;
  int y = 0;
  int iconUp = 0;
  int iconDown = 0;
  // 0: none (the up picture).
  int iconThird = 0;
  // A string resource; 0 for none.
  int toolTip = 0;
};

// A button in grid cell (column, row): x = column button widths, y = the
// title bar and row button heights (a fractional row truncated to pixels).
PaletteButtonRow GridButton(int commandId, int column, double row, int iconUp, int iconDown, int iconThird = 0,
                             int toolTip = 0);

class ButtonGridPalette : public PaletteComponent {
 public:
  // The window is columns x rows buttons (plus the title bar and borders).
  ButtonGridPalette(std::string name, std::vector<PaletteButtonRow> buttons, int columns, int rows);

  const std::vector<PaletteButtonRow>& GetButtonRows() const { return m_rows; }
  // Null for an id not in the table or before Setup.
  IconButton* GetButton(int commandId) const;
  // The table index of the id; -1 when absent.
  int IndexOf(int commandId) const;

  void Setup() override;
  void ResetButtons() override;

 private:
  std::vector<PaletteButtonRow> m_rows;
  std::vector<IconButton*> m_buttons;
};

class ObjectPalette : public ButtonGridPalette {
 public:
  // What a click on an id outside the table hands the tool.
  enum class UnknownButton {
    Nothing,         // nothing at all
    PreviousObject,  // the object prepared before, again
    NoObject,        // the prepared object is dropped first
  };

  ObjectPalette(std::string name, std::vector<PaletteButtonRow> buttons, int columns, int rows,
                UnknownButton unknown = UnknownButton::Nothing);

  // The object made by the last click; null until then.
  std::shared_ptr<IMusicObjectBase> GetPreparedObject() const { return m_prepared; }

  void OnButton(int commandId) override;
  void OnSetCurrentPalette(const std::string& paletteName) override;

 protected:
  // A new object for the button at this index of the table.
  virtual std::shared_ptr<IMusicObjectBase> MakeObject(std::size_t index) = 0;

 private:
  UnknownButton m_unknown;
  std::shared_ptr<IMusicObjectBase> m_prepared;
};

}  // namespace qv
