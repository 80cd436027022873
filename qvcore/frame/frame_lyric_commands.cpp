// The main window's lyric commands: "Lyrics for Selection" starts typing
// syllables under the earliest selected note, and Ctrl+Up and Ctrl+Down move
// the lyric being typed to the verse line above or below.

#include <memory>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/tools/imusictool.h"

namespace qv {

namespace frame_lyric_commands_detail {

constexpr int kCmdLyricsForSelection = 32802;
constexpr int kCmdLyricLineUp = 32831;
constexpr int kCmdLyricLineDown = 32832;
// The line a new verse starts on, below the stave.
constexpr NotePitch kFirstLyricLine = 27;

// The selected note with the earliest tick (the first selected of equal
// ticks); null when no note is selected.
const IMusicObjectBase* EarliestSelectedNote(const ISelectList& selection) {
  const IMusicObjectBase* earliest = nullptr;
  for (const ISelectList::Entry& entry : selection) {
    const auto* object = dynamic_cast<const IMusicObjectBase*>(entry.get());
    if (object != nullptr && object->IsNote() && (earliest == nullptr || object->GetTick() < earliest->GetTick())) {
      earliest = object;
    }
  }
  return earliest;
}

}  // namespace frame_lyric_commands_detail

void QVFrameWindow::RegisterLyricCommands() {
  using namespace frame_lyric_commands_detail;
  m_registry.Register(kCmdLyricsForSelection, [this] {
    const std::shared_ptr<ISong> song = m_context->GetSong();
    const ISelectList* selection = song ? song->GetSelectList() : nullptr;
    const IMusicObjectBase* note = selection != nullptr ? EarliestSelectedNote(*selection) : nullptr;
    const auto stave = note != nullptr ? std::dynamic_pointer_cast<Stave>(note->GetStave()) : nullptr;
    if (!stave) return;
    m_context->SetCurrentMusicTool(MusicToolType::Lyric);
    if (const std::shared_ptr<IMusicTool> tool = m_context->GetCurrentMusicTool()) {
      tool->SetTextMode(0);
      tool->BeginEdit(ScorePos(note->GetTick(), nullptr, stave, kFirstLyricLine));
    }
  });
  for (const bool up : {true, false}) {
    m_registry.Register(up ? kCmdLyricLineUp : kCmdLyricLineDown, [this, up] {
      if (const std::shared_ptr<IMusicTool> tool = m_context->GetCurrentMusicTool()) tool->OnCtrlArrowKey(up);
    });
  }
}

}  // namespace qv
