#pragma once

// What the program's dialog templates must hold, written down from the
// dialogs' own definitions: each template's id, its caption exactly, and
// every control id the dialog's code reads or writes, with the control's
// kind. The template test creates each template from the program's
// resources and compares the live dialog with this.

#include <vector>

namespace qv::test {

enum class TemplateControlKind {
  Static,          // LTEXT/RTEXT/CTEXT, icons and pictures
  NotifyStatic,    // a static text that reports clicks (SS_NOTIFY)
  GroupBox,
  PushButton,
  DefPushButton,
  CheckBox,        // AUTOCHECKBOX or CHECKBOX
  ThreeState,      // AUTO3STATE or STATE3
  Radio,           // AUTORADIOBUTTON or RADIOBUTTON
  Edit,
  ReadOnlyEdit,
  MultiLineEdit,
  ComboDropDown,   // editable combo box
  ComboDropDownList,
  ComboSimple,
  ListBox,
  ScrollBar,
  TrackBar,
  UpDown,
  ListView,
  Custom,          // a window class of the program's own
};

struct TemplateControl {
  int id;
  TemplateControlKind kind;
  // For a radio button: true on the first button of its group (WS_GROUP),
  // so the group's order can be checked.
  bool firstOfGroup = false;
  // Style bits the control must carry besides those of its kind, such as
  // ES_NUMBER for a field that takes digits only; 0 for none.
  unsigned long style = 0;
  // False for a control the template keeps hidden.
  bool visible = true;
};

struct ExpectedDialogTemplate {
  int templateId;
  const char* caption;  // UTF-8, exactly as the template holds it
  std::vector<TemplateControl> controls;  // in template order where it matters
  // The template's size in dialog units where the definition gives it; 0
  // leaves the size to the layout.
  int width = 0;
  int height = 0;
};

}  // namespace qv::test
