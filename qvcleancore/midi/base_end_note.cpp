/*
 * Looks the stave up afresh on each call through the context's current song, so the answer follows
 * a change of song or staves.
 */
#include "qvcleancore/midi/base_end_note.h"

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"

namespace qv {

std::shared_ptr<Stave> BaseEndNote::GetStave() const {
  if (m_context == nullptr) {
    return nullptr;
  }
  const auto song = m_context->GetSong();
  if (song == nullptr) {
    return nullptr;
  }
  return StaveList::FindByNumber(song->GetStaves(), m_staveNumber);
}

}  // namespace qv
