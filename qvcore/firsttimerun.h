#pragma once

// The copy of installed example songs and templates into the user's document
// folders: every start copies the installed files the user does not have yet
// (by name), never overwriting one; the first start of a new version also
// picks the default MIDI devices. Nothing here stops the start: failures are
// logged as warnings.

#include <filesystem>
#include <functional>

#include "qvcleancore/settings/midi_device_selection.h"

namespace qv {

class ControlFlags;

namespace io {
class FolderManager;
}

class FirstTimeRun {
 public:
  // The default MIDI devices of the system (the MIDI device manager's
  // choice).
  using DeviceSelector = std::function<MidiDeviceSelection()>;

  // installFolder is the installation as found without settings, so that a
  // setting that moves the installation does not move the source.
  FirstTimeRun(std::filesystem::path installFolder, const io::FolderManager& folderManager);

  // The first start of a new version: applies the selector's devices to the
  // control flags (no selector: none), then copies.
  void CopyNewInstalledFiles(ControlFlags& flags, const DeviceSelector& selectDevices);
  // Every other start: "music" into the examples folder, "templates" into
  // the template folder.
  void CopyNewInstalledFiles();

 private:
  std::filesystem::path m_installFolder;
  const io::FolderManager& m_folderManager;
};

// Copies the files of source (one level) that destination lacks by name;
// nothing when source is not a folder. Logs "could not create {}: {}",
// "could not copy {} to {}: {}" and "could not list {}: {}" as warnings.
void CopyNewFiles(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace qv
