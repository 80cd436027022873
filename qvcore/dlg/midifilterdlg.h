#pragma once

// The MIDI filter dialog: edits the context's event filters, one kind at a
// time (Input, Output, Merge, Paste, Paste Special, Play, Record), on a
// working copy of the whole filter map that replaces the caller's map only
// on OK. Opened for one kind, that kind's button is checked and the seven
// kind buttons are greyed; opened for the default kind (7) the user picks
// among the seven. The MIDI Events and Control Changes buttons open the two
// detail dialogs on the working filter of the kind shown.

#include <array>
#include <string>
#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/window/idialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv {

class IWindow;
class IWindowFactory;
class ResourceInterface;

namespace dlg {

class PasteSpecialDlg final : public IDialog {
 public:
  static constexpr int kTemplateId = 4043;
  static constexpr int kUseCurrentTrack = 3481;
  static constexpr int kTracks = 3482;
  static constexpr int kMidiEventsButton = 3483;
  static constexpr int kUseCurrentStave = 3485;
  static constexpr int kStaves = 3486;
  static constexpr int kMidiEvents = 3487;
  static constexpr int kTimeSignatures = 3488;
  static constexpr int kKeySignatures = 3489;
  static constexpr int kTempo = 3490;
  static constexpr int kTrackName = 3491;
  static constexpr int kInstrumentName = 3492;
  static constexpr int kLyrics = 3493;
  static constexpr int kExtendedFlag = 3494;
  static constexpr int kSystemExclusive = 3495;
  static constexpr int kGuitarTab = 3496;
  static constexpr int kOrnament = 3497;
  // The kind buttons, Input (kind 0) to Record (kind 6).
  static constexpr int kFirstKind = 3515;
  static constexpr int kControlChangesButton = 3522;
  // Passed as the kind: the user chooses the kind to edit.
  static constexpr int kChooseKind = 7;

  // Nothing is owned. The factory, the parent and the resources may be null
  // (then no detail dialog opens, or no tooltips are set).
  PasteSpecialDlg(std::vector<std::string> controlChangeNames, FilterMap& filters, IWindowFactory* factory,
                  IWindow* parent, ResourceInterface* resources, int kind, std::string caption);

  void OnButtonClicked(int id) override;
  void OnInitDialog() override;
  void OnOK() override;

  // The kind shown; before the dialog opens, the kind it was made with.
  int GetKind() const { return m_kind; }

 private:
  Filter& Working();
  void ShowKind(int kind);
  void StoreKind();
  void UpdateMidiEventsBox();
  void UpdateEnabling();
  void RunMidiEvents();
  void RunControlChanges();

  DialogControl m_useCurrentTrack;
  DialogControl m_useCurrentStave;
  DialogControl m_tracks;
  DialogControl m_staves;
  DialogControl m_midiEvents;
  DialogControl m_timeSignatures;
  DialogControl m_keySignatures;
  DialogControl m_tempo;
  DialogControl m_trackName;
  DialogControl m_instrumentName;
  DialogControl m_lyrics;
  DialogControl m_systemExclusive;
  DialogControl m_ornament;
  DialogControl m_guitarTab;
  DialogControl m_extendedFlag;
  DialogControl m_midiEventsButton;
  DialogControl m_controlChangesButton;
  std::array<DialogControl, 7> m_kindButtons;
  std::string m_caption;
  IWindowFactory* m_factory;
  IWindow* m_parent;
  ResourceInterface* m_resources;
  std::vector<std::string> m_controlChangeNames;
  FilterMap m_working;
  FilterMap* m_filters;
  int m_kind;
};

}  // namespace dlg
}  // namespace qv
