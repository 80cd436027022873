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
#include "qvcleancore/objects/scoreobjectframe.h"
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

// What a note looked like before its visual quantise.
struct VisualChange {
  bool note = false;
  Tick tick = 0;
  Tick length = 0;
  NotePitch pitch = 0;
};

// True when the object's quantise left one note, listed, at its own tick
// and length. That note is new, so its id is its alone, and it stands
// under its key among the notes of the same tick and pitch; nothing later
// in the walk moves it (the walk changes only the objects it started
// with), so it is judged as soon as it is made.
bool UnchangedByVisualQuantise(const ObjectList& notes, const VisualChange& change,
                               const std::vector<std::uint64_t>& ids, std::size_t firstNew) {
  if (!change.note || ids.size() != firstNew + 1) {
    return false;
  }
  const std::uint64_t id = ids.back();
  const auto [low, high] = notes.equal_range(ScoreObjectKey(change.tick, change.pitch));
  for (auto node = low; node != high; ++node) {
    const auto note = MusicObjectCast<const Note>(node->second);
    if (note != nullptr && note->GetId() == id) {
      return note->GetTick() == change.tick && note->GetDuration() == change.length;
    }
  }
  return false;
}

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

  int count = 0;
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
    VisualChange change;
    if (changed != nullptr) {
      if (const auto note = MusicObjectCast<Note>(music)) {
        change.note = true;
        change.tick = note->GetTick();
        change.length = note->GetDuration();
        change.pitch = note->GetPitch();
      }
    }
    music->VisualQuantise(options, crotchet, resultIds);
    if (changed != nullptr && !UnchangedByVisualQuantise(m_noteList, change, resultIds, firstNew)) {
      ++count;
    }
  }
  if (changed != nullptr) {
    *changed = count;
  }
}

}  // namespace qv
