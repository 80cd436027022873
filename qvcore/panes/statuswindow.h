#pragma once

// The status line along the bottom of the frame window: what lies under the
// pointer on the page (track or pointer coordinates, bar:beat:tick, pitch or
// drum name, stave, the last pick), three toggle buttons, the page number
// between previous-page and next-page buttons, and one edit box that takes
// either a page or bar to go to or, when lyrics are not typed on the page,
// the text of a lyric or text object. Everything it shows arrives over the
// notifier; every button posts its command to the frame window.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcleancore/graphics/text_font.h"
#include "qvcleancore/notify/notification_types.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcore/panes/panebuttons.h"

namespace qv {

class IEditControl;
class IQVCoreContext;
class INotifier;
class IconButton;

// A page or bar to go to, as typed: the digits kept with their leading
// zeros, and whether they name a page.
struct GotoTarget {
  std::string digits;
  bool isPage = true;

  friend bool operator==(const GotoTarget&, const GotoTarget&) = default;
};

// "12" and "p12" page 12, "b12" or "B12" bar 12, a lone "p" or "b" a target
// without digits; none for the empty text, for anything but digits after the
// letter, for digits that are all zeros and for a number beyond the int range.
std::optional<GotoTarget> ParseGotoTarget(const std::string& text);

// Where the status line sends a page or bar typed into it: the window that
// owns the line and shows the pages.
class IPageOrBarNavigator {
 public:
  virtual ~IPageOrBarNavigator() = default;
  virtual void GotoPageOrBar(const GotoTarget& target) = 0;
};

class StatusWindow final : public IWindow {
 public:
  static constexpr int kEditId = 4010;
  static constexpr int kFieldCount = 5;

  // The navigator (not owned; null: typed targets go nowhere) outlives the
  // line.
  explicit StatusWindow(IPageOrBarNavigator* navigator = nullptr);
  ~StatusWindow() override;

  // Before the native window is made.
  void SetContext(IQVCoreContext* context, INotifier* notifier);

  // Enter: false unless a page or bar is being typed; otherwise ends the
  // typing, gives the page window the focus and goes to a target that has
  // digits.
  bool ApplyEditText();
  // Escape: false unless a page or bar is being typed.
  bool CancelEdit();
  // Backspace while the edit box shows.
  void OnBackspace();
  void CyclePositionFormat();
  void CyclePitchFormat();

  // IWindow
  void OnEditChange(int controlId) override;
  void OnEditKillFocus(int controlId) override;
  void OnCommand(int commandId) override;
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  void MouseUp(const Point& point, MouseModifier modifier) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

  // What the line shows, for the frame and for tests.
  bool IsPositionEditing() const { return m_positionEditing; }
  const std::string& GetFieldLabel(int field) const { return m_fields.at(field).label; }
  const std::string& GetFieldValue(int field) const { return m_fields.at(field).value; }
  bool IsFieldVisible(int field) const { return m_fields.at(field).visible; }
  Rect GetFieldLabelRect(int field) const { return m_fields.at(field).labelRect; }
  Rect GetFieldValueRect(int field) const { return m_fields.at(field).valueRect; }
  int GetPageGroupLeft() const { return m_pageGroupLeft; }
  const std::string& GetPageText() const { return m_pageText; }
  int GetPointerFormat() const { return m_pointerFormat; }
  int GetPositionFormat() const { return m_positionFormat; }
  int GetPitchFormat() const { return m_pitchFormat; }
  // The buttons, in the order made (play sound, snap, divisions, previous
  // page, next page); null before Setup.
  IconButton* GetButton(int index) const { return m_buttons.At(static_cast<std::size_t>(index)); }

  // Position and pitch texts of a location; empty without a song.
  std::string PositionText(const CursorLocation& location) const;
  std::string PitchText(const CursorLocation& location) const;

 private:
  struct Field {
    int valueWidth = 0;
    int labelWidth = 0;
    std::string label;
    std::string value;
    Rect labelRect;
    Rect valueRect;
    bool visible = false;
  };

  graphics::FontSpec TextFont() const;
  int MeasureTextWidth(const std::string& text) const;
  int MeasureTextHeight() const;
  Rect ClientRect() const;
  void LayoutFields();
  void Relayout();
  void UpdateToolTips();
  void RefreshTexts();
  std::string FieldLabel(int field) const;
  std::string FieldValue(int field) const;
  void OnCursorLocation(const CursorLocation& location);
  void OnMousePosition(const std::string& value);
  void OnEditText(const std::string& value);
  void OnButtonClick(int controlId);
  void BeginPositionEdit();
  void EndPositionEdit();
  Rect PageBoxRect() const;
  void SetEditTextQuietly(const std::string& text);
  void FocusPageWindow();
  void LoadAccelerators(int tableId);
  void Invalidate(const Rect& rect);
  // Hands the text entry to the page window when it types on the page.
  bool ForwardToPageWindow(const std::string& value);
  bool InField(int field, const Point& point) const;
  void DrawFields(graphics::IRenderer& renderer);
  void DrawPrompt(graphics::IRenderer& renderer);
  void DrawPageNumber(graphics::IRenderer& renderer);

  int m_buttonWidth = 30;
  int m_buttonHeight = 22;
  // Play sound, snap, divisions, previous page, next page, drawn by the line.
  PaneButtons m_buttons{*this};
  std::unique_ptr<IEditControl> m_edit;
  Rect m_editRect;
  int m_fieldsLeft = 0;
  int m_pageGroupLeft = 0;
  int m_textTop = 0;
  int m_textHeight = 0;
  std::array<Field, kFieldCount> m_fields;
  IPageOrBarNavigator* m_navigator = nullptr;
  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  std::vector<boost::signals2::scoped_connection> m_connections;
  int m_pageNumberWidth = 30;
  bool m_positionEditing = false;
  bool m_suppressNotify = false;
  int m_promptWidth = 0;
  std::string m_staveText;
  std::string m_trackText;
  std::string m_pickText;
  bool m_lastDrumMode = true;
  int m_pointerFormat = 0;
  int m_positionFormat = 0;
  int m_pitchFormat = 0;
  int m_deviceX = 0;
  int m_deviceY = 0;
  int m_logicalX = 0;
  int m_logicalY = 0;
  CursorLocation m_location;
  bool m_haveLocation = false;
  std::string m_positionText;
  std::string m_pitchText;
  std::string m_pageText;
};

}  // namespace qv
