/*
 * Plays modal dialogs without a screen: control state lives in maps, and user actions and program
 * calls both work on that state. The factory hook installed by FakeDialogs builds a peer from the
 * defined layout, and DoModal then drives the whole run in one call: initialise, script, cancel if
 * still open, destroy, record. User actions change the state first and notify the dialog
 * afterwards, so its handlers read the new values. The program's setters change state without
 * notifying. A peer deletes itself at the end of DoModal, so tests look at finished runs through
 * the copies kept in FakeDialogs.
 */
#include "tests/support/fake_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tests/support/fake_window.h"

namespace qv::test {

// A null layout means the template was never defined, and DoModal then skips the dialog's own
// code. A defined but empty layout still counts as known. The layout is copied here, so a later
// Define does not affect this peer. Entries that share an id share one state, which takes the kind
// and group flag of the last of them.
FakeDialogPeer::FakeDialogPeer(FakeDialogs& owner, IDialog& ownerDialog, IWindow* parentWindow, int id,
                               const std::vector<FakeControl>* layout)
    : dialog(ownerDialog), parent(parentWindow), templateId(id), m_owner(owner), m_knownTemplate(layout != nullptr) {
  if (layout == nullptr) {
    return;
  }
  for (const FakeControl& control : *layout) {
    order.push_back(control.id);
    FakeControlState& state = controls[control.id];
    state.kind = control.kind;
    state.group = control.group;
  }
}

FakeDialogPeer::~FakeDialogPeer() = default;

FakeControlState* FakeDialogPeer::Find(int id) {
  const auto found = controls.find(id);
  return found != controls.end() ? &found->second : nullptr;
}

FakeControlState& FakeDialogPeer::Control(int id) {
  FakeControlState* state = Find(id);
  if (state == nullptr) {
    ADD_FAILURE() << "template " << templateId << " has no control " << id;
    static FakeControlState nothing;
    // The shared fallback is cleared each time, so that what a test wrote through an earlier
    // failed lookup does not show up in the next one.
    nothing = FakeControlState{};
    return nothing;
  }
  return *state;
}

// Walks back from id to the nearest control with the group flag, or to the start of the template,
// then forward until the next flag. With radios 10 (group), 11, 12 and then 13 (group), asking for
// 11 gives 10, 11, 12. Other kinds inside the group are passed over, and an unknown id gives an
// empty list.
std::vector<int> FakeDialogPeer::GroupOf(int id) const {
  const auto at = std::find(order.begin(), order.end(), id);
  if (at == order.end()) {
    return {};
  }
  auto first = at;
  while (first != order.begin() && !controls.at(*first).group) {
    --first;
  }
  std::vector<int> group;
  for (auto it = first; it != order.end(); ++it) {
    if (it != first && controls.at(*it).group) {
      break;
    }
    if (controls.at(*it).kind == FakeControlKind::AutoRadio) {
      group.push_back(*it);
    }
  }
  return group;
}

void FakeDialogPeer::Click(int id) {
  FakeControlState* state = Find(id);
  if (ended || state == nullptr || !state->enabled || !state->visible) {
    return;
  }
  // Ids 1 and 2 are handled before the kind is looked at, so they act as OK and Cancel whatever
  // control carries them.
  if (id == 1) {
    // Validators run in the order they were added and the first refusal stops the loop, so one
    // press shows at most one of their messages. A validator that throws counts as refusing.
    for (Validator& entry : m_validators) {
      bool accepted = false;
      try {
        accepted = entry.validator->Validate(GetItemText(entry.id));
      } catch (...) {
        accepted = false;
      }
      if (!accepted) {
        ShowMessage(entry.validator->GetErrorString(), "Quillotone");
        FocusItem(entry.id);
        return;
      }
    }
    // The click itself does not end the run; that happens only when EndDialog is called.
    dialog.OnOK();
    return;
  }
  if (id == 2) {
    dialog.OnCancel();
    return;
  }
  switch (state->kind) {
    case FakeControlKind::AutoCheckBox:
      state->check = state->check == 1 ? 0 : 1;
      break;
    case FakeControlKind::AutoThreeState:
      // Cycles 0, 1, 2 and back to 0.
      state->check = (state->check + 1) % 3;
      break;
    case FakeControlKind::AutoRadio:
      for (const int member : GroupOf(id)) {
        controls[member].check = member == id ? 1 : 0;
      }
      break;
    default:
      break;
  }
  dialog.OnButtonClicked(id);
}

// The pointer aims into m_validators and can go stale when AddValidator grows that list, so
// callers finish with it before they notify the dialog.
FakeDialogPeer::Validator* FakeDialogPeer::FirstValidator(int id) {
  for (Validator& entry : m_validators) {
    if (entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

bool FakeDialogPeer::PartialAccepts(IValidator& validator, const std::string& text) {
  try {
    return validator.ValidatePartial(text);
  } catch (...) {
    return false;
  }
}

void FakeDialogPeer::SetScrollBarRange(int id, int min, int max) {
  if (FakeControlState* state = Find(id)) {
    state->scrollMin = min;
    state->scrollMax = max;
    // Narrowing the range pulls the position along: 80 in a new range of 0 to 50 becomes 50. min
    // must not exceed max, as std::clamp requires.
    state->scrollPos = std::clamp(state->scrollPos, min, max);
  }
}

void FakeDialogPeer::SetScrollBarPos(int id, int pos) {
  if (FakeControlState* state = Find(id)) {
    state->scrollPos = std::clamp(pos, state->scrollMin, state->scrollMax);
  }
}

void FakeDialogPeer::Type(int id, const std::string& text) {
  FakeControlState* state = Find(id);
  if (ended || state == nullptr || !state->enabled) {
    return;
  }
  if (Validator* entry = FirstValidator(id); entry != nullptr) {
    // Only the control's first validator is asked here; Click on OK asks all of them in full. A
    // refusal returns before the notifications, so the dialog never hears of it.
    if (!PartialAccepts(*entry->validator, text)) {
      state->text = entry->lastAccepted;
      ++beeps;
      return;
    }
    entry->lastAccepted = text;
  }
  state->text = text;
  // Typing into a combo box's edit field leaves no item selected.
  if (state->kind == FakeControlKind::ComboBox) {
    state->combo.selected = -1;
  }
  dialog.OnEditUpdate(id);
  dialog.OnEditChange(id);
}

void FakeDialogPeer::SelectRows(int id, const std::vector<int>& rows) {
  FakeControlState* state = Find(id);
  if (ended || state == nullptr || !state->enabled) {
    return;
  }
  std::vector<int> selections;
  for (const int row : rows) {
    if (row >= 0 && row < static_cast<int>(state->list.items.size())) {
      selections.push_back(row);
    }
  }
  // std::unique drops only neighbouring duplicates, hence the sort. In a list of five items, rows
  // 3, 1, 3, 9 become 1, 3, and the first of them, 1, is the single selected row.
  std::sort(selections.begin(), selections.end());
  selections.erase(std::unique(selections.begin(), selections.end()), selections.end());
  state->list.selections = selections;
  state->list.selected = selections.empty() ? -1 : selections.front();
  dialog.OnListBoxSelChange(id);
}

void FakeDialogPeer::ChooseItem(int id, int index) {
  FakeControlState* state = Find(id);
  if (ended || state == nullptr || !state->enabled || index < 0 ||
      index >= static_cast<int>(state->combo.items.size())) {
    return;
  }
  state->combo.selected = index;
  state->text = state->combo.items[static_cast<std::size_t>(index)];
  dialog.OnComboBoxSelChange(id);
}

// The peer must have been created with new, because it is deleted before this returns. Neither the
// peer nor a reference a script kept to it may be used afterwards.
int FakeDialogPeer::DoModal() {
  m_owner.opened.push_back(templateId);
  if (m_knownTemplate) {
    dialog.SetPeer(this);
    dialog.OnInitDialog();
    // The texts the dialog starts with count as accepted.
    for (Validator& entry : m_validators) {
      // Read again after OnInitDialog, since text can also arrive through SetComboItems, which
      // does not update lastAccepted.
      entry.lastAccepted = GetItemText(entry.id);
    }
    // If initialising already ended the dialog, the script is not taken from the queue and waits
    // for the next run of this template.
    if (!ended) {
      if (FakeDialogs::Script script = m_owner.NextScript(templateId)) {
        script(*this);
      }
    }
    if (!ended) {
      // The user closes the window.
      dialog.OnCancel();
    }
    dialog.OnDestroy();
  }
  FakeDialogRun run;
  run.templateId = templateId;
  run.parent = parent;
  run.result = ended && result == 0 ? 0 : 1;
  run.title = title;
  // Copied after OnDestroy, so changes the dialog makes while being destroyed are in the record.
  run.controls = controls;
  run.messages = messages;
  run.focused = focused;
  m_owner.runs.push_back(run);
  if (dialog.GetPeer() == this) {
    dialog.SetPeer(nullptr);
  }
  delete this;
  return run.result;
}

// Only marks the run as ended; DoModal finishes it once the running script or handler returns.
// From then on Click, Type, SelectRows and ChooseItem do nothing.
void FakeDialogPeer::EndDialog(int code) {
  ended = true;
  result = code;
}

std::string FakeDialogPeer::GetItemText(int id) {
  FakeControlState* state = Find(id);
  return state != nullptr ? state->text : std::string();
}

void FakeDialogPeer::SetItemText(int id, const std::string& text) {
  FakeControlState* state = Find(id);
  if (state == nullptr) {
    return;
  }
  // A written text passes the check a typed one does; a refused one does
  // not appear.
  if (Validator* entry = FirstValidator(id); entry != nullptr) {
    if (!PartialAccepts(*entry->validator, text)) {
      return;
    }
    entry->lastAccepted = text;
  }
  state->text = text;
}

// The indeterminate state 2 does not count as checked.
bool FakeDialogPeer::IsChecked(int id) { return GetCheckState(id) == 1; }

void FakeDialogPeer::SetChecked(int id, bool checked) { SetCheckState(id, checked ? 1 : 0); }

int FakeDialogPeer::GetCheckState(int id) {
  FakeControlState* state = Find(id);
  return state != nullptr ? state->check : 0;
}

void FakeDialogPeer::SetCheckState(int id, int state) {
  if (FakeControlState* control = Find(id)) {
    // Only a three-state box shows the third state; the others take it as
    // checked, as the platform's buttons do.
    const bool threeState =
        control->kind == FakeControlKind::AutoThreeState || control->kind == FakeControlKind::ThreeState;
    const int highest = threeState ? 2 : 1;
    control->check = std::clamp(state, 0, highest);
  }
}

void FakeDialogPeer::ShowItem(int id, bool show) {
  if (FakeControlState* state = Find(id)) {
    state->visible = show;
  }
}

// The index counts only the group's automatic radios. With 20, 21, 22 and 21 checked the answer is
// 1, but a disabled 21 is passed over and gives -1.
int FakeDialogPeer::GetRadioIndex(int firstId) {
  const std::vector<int> group = GroupOf(firstId);
  for (std::size_t i = 0; i < group.size(); ++i) {
    const FakeControlState& state = controls[group[i]];
    if (state.enabled && state.check == 1) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// An index outside the group, such as -1, clears every radio in it.
void FakeDialogPeer::SetRadioIndex(int firstId, int index) {
  const std::vector<int> group = GroupOf(firstId);
  for (std::size_t i = 0; i < group.size(); ++i) {
    controls[group[i]].check = static_cast<int>(i) == index ? 1 : 0;
  }
}

ComboItems FakeDialogPeer::GetComboItems(int id) {
  FakeControlState* state = Find(id);
  return state != nullptr ? state->combo : ComboItems{};
}

void FakeDialogPeer::SetComboItems(int id, const ComboItems& items) {
  if (FakeControlState* state = Find(id)) {
    state->combo = items;
    // The edit field of a combo box shows the selected item.
    if (items.selected >= 0 && items.selected < static_cast<int>(items.items.size())) {
      state->text = items.items[static_cast<std::size_t>(items.selected)];
    }
  }
}

ListItems FakeDialogPeer::GetListItems(int id) {
  FakeControlState* state = Find(id);
  return state != nullptr ? state->list : ListItems{};
}

void FakeDialogPeer::SetListItems(int id, const ListItems& items) {
  if (FakeControlState* state = Find(id)) {
    state->list = items;
  }
}

// Takes ownership of the validator. Several may be added for one control.
void FakeDialogPeer::AddValidator(int id, IValidator* validator) {
  m_validators.push_back({id, std::unique_ptr<IValidator>(validator), GetItemText(id)});
}

void FakeDialogPeer::EnableItem(int id, bool enable) {
  if (FakeControlState* state = Find(id)) {
    state->enabled = enable;
  }
}

void FakeDialogPeer::SetItemToolTip(int id, const std::string& text) {
  if (FakeControlState* state = Find(id)) {
    state->toolTip = text;
  }
}

// Replaces a tool tip only where a non-empty one is already set.
void FakeDialogPeer::SetItemToolTipRelayed(int id, const std::string& text) {
  if (FakeControlState* state = Find(id); state != nullptr && !state->toolTip.empty()) {
    state->toolTip = text;
  }
}

int FakeDialogPeer::ShowMessage(const std::string& text, const std::string& caption) {
  messages.push_back(text);
  captions.push_back(caption);
  return 0;
}

std::vector<int> FakeDialogPeer::GetItemIds() {
  std::vector<int> ids;
  std::copy_if(order.begin(), order.end(), std::back_inserter(ids), [](int id) { return id > 0; });
  return ids;
}

FakeDialogs::FakeDialogs(FakeWindowFactory& factory) : m_factory(factory) {
  // The hook captures this, so the destructor clears it, and the factory has to outlive this
  // object.
  m_factory.dialogPeers = [this](IDialog& dialog, IWindow* parent, int templateId) -> IDialogPeer* {
    const auto found = m_templates.find(templateId);
    auto* peer =
        new FakeDialogPeer(*this, dialog, parent, templateId, found != m_templates.end() ? &found->second : nullptr);
    dialog.SetPeer(peer);
    return peer;
  };
}

FakeDialogs::~FakeDialogs() { m_factory.dialogPeers = nullptr; }

void FakeDialogs::Define(int templateId, std::vector<FakeControl> layout) {
  m_templates[templateId] = std::move(layout);
}

void FakeDialogs::Then(int templateId, Script script) { m_scripts[templateId].push_back(std::move(script)); }

FakeDialogs::Script FakeDialogs::NextScript(int templateId) {
  auto& queue = m_scripts[templateId];
  if (queue.empty()) {
    return nullptr;
  }
  // The script leaves the queue before it runs, so a nested run of the same template gets the next
  // one.
  Script script = std::move(queue.front());
  queue.erase(queue.begin());
  return script;
}

int ComboChoices::IndexOf(const ComboItems& combo, const std::string& text) {
  for (std::size_t i = 0; i < combo.items.size(); ++i) {
    if (combo.items[i] == text) return static_cast<int>(i);
  }
  ADD_FAILURE() << "no item " << text;
  return -1;
}

std::string ComboChoices::Selected(FakeDialogPeer& p, int id) {
  const ComboItems& combo = p.Control(id).combo;
  return combo.selected >= 0 && combo.selected < static_cast<int>(combo.items.size())
             ? combo.items[static_cast<std::size_t>(combo.selected)]
             : "<none>";
}

void ComboChoices::Choose(FakeDialogPeer& p, int id, const std::string& text) {
  // A missing text fails the test in IndexOf, and ChooseItem then ignores the -1.
  p.ChooseItem(id, IndexOf(p.Control(id).combo, text));
}

// Compares the whole message list, so no message may have been shown before. The text must pass
// the partial check while typed, and validators added earlier must accept their fields.
void ExpectRefusedOnOk(FakeDialogPeer& p, const RefusedEntry& entry) {
  p.Type(entry.field, entry.text);
  p.PressOk();
  EXPECT_FALSE(p.ended) << entry.name;
  EXPECT_EQ(p.messages, std::vector<std::string>{entry.message}) << entry.name;
  EXPECT_EQ(p.focused, entry.field) << entry.name;
}

}  // namespace qv::test
