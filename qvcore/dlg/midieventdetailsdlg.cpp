/*
 * Shows five neighbouring filter flags as check boxes and folds them back into a filter on OK. One
 * index ties box, control id and flag together, so the constructor's box order must match the flag
 * order.
 */
#include "qvcore/dlg/midieventdetailsdlg.h"

#include "qvcleancore/resources/resourceinterface.h"

namespace qv::dlg {

namespace midi_event_details {

// Box i shows flag kFilterNoteOnOff + i.
constexpr std::size_t kFirstFlag = kFilterNoteOnOff;
constexpr int kAfterTouchTip = 25015;

}  // namespace midi_event_details

MidiEventDetailsDlg::MidiEventDetailsDlg(Filter& filter, ResourceInterface* resources)
    : m_boxes{DialogControl(*this, kNoteOnOff), DialogControl(*this, kPatch), DialogControl(*this, kPitchBend),
              DialogControl(*this, kAfterTouch), DialogControl(*this, kChannelPressure)},
      m_filter(&filter),
      m_working(filter),
      m_resources(resources) {}

void MidiEventDetailsDlg::OnInitDialog() {
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    m_boxes[i].SetChecked(m_working.Has(midi_event_details::kFirstFlag + i));
  }
  // Has to follow the loop, because it reads the check state of box 0 that the loop has just set.
  m_boxes[3].Enable(m_boxes[0].IsChecked());
  if (m_resources != nullptr) {
    m_boxes[3].SetToolTip(m_resources->GetString(midi_event_details::kAfterTouchTip));
  }
}

void MidiEventDetailsDlg::OnButtonClicked(int id) {
  if (id == kNoteOnOff) {
    m_boxes[3].Enable(m_boxes[0].IsChecked());
  }
}

void MidiEventDetailsDlg::OnOK() {
  Filter::Flags flags = m_working.GetFlags();
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    flags.set(midi_event_details::kFirstFlag + i, m_boxes[i].IsChecked());
  }
  // Only flags are edited here, so the control changes are carried over into the rebuilt filter.
  m_working = Filter(flags, m_working.GetControlChanges());
  *m_filter = m_working;
  if (IDialogPeer* peer = GetPeer()) {
    // PasteSpecialDlg refreshes its own events box only when the modal result is 0.
    peer->EndDialog(0);
  }
}

}  // namespace qv::dlg
