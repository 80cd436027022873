#include "qvcleancore/autolayout/autolayout.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "common/log.h"
#include "qvcleancore/autolayout/census.h"
#include "qvcleancore/autolayout/fetch_ahead.h"
#include "qvcleancore/objects/iselectable.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/objects/object_id.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/list_entry_check.h"

namespace qv {

namespace {

std::size_t AutoLayoutRunThreadHash() { return std::hash<std::thread::id>{}(std::this_thread::get_id()); }

// Why the run must not read through a list entry's object, or null when it
// may. A reference that owns nothing may point at an object already
// destroyed, so it is refused as well as a pointer that is not an address.
const char* AutoLayoutEntryFault(const ObjectList::value_type& entry) {
  if (const char* reason = UnwalkablePointerReason(entry.second.get())) {
    return reason;
  }
  if (entry.second.use_count() == 0) {
    return "its reference owns nothing";
  }
  return nullptr;
}

// The list's objects by id; the first entry of an id stays. It points at
// the list's own entries, which stay put while the selection is rebuilt, so
// building it costs no reference counting. Ids come from one counter, so a
// song's ids mostly lie close together: then a table addressed by id finds
// each at once; ids spread wide are sorted and searched instead.
class AutoLayoutIdIndex {
 public:
  explicit AutoLayoutIdIndex(const ObjectList& list) {
    std::vector<Entry> entries;
    entries.reserve(list.size());
    autolayout::ListFetcher fetcher(list);
    for (const auto& [key, object] : list) {
      fetcher.Next();
      if (AutoLayoutIndexable(key, object)) {
        entries.push_back({object->GetId(), &object});
      }
    }
    if (entries.empty()) {
      return;
    }
    const auto [low, high] = std::minmax_element(
        entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    const std::uint64_t span = high->id - low->id;
    if (span / 4 <= entries.size()) {
      m_first = low->id;
      m_table.assign(static_cast<std::size_t>(span) + 1, nullptr);
      for (const Entry& entry : entries) {
        const std::shared_ptr<IPersistable>*& slot = m_table[static_cast<std::size_t>(entry.id - m_first)];
        if (slot == nullptr) {
          slot = entry.object;
        }
      }
    } else {
      std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
      entries.erase(std::unique(entries.begin(), entries.end(),
                                [](const Entry& a, const Entry& b) { return a.id == b.id; }),
                    entries.end());
      m_sorted = std::move(entries);
    }
  }

  // Fetches the object of the id, if any, for a Choose soon after.
  void Fetch(std::uint64_t id) {
    if (const std::shared_ptr<IPersistable>** slot = Find(id); slot != nullptr && *slot != nullptr) {
      FetchObject((*slot)->get());
    }
  }

  // Adds the object of the id to the chosen ones, once; true when it did.
  bool Choose(ISelectList::Entries& chosen, std::uint64_t id) {
    const std::shared_ptr<IPersistable>** slot = Find(id);
    if (slot == nullptr || *slot == nullptr) {
      return false;
    }
    bool added = false;
    if (auto selectable = SelectableOf(**slot)) {
      chosen.push_back(std::move(selectable));
      added = true;
    }
    // Chosen once: a second mention of the id finds nothing.
    *slot = nullptr;
    return added;
  }

 private:
  struct Entry {
    std::uint64_t id;
    const std::shared_ptr<IPersistable>* object;
  };

  static bool AutoLayoutIndexable(std::uint64_t key, const std::shared_ptr<IPersistable>& object) {
    if (!object) {
      return false;
    }
    const void* address = object.get();
    if (const char* reason = UnwalkablePointerReason(address)) {
      QV_LOG_ERROR(
          "autolayout: a song list holds an object that cannot be walked (key {}, at {}): {}; its node's "
          "use_count is {}; skipping it (thread {})",
          key, address, reason, object.use_count(), AutoLayoutRunThreadHash());
      return false;
    }
    if (object.use_count() == 0) {
      QV_LOG_ERROR(
          "autolayout: a song list holds a reference that does not own its object (key {}, at {}); skipping it "
          "rather than copying it into the selection index (thread {})",
          key, address, AutoLayoutRunThreadHash());
      return false;
    }
    return true;
  }

  const std::shared_ptr<IPersistable>** Find(std::uint64_t id) {
    if (!m_table.empty()) {
      return id >= m_first && id - m_first < m_table.size() ? &m_table[static_cast<std::size_t>(id - m_first)]
                                                           : nullptr;
    }
    const auto found = std::lower_bound(m_sorted.begin(), m_sorted.end(), id,
                                        [](const Entry& entry, std::uint64_t wanted) { return entry.id < wanted; });
    return found != m_sorted.end() && found->id == id ? &found->object : nullptr;
  }

  std::uint64_t m_first = 0;
  std::vector<const std::shared_ptr<IPersistable>*> m_table;
  std::vector<Entry> m_sorted;
};

constexpr const char* kAutoLayoutKey = "Dialogs.AutoLayout.";

std::string AutoLayoutOptionKey(const char* name) { return std::string(kAutoLayoutKey) + name; }

}  // namespace

void AutoLayout::SetUseFlagOnSelectedObjects() {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const ISelectList* selection = song->GetSelectList();
  if (selection == nullptr) {
    return;
  }
  if (m_recordedIds.empty()) {
    if (const std::vector<std::uint64_t>* known = RememberedSelectionIds(*song, *selection)) {
      m_recordedIds = *known;
      return;
    }
  }
  const bool whole = m_recordedIds.empty();
  const ISelectList::Entries& objects = selection->GetObjects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    autolayout::FetchAheadOf(objects, i);
    const ISelectList::Entry& object = objects[i];
    if (object) {
      m_recordedIds.push_back(object->GetId());
    }
  }
  if (whole) {
    RememberSelectionIds(*song, *selection, m_recordedIds);
  }
}

AutoLayout::ListCounts AutoLayout::ListCounts::Of(const ISong& song) {
  return {song.GetNoteList().GetInsertions(), song.GetNoteList().GetErasures(), song.GetExtrasList().GetInsertions(),
          song.GetExtrasList().GetErasures()};
}

void AutoLayout::RememberSelectionIds(const ISong& song, const ISelectList& selection,
                                      std::vector<std::uint64_t> ids) {
  KnownSelection& known = m_knownSelection;
  known.objects.clear();
  known.ids.clear();
  const ISelectList::Entries& objects = selection.GetObjects();
  if (ids.size() != objects.size()) {
    return;
  }
  known.objects.reserve(objects.size());
  for (const ISelectList::Entry& entry : objects) {
    known.objects.push_back(entry.get());
  }
  known.ids = std::move(ids);
  known.counts = ListCounts::Of(song);
}

const std::vector<std::uint64_t>* AutoLayout::RememberedSelectionIds(const ISong& song,
                                                                     const ISelectList& selection) const {
  const KnownSelection& known = m_knownSelection;
  const ISelectList::Entries& objects = selection.GetObjects();
  if (known.objects.size() != objects.size() || known.ids.size() != objects.size() ||
      known.counts != ListCounts::Of(song)) {
    return nullptr;
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].get() != known.objects[i]) {
      return nullptr;
    }
  }
  return &known.ids;
}

void AutoLayout::RebuildSelectionFromUseFlag(std::vector<std::uint64_t>& recordedIds) {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  CensusLists(*song, "before the selection scan");
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr) {
    recordedIds.clear();
    m_filed.clear();
    m_rebuilt.valid = false;
    m_splitWalk.valid = false;
    return;
  }
  const bool appended = AppendFiledToSelection(*song, *selection, recordedIds);
  // The split step's walk serves the walk after it only across the one
  // rebuild that appends the pieces.
  if (m_splitWalk.valid) {
    m_splitWalk.valid = appended && !m_splitWalk.appended;
    m_splitWalk.appended = true;
  }
  if (appended) {
    recordedIds.clear();
    m_filed.clear();
    MarkRebuilt(*song, *selection);
    return;
  }
  selection->Clear();
  AutoLayoutIdIndex notes(song->GetNoteList());
  AutoLayoutIdIndex extras(song->GetExtrasList());
  // The objects are chosen first and handed over at once: the run's own
  // notifications are dropped in any case, and one object at a time the
  // list would index and announce each of tens of thousands in turn.
  ISelectList::Entries chosen;
  chosen.reserve(recordedIds.size());
  std::vector<std::uint64_t> chosenIds;
  chosenIds.reserve(recordedIds.size());
  for (std::size_t i = 0; i < recordedIds.size(); ++i) {
    if (i + autolayout::kFetchAhead < recordedIds.size()) {
      notes.Fetch(recordedIds[i + autolayout::kFetchAhead]);
      extras.Fetch(recordedIds[i + autolayout::kFetchAhead]);
    }
    const std::uint64_t id = recordedIds[i];
    if (notes.Choose(chosen, id)) {
      chosenIds.push_back(id);
    }
    if (extras.Choose(chosen, id)) {
      chosenIds.push_back(id);
    }
  }
  selection->SetObjects(chosen);
  if (!recordedIds.empty() && selection->empty()) {
    QV_LOG_WARN(
        "autolayout: none of the {} recorded objects could be reselected, so the passes after this have nothing to "
        "work on - a pass has replaced them without reporting the replacements",
        recordedIds.size());
  }
  recordedIds.clear();
  m_filed.clear();
  MarkRebuilt(*song, *selection);
  // Each object chosen was found under its id.
  RememberSelectionIds(*song, *selection, std::move(chosenIds));
}

void AutoLayout::NoteFiled(std::shared_ptr<IPersistable> object) { m_filed.push_back(std::move(object)); }

bool AutoLayout::AppendFiledToSelection(ISong& song, ISelectList& selection,
                                        const std::vector<std::uint64_t>& recordedIds) {
  const RebuiltMark& mark = m_rebuilt;
  if (!mark.valid || mark.recorded == RebuiltMark::kNotRecorded ||
      recordedIds.size() != mark.recorded + m_filed.size()) {
    return false;
  }
  // Nothing left either list, and nothing came but what the steps filed.
  const ObjectList& notes = song.GetNoteList();
  const ObjectList& extras = song.GetExtrasList();
  if (notes.GetErasures() != mark.counts.noteErasures || extras.GetErasures() != mark.counts.extraErasures ||
      (notes.GetInsertions() - mark.counts.noteInsertions) + (extras.GetInsertions() - mark.counts.extraInsertions) !=
          m_filed.size()) {
    return false;
  }
  // The filed objects carry the ids recorded for them, each given after the
  // rebuild and in filing order, so no object of the lists shares one.
  std::uint64_t last = mark.lastId;
  for (std::size_t i = 0; i < m_filed.size(); ++i) {
    autolayout::FetchAheadOf(m_filed, i);
    const std::shared_ptr<IPersistable>& object = m_filed[i];
    if (object == nullptr || object->GetId() != recordedIds[mark.recorded + i] || object->GetId() <= last ||
        (object->GetListType() != ListType::NoteList && object->GetListType() != ListType::ExtrasList)) {
      return false;
    }
    last = object->GetId();
  }
  // The selection is still the one the rebuild made and the record read.
  const ISelectList::Entries& current = selection.GetObjects();
  if (current.size() != mark.selection.size()) {
    return false;
  }
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (current[i].get() != mark.selection[i]) {
      return false;
    }
  }
  // Looking each recorded id up would find the same objects in the same
  // order, then the filed ones.
  ISelectList::Entries chosen;
  chosen.swap(selection.GetObjects());
  selection.Clear();
  chosen.reserve(chosen.size() + m_filed.size());
  // The ids of the selection that results: those recorded for the rebuilt
  // one, then those of the filed objects that join it.
  std::vector<std::uint64_t> ids(recordedIds.begin(),
                                 recordedIds.begin() + static_cast<std::ptrdiff_t>(mark.recorded));
  for (const std::shared_ptr<IPersistable>& object : m_filed) {
    if (auto selectable = SelectableOf(object)) {
      chosen.push_back(std::move(selectable));
      ids.push_back(object->GetId());
    }
  }
  selection.SetObjects(chosen);
  RememberSelectionIds(song, selection, std::move(ids));
  return true;
}

void AutoLayout::MarkRebuilt(const ISong& song, const ISelectList& selection) {
  RebuiltMark& mark = m_rebuilt;
  mark.valid = true;
  mark.selection.clear();
  mark.selection.reserve(selection.GetObjects().size());
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    mark.selection.push_back(entry.get());
  }
  mark.recorded = RebuiltMark::kNotRecorded;
  mark.lastId = GetLastObjectId();
  mark.counts = ListCounts::Of(song);
}

bool SkipUnwalkable(const ObjectList::value_type& entry, const char* listName) {
  const char* reason = AutoLayoutEntryFault(entry);
  if (reason == nullptr) {
    return false;
  }
  QV_LOG_ERROR("autolayout: {} holds an object that cannot be walked (key {}, at {}): {}; skipping it (thread {})",
               listName, entry.first, static_cast<const void*>(entry.second.get()), reason, AutoLayoutRunThreadHash());
  return true;
}

void AutoLayoutOptions::Read(dlg::AutoLayoutArgs& args, const std::shared_ptr<IConfig>& config) {
  const dlg::AutoLayoutArgs defaults;
  const IConfig& store = *config;
  const auto flag = [&store](const char* name, bool fallback) {
    return store.GetBool(AutoLayoutOptionKey(name), fallback);
  };
  args.concatenateNotes = flag("ConcatenateNotes", defaults.concatenateNotes);
  args.audioQuantise = flag("AudioQuantise", defaults.audioQuantise);
  args.visualQuantise = flag("VisualQuantise", defaults.visualQuantise);
  args.autoResolution = flag("AutoResolution", defaults.autoResolution);
  args.resolution = store.GetString(AutoLayoutOptionKey("Resolution"), defaults.resolution);
  args.dotsOrTiesIndex = store.GetInt(AutoLayoutOptionKey("DotsOrTiesIndex"), defaults.dotsOrTiesIndex);
  args.staccatoIndex = store.GetInt(AutoLayoutOptionKey("StaccatoIndex"), defaults.staccatoIndex);
  args.autoSplit = flag("AutoSplit", defaults.autoSplit);
  args.autoRest = flag("AutoRest", defaults.autoRest);
  args.autoClef = flag("AutoClef", defaults.autoClef);
  args.autoOrient = flag("AutoOrient", defaults.autoOrient);
  args.autoFlip = flag("AutoFlip", defaults.autoFlip);
  args.autoAccident = flag("AutoAccident", defaults.autoAccident);
  args.autoBeam = flag("AutoBeam", defaults.autoBeam);
}

void AutoLayoutOptions::Write(const dlg::AutoLayoutArgs& args, const std::shared_ptr<IConfig>& config) {
  IConfig& store = *config;
  const auto flag = [&store](const char* name, bool value) { store.SetBool(AutoLayoutOptionKey(name), value); };
  flag("ConcatenateNotes", args.concatenateNotes);
  flag("AudioQuantise", args.audioQuantise);
  flag("VisualQuantise", args.visualQuantise);
  flag("AutoResolution", args.autoResolution);
  store.SetString(AutoLayoutOptionKey("Resolution"), args.resolution);
  store.SetInt(AutoLayoutOptionKey("DotsOrTiesIndex"), args.dotsOrTiesIndex);
  store.SetInt(AutoLayoutOptionKey("StaccatoIndex"), args.staccatoIndex);
  flag("AutoSplit", args.autoSplit);
  flag("AutoRest", args.autoRest);
  flag("AutoClef", args.autoClef);
  flag("AutoOrient", args.autoOrient);
  flag("AutoFlip", args.autoFlip);
  flag("AutoAccident", args.autoAccident);
  flag("AutoBeam", args.autoBeam);
}

}  // namespace qv
