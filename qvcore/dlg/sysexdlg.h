#pragma once

// The System Exclusive dialog: a system-exclusive event's position, track
// and bytes, the bytes as a text of hexadecimal numbers. Load replaces the
// text with a .syx file's message, Save writes the text's bytes to a .syx
// file, and Checksum appends the 7-bit checksum many instruments expect.
// OK refuses, with a message and the dialog kept open, a piece of the text
// that is not a byte, a text without any byte (no message to send or keep),
// a text that begins with the status byte F0 (which the player sends before
// the bytes) and a position that cannot be read.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/window/ifile_dialog_svc.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct SysExArgs {
  std::string beat;
  std::string message;
  ComboItems tracks;
  bool operator==(const SysExArgs&) const = default;
};

// How the dialog asks for a file: the title, the start folder and the file
// types give the chosen path, or nothing when the user cancelled.
struct SysExFileChooser {
  using Choose = std::function<std::optional<std::filesystem::path>(
      const std::string& title, const std::filesystem::path& folder, const std::vector<FileFilter>& filters)>;
  Choose chooseOpen;
  Choose chooseSave;
  std::filesystem::path folder;
};

// The checksum that Checksum appends: the text cut at every blank (empty
// pieces count as 0), the pieces from the skip-th on read as hexadecimal
// numbers and added, and 128 minus the sum in its low seven bits; 0 when
// there are no more pieces than the skip.
int SysExTextChecksum(const std::string& text, int skip);

class SysExDlg final : public Dialog<SysExArgs> {
 public:
  static constexpr int kTemplateId = 4052;
  static constexpr int kMessage = 3210;
  static constexpr int kSave = 3211;
  static constexpr int kLoad = 3212;
  static constexpr int kChecksum = 3213;
  static constexpr int kBeat = 3217;
  static constexpr int kTrack = 3219;

  SysExDlg(SysExArgs* args, IQVCoreContext* context, SysExFileChooser files)
      : Dialog(args), m_context(context), m_files(std::move(files)) {}

  void OnButtonClicked(int id) override;
  bool Validate() override;
  void ExchangeArgs(bool save, SysExArgs& args) override;

  void OpenFile();
  void SaveFile();
  void AppendChecksum();

 private:
  void Tell(const std::string& text);

  IQVCoreContext* m_context;
  SysExFileChooser m_files;
};

}  // namespace qv::dlg
