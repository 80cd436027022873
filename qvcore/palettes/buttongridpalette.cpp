/*
 * Turns a table of button rows into picture buttons, with the table index as the link between a
 * command id, its button and the object it stands for. Setup creates the buttons, and lookups
 * before it give null. In an object palette a click on an id in the table builds a new object and
 * keeps it, while becoming current again hands over the one kept.
 */
#include "qvcore/palettes/buttongridpalette.h"

#include <utility>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcore/panes/iconbutton.h"

namespace qv {

PaletteButtonRow GridButton(int commandId, int column, double row, int iconUp, int iconDown, int iconThird,
                             int toolTip) {
  return {commandId,
          PaletteComponent::kButtonWidth * column,
          PaletteComponent::kTitleHeight + static_cast<int>(PaletteComponent::kButtonHeight * row),
          iconUp,
          iconDown,
          iconThird,
          toolTip};
}

// m_rows is declared before m_buttons, so the row count is already known when m_buttons is sized.
// Both keep that length, which lets one index serve for both.
ButtonGridPalette::ButtonGridPalette(std::string name, std::vector<PaletteButtonRow> buttons, int columns, int rows)
    : PaletteComponent(std::move(name)), m_rows(std::move(buttons)), m_buttons(m_rows.size(), nullptr) {
  SetInitialSize(columns * kButtonWidth + 2, kTitleHeight + rows * kButtonHeight + 2);
}

IconButton* ButtonGridPalette::GetButton(int commandId) const {
  const int index = IndexOf(commandId);
  return index < 0 ? nullptr : m_buttons[static_cast<std::size_t>(index)];
}

// With duplicate ids the first row wins.
int ButtonGridPalette::IndexOf(int commandId) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].commandId == commandId) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ButtonGridPalette::Setup() {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const PaletteButtonRow& row = m_rows[i];
    m_buttons[i] = AddButton(row.commandId, row.iconUp, row.iconDown, row.iconThird, {row.x, row.y});
    if (row.toolTip != 0) {
      SetButtonToolTip(row.commandId, row.toolTip);
    }
  }
}

void ButtonGridPalette::ResetButtons() {
  for (IconButton* button : m_buttons) {
    if (button != nullptr) {
      button->SetState(0);
    }
  }
}

ObjectPalette::ObjectPalette(std::string name, std::vector<PaletteButtonRow> buttons, int columns, int rows,
                             UnknownButton unknown)
    : ButtonGridPalette(std::move(name), std::move(buttons), columns, rows), m_unknown(unknown) {}

void ObjectPalette::OnButton(int commandId) {
  if (m_unknown == UnknownButton::NoObject) {
    // Dropped before MakeCurrentPalette, which could otherwise hand the old object over again.
    m_prepared.reset();
  }
  MakeNoteToolCurrent();
  // When the palette was not current this first hands the previous object
  // over again; the new one replaces it below.
  MakeCurrentPalette();
  // Must follow MakeCurrentPalette, since becoming current latches the last button again and only
  // the clicked one should stay down.
  ResetButtons();
  const int index = IndexOf(commandId);
  if (index >= 0) {
    if (IconButton* button = GetButton(commandId)) {
      button->SetState(1);
    }
    m_prepared = MakeObject(static_cast<std::size_t>(index));
    PrepareForTool(m_prepared);
  } else if (m_unknown != UnknownButton::Nothing) {
    PrepareForTool(m_prepared, true);
  }
}

void ObjectPalette::OnSetCurrentPalette(const std::string& paletteName) {
  PaletteComponent::OnSetCurrentPalette(paletteName);
  if (paletteName != GetName()) {
    return;
  }
  RestoreLastButton();
  MakeNoteToolCurrent();
  PrepareForTool(m_prepared);
}

}  // namespace qv
