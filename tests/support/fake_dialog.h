#pragma once

// Dialogs for tests: a dialog peer that keeps its controls' state in public
// fields and behaves as the platform's controls do when the user clicks them
// (automatic check boxes and three-state boxes move on, automatic radio
// buttons check themselves and clear the rest of their group, disabled
// controls ignore clicks, OK asks the validators first, typed and written
// texts pass the control's partial check). A scripted user
// plays each run: FakeDialogs hands the factory a peer for every dialog the
// program opens, runs the next script given for that template while the
// dialog is open, and records how each run ended. A run without a script,
// or whose script leaves the dialog open, is closed as the close box would.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/window/idialog.h"

namespace qv::test {

class FakeWindowFactory;
class FakeDialogs;

// ThreeState: a three-state box that only the program changes (a click
// just notifies).
enum class FakeControlKind { PushButton, AutoCheckBox, AutoThreeState, AutoRadio, Edit, ListBox, ComboBox, Label,
                             ThreeState };

// One control of a fake dialog template, in template order; `group` starts a
// new group, as the group style does.
struct FakeControl {
  int id = 0;
  FakeControlKind kind = FakeControlKind::PushButton;
  bool group = false;
};

struct FakeControlState {
  FakeControlKind kind = FakeControlKind::PushButton;
  bool group = false;
  std::string text;
  // 0 clear, 1 checked, 2 indeterminate.
  int check = 0;
  bool enabled = true;
  bool visible = true;
  std::string toolTip;
  ComboItems combo;
  ListItems list;
  // Where the control is on the screen; moved by MoveItem.
  geom::Rect<int> rect;
  // A scroll bar's range and position; the position stays inside the range.
  int scrollMin = 0;
  int scrollMax = 100;
  int scrollPos = 0;
};

// How one run ended, with the controls as they were when it ended.
struct FakeDialogRun {
  int templateId = 0;
  IWindow* parent = nullptr;
  // 0 OK, 1 anything else.
  int result = 1;
  std::string title;
  std::map<int, FakeControlState> controls;
  // The texts of the validators' complaints, in order.
  std::vector<std::string> messages;
  // The control that had the keyboard focus last (0 for none given).
  int focused = 0;
};

class FakeDialogPeer final : public IDialogPeer {
 public:
  FakeDialogPeer(FakeDialogs& owner, IDialog& dialog, IWindow* parent, int templateId,
                 const std::vector<FakeControl>* layout);
  ~FakeDialogPeer() override;

  // What the user does. Click on OK (1) or Cancel (2) ends the run as the
  // platform would; a click on a missing or disabled control does nothing.
  void Click(int id);
  void PressOk() { Click(1); }
  void PressCancel() { Click(2); }
  // The user changes the text of an edit control (or of a combo box's edit
  // field) to `text`, as typing would: the control's first validator checks
  // it while typing; a refused text puts the last accepted one back with a
  // beep. An accepted change is reported as an edit update and change; in a
  // combo box it leaves no item selected.
  void Type(int id, const std::string& text);
  // The user makes exactly these rows of a list box the selected ones.
  void SelectRows(int id, const std::vector<int>& rows);
  // The user picks the item at that index from a drop-down list; a disabled
  // box or an index outside its items does nothing. The box shows the item.
  void ChooseItem(int id, int index);
  // The control's state; fails the test for an id the template lacks.
  FakeControlState& Control(int id);
  bool Has(int id) const { return controls.count(id) != 0; }

  int DoModal() override;
  void EndDialog(int result) override;
  std::string GetItemText(int id) override;
  void SetItemText(int id, const std::string& text) override;
  bool IsChecked(int id) override;
  void SetChecked(int id, bool checked) override;
  int GetCheckState(int id) override;
  void SetCheckState(int id, int state) override;
  void ShowItem(int id, bool show) override;
  int GetRadioIndex(int firstId) override;
  void SetRadioIndex(int firstId, int index) override;
  ComboItems GetComboItems(int id) override;
  void SetComboItems(int id, const ComboItems& items) override;
  ListItems GetListItems(int id) override;
  void SetListItems(int id, const ListItems& items) override;
  void SetListTabStops(int /*id*/, const std::vector<int>& /*stops*/) override {}
  void FitListHorizontalExtent(int /*id*/) override {}
  void AddValidator(int id, IValidator* validator) override;
  void EnableItem(int id, bool enable) override;
  void SetItemToolTip(int id, const std::string& text) override;
  void SetItemToolTipRelayed(int id, const std::string& text) override;
  void SetTitle(const std::string& text) override { title = text; }
  bool ChooseFont(FontDescription& /*font*/) override { return false; }
  bool ChooseColour(int& /*colour*/) override { return false; }
  void SetItemColour(int /*id*/, int /*colour*/) override {}
  void SetBackgroundBitmap(int bitmapId) override { backgroundBitmap = bitmapId; }
  void OpenWithShell(const std::string& target) override { shellTargets.push_back(target); }
  int ShowMessage(const std::string& text, const std::string& caption) override;
  void FocusItem(int id) override { focused = id; }
  void GetEditSelection(int /*id*/, int& start, int& end) override { start = end = 0; }
  int FindMidiInDevice(const std::string& /*name*/) override { return -1; }
  int FindMidiOutDevice(const std::string& /*name*/) override { return -1; }
  void SetScrollBarRange(int id, int min, int max) override;
  int GetScrollBarPos(int id) override { return Has(id) ? controls.at(id).scrollPos : 0; }
  void SetScrollBarPos(int id, int pos) override;
  Rect GetWindowRect() override { return {}; }
  Rect GetItemRect(int id) override { return Has(id) ? controls.at(id).rect : Rect{}; }
  void Move(const Rect& /*rect*/) override {}
  void MoveItem(int id, const Rect& screenRect) override {
    if (Has(id)) controls.at(id).rect = screenRect;
  }
  std::vector<int> GetItemIds() override;

  IDialog& dialog;
  IWindow* parent;
  int templateId;
  std::string title;
  std::vector<int> order;
  std::map<int, FakeControlState> controls;
  std::vector<std::string> messages;
  // The captions of those messages.
  std::vector<std::string> captions;
  int focused = 0;
  // What the dialog handed the shell to open.
  std::vector<std::string> shellTargets;
  // The bitmap resource painted behind the controls; 0 for none.
  int backgroundBitmap = 0;
  // Warning beeps for refused keystrokes.
  int beeps = 0;
  bool ended = false;
  int result = 1;

 private:
  FakeControlState* Find(int id);
  // The ids of the automatic radio buttons of the group that holds id.
  std::vector<int> GroupOf(int id) const;

  struct Validator {
    int id;
    std::unique_ptr<IValidator> validator;
    std::string lastAccepted;
  };
  Validator* FirstValidator(int id);
  static bool PartialAccepts(IValidator& validator, const std::string& text);

  FakeDialogs& m_owner;
  bool m_knownTemplate;
  std::vector<Validator> m_validators;
};

class FakeDialogs {
 public:
  using Script = std::function<void(FakeDialogPeer& peer)>;

  // Makes the factory's dialog peers until destroyed.
  explicit FakeDialogs(FakeWindowFactory& factory);
  ~FakeDialogs();
  FakeDialogs(const FakeDialogs&) = delete;
  FakeDialogs& operator=(const FakeDialogs&) = delete;

  // The controls of a template, in template order. A template never defined
  // cannot be shown: its run ends with 1 before the dialog initialises.
  void Define(int templateId, std::vector<FakeControl> layout);
  // What the user does in the next run of that template.
  void Then(int templateId, Script script);

  // The finished runs, in the order they ended (a nested dialog's run ends
  // before its owner's).
  std::vector<FakeDialogRun> runs;
  // The runs started, by template, in order.
  std::vector<int> opened;

 private:
  friend class FakeDialogPeer;
  Script NextScript(int templateId);

  FakeWindowFactory& m_factory;
  std::map<int, std::vector<FakeControl>> m_templates;
  std::map<int, std::vector<Script>> m_scripts;
};

// A combo box's items by their text, for fixtures that mix it in: the index
// of an item (a failure when it is missing), the shown item ("<none>" when
// none is), and the user's choice of an item.
struct ComboChoices {
  static int IndexOf(const ComboItems& combo, const std::string& text);
  static std::string Selected(FakeDialogPeer& p, int id);
  static void Choose(FakeDialogPeer& p, int id, const std::string& text);
};

// A value a dialog refuses on OK: a name for the failure messages, the field,
// the text typed into it and the one message the refusal shows.
struct RefusedEntry {
  const char* name;
  int field;
  const char* text;
  const char* message;
};

// Types the entry and presses OK: the dialog stays open, shows just the
// entry's message and puts the focus back on its field.
void ExpectRefusedOnOk(FakeDialogPeer& p, const RefusedEntry& entry);

}  // namespace qv::test
