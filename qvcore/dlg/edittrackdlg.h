#pragma once

// The Edit Track dialog: a track's title, instrument and patch (kept in
// step), switches, selection and that of its notes, channel, pitch offset,
// velocity and colour, with counts of its notes, beams, ties and slurs. A
// title is required and must not name another track; numbers outside their
// range are refused. The Select Track dialog picks one track from a list.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv {
class Track;
namespace dlg {

struct EditTrackArgs {
  std::string title;
  ComboItems instruments;
  bool visible = false;
  bool editable = false;
  bool printable = false;
  bool selected = false;
  // Empty: the notes keep their selection.
  std::optional<bool> selectNotes;
  int channel = 0;
  int patch = 0;
  int pitchOffset = 0;
  int velocity = 0;
  std::string noteCount;
  std::string beamCount;
  std::string tieCount;
  std::string slurCount;
};

// A title in, the track of that name (any case) out; empty when none.
using TrackFinder = std::function<std::shared_ptr<Track>(const std::string&)>;

class EditTrackDlg final : public Dialog<EditTrackArgs> {
 public:
  static constexpr int kTemplateId = 4059;
  static constexpr int kTitle = 3530;
  static constexpr int kInstrument = 3531;
  static constexpr int kVisible = 3532;
  static constexpr int kEditable = 3533;
  static constexpr int kPrintable = 3534;
  static constexpr int kSelected = 3535;
  static constexpr int kChannel = 3536;
  static constexpr int kPatch = 3537;
  static constexpr int kPitchOffset = 3538;
  static constexpr int kVelocity = 3539;
  static constexpr int kColour = 3540;
  static constexpr int kSelectNotes = 3542;
  static constexpr int kNotes = 3545;
  static constexpr int kBeams = 3546;
  static constexpr int kTies = 3547;
  static constexpr int kSlurs = 3548;
  static constexpr int kHighestVelocity = 127;
  static constexpr int kPitchOffsetLimit = 127;

  // The colour is the caller's: a colour chosen here stays in it even when
  // the dialog is cancelled.
  EditTrackDlg(EditTrackArgs* args, IQVCoreContext* context, std::shared_ptr<Track> track, TrackFinder finder,
               Colour* colour);

  void OnButtonClicked(int controlId) override;
  void OnEditKillFocus(int controlId) override;
  void OnComboBoxSelChange(int controlId) override;
  bool Validate() override;
  void Initialise() override;
  void ExchangeArgs(bool save, EditTrackArgs& args) override;

 private:
  // 1 when patches are counted from 1, else 0.
  int PatchBase() const;
  bool ChannelsFromOne() const;

  IQVCoreContext* m_context;
  std::shared_ptr<Track> m_track;
  TrackFinder m_finder;
  Colour* m_colour;
  DialogControl m_title{*this, kTitle};
  DialogControl m_patch{*this, kPatch};
  ComboBoxControl m_instrument{*this, kInstrument};
  SettledText m_patchText{*this, kPatch};
};

struct ChooseTrackArgs {
  ComboItems tracks;
};

class ChooseTrackDlg final : public Dialog<ChooseTrackArgs> {
 public:
  static constexpr int kTemplateId = 4016;
  static constexpr int kTracks = 3230;

  using Dialog::Dialog;
  void ExchangeArgs(bool save, ChooseTrackArgs& args) override;
};

}  // namespace dlg
}  // namespace qv
