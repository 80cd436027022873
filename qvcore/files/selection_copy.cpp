/*
 * Carries a selection through a file: WriteSelectionCopy stores it as a native document, and
 * PasteSelectionCopy loads that document as a separate song and merges it into the open one. The
 * file is all that the two sides share, so the write must have succeeded before a paste.
 * ReplicatePaste repeats the paste, asking ReplicaTick for each landing place.
 */
#include "qvcore/files/selection_copy.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

#include "common/log.h"
#include "file/io/file_type.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/object_timing.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_merge.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcore/files/filehandler.h"

namespace qv {

namespace {

// The answer points into the map and must not outlive its entry there; it is null when the kind
// has no entry.
const Filter* SelectionCopyFilter(const IQVCoreContext& context, FilterKind kind) {
  const FilterMap& filters = context.GetFilters();
  const auto found = filters.find(kind);
  return found != filters.end() ? &found->second : nullptr;
}

// The staves' and tracks' save flags, put back when this ends: writing a
// copy marks the ones that hold the selection, and a copy is no edit.
class SaveFlagsKept {
 public:
  // A null stave or track still takes a place, as false, so that the indexes match when the flags
  // are put back.
  explicit SaveFlagsKept(ISong& song) : m_song(song) {
    for (const auto& stave : song.GetStaves()) m_staves.push_back(stave != nullptr && stave->GetSaveFlag());
    for (const auto& track : song.GetTracks()) m_tracks.push_back(track != nullptr && track->GetSaveFlag());
  }
  // Flags go back by position, so staves and tracks must keep their order while this object lives.
  ~SaveFlagsKept() {
    const ISong::StaveVector& staves = m_song.GetStaves();
    for (std::size_t i = 0; i < staves.size() && i < m_staves.size(); ++i) {
      if (staves[i] != nullptr) staves[i]->SetSaveFlag(m_staves[i]);
    }
    const ISong::TrackVector& tracks = m_song.GetTracks();
    for (std::size_t i = 0; i < tracks.size() && i < m_tracks.size(); ++i) {
      if (tracks[i] != nullptr) tracks[i]->SetSaveFlag(m_tracks[i]);
    }
  }
  // A second copy would put the flags back twice, the later time perhaps over newer values.
  SaveFlagsKept(const SaveFlagsKept&) = delete;
  SaveFlagsKept& operator=(const SaveFlagsKept&) = delete;

 private:
  ISong& m_song;
  std::vector<bool> m_staves;
  std::vector<bool> m_tracks;
};

}  // namespace

std::optional<Tick> WriteSelectionCopy(IQVCoreContext& context, ISong& song, const std::filesystem::path& path) {
  const ISelectList* selection = song.GetSelectList();
  const std::shared_ptr<IMusicObjectBase> first = selection != nullptr ? selection->GetStartObject() : nullptr;
  if (first == nullptr) {
    return std::nullopt;
  }
  const Tick origin = first->GetTick();
  // This needs a name: an unnamed temporary would end on this line, before the writer changes the
  // flags. It also restores them when the write fails.
  const SaveFlagsKept flags(song);
  const auto writer = CreateFileWriter(FileType::Duz, &context, kProgramTitle);
  // With an origin of 960, objects at 960 and 1440 are stored at 0 and 480.
  if (!writer->SaveFile(song, path, origin, FileHandler::kRevision, false,
                        SelectionCopyFilter(context, FilterKind::Default))) {
    return std::nullopt;
  }
  return origin;
}

bool PasteSelectionCopy(IQVCoreContext& context, const std::filesystem::path& path, Bar bar, Tick tick, bool atBar,
                        const Filter* filter) {
  const std::shared_ptr<ISong> song = context.GetSong();
  if (song == nullptr) {
    return false;
  }
  const auto reader = CreateFileReader(FileType::Duz, &context, kProgramTitle);
  auto [copy, counts, whole] = reader->LoadFile(path, bar, tick, atBar, filter);
  // A copy read only in part is refused here, before the merge has touched the song.
  if (copy == nullptr || !whole) {
    QV_LOG_ERROR("paste: the copy in {} could not be read", path.string());
    return false;
  }
  // The copy's content already stands where it lands: merging anchors its
  // earliest object at its own tick.
  const Tick at = copy->GetLowestTick().value_or(tick);
  // A copy without objects has no lowest tick, so the requested one stands in. A null result means
  // that nothing was merged.
  return MergeObjects(song, copy.get(), at, context.GetCurrentPage(), context.GetNotifier(),
                      context.GetUndoManager()) != nullptr;
}

std::optional<Tick> ReplicaTick(const ISong& song, const IQVCoreContext& context, Tick start, int bars, int beats,
                                int index) {
  // The product is formed in 64 bits and clamped, because signed int overflow is undefined: 100000
  // bars times index 30000 gives 2147483647, not 3000000000.
  const auto times = [index](int length) {
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(length) * index,
                                                     std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
  };
  const std::int64_t tick = ShiftedTick(song, &context, start, times(bars), times(beats), 0);
  // The check comes before the narrowing cast, which could otherwise change the value. Negative
  // bars or beats can lead below 0.
  if (tick < 0 || tick >= std::numeric_limits<Tick>::max()) {
    return std::nullopt;
  }
  return static_cast<Tick>(tick);
}

int ReplicatePaste(IQVCoreContext& context, const std::filesystem::path& path, Tick start, int bars, int beats,
                   int count, const Filter* filter) {
  const std::shared_ptr<ISong> song = context.GetSong();
  if (song == nullptr) {
    return 0;
  }
  int made = 0;
  for (int index = 1; index <= count; ++index) {
    const std::optional<Tick> tick = ReplicaTick(*song, context, start, bars, beats, index);
    // The tick carries the whole distance from the start, so the bar is 0. On a failure the copies
    // already merged stay in the song and are counted.
    if (!tick || !PasteSelectionCopy(context, path, 0, *tick, true, filter)) {
      break;
    }
    ++made;
  }
  return made;
}

}  // namespace qv
