/*
 * Gathers the song's track pointers into a set, then tallies by display name the notes, extras and
 * texts whose track is not in it.
 */
#include "file/objects_on_no_track.h"

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"

namespace qv {

std::string DescribeObjectsOnNoTrack(const ISong& song) {
  std::unordered_set<const ITrack*> tracks;
  for (const std::shared_ptr<Track>& track : song.GetTracks()) {
    tracks.insert(track.get());
  }
  std::vector<std::pair<std::string, std::size_t>> kinds;
  const auto count = [&](const std::shared_ptr<IPersistable>& object) {
    // An object without a score face is skipped, not reported; one with a null track counts as
    // long as the set holds no null.
    const IMusicObjectBase* music = ScoreFaceOf(object.get());
    if (music == nullptr || tracks.count(music->GetTrack().get()) != 0) {
      return;
    }
    const std::string name = object->GetDisplayName();
    // The linear search over a vector keeps the kinds in the order met, which a hash map would
    // lose.
    for (auto& [kind, n] : kinds) {
      if (kind == name) {
        ++n;
        return;
      }
    }
    kinds.emplace_back(name, 1);
  };
  for (const auto& [key, object] : song.GetNoteList()) count(object);
  for (const auto& [key, object] : song.GetExtrasList()) count(object);
  for (const auto& object : song.GetTextList()) count(object);
  std::string text;
  for (const auto& [kind, n] : kinds) {
    if (!text.empty()) text += ", ";
    // n is at least 1, since a kind enters the list with its first object.
    text += n == 1 ? fmt::format("1 {}", kind) : fmt::format("{} {}s", n, kind);
  }
  return text;
}

}  // namespace qv
