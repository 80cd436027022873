/*
 * Moves a track's values between the args and the controls, and attaches number ranges once the
 * values are shown. The patch number and the instrument list follow each other: picking an
 * instrument writes the number, and leaving the number box selects the instrument. Confirming
 * first lets a pending patch edit catch up, then checks the title. The colour takes another way,
 * straight into the caller's object as soon as it is chosen.
 */
#include "qvcore/dlg/edittrackdlg.h"

#include <algorithm>

#include "qvcleancore/constants.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/track.h"
#include "qvcore/dlg/editstavedlg.h"
#include "qvcore/dlg/validators.h"

namespace qv::dlg {

namespace edit_track_dlg {

constexpr const char* kNoTitle = "You must enter a title for this track. Tracks cannot be unnamed.";
constexpr int kTitleTakenString = 343;
constexpr int kPatchCount = 128;
constexpr int kChannelCount = 16;

}  // namespace edit_track_dlg

// The context and colour may be null and the finder empty; the methods test for that before use.
// Context and colour are kept as plain pointers, so both must outlive the dialog. The track serves
// only for the comparison in Validate.
EditTrackDlg::EditTrackDlg(EditTrackArgs* args, IQVCoreContext* context, std::shared_ptr<Track> track,
                           TrackFinder finder, Colour* colour)
    : Dialog(args), m_context(context), m_track(std::move(track)), m_finder(std::move(finder)), m_colour(colour) {}

// Added to a list index this gives the number shown, and taken off the number it gives the index:
// with base 1, index 40 is shown as 41.
int EditTrackDlg::PatchBase() const {
  return m_context != nullptr && m_context->GetControlFlags().oneBasedPatches ? 1 : 0;
}

bool EditTrackDlg::ChannelsFromOne() const {
  return m_context != nullptr && m_context->GetControlFlags().oneBasedChannels;
}

void EditTrackDlg::Initialise() {
  const ResourceInterface strings;
  const std::pair<int, int> tips[] = {
      {kSelectNotes, 25018}, {kPitchOffset, 25019}, {kVelocity, 25020}, {kChannel, 25021}, {kColour, 25022}};
  for (const auto& [id, text] : tips) {
    DialogControl(*this, id).SetToolTip(strings.GetString(text));
  }
  if (IDialogPeer* peer = GetPeer(); peer != nullptr && m_colour != nullptr) {
    peer->SetItemColour(kColour, static_cast<int>(m_colour->ToColorRef()));
  }
}

void EditTrackDlg::ExchangeArgs(bool save, EditTrackArgs& args) {
  ExchangeText(kTitle, args.title, save);
  ExchangeCombo(kInstrument, args.instruments, save);
  ExchangeCheck(kVisible, args.visible, save);
  ExchangeCheck(kEditable, args.editable, save);
  ExchangeCheck(kPrintable, args.printable, save);
  ExchangeCheck(kSelected, args.selected, save);
  ExchangeOptionalCheck(*this, kSelectNotes, args.selectNotes, save);
  ExchangeNumber(kChannel, args.channel, save);
  ExchangeNumber(kPatch, args.patch, save);
  ExchangeNumber(kPitchOffset, args.pitchOffset, save);
  ExchangeNumber(kVelocity, args.velocity, save);
  ExchangeText(kNotes, args.noteCount, save);
  ExchangeText(kTies, args.tieCount, save);
  ExchangeText(kSlurs, args.slurCount, save);
  ExchangeText(kBeams, args.beamCount, save);
  IDialogPeer* peer = GetPeer();
  // The ranges belong to showing the values, so a save ends here and adds no validators.
  if (save || peer == nullptr) {
    return;
  }
  m_patchText.Settle();
  // The track's stored values narrow to a byte (channel, patch, velocity)
  // or a short (pitch offset): anything beyond those ranges would come back
  // as another value, so it is refused here. A value the track already
  // holds is accepted, so that an unusual file can be confirmed unchanged.
  const auto range = [](int low, int high, int current) {
    // With a stored velocity of 140 the range becomes 0 to 140, so the numbers from 128 to 139
    // pass as well.
    return new RangeValidator(std::min(low, current), std::max(high, current));
  };
  const int firstChannel = ChannelsFromOne() ? 1 : 0;
  peer->AddValidator(kChannel,
                     range(firstChannel, firstChannel + edit_track_dlg::kChannelCount - 1, args.channel));
  peer->AddValidator(kPatch, range(PatchBase(), PatchBase() + edit_track_dlg::kPatchCount - 1, args.patch));
  peer->AddValidator(kPitchOffset, range(-kPitchOffsetLimit, kPitchOffsetLimit, args.pitchOffset));
  peer->AddValidator(kVelocity, range(0, kHighestVelocity, args.velocity));
}

void EditTrackDlg::OnComboBoxSelChange(int controlId) {
  if (controlId != kInstrument) {
    return;
  }
  const int index = m_instrument.GetComboItems().selected;
  // A negative index means that no instrument is selected; the patch number then stays as it is.
  if (index >= 0) {
    m_patch.SetText(std::to_string(index + PatchBase()));
    m_patchText.Settle();
  }
}

void EditTrackDlg::OnEditKillFocus(int controlId) {
  if (controlId != kPatch) {
    return;
  }
  m_patchText.Settle();
  const std::string text = m_patch.GetText();
  if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) {
    return;
  }
  // With base 1, "41" selects index 40, "0" gives -1 and clears the selection, and "129" gives
  // 128, past the last patch, which puts the focus back in the box.
  const int index = ParseInt(text) - PatchBase();
  if (index < edit_track_dlg::kPatchCount) {
    m_instrument.SetSelectedIndex(index < 0 ? -1 : index);
  } else if (IDialogPeer* peer = GetPeer()) {
    peer->FocusItem(kPatch);
  }
}

void EditTrackDlg::OnButtonClicked(int controlId) {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  if (controlId == kColour && m_colour != nullptr) {
    int chosen = static_cast<int>(m_colour->ToColorRef());
    // The current colour goes in through the same variable that brings back the chosen one; on
    // false the track's colour and the button stay unchanged.
    if (peer->ChooseColour(chosen)) {
      *m_colour = Colour::FromColorRef(static_cast<std::uint32_t>(chosen));
      peer->SetItemColour(kColour, static_cast<int>(m_colour->ToColorRef()));
    }
  } else if (controlId == kSelectNotes) {
    // Indeterminate, then checked, then clear, then indeterminate again.
    const int state = peer->GetCheckState(kSelectNotes);
    peer->SetCheckState(kSelectNotes, state == 2 ? 1 : state == 1 ? 0 : 2);
  }
}

bool EditTrackDlg::Validate() {
  // The patch box may still have the focus when the dialog is confirmed, so an edited number is
  // matched with the instrument list here.
  if (m_patchText.Changed()) {
    OnEditKillFocus(kPatch);
  }
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return true;
  }
  const std::string title = m_title.GetText();
  std::string refusal;
  // The finder may return this very track when its title was not changed, so only a different
  // object counts as a clash. Without a finder just the empty title is refused.
  if (title.empty()) {
    refusal = edit_track_dlg::kNoTitle;
  } else if (const std::shared_ptr<Track> other = m_finder ? m_finder(title) : nullptr;
             other != nullptr && other != m_track) {
    refusal = ResourceTextWith(edit_track_dlg::kTitleTakenString, title);
  }
  if (refusal.empty()) {
    return true;
  }
  const std::string caption = ResourceInterface().GetString(kProgramTitleStringId);
  peer->ShowMessage(refusal, caption.empty() ? std::string(kProgramTitle) : caption);
  peer->FocusItem(kTitle);
  return false;
}

void ChooseTrackDlg::ExchangeArgs(bool save, ChooseTrackArgs& args) { ExchangeCombo(kTracks, args.tracks, save); }

}  // namespace qv::dlg
