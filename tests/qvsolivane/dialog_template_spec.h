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
};

struct DialogTemplateSpec {
  int templateId;
  const char* caption;  // UTF-8, exactly as the template holds it
  std::vector<TemplateControl> controls;  // in template order where it matters
};

}  // namespace qv::test
