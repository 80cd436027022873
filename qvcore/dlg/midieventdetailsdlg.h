#pragma once

// The MIDI Events dialog: which kinds of MIDI event one filter keeps (notes,
// patch changes, pitch bend, after touch, channel pressure). It works on a
// copy and writes the caller's filter only on OK. After touch rides on the
// notes, so its box is greyed while "Note On/Off" is clear, but keeps its
// check mark and still counts on OK.

#include <array>

#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/window/idialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv {

class ResourceInterface;

namespace dlg {

class MidiEventDetailsDlg final : public IDialog {
 public:
  static constexpr int kTemplateId = 4091;
  static constexpr int kNoteOnOff = 3498;
  static constexpr int kPatch = 3499;
  static constexpr int kPitchBend = 3500;
  static constexpr int kAfterTouch = 3501;
  static constexpr int kChannelPressure = 3502;

  // Neither is owned; resources may be null (then no tooltip).
  MidiEventDetailsDlg(Filter& filter, ResourceInterface* resources);

  void OnButtonClicked(int id) override;
  void OnInitDialog() override;
  void OnOK() override;

 private:
  std::array<DialogControl, 5> m_boxes;
  Filter* m_filter;
  Filter m_working;
  ResourceInterface* m_resources;
};

}  // namespace dlg
}  // namespace qv
