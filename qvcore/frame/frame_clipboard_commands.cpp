// The clipboard's commands: the selection goes to the clipboard in the
// program's own format and comes back merged at the insertion marker, with
// the Paste filter or one chosen in the Paste Special dialog; the filter
// settings themselves are edited in the same dialog.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "common/log.h"
#include "qvcleancore/context/iclipboard.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/midifilterdlg.h"
#include "qvcore/files/selection_copy.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/track_refusal.h"
#include "qvcore/util/file_utils.h"

namespace qv {

namespace frame_clipboard {

constexpr const char* kCutUndoName = "Cut";
constexpr const char* kPasteUndoName = "Paste";
constexpr const char* kPasteSpecialCaption = "Paste Special";
constexpr const char* kSetFiltersCaption = "Set Filters";

// A temporary file removed when it goes out of scope.
class ScratchFile {
 public:
  ScratchFile() : m_path(MakeUniqueTempPath()) {}
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

std::string ReadScratch(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Why nothing can be pasted into the song: it has no track, or every track
// is locked; empty when the paste can land.
std::string PasteRefusal(const ISong& song) {
  const std::shared_ptr<Track> track = TrackToWriteInto(song);
  if (track == nullptr) {
    return NoTrackText();
  }
  if (bl::TrackListUtils::GetFirstEditableTrack(song.GetTracks()) == nullptr) {
    return TrackRefusalText(track.get(), HiddenTrack::Allowed);
  }
  // With no stave the pasted objects would stand on none: neither shown
  // nor saved.
  if (song.GetStaves().empty()) {
    return "The song has no stave to hold it: choose Score > Add Stave, then try again.";
  }
  return {};
}

}  // namespace frame_clipboard

void QVFrameWindow::RegisterClipboardCommands() {
  const auto hasSelection = [this](ICommandEnabler& item) {
    const std::shared_ptr<ISong> song = m_context->GetSong();
    const ISelectList* selection = song != nullptr ? song->GetSelectList() : nullptr;
    item.Enable(selection != nullptr && !selection->empty());
  };
  const auto canPaste = [this](ICommandEnabler& item) {
    IClipboard* clipboard = m_context->GetClipboard();
    item.Enable(clipboard != nullptr && clipboard->HasData() && m_context->GetSong() != nullptr);
  };
  m_registry.Register(cmd::kCopy, [this] { CopySelectionToClipboard(); }, hasSelection);
  m_registry.Register(
      cmd::kCut,
      [this] {
        if (IsPlayerStopped() && CopySelectionToClipboard()) {
          DeleteSelection(frame_clipboard::kCutUndoName);
        }
      },
      hasSelection);
  m_registry.Register(cmd::kPaste, [this] { PasteFromClipboard(FilterKind::Paste); }, canPaste);
  m_registry.Register(cmd::kPasteSpecial, [this] { CMPasteSpecial(); }, canPaste);
  m_registry.Register(cmd::kSetFilters, [this] { CMSetFilters(); });
  m_registry.Register(cmd::kDeselectAll, [this] {
    if (const std::shared_ptr<ISong> song = m_context->GetSong()) {
      song->DeselectAll();
    }
  });
}

bool QVFrameWindow::CopySelectionToClipboard() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  IClipboard* clipboard = m_context->GetClipboard();
  if (song == nullptr || clipboard == nullptr) {
    return false;
  }
  std::string bytes;
  try {
    const frame_clipboard::ScratchFile scratch;
    if (!WriteSelectionCopy(*m_context, *song, scratch.Path())) {
      return false;
    }
    bytes = frame_clipboard::ReadScratch(scratch.Path());
  } catch (const std::exception& error) {
    QV_LOG_ERROR("copy: the selection could not be written: {}", error.what());
    return false;
  }
  if (bytes.empty() || !clipboard->Clear()) {
    return false;
  }
  return clipboard->SetData(bytes);
}

void QVFrameWindow::PasteFromClipboard(FilterKind filter) {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  IClipboard* clipboard = m_context->GetClipboard();
  if (song == nullptr || clipboard == nullptr || !IsPlayerStopped() || !clipboard->HasData()) {
    return;
  }
  const std::string bytes = clipboard->GetData();
  if (bytes.empty()) {
    return;
  }
  // What lands on no track or no stave could be neither shown nor saved:
  // refused as the tools refuse, before any undo step opens.
  if (const std::string refusal = frame_clipboard::PasteRefusal(*song); !refusal.empty()) {
    Ask(refusal, message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }
  // The copy lands at the insertion marker.
  Tick at = 0;
  if (IStateFactory* states = m_context->GetStateFactory()) {
    at = std::max<Tick>(0, states->GetState().m_marker.GetTick());
  }
  {
    const frame_clipboard::ScratchFile scratch;
    {
      std::ofstream out(scratch.Path(), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    song->StartNewOperation(frame_clipboard::kPasteUndoName, 1);
    const FilterMap& filters = m_context->GetFilters();
    const auto chosen = filters.find(filter);
    if (!PasteSelectionCopy(*m_context, scratch.Path(), 0, at, false,
                            chosen != filters.end() ? &chosen->second : nullptr)) {
      QV_LOG_WARN("paste: the clipboard's copy could not be merged");
    }
  }
  Refresh();
}

void QVFrameWindow::CMPasteSpecial() {
  dlg::PasteSpecialDlg dialog(m_context->GetControlList(), m_context->GetFilters(), m_factory, this,
                              m_context->GetResourceInterface(), static_cast<int>(FilterKind::PasteSpecial),
                              frame_clipboard::kPasteSpecialCaption);
  if (dlg::RunModal(m_factory, dialog, this, dlg::PasteSpecialDlg::kTemplateId) != 0) {
    return;
  }
  PasteFromClipboard(FilterKind::PasteSpecial);
}

void QVFrameWindow::CMSetFilters() {
  dlg::PasteSpecialDlg dialog(m_context->GetControlList(), m_context->GetFilters(), m_factory, this,
                              m_context->GetResourceInterface(), dlg::PasteSpecialDlg::kChooseKind,
                              frame_clipboard::kSetFiltersCaption);
  dlg::RunModal(m_factory, dialog, this, dlg::PasteSpecialDlg::kTemplateId);
}

}  // namespace qv
