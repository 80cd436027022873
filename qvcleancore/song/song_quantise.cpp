// Quantising the selection: the user's command and the two steps of the
// automatic layout. The notes do the snapping; the song chooses which objects
// take part and frames the user's command as one undo step.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/quantise_options.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/quantise_length_mode.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/song_edit_helpers.h"

namespace qv {

namespace {

using Snapshot = std::vector<std::shared_ptr<const ISelectable>>;

// The meter of bars before the first time signature when there is no
// context to say it (as the notes count).
constexpr int kVisualDefaultMeter = 4;

// The selection as it stands now: objects selected or deselected during the
// walk do not change it, and every object stays alive until the walk ends.
Snapshot TakeSnapshot(const ISelectList& selection) {
  Snapshot snapshot;
  snapshot.reserve(selection.size());
  const ISelectList::Entries& objects = selection.GetObjects();
  snapshot.assign(objects.begin(), objects.end());
  return snapshot;
}

// What a note looked like before its visual quantise, and what it became.
struct VisualChange {
  Tick tick = 0;
  Tick length = 0;
  std::vector<std::uint64_t> ids;
};

}  // namespace

// The note takes the double-dot choice from the display settings it reads
// itself, which is the same setting the command hands in here.
void Song::Quantise(Tick grid, bool adjustPosition, int lengthMode, bool /*allowDoubleDotted*/,
                    const std::string& name) {
  if (lengthMode != static_cast<int>(QuantiseLengthMode::RoundToNearestNote)) {
    // A negative grid snaps nothing either; it must not open an empty step.
    if (grid <= 0) {
      return;
    }
    if (!adjustPosition && lengthMode == static_cast<int>(QuantiseLengthMode::LeaveAlone)) {
      return;
    }
  }
  if (m_selectList == nullptr) {
    return;
  }
  StartNewOperation(name, 1);
  const QuantiseArgs args{grid, adjustPosition, lengthMode};
  for (const auto& object : TakeSnapshot(*m_selectList)) {
    if (object == nullptr || object->GetClassId() != Note::kClassId) {
      continue;
    }
    if (const auto note = songedit::AsScoreObject(object)) {
      note->Quantise(args);
    }
  }
}

void Song::AudioQuantise(const SmartQuantiseOptions* settings, Tick crotchet) {
  if (m_selectList == nullptr || settings == nullptr) {
    return;
  }
  for (const auto& object : TakeSnapshot(*m_selectList)) {
    if (const auto music = songedit::AsScoreObject(object)) {
      music->AutoQuantise(*settings, crotchet);
    }
  }
}

void Song::VisualQuantise(const SmartQuantiseOptions* settings, Tick crotchet, std::vector<std::uint64_t>* ids,
                          int* changed, const std::function<bool()>* stop) {
  if (m_selectList == nullptr || settings == nullptr) {
    return;
  }
  std::vector<std::uint64_t> localIds;
  std::vector<std::uint64_t>& resultIds = ids != nullptr ? *ids : localIds;
  std::vector<VisualChange> changes;

  // The notes add notes and ties but no time signature: the bars of the
  // globals list are worked out once for the whole walk.
  const Snapshot snapshot = TakeSnapshot(*m_selectList);
  const Tick barCrotchet = crotchet > 0 ? crotchet : GetCrotchetDuration();
  std::optional<BarLookup> bars;
  SmartQuantiseOptions options = *settings;
  if (!snapshot.empty() && barCrotchet > 0) {
    const int numerator = m_context != nullptr ? m_context->GetControlFlags().defaultNumerator : kVisualDefaultMeter;
    const int denominator = m_context != nullptr ? m_context->GetControlFlags().defaultDenominator : kVisualDefaultMeter;
    bars.emplace(barCrotchet, numerator, denominator);
    bars->Reset(m_globalsList);
    options.bars = &*bars;
  }

  for (const auto& object : snapshot) {
    // Asked between objects only, so a stop never leaves a note half done.
    if (stop != nullptr && (*stop)()) {
      break;
    }
    const auto music = songedit::AsScoreObject(object);
    if (!music) {
      continue;
    }
    const std::size_t firstNew = resultIds.size();
    if (changed != nullptr) {
      VisualChange change;
      if (const auto note = MusicObjectCast<Note>(music)) {
        change.tick = note->GetTick();
        change.length = note->GetDuration();
      }
      changes.push_back(std::move(change));
    }
    music->VisualQuantise(options, crotchet, resultIds);
    if (changed != nullptr) {
      changes.back().ids.assign(resultIds.begin() + static_cast<std::ptrdiff_t>(firstNew), resultIds.end());
    }
  }

  if (changed == nullptr) {
    return;
  }
  // The notes by id, the first listed of an id standing for it: one array
  // sorted once, where a tree would allocate a node per note of the song.
  struct Listed {
    std::uint64_t id;
    Tick tick;
    Tick length;
  };
  std::vector<Listed> notes;
  notes.reserve(m_noteList.size());
  for (const auto& [key, object] : m_noteList) {
    if (const auto note = MusicObjectCast<const Note>(object)) {
      notes.push_back({note->GetId(), note->GetTick(), note->GetDuration()});
    }
  }
  const auto byId = [](const Listed& a, const Listed& b) { return a.id < b.id; };
  std::stable_sort(notes.begin(), notes.end(), byId);
  *changed = 0;
  for (const VisualChange& change : changes) {
    bool unchanged = false;
    if (change.ids.size() == 1) {
      const auto found = std::lower_bound(notes.begin(), notes.end(), Listed{change.ids.front(), 0, 0}, byId);
      unchanged = found != notes.end() && found->id == change.ids.front() && found->tick == change.tick &&
                  found->length == change.length;
    }
    if (!unchanged) {
      ++*changed;
    }
  }
}

}  // namespace qv
