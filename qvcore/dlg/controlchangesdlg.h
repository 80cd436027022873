#pragma once

// The Control Changes dialog: which of the 128 MIDI control changes one
// filter keeps, as the selected rows of a list (row i is control change i).
// "All On", "All Off" and "Revert" (back to the filter as it was when the
// filter dialog opened) change the selection; OK writes the caller's filter,
// whose flag word this dialog never changes.

#include <string>
#include <vector>

#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/window/idialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv {

class ResourceInterface;

namespace dlg {

class ControlChangesDlg final : public IDialog {
 public:
  static constexpr int kTemplateId = 4092;
  static constexpr int kList = 3509;
  static constexpr int kRevert = 3510;
  static constexpr int kAllOn = 3512;
  static constexpr int kAllOff = 3513;

  // The names are copied. A list with fewer than 128 names gets rows
  // showing the missing control changes' numbers, so every control change
  // has a row and none is dropped by OK. Nothing else is owned; resources
  // may be null (then no tooltips).
  ControlChangesDlg(std::vector<std::string> names, Filter& filter, const Filter& revertSource,
                    ResourceInterface* resources);

  void OnButtonClicked(int id) override;
  void OnListBoxSelChange(int id) override;
  void OnInitDialog() override;
  void OnOK() override;

  // The selected rows become those of the working copy's control changes.
  void UpdateListFromBits();
  // The working copy's control changes become the selected rows.
  void UpdateBitsFromList();

 private:
  void SetControlChanges(const Filter::ControlChanges& changes);

  DialogControl m_allOn;
  DialogControl m_allOff;
  DialogControl m_revert;
  DialogControl m_list;
  std::vector<std::string> m_names;
  Filter* m_filter;
  const Filter* m_revertSource;
  Filter m_working;
  ResourceInterface* m_resources;
};

}  // namespace dlg
}  // namespace qv
