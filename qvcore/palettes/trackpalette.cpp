#include "qvcore/palettes/trackpalette.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/palettes/stavepalette.h"
#include "qvcore/panes/textbutton.h"

namespace qv {

namespace track_palette {

constexpr int kListHeight = 100;
constexpr int kTabStop = 18;

}  // namespace track_palette

TrackPalette::TrackPalette() : PaletteComponent("Tracks") {
  SetInitialSize(4 * kButtonWidth + 2, kTitleHeight + 2 * kButtonHeight + track_palette::kListHeight + 2);
}

TrackPalette::~TrackPalette() = default;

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
  const int list = track_palette::kListHeight;
  if (IWindowFactory* factory = GetContext() != nullptr ? GetContext()->GetWindowFactory() : nullptr) {
    m_list.reset(factory->CreateListBox(*this, kList, {0, t, width - 2, t + list}));
  }
  if (m_list != nullptr) {
    const int stops[] = {track_palette::kTabStop};
    m_list->SetTabStops(stops, 1);
  }
  const int a = (width - 2) / 2;
  m_buttons[0] = AddTextButton(kNew, "New", {0, t + list, a, t + list + b});
  m_buttons[1] = AddTextButton(kMerge, "Merge", {a, t + list, 2 * a, t + list + b});
  m_buttons[2] = AddTextButton(kEdit, "Edit", {0, t + list + b, a, t + list + 2 * b});
  m_buttons[3] = AddTextButton(kDelete, "Delete", {a, t + list + b, 2 * a, t + list + 2 * b});
  FillList();
  if (INotifier* notifier = GetNotifier()) {
    m_tracksChanged = notifier->SubscribeSignal(SignalType::TracksChanged, [this] { FillList(); });
    m_currentTrack = notifier->SubscribeProperty(PropertyId::CurrentTrack, false,
                                                 [this](const std::string& name) { ShowCurrentTrack(name); });
  }
}

void TrackPalette::FillList() {
  if (m_list == nullptr) {
    return;
  }
  m_list->Clear();
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  if (song == nullptr) {
    return;
  }
  for (const std::shared_ptr<Track>& track : song->GetTracks()) {
    m_list->AddString(LineOf(*track));
  }
}

void TrackPalette::OnSize(const Size& clientSize) {
  const int w = clientSize.width;
  const int h = clientSize.height;
  const int b = kButtonHeight;
  const int a = (w - 4) / 2;
  if (m_list != nullptr) {
    m_list->Move({2, kTitleHeight, w - 2, h - 2 * b - 2});
  }
  const geom::Rect<int> rects[4] = {{2, h - 2 * b - 2, a + 2, h - b - 2},
                                    {a + 2, h - 2 * b - 2, 2 * a + 2, h - b - 2},
                                    {2, h - b - 2, a + 2, h - 2},
                                    {a + 2, h - b - 2, 2 * a + 2, h - 2}};
  for (int i = 0; i < 4; ++i) {
    if (m_buttons[i] != nullptr && m_buttons[i]->GetPeer() != nullptr) {
      m_buttons[i]->GetPeer()->Move(rects[i]);
    }
  }
  Invalidate();
}

void TrackPalette::GetMinimumSize(int& width, int& height) {
  width = 150;
  height = 120;
}

std::shared_ptr<Track> TrackPalette::ChosenTrack() const {
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  if (m_list == nullptr || song == nullptr) {
    return nullptr;
  }
  const std::string name = NameOfPaletteListLine(m_list->GetSelectedText());
  return name.empty() ? nullptr : bl::TrackListUtils::GetTrack(song->GetTracks(), name);
}

ITrackCommands* TrackPalette::Commands() const {
  return GetContext() != nullptr ? dynamic_cast<ITrackCommands*>(GetContext()->GetFrameWindow()) : nullptr;
}

void TrackPalette::OnButton(int commandId) {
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
  if (controlId != kList || m_list == nullptr) {
    return;
  }
  const std::string name = NameOfPaletteListLine(m_list->GetSelectedText());
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  if (name.empty() || song == nullptr) {
    return;
  }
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

void TrackPalette::ShowCurrentTrack(const std::string& name) {
  const std::shared_ptr<ISong> song = GetContext() != nullptr ? GetContext()->GetSong() : nullptr;
  if (m_list == nullptr || song == nullptr || name.empty()) {
    return;
  }
  const std::shared_ptr<Track> track = bl::TrackListUtils::GetTrack(song->GetTracks(), name);
  if (track == nullptr) {
    return;
  }
  const std::string line = LineOf(*track);
  if (m_list->GetSelectedText() != line) {
    m_list->SelectString(line, -1);
  }
}

}  // namespace qv
