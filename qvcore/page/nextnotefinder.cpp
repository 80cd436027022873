/*
 * Scans the whole object list once, gathers candidate ticks in a sorted map, then walks it from
 * the end nearest the given tick to the first that counts.
 */
#include "qvcore/page/nextnotefinder.h"

#include <map>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/itrack.h"

namespace qv {

std::optional<Tick> NextNoteFinder::Build(const ObjectList& notes, Tick tick, const ITrack* track,
                                          const IStave* stave, bool forward) {
  // For each candidate tick: whether a note starts there that is not tied
  // from an earlier one.
  std::map<Tick, bool> starts;
  for (const auto& [key, object] : notes) {
    const auto* note = dynamic_cast<const IMusicObjectBase*>(object.get());
    if (note == nullptr) continue;
    const Tick at = note->GetTick();
    if (forward ? at <= tick : at >= tick) continue;
    if (note->GetStave().get() != stave) continue;
    if (track != nullptr && note->GetTrack().get() != track) continue;
    // A new tick enters as false, so one untied note in a chord is enough, in whatever order the
    // chord's notes come.
    bool& fresh = starts[at];
    fresh = fresh || note->GetTieLeft() == nullptr;
  }
  if (forward) {
    for (const auto& [at, fresh] : starts) {
      if (fresh) return at;
    }
  } else {
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
      if (it->second) return it->first;
    }
  }
  return std::nullopt;
}

}  // namespace qv
