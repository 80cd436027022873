#pragma once

// Edits all selected lyrics at once through the Edit Selected Lyrics
// dialog, as one undo step "Edit Selected Lyrics". Only the fields the user
// set to a definite value are applied; a font is applied only when it is a
// real one, never the "[multiple]" placeholder the dialog shows for lyrics
// of different fonts.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/dialogdata/selected_lyrics_args.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcore/dlg/selectedlyricsdlg.h"

namespace qv {

class IWindowFactory;

namespace dlg {

class SelectedLyricsEditor {
 public:
  using ReportError = std::function<void(const std::string& text)>;

  SelectedLyricsEditor(IQVCoreContext* context, std::shared_ptr<ISong> song, INotifier* notifier,
                       ReportError reportError, IWindowFactory* windowFactory)
      : m_context(context),
        m_song(std::move(song)),
        m_notifier(notifier),
        m_reportError(std::move(reportError)),
        m_windowFactory(windowFactory) {}

  // True when the dialog was confirmed and its values applied. A selection
  // without lyrics is reported and opens nothing.
  bool Edit(const ISelectList& selection);

  // The record of the selected lyrics; nothing when none is selected.
  std::optional<SelectedLyricsDialogArgs> GatherArgs(const ISelectList& selection) const;
  // What the confirmed record asks to change.
  SelectedLyricsArgs GetEditData(const SelectedLyricsDialogArgs& args) const;

 private:
  IQVCoreContext* m_context;
  std::shared_ptr<ISong> m_song;
  INotifier* m_notifier;
  ReportError m_reportError;
  IWindowFactory* m_windowFactory;
};

}  // namespace dlg
}  // namespace qv
