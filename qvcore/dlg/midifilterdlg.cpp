/*
 * Edits a private copy of the filter map through one set of controls that shows a single kind at a
 * time. ShowKind loads the controls from the working filter of m_kind and StoreKind writes them
 * back, so a switch of kind or OK must store before anything else happens. The five event-kind
 * flags have no boxes here: they are changed in the working filter directly, by the MIDI Events
 * box or the details dialog, and that box is then recomputed from them. Only OnOK copies the
 * working map over the caller's.
 */
#include "qvcore/dlg/midifilterdlg.h"

#include <array>
#include <cstddef>
#include <utility>

#include "qvcleancore/resources/resourceinterface.h"
#include "qvcore/dlg/controlchangesdlg.h"
#include "qvcore/dlg/midieventdetailsdlg.h"

namespace qv::dlg {

namespace paste_special {

// "All MIDI events" and the extended flag have no name among the filter's
// flags: no reader or writer tests them.
constexpr std::size_t kMidiEventsFlag = 4;
constexpr std::size_t kExtendedFlagBit = 11;
constexpr std::size_t kFirstEventFlag = kFilterNoteOnOff;
// Both ends are inclusive, and the loops over this range rely on the event flags being
// consecutive.
constexpr std::size_t kLastEventFlag = kFilterChannelPressure;

// The controls that show one flag each, in the order the flags are stored.
struct FlagControl {
  int id;
  std::size_t flag;
};
// ShowKind and StoreKind both walk this table, so a flag added here is loaded and saved without
// further code. The five event-kind flags are left out on purpose of that: StoreKind then keeps
// whatever the working filter holds for them.
constexpr std::array<FlagControl, 15> kFlagControls{{
    {PasteSpecialDlg::kUseCurrentTrack, kFilterUseCurrentTrack},
    {PasteSpecialDlg::kUseCurrentStave, kFilterUseCurrentStave},
    {PasteSpecialDlg::kTracks, kFilterTracks},
    {PasteSpecialDlg::kStaves, kFilterStaves},
    {PasteSpecialDlg::kMidiEvents, kMidiEventsFlag},
    {PasteSpecialDlg::kTimeSignatures, kFilterTimeSignatures},
    {PasteSpecialDlg::kKeySignatures, kFilterKeySignatures},
    {PasteSpecialDlg::kTempo, kFilterTempo},
    {PasteSpecialDlg::kTrackName, kFilterTrackName},
    {PasteSpecialDlg::kInstrumentName, kFilterInstrumentName},
    {PasteSpecialDlg::kLyrics, kFilterLyrics},
    {PasteSpecialDlg::kExtendedFlag, kExtendedFlagBit},
    {PasteSpecialDlg::kSystemExclusive, kFilterSystemExclusive},
    {PasteSpecialDlg::kGuitarTab, kFilterSymbols},
    {PasteSpecialDlg::kOrnament, kFilterOrnaments},
}};

struct ToolTip {
  int id;
  int stringId;
};
constexpr std::array<ToolTip, 5> kToolTips{{
    {PasteSpecialDlg::kUseCurrentTrack, 25010},
    {PasteSpecialDlg::kUseCurrentStave, 25011},
    {PasteSpecialDlg::kMidiEvents, 25012},
    {PasteSpecialDlg::kMidiEventsButton, 25013},
    {PasteSpecialDlg::kControlChangesButton, 25014},
}};

// 1 when the five event-kind flags are all set, 0 when all clear, 2 when
// they differ.
int EventFlagsState(const Filter& filter) {
  int set = 0;
  for (std::size_t flag = kFirstEventFlag; flag <= kLastEventFlag; ++flag) {
    set += filter.Has(flag) ? 1 : 0;
  }
  if (set == 0) {
    return 0;
  }
  // The range holds five flags, so a count of 5 gives 1 and a count of 1 to 4 gives 2.
  return set == static_cast<int>(kLastEventFlag - kFirstEventFlag + 1) ? 1 : 2;
}

FilterKind KindOf(int kind) { return static_cast<FilterKind>(kind); }

}  // namespace paste_special

// The map is copied into m_working while m_filters keeps the address of the caller's, which must
// therefore outlive the dialog.
PasteSpecialDlg::PasteSpecialDlg(std::vector<std::string> controlChangeNames, FilterMap& filters,
                                 IWindowFactory* factory, IWindow* parent, ResourceInterface* resources, int kind,
                                 std::string caption)
    : m_useCurrentTrack(*this, kUseCurrentTrack),
      m_useCurrentStave(*this, kUseCurrentStave),
      m_tracks(*this, kTracks),
      m_staves(*this, kStaves),
      m_midiEvents(*this, kMidiEvents),
      m_timeSignatures(*this, kTimeSignatures),
      m_keySignatures(*this, kKeySignatures),
      m_tempo(*this, kTempo),
      m_trackName(*this, kTrackName),
      m_instrumentName(*this, kInstrumentName),
      m_lyrics(*this, kLyrics),
      m_systemExclusive(*this, kSystemExclusive),
      m_ornament(*this, kOrnament),
      m_guitarTab(*this, kGuitarTab),
      m_extendedFlag(*this, kExtendedFlag),
      m_midiEventsButton(*this, kMidiEventsButton),
      m_controlChangesButton(*this, kControlChangesButton),
      m_kindButtons{DialogControl(*this, kFirstKind),     DialogControl(*this, kFirstKind + 1),
                    DialogControl(*this, kFirstKind + 2), DialogControl(*this, kFirstKind + 3),
                    DialogControl(*this, kFirstKind + 4), DialogControl(*this, kFirstKind + 5),
                    DialogControl(*this, kFirstKind + 6)},
      m_caption(std::move(caption)),
      m_factory(factory),
      m_parent(parent),
      m_resources(resources),
      m_controlChangeNames(std::move(controlChangeNames)),
      m_working(filters),
      m_filters(&filters),
      // Anything but one of the seven kinds lets the user choose.
      m_kind(kind >= 0 && kind < kChooseKind ? kind : kChooseKind) {}

// The lookup inserts a missing kind, so after OK the caller's map also holds an entry for each
// kind that was shown. m_kind must already be the wanted kind.
Filter& PasteSpecialDlg::Working() {
  // A map without this kind edits the default filter, as the context's
  // reader would have made it.
  return m_working[paste_special::KindOf(m_kind)];
}

void PasteSpecialDlg::OnInitDialog() {
  if (m_resources != nullptr && GetPeer() != nullptr) {
    for (const paste_special::ToolTip& tip : paste_special::kToolTips) {
      DialogControl(*this, tip.id).SetToolTip(m_resources->GetString(tip.stringId));
    }
  }
  if (m_kind != kChooseKind) {
    for (std::size_t i = 0; i < m_kindButtons.size(); ++i) {
      m_kindButtons[i].SetChecked(static_cast<int>(i) == m_kind);
      m_kindButtons[i].Enable(false);
    }
  } else {
    // kChooseKind is replaced here by a real kind from 0 to 6. The -1 means "none found yet" and
    // also ends the loop at the first checked button; with no button checked, kind 0 is taken and
    // its button checked.
    m_kind = -1;
    for (std::size_t i = 0; i < m_kindButtons.size() && m_kind < 0; ++i) {
      if (m_kindButtons[i].IsChecked()) {
        m_kind = static_cast<int>(i);
      }
    }
    if (m_kind < 0) {
      m_kind = 0;
      m_kindButtons[0].SetChecked(true);
    }
    for (const DialogControl& button : m_kindButtons) {
      button.Enable(true);
    }
  }
  // Comes after m_kind is settled, since the kind picks the working filter to load.
  ShowKind(m_kind);
  if (IDialogPeer* peer = GetPeer()) {
    peer->SetTitle(m_caption);
  }
}

// Overwrites the controls without saving them, so a caller that leaves another kind must run
// StoreKind first.
void PasteSpecialDlg::ShowKind(int kind) {
  m_kind = kind;
  const Filter& filter = Working();
  for (const paste_special::FlagControl& control : paste_special::kFlagControls) {
    DialogControl(*this, control.id).SetChecked(filter.Has(control.flag));
  }
  // Must follow the loop, which has set the MIDI Events box from its own stored flag; the state
  // derived from the five event flags replaces that. The enabling then reads the stave and track
  // boxes just loaded.
  UpdateMidiEventsBox();
  UpdateEnabling();
}

// Writes the controls into the filter of the current m_kind. Flags outside the table and the
// control changes are kept from the old filter. Greyed boxes are stored too, as only their check
// state is read.
void PasteSpecialDlg::StoreKind() {
  Filter& filter = Working();
  Filter::Flags flags = filter.GetFlags();
  for (const paste_special::FlagControl& control : paste_special::kFlagControls) {
    const DialogControl box(*this, control.id);
    // Only a fully checked MIDI Events box counts; indeterminate is not "all".
    flags.set(control.flag,
              control.flag == paste_special::kMidiEventsFlag ? box.GetCheckState() == 1 : box.IsChecked());
  }
  filter = Filter(flags, filter.GetControlChanges());
}

void PasteSpecialDlg::UpdateMidiEventsBox() { m_midiEvents.SetCheckState(paste_special::EventFlagsState(Working())); }

// Time signatures, key signatures and tempo need a stave choice; the event and name controls need
// a stave and a track choice. Check marks are left alone, so a box that is greyed and enabled
// again shows what it showed before.
void PasteSpecialDlg::UpdateEnabling() {
  const bool stave = m_useCurrentStave.IsChecked() || m_staves.IsChecked();
  const bool track = m_useCurrentTrack.IsChecked() || m_tracks.IsChecked();
  for (const DialogControl* control : {&m_timeSignatures, &m_keySignatures, &m_tempo}) {
    control->Enable(stave);
  }
  for (const DialogControl* control : {&m_midiEvents, &m_trackName, &m_instrumentName, &m_extendedFlag,
                                       &m_midiEventsButton, &m_controlChangesButton}) {
    control->Enable(stave && track);
  }
}

void PasteSpecialDlg::OnButtonClicked(int id) {
  switch (id) {
    case kUseCurrentTrack:
    case kTracks:
    case kUseCurrentStave:
    case kStaves: {
      const int other = id == kUseCurrentTrack   ? kTracks
                        : id == kTracks          ? kUseCurrentTrack
                        : id == kUseCurrentStave ? kStaves
                                                 : kUseCurrentStave;
      // The two boxes of a pair exclude each other, but both may be clear. The partner is cleared
      // before UpdateEnabling, which reads all four.
      if (const DialogControl partner(*this, other); partner.IsChecked()) {
        partner.SetChecked(false);
      }
      UpdateEnabling();
      return;
    }
    case kMidiEvents: {
      // The box has already moved on (clear, checked, indeterminate, clear);
      // indeterminate cannot be chosen, so it falls back to the flags.
      const int state = m_midiEvents.GetCheckState();
      if (state == 0 || state == 1) {
        Filter& filter = Working();
        Filter::Flags flags = filter.GetFlags();
        // The choice goes straight into the five flags, because StoreKind does not write them.
        for (std::size_t flag = paste_special::kFirstEventFlag; flag <= paste_special::kLastEventFlag; ++flag) {
          flags.set(flag, state == 1);
        }
        filter = Filter(flags, filter.GetControlChanges());
      }
      UpdateMidiEventsBox();
      return;
    }
    case kMidiEventsButton:
      RunMidiEvents();
      return;
    case kControlChangesButton:
      RunControlChanges();
      return;
    default:
      if (id >= kFirstKind && id < kFirstKind + static_cast<int>(m_kindButtons.size())) {
        // Storing first is essential: ShowKind changes m_kind, and a later store would write the
        // old kind's boxes into the new kind's filter. Button 3518, for example, shows kind 3.
        StoreKind();
        ShowKind(id - kFirstKind);
      }
      return;
  }
}

void PasteSpecialDlg::RunMidiEvents() {
  if (m_factory == nullptr) {
    return;
  }
  // The details dialog edits the working filter itself, so its OK takes effect here at once but
  // reaches the caller only with this dialog's OK. Boxes changed here and not yet stored are
  // unaffected, since StoreKind reads them from the controls later.
  MidiEventDetailsDlg details(Working(), m_resources);
  if (RunModal(m_factory, details, m_parent, MidiEventDetailsDlg::kTemplateId) == 0) {
    UpdateMidiEventsBox();
  }
}

void PasteSpecialDlg::RunControlChanges() {
  if (m_factory == nullptr) {
    return;
  }
  // Revert goes back to the filter as it was when this dialog opened: the
  // caller's, untouched until OK.
  const Filter fallback;
  // find is used rather than indexing so that a missing kind is not inserted into the caller's
  // map.
  const auto found = m_filters->find(paste_special::KindOf(m_kind));
  const Filter& revertSource = found != m_filters->end() ? found->second : fallback;
  ControlChangesDlg changes(m_controlChangeNames, Working(), revertSource, m_resources);
  RunModal(m_factory, changes, m_parent, ControlChangesDlg::kTemplateId);
}

void PasteSpecialDlg::OnOK() {
  // The kind on screen is not yet in m_working; the kinds shown earlier were stored when the user
  // switched away.
  StoreKind();
  *m_filters = m_working;
  if (IDialogPeer* peer = GetPeer()) {
    peer->EndDialog(0);
  }
}

}  // namespace qv::dlg
