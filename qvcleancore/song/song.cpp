/*
 * Keeps the content of a song in separate containers and routes additions and removals to the one
 * that an object's GetListType names. Notes, extras, key signatures and globals are multimaps
 * keyed by hash, while texts, staves, tracks and play markers have their own handling. A change
 * made through AddToList or DetachFromList is announced on the bus, which the selection follows,
 * and recorded for undo where that applies. Undo and redo replay those records with recording
 * suspended. Create has to be used to build a song, because the selection and the play markers are
 * attached after construction.
 */
#include "qvcleancore/song/song.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/objects/object_id.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/objectcounts.h"
#include "qvcleancore/song/select_criteria.h"
#include "qvcleancore/song/selectlist.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/song/thread_hash.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/undo/undo_suspension.h"

namespace qv {
namespace {

// Process-wide notes of the thread that last added to and detached from a
// song's lists (shared by all songs): a change of thread is logged once.
struct ThreadNote {
  std::recursive_mutex lock;
  bool noted = false;
  std::uint32_t thread = 0;
  std::uint64_t count = 0;
  // The thread last noted (0 before the first note), read without the lock:
  // a reader adding a hundred thousand objects from one thread takes no lock
  // for each.
  std::atomic<std::uint32_t> lastThread{0};
};

ThreadNote g_addNote;
ThreadNote g_detachNote;

// The check without the lock may read an old value; that only costs a trip through the lock, where
// the decision is made again. A thread id of 0 equals the initial value of lastThread, so it takes
// the locked path instead of passing for a thread already noted.
void NoteAddFromThread(const std::shared_ptr<IPersistable>& object) {
  const std::uint32_t thread = os::CurrentThreadId();
  if (thread != 0 && g_addNote.lastThread.load(std::memory_order_relaxed) == thread) {
    return;
  }
  std::lock_guard guard(g_addNote.lock);
  if (!g_addNote.noted || g_addNote.thread != thread) {
    g_addNote.noted = true;
    g_addNote.thread = thread;
    g_addNote.lastThread.store(thread, std::memory_order_relaxed);
    QV_LOG_INFO("song: add to a list from thread {} (list type {})", ThreadHash(thread),
                object ? static_cast<int>(object->GetListType()) : -1);
  }
}

// The count has to rise with each call, null objects included, so there is no path around the lock
// as there is for adding. A null object is logged as list type -1.
void NoteDetachFromThread(const std::shared_ptr<const IPersistable>& object) {
  std::lock_guard guard(g_detachNote.lock);
  ++g_detachNote.count;
  const std::uint32_t thread = os::CurrentThreadId();
  if (!g_detachNote.noted || g_detachNote.thread != thread) {
    g_detachNote.noted = true;
    g_detachNote.thread = thread;
    QV_LOG_INFO("song: detach from a list from thread {} (list type {}, this is detach {} of the session)",
                ThreadHash(thread), object ? static_cast<int>(object->GetListType()) : -1, g_detachNote.count);
  }
}

// Raises the manager's undoing flag for a scope.
class UndoingFlag {
 public:
  // The destructor sets the flag to false rather than to its earlier value, so these scopes must
  // not be nested: the inner one would end the outer one's undoing state.
  explicit UndoingFlag(IUndoManager& manager) : m_manager(manager) { m_manager.SetUndoing(true); }
  ~UndoingFlag() { m_manager.SetUndoing(false); }
  UndoingFlag(const UndoingFlag&) = delete;
  UndoingFlag& operator=(const UndoingFlag&) = delete;

 private:
  IUndoManager& m_manager;
};

}  // namespace

std::shared_ptr<Song> Song::Create(IQVContext* context, INotifier* notifier, IUndoManager* undoManager,
                                   const IConfig& config, int crotchetDuration) {
  // Both pointers are used without a test throughout the class, so a null one is refused before a
  // song exists.
  if (notifier == nullptr || undoManager == nullptr) {
    throw std::invalid_argument("a song needs a notifier and an undo manager");
  }
  auto song = std::make_shared<Song>(CreateKey{}, context, notifier, undoManager, config, crotchetDuration);
  song->SetSelectList(CreateSelectList(false, context, notifier, undoManager));
  // The marker set takes a shared pointer to the song, which does not exist until make_shared has
  // returned. That is why this step cannot move into the constructor.
  song->m_playMarkers = std::make_unique<PlayMarkerSet>(context, song, notifier, undoManager);
  return song;
}

// Leaves the selection and the play markers null until Create attaches them, so the methods that
// use them test for null first.
Song::Song(CreateKey, IQVContext* context, INotifier* notifier, IUndoManager* undoManager, const IConfig& config,
           int crotchetDuration)
    : m_context(context),
      m_notifier(notifier),
      m_undoManager(undoManager),
      m_properties(std::make_unique<SongProperties>(SongDefaults::Read(config))),
      m_crotchetDuration(crotchetDuration) {}

Song::~Song() {
  // Clear empties the selection without a notice, where DeselectAll would publish one from a song
  // that is being destroyed. It runs in the body, while the song's lists still exist.
  if (m_selectList) {
    m_selectList->Clear();
  }
}

// The previous list is destroyed here, so pointers obtained earlier from GetSelectList must not be
// used afterwards.
void Song::SetSelectList(std::unique_ptr<ISelectList> selectList) { m_selectList = std::move(selectList); }

PlayMarkerSet* Song::GetPlayMarkers() { return m_playMarkers.get(); }
const PlayMarkerSet* Song::GetPlayMarkers() const { return m_playMarkers.get(); }

// Takes the play and record markers into account as well as the notes: with the last note ending
// at 1920 and the play range reaching 3840, the answer is 3840. GetEndTick leaves the markers out
// and looks at the end mark instead.
Tick Song::GetHighestTick() const {
  Tick highest = GetHighestNoteTick();
  if (m_playMarkers) {
    for (const Tick tick : {m_playMarkers->GetRecordFrom(), m_playMarkers->GetRecordTo(), m_playMarkers->GetPlayFrom(),
                            m_playMarkers->GetPlayTo()}) {
      highest = std::max(highest, tick);
    }
  }
  return highest;
}

// AddToList, DetachFromList and IsInList have no case for this list type, so a song is not filed
// in a song. The identity methods below therefore get by with constants.
ListType Song::GetListType() const { return ListType::Song; }
int Song::GetClassId() const { return kClassId; }
ObjectType Song::GetObjectType() const { return ObjectType::Song; }
std::string Song::GetTypeName() const { return "song"; }
std::string Song::GetDisplayName() const { return "Song"; }
std::uint64_t Song::hashValue() const { return 0; }
bool Song::IsSameObject(const IPersistable& /*other*/) const { return false; }
std::uint64_t Song::GetId() const { return 0; }
void Song::SetId(std::uint64_t /*id*/) {}
std::int64_t Song::GetLastOpCount() const { return 0; }
void Song::NotifyRemoved() const {}
bool Song::IsLastOpCount(int /*operationNumber*/) const { return false; }

// Values are written as text, and flags as 1 or 0. The five marker entries are absent, not zero,
// when the song has no marker set.
PropertyMap Song::GetProperties() const {
  PropertyMap properties;
  properties["crotchetDuration"] = std::to_string(m_crotchetDuration);
  if (m_playMarkers) {
    properties["recordFrom"] = std::to_string(m_playMarkers->GetRecordFrom());
    properties["recordTo"] = std::to_string(m_playMarkers->GetRecordTo());
    properties["playFrom"] = std::to_string(m_playMarkers->GetPlayFrom());
    properties["playTo"] = std::to_string(m_playMarkers->GetPlayTo());
    properties["currentTick"] = std::to_string(m_playMarkers->GetCurrentTick());
  }
  // One character built directly: GCC 12 at -O3 reports a bogus overflow for
  // the assignment of a chosen literal here.
  properties["showLeftBarLine"] = std::string(1, m_properties->showLeftBarLine ? '1' : '0');
  properties["showRightBarLine"] = std::string(1, m_properties->showRightBarLine ? '1' : '0');
  properties["staveFontSize"] = std::to_string(m_properties->staveFontSize);
  properties["graceFontSize"] = std::to_string(m_properties->graceFontSize);
  properties["startBarNumber"] = std::to_string(m_properties->startBarNumber);
  properties["numberFromBar"] = std::to_string(m_properties->numberFromBar);
  properties["barNumberType"] = BarNumberTypeName(m_properties->barNumberType);
  properties["barNumberInterval"] = std::to_string(m_properties->barNumberInterval);
  properties["customBarNumbers"] = m_properties->customBarNumbers;
  properties["startPageNumber"] = std::to_string(m_properties->startPageNumber);
  properties["verseNumberType"] = VerseNumberTypeName(m_properties->verseNumberType);
  return properties;
}

std::shared_ptr<IPersistable> Song::GetObjectById(std::uint64_t id) const {
  QV_LOG_DEBUG("looking for object with id {}", id);
  // A linear search whose order decides between equal ids: the four keyed lists come first, then
  // staves, tracks, texts and markers. Looking for id 0 finds the first object that has not been
  // given an id.
  for (const ObjectList* list : {&m_noteList, &m_extrasList, &m_keySigList, &m_globalsList}) {
    for (const auto& [key, object] : *list) {
      if (object->GetId() == id) {
        return object;
      }
    }
  }
  for (const std::shared_ptr<Stave>& stave : m_staves) {
    if (stave->GetId() == id) {
      return stave;
    }
  }
  for (const std::shared_ptr<Track>& track : m_tracks) {
    if (track->GetId() == id) {
      return track;
    }
  }
  for (const std::shared_ptr<IPersistable>& text : m_textList) {
    if (text->GetId() == id) {
      return text;
    }
  }
  if (m_playMarkers) {
    if (std::shared_ptr<PlayMarker> marker = m_playMarkers->FindById(id)) {
      return marker;
    }
  }
  QV_LOG_DEBUG("object not found");
  return nullptr;
}

void Song::StartNewOperation(const std::string& name, int kind) {
  // The new number comes before anything is recorded, because RegisterAddedIfDue compares objects
  // with it to decide whether an addition still needs a record.
  m_undoManager->IncrementOperationNumber();
  IUndo* undo = m_undoManager->GetUndo();
  // A new operation makes the undone ones impossible to replay, so the redo list goes whatever the
  // kind.
  if (undo != nullptr) {
    undo->ClearRedoList(true);
  }
  // Kind 1 counts as a change to the song and puts its name on the undo list in a record without
  // objects. Kind 2 starts from a clean state: nothing to undo, and the present state marked as
  // saved. With other values only the number moves and the redo list is dropped.
  if (kind == 1) {
    m_undoManager->IncrementOpCount();
    if (undo != nullptr) {
      undo->Register(nullptr, nullptr, name);
    }
  } else if (kind == 2) {
    if (undo != nullptr) {
      undo->ClearUndoList(true);
    }
    m_undoManager->MarkSaved();
  }
  m_notifier->Notify(PropertyId::StartNewOperation, name);
}

SongProperties* Song::GetSongProperties() { return m_properties.get(); }
const SongProperties* Song::GetSongProperties() const { return m_properties.get(); }

void Song::Undo() {
  IUndo* undo = m_undoManager->GetUndo();
  if (undo == nullptr || !undo->CanUndo()) {
    return;
  }
  // Taken before anything changes: a song that no shared pointer owns throws
  // here and leaves recording as it was.
  const std::shared_ptr<ISong> self = shared_from_this();
  m_undoManager->IncrementOperationNumber();
  std::uint64_t before = 0;
  std::uint64_t after = 0;
  {
    // Recording is suspended so that the changes made by the undo do not become new undo records.
    // The two guards end in reverse order, also when PerformUndo throws: the undoing flag falls
    // first, then recording resumes.
    UndoSuspension suspension(m_undoManager);
    UndoingFlag undoing(*m_undoManager);
    if (m_selectList) {
      // The selection is emptied before objects are taken out or put back, so that listeners hear
      // of it while the selected objects are still in place.
      m_selectList->DeselectAll();
    }
    before = undo->GetUndoCount();
    undo->PerformUndo(self);
    after = undo->GetUndoCount();
  }
  // The operation count goes down only when the undo list really got shorter: from 7 records to 4
  // it is lowered once, and from 7 to 7 it stays. Redo raises it again by the same test.
  if (after < before) {
    m_undoManager->DecrementOpCount();
  }
}

void Song::Redo() {
  IUndo* undo = m_undoManager->GetUndo();
  // Fewer than three redo records are not replayed: with a count of 2 the method returns before
  // the selection or the operation number changes.
  if (undo == nullptr || undo->IsRedoListEmpty() || undo->GetRedoCount() < 3) {
    return;
  }
  const std::shared_ptr<ISong> self = shared_from_this();
  m_undoManager->IncrementOperationNumber();
  std::uint64_t before = 0;
  std::uint64_t after = 0;
  {
    // The same frame as in Undo: without the suspension, replaying the operation would record it a
    // second time.
    UndoSuspension suspension(m_undoManager);
    UndoingFlag undoing(*m_undoManager);
    if (m_selectList) {
      m_selectList->DeselectAll();
    }
    before = undo->GetRedoCount();
    undo->PerformRedo(self);
    after = undo->GetRedoCount();
  }
  if (after < before) {
    m_undoManager->IncrementOpCount();
  }
}

// Drops the history in both directions but, unlike kind 2 of StartNewOperation, does not mark the
// song as saved.
void Song::FlushUndo() {
  m_undoManager->IncrementOperationNumber();
  if (IUndo* undo = m_undoManager->GetUndo(); undo != nullptr) {
    undo->ClearRedoList(true);
    undo->ClearUndoList(true);
  }
}

// The number advances so that an object added after this point is not taken for one already
// recorded in the finished operation.
void Song::FinishOperation() {
  m_undoManager->IncrementOperationNumber();
  if (IUndo* undo = m_undoManager->GetUndo(); undo != nullptr) {
    undo->EndOperation();
  }
}

void Song::SelectAll() {
  if (!m_selectList) {
    return;
  }
  // Staves, tracks and play markers are not collected. The entries are gathered first and handed
  // over in one call, which gives a single SelectionReplaced instead of a Select for each object.
  ISelectList::Entries entries;
  const auto collect = [&entries](const std::shared_ptr<IPersistable>& object) {
    // An object needs the score face, the selectable face and a type other than Invalid; what
    // fails a test is left out silently.
    if (dynamic_cast<const IMusicObjectBase*>(object.get()) == nullptr) {
      return;
    }
    if (auto selectable = std::dynamic_pointer_cast<const ISelectable>(object);
        selectable && selectable->GetObjectType() != ObjectType::Invalid) {
      entries.push_back(std::move(selectable));
    }
  };
  for (const ObjectList* list : {&m_noteList, &m_extrasList, &m_keySigList, &m_globalsList}) {
    for (const auto& [key, object] : *list) {
      collect(object);
    }
  }
  for (const std::shared_ptr<IPersistable>& text : m_textList) {
    collect(text);
  }
  // SetObjects swaps, so the local vector holds the former selection afterwards and releases it on
  // return. A song without matching objects ends with an empty selection.
  m_selectList->SetObjects(entries);
}

void Song::DeselectAll() {
  if (m_selectList) {
    m_selectList->DeselectAll();
  }
}

// Only hands the criteria round: each object decides for itself in its own SelectSpecial. Nothing
// is deselected here first, and the text list is not visited.
void Song::SelectSpecial(int lowTick, int highTick, int lowPitch, int highPitch, const std::shared_ptr<ITrack>& track,
                         const std::shared_ptr<IStave>& stave, int duration, int patch) {
  const SelectCriteria criteria{lowTick, highTick, lowPitch, highPitch, track, stave, duration, patch};
  const std::pair<const ObjectList*, const char*> lists[] = {{&m_noteList, "notelist"},
                                                             {&m_extrasList, "extraslist"},
                                                             {&m_keySigList, "keySiglist"},
                                                             {&m_globalsList, "globalslist"}};
  for (const auto& [list, listName] : lists) {
    for (const auto& [key, object] : *list) {
      if (auto* music = dynamic_cast<MusicObjectBase*>(object.get()); music != nullptr) {
        music->SelectSpecial(criteria);
      } else {
        // Through a reference to a polymorphic type, typeid names the actual class of the object,
        // which makes the log line useful.
        const IPersistable& persistable = *object;
        QV_LOG_INFO("error casting object of {} to MusicObjectBase in {}", typeid(persistable).name(), listName);
      }
    }
  }
}

// Adds to the existing selection, one notice for each object that was not yet selected. Only the
// note list is walked, so extras, clefs and key signatures on the stave are not added. A null
// stave matches the objects that have none.
void Song::SelectAllOnStave(const std::shared_ptr<IStave>& stave) {
  if (!m_selectList) {
    return;
  }
  for (const auto& [key, object] : m_noteList) {
    if (const auto music = std::dynamic_pointer_cast<const IMusicObjectBase>(object);
        music && music->GetStave() == stave) {
      m_selectList->AddObject(music);
    }
  }
}

// Undoes SelectAllOnStave for the same list and the same test; objects of other lists that are
// selected on this stave stay selected.
void Song::DeselectAllOnStave(const std::shared_ptr<IStave>& stave) {
  if (!m_selectList) {
    return;
  }
  for (const auto& [key, object] : m_noteList) {
    if (const auto music = std::dynamic_pointer_cast<const IMusicObjectBase>(object);
        music && music->GetStave() == stave) {
      m_selectList->RemoveObject(ISelectList::Entry(music));
    }
  }
}

// The methods below that set flags from the selection only raise them, so flags left from an
// earlier save last until this has run.
void Song::ClearSaveFlags() {
  for (const std::shared_ptr<Track>& track : m_tracks) {
    track->SetSaveFlag(false);
  }
  for (const std::shared_ptr<Stave>& stave : m_staves) {
    stave->SetSaveFlag(false);
  }
}

void Song::SetSaveFlagsOfSelectedTracksAndStaves() {
  if (!m_selectList) {
    return;
  }
  for (const std::shared_ptr<Track>& track : m_tracks) {
    // The selection compares ISelectable addresses, and the track's pointer is converted to that
    // face to match them.
    if (m_selectList->Contains(static_cast<const ISelectable*>(track.get()))) {
      track->SetSaveFlag(true);
    }
  }
  for (const std::shared_ptr<Stave>& stave : m_staves) {
    if (m_selectList->Contains(static_cast<const ISelectable*>(stave.get()))) {
      stave->SetSaveFlag(true);
    }
  }
}

namespace {

// Calls f with every note-list score object and whether it is selected.
template <typename F>
void ForEachNoteListObject(const ObjectList& noteList, const ISelectList* selection, F f) {
  for (const auto& [key, object] : noteList) {
    const auto* music = dynamic_cast<const IMusicObjectBase*>(object.get());
    if (music == nullptr) {
      continue;
    }
    // Without a selection list each object is reported as unselected, so the setting methods do
    // nothing and the clearing ones lower the flags.
    const bool selected = selection != nullptr && selection->Contains(static_cast<const ISelectable*>(music));
    f(*music, selected);
  }
}

}  // namespace

// One selected object is enough to flag its track, even if the rest of the track is not selected.
void Song::SetTrackSaveFlagsFromSelection() {
  ForEachNoteListObject(m_noteList, m_selectList.get(), [](const IMusicObjectBase& music, bool selected) {
    if (auto* track = dynamic_cast<Track*>(music.GetTrack().get()); selected && track != nullptr) {
      track->SetSaveFlag(true);
    }
  });
}

// One unselected object is enough to lower the flag. Run after SetTrackSaveFlagsFromSelection, it
// leaves a track with ten notes flagged only if all ten are selected: with nine, the tenth clears
// it. Tracks without note-list objects are not reached and keep the flag they had.
void Song::ClearTrackSaveFlagsOfUnselected() {
  ForEachNoteListObject(m_noteList, m_selectList.get(), [](const IMusicObjectBase& music, bool selected) {
    if (auto* track = dynamic_cast<Track*>(music.GetTrack().get()); !selected && track != nullptr) {
      track->SetSaveFlag(false);
    }
  });
}

// The stave counterpart of SetTrackSaveFlagsFromSelection. An object without a stave gives a null
// cast and is passed over.
void Song::SetStaveSaveFlagsFromSelection() {
  ForEachNoteListObject(m_noteList, m_selectList.get(), [](const IMusicObjectBase& music, bool selected) {
    if (auto* stave = dynamic_cast<Stave*>(music.GetStave().get()); selected && stave != nullptr) {
      stave->SetSaveFlag(true);
    }
  });
}

// Must run after the flags are set, as for tracks: in the other order a partly selected stave
// would end up flagged.
void Song::ClearStaveSaveFlagsOfUnselected() {
  ForEachNoteListObject(m_noteList, m_selectList.get(), [](const IMusicObjectBase& music, bool selected) {
    if (auto* stave = dynamic_cast<Stave*>(music.GetStave().get()); !selected && stave != nullptr) {
      stave->SetSaveFlag(false);
    }
  });
}

ObjectList* Song::ListOfType(ListType type) {
  // The const overload holds the only switch. Casting const away is valid because this call came
  // in on a changeable song.
  return const_cast<ObjectList*>(static_cast<const Song*>(this)->ListOfType(type));
}

const ObjectList* Song::ListOfType(ListType type) const {
  switch (type) {
    case ListType::NoteList:
      return &m_noteList;
    case ListType::ExtrasList:
      return &m_extrasList;
    case ListType::KeySigList:
      return &m_keySigList;
    case ListType::GlobalsList:
      return &m_globalsList;
    default:
      // Null tells the callers that the type is not kept in a keyed list, and they go on to their
      // own switch for the remaining types.
      return nullptr;
  }
}

bool Song::IsInList(const std::shared_ptr<const IPersistable>& object) const {
  if (!object) {
    return false;
  }
  const ListType type = object->GetListType();
  if (const ObjectList* list = ListOfType(type); list != nullptr) {
    // The range under the object's present hash is tried first because it is short. The full scan
    // after it catches an object whose hash has changed since it was filed and which therefore
    // sits under its old key.
    for (auto [it, last] = list->equal_range(object->hashValue()); it != last; ++it) {
      if (it->second.get() == object.get()) {
        return true;
      }
    }
    return std::any_of(list->begin(), list->end(),
                       [&object](const ObjectList::value_type& entry) { return entry.second.get() == object.get(); });
  }
  // What counts as the same object differs by type: a text is matched by id, a stave by name, a
  // track by address. A marker is in the list when it is placed. Another stave object with an
  // equal name therefore also answers true.
  switch (type) {
    case ListType::TextList:
      return std::any_of(m_textList.begin(), m_textList.end(), [&object](const std::shared_ptr<IPersistable>& text) {
        return text->GetId() == object->GetId();
      });
    case ListType::Stave: {
      const auto* stave = dynamic_cast<const Stave*>(object.get());
      return stave != nullptr && StaveList::FindByName(m_staves, stave->GetStaveName()) != nullptr;
    }
    case ListType::Track: {
      const auto* track = dynamic_cast<const Track*>(object.get());
      return track != nullptr && std::any_of(m_tracks.begin(), m_tracks.end(),
                                             [track](const std::shared_ptr<Track>& t) { return t.get() == track; });
    }
    case ListType::PlayMarker: {
      const auto* marker = dynamic_cast<const PlayMarker*>(object.get());
      return marker != nullptr && m_playMarkers && m_playMarkers->IsSet(*marker);
    }
    default:
      return false;
  }
}

// The mode matters only for the four keyed lists; the other types ignore it. An object of a type
// without a case is dropped without a notice.
void Song::AddToList(const std::shared_ptr<IPersistable>& object, int mode) {
  if (!object) {
    return;
  }
  const ListType type = object->GetListType();
  if (ObjectList* list = ListOfType(type); list != nullptr) {
    bl::ListUtils::Add(*list, *m_notifier, *m_undoManager, object, mode);
    return;
  }
  switch (type) {
    case ListType::TextList:
      AddText(object);
      break;
    case ListType::Stave:
      AddStave(object);
      break;
    case ListType::Track:
      if (const auto track = std::dynamic_pointer_cast<Track>(object)) {
        bl::TrackListUtils::Add(m_tracks, *m_notifier, *m_undoManager, track);
        // New objects go to the first track when none is current: it
        // becomes the current one, which the status line and the track
        // palette then name.
        if (m_currentTrack.expired()) {
          SetCurrentTrack(track);
        }
      }
      break;
    case ListType::PlayMarker:
      AddPlayMarker(object);
      break;
    default:
      break;
  }
}

// The usual way in. Notes and extras go through AddWithId, key signatures and globals through
// merge mode, and the rest falls back to the overload above with mode 0. The thread is noted
// before the null test, so a null object can still show up in the log.
void Song::AddToList(const std::shared_ptr<IPersistable>& object) {
  NoteAddFromThread(object);
  if (!object) {
    return;
  }
  switch (object->GetListType()) {
    case ListType::NoteList:
      bl::ListUtils::AddWithId(m_noteList, *m_notifier, *m_undoManager, object);
      break;
    case ListType::ExtrasList:
      bl::ListUtils::AddWithId(m_extrasList, *m_notifier, *m_undoManager, object);
      break;
    case ListType::KeySigList:
      bl::ListUtils::Add(m_keySigList, *m_notifier, *m_undoManager, object, bl::ListUtils::kMergeMode);
      break;
    case ListType::GlobalsList:
      bl::ListUtils::Add(m_globalsList, *m_notifier, *m_undoManager, object, bl::ListUtils::kMergeMode);
      break;
    default:
      AddToList(object, 0);
      break;
  }
}

void Song::RegisterAddedIfDue(const std::shared_ptr<IPersistable>& object) {
  // An object already handled under the current operation number gets no second record, and
  // nothing is recorded while undo is suspended or off.
  if (object->IsLastOpCount(m_undoManager->GetOperationNumber()) || !m_undoManager->IsUndoEnabled()) {
    return;
  }
  if (IUndo* undo = m_undoManager->GetUndo(); undo != nullptr) {
    // Register takes the added object first and the removed one second; the detaching methods fill
    // the second place instead.
    undo->Register(std::dynamic_pointer_cast<IUndoable>(object), nullptr, "");
  }
}

void Song::AddText(const std::shared_ptr<IPersistable>& object) {
  if (dynamic_cast<const IMusicObjectBase*>(object.get()) == nullptr) {
    QV_LOG_ERROR("attempted to add invalid object type {} to text list", object->GetTypeName());
    return;
  }
  // DetachText and IsInList find a text by its id, so it needs one before it is filed. An object
  // that already has an id, such as one restored by undo, keeps it and has it reserved.
  if (object->GetId() == 0) {
    object->SetId(GenerateObjectId());
  } else {
    ReserveObjectId(object->GetId());
  }
  m_textList.push_back(object);
  // The notice follows the insertion, so a listener that looks the text up in the song finds it.
  m_notifier->Notify(ActionType::Add, object.get());
  RegisterAddedIfDue(object);
}

void Song::AddStave(const std::shared_ptr<IPersistable>& object) {
  const auto stave = std::dynamic_pointer_cast<Stave>(object);
  if (!stave) {
    return;
  }
  // Insert gets the notifier but no undo manager, which is why the record is made separately on
  // the next line.
  StaveList::Insert(m_staves, *m_notifier, stave);
  RegisterAddedIfDue(object);
}

// Takes the object out of whichever container its list type names. The object may be const because
// only its identity is needed to find the entry.
int Song::DetachFromList(const std::shared_ptr<const IPersistable>& object, ShouldDelete shouldDelete) {
  NoteDetachFromThread(object);
  if (!object) {
    return 0;
  }
  // Every branch answers 1 when the object was taken out of the song: the
  // re-filing setters and restores put back exactly what this took out.
  int removed = 0;
  const ListType type = object->GetListType();
  if (ObjectList* list = ListOfType(type); list != nullptr) {
    removed = bl::ListUtils::Detach(*list, *m_notifier, *m_undoManager, object, shouldDelete) ? 1 : 0;
  } else {
    switch (type) {
      case ListType::TextList:
        removed = DetachText(object) ? 1 : 0;
        break;
      case ListType::Stave:
        removed = DetachStave(object) ? 1 : 0;
        break;
      case ListType::Track:
        removed = DetachTrack(object) ? 1 : 0;
        break;
      case ListType::PlayMarker:
        removed = DetachPlayMarker(object);
        break;
      default:
        break;
    }
  }
  // A deleted object is no re-filing: should it come back later, it comes
  // back unselected.
  if (shouldDelete == ShouldDelete::Delete) {
    // This has to follow the detaching. ForgetRemoved leaves selected objects alone, and the
    // object stops counting as selected only through the Remove notice sent above. Other kinds of
    // selection list keep no objects waiting to come back, so the cast passes them by.
    if (auto* selection = dynamic_cast<SelectList*>(m_selectList.get()); selection != nullptr) {
      const MusicObjectBase* music = AsMusicObject(object.get());
      // The fallback serves objects that are not MusicObjectBase. It yields null for one that has
      // no selectable face.
      selection->ForgetRemoved(music != nullptr ? music : dynamic_cast<const ISelectable*>(object.get()));
    }
  }
  return removed;
}

void Song::AddPlayMarker(const std::shared_ptr<IPersistable>& object) {
  // The markers stay the set's own objects: adding one only places the set's
  // marker of that id.
  const std::shared_ptr<PlayMarker> marker = m_playMarkers ? m_playMarkers->FindById(object->GetId()) : nullptr;
  // An id that the set does not know is ignored: no marker is created and no notice goes out.
  if (!marker) {
    return;
  }
  m_playMarkers->MarkAdded(*marker);
  m_notifier->Notify(ActionType::Add, object.get());
}

// IsSet is asked before MarkRemoved, which would change the answer. A marker that was not placed
// still causes a Remove notice, but the result 0 keeps a re-filing setter from placing it.
int Song::DetachPlayMarker(const std::shared_ptr<const IPersistable>& object) {
  const std::shared_ptr<PlayMarker> marker = m_playMarkers ? m_playMarkers->FindById(object->GetId()) : nullptr;
  if (!marker) {
    return 0;
  }
  // A placed marker counts as one entry taken out of the song, so that a
  // marker moved by its tick setter is put back (and placed again) like any
  // re-filed object.
  const bool wasPlaced = m_playMarkers->IsSet(*marker);
  m_playMarkers->MarkRemoved(*marker);
  m_notifier->Notify(ActionType::Remove, marker.get());
  return wasPlaced ? 1 : 0;
}

bool Song::DetachText(const std::shared_ptr<const IPersistable>& object) {
  if (dynamic_cast<const MusicObjectBase*>(object.get()) == nullptr) {
    QV_LOG_ERROR("attempted to remove invalid object type {} from text list", object->GetTypeName());
    return false;
  }
  const auto entry =
      std::find_if(m_textList.begin(), m_textList.end(),
                   [&object](const std::shared_ptr<IPersistable>& text) { return text->GetId() == object->GetId(); });
  if (entry == m_textList.end()) {
    return false;
  }
  // The match is by id, so the filed object need not be the one passed in. The filed one is
  // announced and recorded, and this copy keeps it alive after the list lets go of it.
  const std::shared_ptr<IPersistable> text = *entry;
  // The notice goes out while the text is still in the list, so listeners can look at it there.
  m_notifier->Notify(ActionType::Remove, text.get());
  if (IUndo* undo = m_undoManager->GetUndo(); undo != nullptr) {
    undo->Register(nullptr, std::dynamic_pointer_cast<const IUndoable>(text), "");
  }
  m_textList.erase(entry);
  return true;
}

namespace {

// The entry of the vector that holds the object itself.
template <typename T>
auto FindEntry(std::vector<std::shared_ptr<T>>& objects, const T* object) {
  return std::find_if(objects.begin(), objects.end(),
                      [object](const std::shared_ptr<T>& entry) { return entry.get() == object; });
}

}  // namespace

// The member pointer lets one action serve both the stave and the track vector. It holds the song
// weakly, so an undo record does not keep a closed song alive, but it holds the object itself
// strongly.
template <typename T>
void Song::RegisterPutBack(std::vector<std::shared_ptr<T>> Song::*vector, std::size_t position,
                           const std::shared_ptr<T>& object) {
  // Undo re-adds a removed object through AddToList first (newest record
  // first), which puts a track at the end and a stave only near its old
  // number; this action then moves it to exactly where it was.
  const std::weak_ptr<Song> weakSong = weak_from_this();
  auto putBack = [weakSong, vector, position, object] {
    const std::shared_ptr<Song> song = weakSong.lock();
    if (!song) {
      return;
    }
    auto& objects = (*song).*vector;
    const auto at = std::find(objects.begin(), objects.end(), object);
    // If the object was not added back, there is nothing to move, and this action must not insert
    // it on its own.
    if (at == objects.end()) {
      return;
    }
    objects.erase(at);
    // With tracks A, B, C, D and B taken from position 1, undo first gives A, C, D, B. Erasing B
    // leaves A, C, D, and inserting at 1 restores A, B, C, D. The min covers a vector that has
    // become shorter: position 3 with two entries left means the end.
    objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(std::min(position, objects.size())), object);
    if constexpr (std::is_same_v<T, Stave>) {
      // Stave numbers follow the order in the vector, so they are brought up to date after the
      // move and before listeners are told.
      StaveList::Renumber(objects);
      song->m_notifier->Notify(SignalType::StavesChanged);
    } else {
      song->m_notifier->Notify(SignalType::TracksChanged);
    }
  };
  if (IUndo* undo = m_undoManager->GetUndo(); undo != nullptr) {
    // The second action is empty because only the way back needs a position.
    undo->RegisterActions(std::move(putBack), [] {}, "");
  }
}

bool Song::DetachStave(const std::shared_ptr<const IPersistable>& object) {
  const auto* constStave = dynamic_cast<const Stave*>(object.get());
  if (constStave == nullptr) {
    return false;
  }
  const auto found = FindEntry(m_staves, constStave);
  // A stave that is not (or no longer) in the song has nothing to put back:
  // recording one would add it by undo.
  if (found == m_staves.end()) {
    return false;
  }
  if (m_undoManager->IsUndoEnabled()) {
    const std::shared_ptr<Stave> stave = *found;
    // Registered before the stave's own record. Undo runs the newest record first, so the stave is
    // added back and then moved; the other way round, the action would find no stave to move.
    RegisterPutBack(&Song::m_staves, static_cast<std::size_t>(found - m_staves.begin()), stave);
    if (IUndo* undo = m_undoManager->GetUndo(); undo != nullptr) {
      undo->Register(nullptr, stave, "");
    }
  }
  StaveList::Remove(m_staves, *m_notifier, constStave);
  return true;
}

bool Song::DetachTrack(const std::shared_ptr<const IPersistable>& object) {
  const auto* constTrack = dynamic_cast<const Track*>(object.get());
  if (constTrack == nullptr) {
    return false;
  }
  const auto found = FindEntry(m_tracks, constTrack);
  if (found == m_tracks.end()) {
    return false;
  }
  // The song's track vector holds its tracks as changeable objects.
  const std::shared_ptr<Track> track = *found;
  // The position must be read while the track is still in the vector, so this comes before Remove.
  // The local shared pointer keeps the track alive past its removal.
  if (m_undoManager->IsUndoEnabled()) {
    RegisterPutBack(&Song::m_tracks, static_cast<std::size_t>(found - m_tracks.begin()), track);
  }
  bl::TrackListUtils::Remove(m_tracks, *m_notifier, *m_undoManager, *this, track);
  return true;
}

// Counts notes and extras only; clefs, key signatures and globals on the stave are not part of the
// total.
std::size_t Song::CountObjects(const std::shared_ptr<IStave>& stave) const {
  return CountObjectsOnStave(m_noteList, stave) + CountObjectsOnStave(m_extrasList, stave);
}

std::size_t Song::CountObjects(const std::shared_ptr<ITrack>& track) const {
  return CountObjectsOnTrack(m_noteList, track) + CountObjectsOnTrack(m_extrasList, track);
}

std::size_t Song::CountObjectsOfType(ObjectType type, const std::shared_ptr<IStave>& stave,
                                     const std::shared_ptr<ITrack>& track) const {
  // The cases follow where each type is filed, so that only the list concerned is walked; types
  // not named are looked for in extras and notes together. Invalid, Track and Text return the size
  // of a whole container and ignore both filters, and Invalid gives the number of staves.
  switch (type) {
    case ObjectType::Invalid:
      return m_staves.size();
    case ObjectType::Track:
      return m_tracks.size();
    case ObjectType::Text:
      return m_textList.size();
    case ObjectType::KeySig:
    case ObjectType::Clef:
      return CountObjectsOfTypeInList(m_keySigList, type, stave, track);
    case ObjectType::TimeSig:
    case ObjectType::Tempo:
    case ObjectType::Pad:
    case ObjectType::CustomSpace:
      return CountObjectsOfTypeInList(m_globalsList, type, stave, track);
    default:
      return CountObjectsOfTypeInList(m_extrasList, type, stave, track) +
             CountObjectsOfTypeInList(m_noteList, type, stave, track);
  }
}

std::size_t Song::CountObjectsOfType(ObjectType type, const std::shared_ptr<ITrack>& track) const {
  return CountObjectsOfType(type, nullptr, track);
}

std::size_t Song::CountObjectsOfType(ObjectType type, const std::shared_ptr<IStave>& stave) const {
  return CountObjectsOfType(type, stave, nullptr);
}

std::size_t Song::CountObjectsOfType(ObjectType type) const { return CountObjectsOfType(type, nullptr, nullptr); }

// Only the note list is searched. An entry adds whatever CountPlayableInEntry returns for it, so
// the total need not equal the number of entries.
std::size_t Song::CountPlayableObjects(const std::shared_ptr<IStave>& stave) const {
  std::size_t count = 0;
  for (const auto& [key, entry] : m_noteList) {
    const MusicObjectBase* object = AsMusicObject(entry.get());
    if (object != nullptr && PassesStaveAndTrackFilter(*object, stave.get(), nullptr)) {
      count += CountPlayableInEntry(*object);
    }
  }
  return count;
}

std::size_t Song::CountPlayableObjects(const std::shared_ptr<ITrack>& track) const {
  std::size_t count = 0;
  for (const auto& [key, entry] : m_noteList) {
    const MusicObjectBase* object = AsMusicObject(entry.get());
    if (object != nullptr && PassesStaveAndTrackFilter(*object, nullptr, track.get())) {
      count += CountPlayableInEntry(*object);
    }
  }
  return count;
}

// The highest pitch comes first, the lowest second. With pitches 60, 67 and 55 and a track offset
// of 12, the range starts as (72, 72), becomes (79, 72) and ends as (79, 67). A null track, or one
// without notes on a stave, gives an empty optional, which is not the same as a range at pitch 0.
std::optional<std::pair<int, int>> Song::GetTrackPitchRange(const std::shared_ptr<ITrack>& track) const {
  std::optional<std::pair<int, int>> range;
  if (!track) {
    return range;
  }
  const auto* ownTrack = dynamic_cast<const Track*>(track.get());
  const int offset = ownTrack != nullptr ? ownTrack->GetPitchOffset() : 0;
  for (const auto& [key, object] : m_noteList) {
    const auto* note = dynamic_cast<const Note*>(object.get());
    if (note == nullptr || note->GetTrack() != track) {
      continue;
    }
    // A note without a stave has no key to sound in; it is logged by
    // GetMidiPitch and left out of the range.
    if (!note->GetStave()) {
      continue;
    }
    const int pitch = note->GetMidiPitch() + offset;
    if (!range) {
      range.emplace(pitch, pitch);
    } else {
      range->first = std::max(range->first, pitch);
      range->second = std::min(range->second, pitch);
    }
  }
  return range;
}

std::size_t Song::CountSelected() const { return m_selectList ? m_selectList->size() : 0; }

Tick Song::GetHighestNoteTick() const { return GetLastEndTick(m_noteList); }

// The later of the last note's end and the end mark, so an end mark beyond the music lengthens the
// song, while one before the last note does not shorten it.
Tick Song::GetEndTick() const { return std::max(GetHighestNoteTick(), GetEndMarkTick(m_globalsList)); }

std::optional<Tick> Song::GetLowestTick() const {
  std::optional<Tick> lowest;
  const auto consider = [&lowest](const ObjectList& list, bool skipInitialClefs) {
    for (const auto& [key, object] : list) {
      const auto* music = dynamic_cast<const MusicObjectBase*>(object.get());
      if (music == nullptr) {
        continue;
      }
      // Clefs at the start belong to every stave and would pull the result to 0 in any song. With
      // such a clef and a first note at 1920 the answer is 1920, but a key signature at tick 0
      // still counts and gives 0.
      if (skipInitialClefs && music->GetObjectType() == ObjectType::Clef && music->GetTick() <= 0) {
        continue;
      }
      if (!lowest || music->GetTick() < *lowest) {
        lowest = music->GetTick();
      }
    }
  };
  consider(m_noteList, false);
  consider(m_globalsList, false);
  consider(m_keySigList, true);
  return lowest;
}

// Compares the ticks of the selected objects themselves, not their ends. An empty selection gives
// 0, the same as one whose objects are at tick 0.
Tick Song::GetMaxSelectedTick() const {
  if (!m_selectList) {
    return 0;
  }
  const auto [first, second] = m_selectList->GetRange();
  return std::max(first, second);
}

// The changeable references below bypass the routing: an edit made through them sends no notice
// and leaves no undo record, unlike AddToList and DetachFromList.
ObjectList& Song::GetGlobalsList() { return m_globalsList; }
const ObjectList& Song::GetGlobalsList() const { return m_globalsList; }
StaveVector& Song::GetStaves() { return m_staves; }
const StaveVector& Song::GetStaves() const { return m_staves; }
Song::TrackVector& Song::GetTracks() { return m_tracks; }
const Song::TrackVector& Song::GetTracks() const { return m_tracks; }
std::weak_ptr<Track> Song::GetCurrentTrack() const { return m_currentTrack; }

void Song::SetCurrentTrack(const std::shared_ptr<Track>& track) {
  // The song refers to its current track weakly. An expired track compares equal to null, so
  // clearing it then sends no notice.
  if (m_currentTrack.lock() == track) {
    return;
  }
  m_currentTrack = track;
  m_notifier->Notify(PropertyId::CurrentTrack, track ? track->GetTrackName() : std::string());
}

ObjectList& Song::GetNoteList() { return m_noteList; }
const ObjectList& Song::GetNoteList() const { return m_noteList; }
ObjectList& Song::GetExtrasList() { return m_extrasList; }
const ObjectList& Song::GetExtrasList() const { return m_extrasList; }
ObjectList& Song::GetKeySigList() { return m_keySigList; }
const ObjectList& Song::GetKeySigList() const { return m_keySigList; }
Song::TextList& Song::GetTextList() { return m_textList; }
const Song::TextList& Song::GetTextList() const { return m_textList; }
ISelectList* Song::GetSelectList() { return m_selectList.get(); }
const ISelectList* Song::GetSelectList() const { return m_selectList.get(); }
Tick Song::GetCrotchetDuration() const { return m_crotchetDuration; }
IQVContext* Song::GetContext() const { return m_context; }

}  // namespace qv
