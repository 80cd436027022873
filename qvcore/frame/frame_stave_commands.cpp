// The commands on whole staves and tracks: adding a stave with a clef,
// deleting the current stave, and adding, editing, merging and deleting
// tracks. Each change is one undo step.

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/objects_on.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/edittrackdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/palettes/staveoperations.h"
#include "qvcore/tools/track_refusal.h"

namespace qv {

namespace frame_staves {

constexpr int kAddStaveString = 303;
constexpr int kDeleteStaveString = 304;
constexpr int kAddTrackString = 25;
constexpr int kDeleteTrackString = 306;
constexpr int kEditTrackString = 314;
constexpr const char* kMergeTrackName = "Merge Track";
constexpr int kNewTrackVelocity = 64;
constexpr const char* kNoStaveToDelete = "The song has no stave to delete.";
constexpr const char* kNoCurrentStave =
    "No stave is current: click the stave to delete, then choose Delete Current Stave again.";

// Takes finished text, where the numbered strings of the resources are not used, and makes its own
// ResourceInterface for the call.
void Warn(IWindow* owner, const std::string& text) {
  ResourceInterface().ShowMessage(owner, text, kProgramTitle, message_box::kButtonsOk, message_box::kIconWarning);
}

}  // namespace frame_staves

void QVFrameWindow::RegisterStaveCommands() {
  // The seven clef commands must have consecutive ids in clef order, since id and clef are both
  // derived from the counter. Each handler keeps its own copy of the clef.
  for (int clef = 0; clef < 7; ++clef) {
    m_registry.Register(cmd::kAddStaveTreble + clef, [this, clef] {
      // A null result means that no stave was added, so the page is not painted again.
      if (AddStave(m_context, m_context->GetNotifier(), clef,
                   ResourceInterface().GetString(frame_staves::kAddStaveString)) != nullptr) {
        RepaintPage();
      }
    });
  }
  m_registry.Register(cmd::kDeleteCurrentStave, [this] { CMDeleteCurrentStave(); });
  m_registry.Register(cmd::kAddTrack, [this] { CMAddTrack(); });
}

// Picks the stave, checks that it may go, and only then opens the undo step. It does nothing
// without a song or while the player is running; without a usable stave it tells the user why.
void QVFrameWindow::CMDeleteCurrentStave() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  // The stave clicked last, else the one under the pointer's last place on
  // the page (the status line's "Stave:"); one the song no longer holds (an
  // undone Add Stave) is none.
  const auto ofSong = [&song](std::shared_ptr<Stave> candidate) {
    // Staves are compared by identity, not by content, so a stave object that was taken out of the
    // song is not mistaken for a similar one still in it. A null candidate comes back as null.
    const auto& staves = song->GetStaves();
    return std::find(staves.begin(), staves.end(), candidate) != staves.end() ? candidate : nullptr;
  };
  IStateFactory* states = m_context->GetStateFactory();
  std::shared_ptr<Stave> stave = states != nullptr ? ofSong(states->GetState().m_marker.GetStave()) : nullptr;
  if (stave == nullptr && states != nullptr) {
    stave = ofSong(states->GetState().m_cursor.GetStave());
  }
  if (stave == nullptr) {
    // An empty song and a song where no stave has been pointed at get different messages, as only
    // the second can be helped by a click.
    frame_staves::Warn(this, song->GetStaves().empty() ? frame_staves::kNoStaveToDelete
                                                        : frame_staves::kNoCurrentStave);
    return;
  }
  if (RefuseStaveDeletion(this, *song, *stave)) {
    return;
  }
  // Opened after the last check, so a refused deletion leaves no empty step behind.
  song->StartNewOperation(ResourceInterface().GetString(frame_staves::kDeleteStaveString), 1);
  const StaveOperations operations{m_context, song, m_context->GetNotifier(), m_context->GetUndoManager()};
  DeleteStaveFromSong(operations, song, stave);
  RepaintPage();
}

void QVFrameWindow::CMAddTrack() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  song->StartNewOperation(ResourceInterface().GetString(frame_staves::kAddTrackString), 1);
  // Every lookup of a track by name ignores case: a name that another track
  // has in other letters would find that track instead of the new one.
  std::unordered_set<std::string> names;
  for (const std::shared_ptr<Track>& track : song->GetTracks()) {
    // Names are stored in lower case and candidates are lowered before the lookup, so with a track
    // "Piano" the candidate "PIANO" counts as taken.
    names.insert(AsciiLowerCase(track->GetTrackName()));
  }
  const std::string name = bl::TrackListUtils::MakeUniqueName(
      [&names](const std::string& candidate) { return names.contains(AsciiLowerCase(candidate)); }, "", 0);
  song->AddToList(Track::Create(m_context, song, m_context->GetNotifier(), m_context->GetUndoManager(), name, 0, 0,
                                "", Track::kDefaultColour, 0, frame_staves::kNewTrackVelocity, TrackFlags{}, 0));
}

// Copies the track into a local record, lets the dialog edit that, and on a result of 0 writes all
// of it back as one undo step. The order of the writes matters, because the editable switch
// decides whether the others are accepted.
void QVFrameWindow::EditTrack(const std::shared_ptr<Track>& track) {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || track == nullptr || !IsPlayerStopped()) {
    return;
  }
  const ControlFlags& flags = m_context->GetControlFlags();
  const int channelBase = flags.oneBasedChannels ? 1 : 0;
  const int patchBase = flags.oneBasedPatches ? 1 : 0;
  ISelectList* selection = song->GetSelectList();
  dlg::EditTrackArgs args;
  args.title = track->GetTrackName();
  const std::vector<std::string> patches = m_context->GetPatchList();
  // A patch number outside the list selects nothing: with 128 names, 127 picks the last one, while
  // 128 and -1 both give -1.
  args.instruments = {patches, track->GetPatch() >= 0 && track->GetPatch() < static_cast<int>(patches.size())
                                   ? track->GetPatch()
                                   : -1};
  args.visible = track->IsVisible();
  args.editable = track->IsEditable();
  args.printable = track->IsPrintable();
  args.selected = selection != nullptr && selection->Contains(static_cast<const ISelectable*>(track.get()));
  // Channel and patch are shown counted from the user's base, and the same bases are subtracted on
  // the way back: with channels from one, a stored 0 is shown as 1.
  args.channel = track->GetChannel() + channelBase;
  args.patch = track->GetPatch() + patchBase;
  args.pitchOffset = track->GetPitchOffset();
  args.velocity = track->GetVelocity();
  args.noteCount = std::to_string(song->CountObjectsOfType(ObjectType::Note, track));
  args.beamCount = std::to_string(song->CountObjectsOfType(ObjectType::Beam, track));
  args.tieCount = std::to_string(song->CountObjectsOfType(ObjectType::Tie, track));
  args.slurCount = std::to_string(song->CountObjectsOfType(ObjectType::Slur, track));
  // Travels beside the record as a copy, so the track keeps its colour if the dialog is cancelled.
  Colour colour = track->GetColour();
  // Holds the song by shared pointer, which keeps it alive for as long as the dialog may look up a
  // title.
  dlg::TrackFinder finder = [song](const std::string& title) {
    return bl::TrackListUtils::GetTrack(song->GetTracks(), title);
  };
  dlg::EditTrackDlg dialog(&args, m_context, track, std::move(finder), &colour);
  if (dlg::RunModal(m_factory, dialog, this, dlg::EditTrackDlg::kTemplateId) != 0) {
    return;
  }
  song->StartNewOperation(ResourceInterface().GetString(frame_staves::kEditTrackString), 1);
  // Must run before the first setter: taken later, the undo object would hold values that are
  // already edited.
  track->BuildUndoObject();
  // The switches that work on a locked track go first when they unlock it
  // and last when they lock it, so that the other fields are written.
  if (args.editable) {
    track->SetEditable(true);
  }
  track->SetTrackName(args.title);
  // Without a valid selection the instrument name stays as it is. The patch number is written from
  // its own field below, not from this box.
  if (args.instruments.selected >= 0 && args.instruments.selected < static_cast<int>(patches.size())) {
    track->SetInstrumentName(patches[static_cast<std::size_t>(args.instruments.selected)]);
  }
  track->SetChannel(args.channel - channelBase);
  track->SetPatch(args.patch - patchBase);
  track->SetPitchOffset(static_cast<std::int16_t>(args.pitchOffset));
  track->SetVelocity(args.velocity);
  track->SetColour(colour);
  track->SetHidden(!args.visible);
  track->SetPrintable(args.printable);
  track->SetEditable(args.editable);
  if (selection != nullptr) {
    if (args.selected) {
      selection->AddObject(track);
    } else {
      selection->RemoveObject(static_cast<const ISelectable*>(track.get()));
    }
  }
  // Has three states: no value leaves the notes' selection alone, true selects the notes on the
  // track and false deselects them.
  if (args.selectNotes.has_value()) {
    if (*args.selectNotes) {
      bl::TrackListUtils::SelectAllNotesOnTrack(song.get(), track);
    } else {
      bl::TrackListUtils::DeselectAllNotesOnTrack(song.get(), track);
    }
  }
  m_context->GetNotifier()->Notify(SignalType::TracksChanged);
  SetRelayout();
  RepaintPage();
}

// Moves the track's objects to another track of the user's choice and then deletes the emptied
// track. An empty refusal text means that a track may be changed, and a hidden track is accepted
// on both sides. All refusals and the dialog come before the undo step is opened.
void QVFrameWindow::MergeTrack(const std::shared_ptr<Track>& track) {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || track == nullptr || !IsPlayerStopped()) {
    return;
  }
  // Merging empties the track and deletes it: a locked one keeps all it holds.
  if (const std::string refusal = TrackRefusalText(track.get(), HiddenTrack::Allowed); !refusal.empty()) {
    frame_staves::Warn(this, refusal);
    return;
  }
  dlg::ChooseTrackArgs args;
  for (const std::shared_ptr<Track>& other : song->GetTracks()) {
    // The track itself is left out of the choice; the first of the others is preselected, which
    // the check for an empty list makes valid.
    if (other != track) {
      args.tracks.items.push_back(other->GetTrackName());
    }
  }
  if (args.tracks.items.empty()) {
    frame_staves::Warn(this, "There is no other track to merge this track into.");
    return;
  }
  args.tracks.selected = 0;
  dlg::ChooseTrackDlg dialog(&args);
  if (dlg::RunModal(m_factory, dialog, this, dlg::ChooseTrackDlg::kTemplateId) != 0) {
    return;
  }
  // The choice comes back as a name, and names are looked up without regard to case. Two tracks
  // that differ only in case could thus lead back to the track being merged, which the next test
  // catches.
  const std::shared_ptr<Track> target =
      bl::TrackListUtils::GetTrack(song->GetTracks(), dlg::SelectedItemText(args.tracks));
  if (target == nullptr || target == track) {
    return;
  }
  // The target is changed too, as it receives the objects, so it has to pass the same test as the
  // source.
  if (const std::string refusal = TrackRefusalText(target.get(), HiddenTrack::Allowed); !refusal.empty()) {
    frame_staves::Warn(this, refusal);
    return;
  }
  // The chosen track receives every object of this one, which then goes.
  song->StartNewOperation(frame_staves::kMergeTrackName, 1);
  // Has to finish before the track is detached, or the objects would still point at a track that
  // the song no longer holds.
  for (const std::shared_ptr<MusicObjectBase>& object : ObjectsOnTrack(*song, *track)) {
    object->SetTrack(target);
  }
  song->DetachFromList(track, ShouldDelete::Delete);
  // If the merged track was the current one, the song may now have none, and the target takes its
  // place; a current track that still exists is kept.
  if (bl::TrackListUtils::GetCurrentTrack(*song) == nullptr) {
    song->SetCurrentTrack(target);
  }
  SetRelayout();
  RepaintPage();
}

// Deletes the track together with its objects as one undo step, provided that the player is
// stopped and the track may be changed.
void QVFrameWindow::DeleteTrack(const std::shared_ptr<Track>& track) {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || track == nullptr || !IsPlayerStopped()) {
    return;
  }
  if (const std::string refusal = TrackRefusalText(track.get(), HiddenTrack::Allowed); !refusal.empty()) {
    frame_staves::Warn(this, refusal);
    return;
  }
  song->StartNewOperation(ResourceInterface().GetString(frame_staves::kDeleteTrackString), 1);
  // The track's objects go with it: left behind they would belong to a
  // track the song no longer has.
  if (ISelectList* selection = song->GetSelectList()) {
    // The removal works on whatever is selected, so the user's own selection is dropped first;
    // otherwise selected objects on other tracks would be removed as well.
    selection->DeselectAll();
    bl::TrackListUtils::SelectAllNotesOnTrack(song.get(), track);
    selection->ClearObjects();
  }
  // Follows the removal of the objects, which are found through the track while the song still has
  // it.
  song->DetachFromList(track, ShouldDelete::Delete);
  SetRelayout();
  RepaintPage();
}

}  // namespace qv
