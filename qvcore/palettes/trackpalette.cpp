/*
 * Keeps a list of tracks in step with the song in both directions, and hands work on a chosen
 * track to the frame window. Setup builds the controls, fills the list and then subscribes; from
 * then on TracksChanged refills the list and a change of current track moves the selection. A row
 * holds only text, so a click or a button goes from the selected name back to a Track through the
 * song. The context and the song are looked up anew at each use, and either may be null.
 */
#include "qvcore/palettes/trackpalette.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/panes/textbutton.h"

namespace qv {

TrackPalette::TrackPalette() : ListPalette("Tracks", kList, 4) {}

// Each flag has a fixed place and a blank when off, so an editable, visible track that is not
// printed gets "EV ". ShowCurrentTrack finds rows by this exact text, so Lines and it must both
// build rows here.
std::string TrackPalette::LineOf(const Track& track) {
  std::string flags = "   ";
  flags[0] = track.IsEditable() ? 'E' : ' ';
  flags[1] = track.IsVisible() ? 'V' : ' ';
  flags[2] = track.IsPrintable() ? 'P' : ' ';
  return PaletteListLine(flags, track.GetTrackName());
}

void TrackPalette::Setup() {
  const int width = GetInitialRect().right;
  const int t = kTitleHeight;
  const int b = kButtonHeight;
  const int list = kListHeight;
  CreateList();
  // Integer halves keep both columns equal: a width of 201 gives 99, so the buttons span 0 to 99
  // and 99 to 198.
  const int a = (width - 2) / 2;
  // The array order is top left, top right, bottom left, bottom right; OnSize pairs its rectangles
  // with the buttons by this index.
  m_buttons[0] = AddTextButton(kNew, "New", {0, t + list, a, t + list + b});
  m_buttons[1] = AddTextButton(kMerge, "Merge", {a, t + list, 2 * a, t + list + b});
  m_buttons[2] = AddTextButton(kEdit, "Edit", {0, t + list + b, a, t + list + 2 * b});
  m_buttons[3] = AddTextButton(kDelete, "Delete", {a, t + list + b, 2 * a, t + list + 2 * b});
  FillList();
  // The window is made when the palette is first shown, long after the
  // current track was chosen: the list shows it from the start.
  if (const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr) {
    if (const std::shared_ptr<Track> current = song->GetCurrentTrack().lock()) {
      ShowCurrentTrack(current->GetTrackName());
    }
  }
  if (INotifier* notifier = GetNotifier()) {
    // Both handlers capture this; the scoped connections are members, so they disconnect when the
    // palette is destroyed.
    m_tracksChanged = notifier->SubscribeSignal(SignalType::TracksChanged, [this] { FillList(); });
    m_currentTrack = notifier->SubscribeProperty(PropertyId::CurrentTrack, false,
                                                 [this](const std::string& name) { ShowCurrentTrack(name); });
  }
}

std::vector<std::string> TrackPalette::Lines() const {
  std::vector<std::string> lines;
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  if (song != nullptr) {
    for (const std::shared_ptr<Track>& track : song->GetTracks()) {
      lines.push_back(LineOf(*track));
    }
  }
  return lines;
}

void TrackPalette::OnSize(const Size& clientSize) {
  const int w = clientSize.width;
  const int h = clientSize.height;
  const int b = kButtonHeight;
  // Leaves a margin of 2 on each side: a width of 200 gives 98, with columns from 2 to 100 and 100
  // to 198.
  const int a = (w - 4) / 2;
  PlaceList(clientSize);
  const geom::Rect<int> rects[4] = {{2, h - 2 * b - 2, a + 2, h - b - 2},
                                    {a + 2, h - 2 * b - 2, 2 * a + 2, h - b - 2},
                                    {2, h - b - 2, a + 2, h - 2},
                                    {a + 2, h - b - 2, 2 * a + 2, h - 2}};
  for (int i = 0; i < 4; ++i) {
    MoveChild(m_buttons[i], rects[i]);
  }
  Invalidate();
}

// Null when there is no song, no selected name or no track found under it, so callers must test
// the result.
std::shared_ptr<Track> TrackPalette::ChosenTrack() const {
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  const std::string name = SelectedName();
  return song == nullptr || name.empty() ? nullptr : bl::TrackListUtils::GetTrack(song->GetTracks(), name);
}

ITrackCommands* TrackPalette::Commands() const {
  // The cast goes across from the window to its command interface, and gives null for a null
  // window or one that does not implement it.
  return GetContext() != nullptr ? dynamic_cast<ITrackCommands*>(GetContext()->GetFrameWindow()) : nullptr;
}

void TrackPalette::OnButton(int commandId) {
  // Handled before the track lookup because adding a track needs no selection, so it works with an
  // empty list too.
  if (commandId == kNew) {
    IWindow* frame = GetContext() != nullptr ? GetContext()->GetFrameWindow() : nullptr;
    if (frame != nullptr && frame->GetPeer() != nullptr) {
      frame->GetPeer()->PostCommand(kAddTrackCommand);
    }
    return;
  }
  const std::shared_ptr<Track> track = ChosenTrack();
  ITrackCommands* commands = Commands();
  if (track == nullptr || commands == nullptr) {
    return;
  }
  if (commandId == kEdit) {
    commands->EditTrack(track);
  } else if (commandId == kMerge) {
    commands->MergeTrack(track);
  } else if (commandId == kDelete) {
    commands->DeleteTrack(track);
  }
}

void TrackPalette::OnListBoxSelChange(int controlId) {
  if (controlId != kList) {
    return;
  }
  const std::string name = SelectedName();
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  if (name.empty() || song == nullptr) {
    return;
  }
  // Only the song is changed here; the row is already selected by the click itself.
  bl::TrackListUtils::SetCurrentTrack(song->GetTracks(), *song, name);
  FocusPageWindow(GetContext());
}

void TrackPalette::OnListBoxDoubleClick(int controlId) {
  if (controlId != kList) {
    return;
  }
  const std::shared_ptr<Track> track = ChosenTrack();
  if (ITrackCommands* commands = Commands(); track != nullptr && commands != nullptr) {
    commands->EditTrack(track);
    FocusPageWindow(GetContext());
  }
}

// An empty or unknown name leaves the selection as it was.
void TrackPalette::ShowCurrentTrack(const std::string& name) {
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  if (List() == nullptr || song == nullptr || name.empty()) {
    return;
  }
  const std::shared_ptr<Track> track = bl::TrackListUtils::GetTrack(song->GetTracks(), name);
  if (track == nullptr) {
    return;
  }
  const std::string line = LineOf(*track);
  // Skips the call when the row is already selected, as it is when the change began with a click
  // in this list.
  if (List()->GetSelectedText() != line) {
    List()->SelectString(line, -1);
  }
}

}  // namespace qv
