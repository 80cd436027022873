#pragma once

// The "Tracks" palette: a list of the song's tracks (editable 'E', shown
// 'V' and printed 'P' flags before each name) whose selection follows the
// song's current track, with "New", "Merge", "Edit" and "Delete" buttons.
// Choosing a line makes its track current; the track commands themselves
// are the frame window's. The list is rebuilt whenever the tracks change
// (TracksChanged). Resizable.

#include <memory>
#include <string>

#include <boost/signals2/connection.hpp>

#include <vector>

#include "qvcore/palettes/listpalette.h"

namespace qv {

class Track;
class TextButton;

// The frame window's track commands, which the palette hands a track to.
class ITrackCommands {
 public:
  virtual ~ITrackCommands() = default;
  // The Edit Track dialog for the track; its OK is one undo step.
  virtual void EditTrack(const std::shared_ptr<Track>& track) = 0;
  // Another track, chosen in the Select Track dialog, is merged into this
  // one as one undo step.
  virtual void MergeTrack(const std::shared_ptr<Track>& track) = 0;
  virtual void DeleteTrack(const std::shared_ptr<Track>& track) = 0;
};

class TrackPalette final : public ListPalette {
 public:
  static constexpr int kList = 2500;
  static constexpr int kNew = 2501;
  static constexpr int kEdit = 2502;
  static constexpr int kMerge = 2503;
  static constexpr int kDelete = 2504;
  // The frame window's command that adds a track.
  static constexpr int kAddTrackCommand = 363;

  TrackPalette();

  // IWindow
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  void OnListBoxSelChange(int controlId) override;
  void OnListBoxDoubleClick(int controlId) override;

  // PaletteComponent
  void OnButton(int commandId) override;

  static std::string LineOf(const Track& track);

 protected:
  std::vector<std::string> Lines() const override;

 private:
  std::shared_ptr<Track> ChosenTrack() const;
  ITrackCommands* Commands() const;
  void ShowCurrentTrack(const std::string& name);

  TextButton* m_buttons[4] = {};
  boost::signals2::scoped_connection m_tracksChanged;
  boost::signals2::scoped_connection m_currentTrack;
};

}  // namespace qv
