#include "file/native/qv2filewriter.h"

#include <algorithm>
#include <exception>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/log.h"
#include "common/os.h"
#include "file/native/connector_records.h"
#include "file/native/header_record.h"
#include "file/native/link_lists.h"
#include "file/native/native_error.h"
#include "file/native/native_stream.h"
#include "file/native/object_record.h"
#include "file/native/song_records.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/safefilewriter.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"

namespace qv {

namespace {

// Objects of one track, in list order: the song's own references, which stay
// in place for the whole save.
using Group = std::vector<const std::shared_ptr<IPersistable>*>;

// The objects of one list grouped by their track (or stave) in one walk;
// objects on none of the song's tracks (or staves) are left out.
template <class Owner>
class ObjectsByOwner {
 public:
  template <class Owners>
  explicit ObjectsByOwner(const Owners& owners) : m_groups(owners.size()) {
    m_index.reserve(owners.size());
    for (std::size_t i = 0; i < owners.size(); ++i) {
      m_index.emplace(static_cast<const Owner*>(owners[i].get()), i);
    }
  }
  void Add(const std::shared_ptr<IPersistable>& object) {
    const IMusicObjectBase* scoreObject = ScoreFaceOf(object.get());
    if (scoreObject == nullptr) {
      return;
    }
    const Owner* owner = nullptr;
    if constexpr (std::is_same_v<Owner, ITrack>) {
      owner = scoreObject->GetTrack().get();
    } else {
      owner = scoreObject->GetStave().get();
    }
    if (const auto found = m_index.find(owner); found != m_index.end()) {
      m_groups[found->second].push_back(&object);
    }
  }
  // The objects of the owner at this position of the song's list of them.
  const Group& Of(std::size_t owner) const { return m_groups[owner]; }
  Group& Of(std::size_t owner) { return m_groups[owner]; }

 private:
  std::unordered_map<const Owner*, std::size_t> m_index;
  std::vector<Group> m_groups;
};
using ObjectsByTrack = ObjectsByOwner<ITrack>;

// The order objects of one group (a track's, a stave's clefs and key
// signatures, the globals) are written in: by their list key as the object
// is now, then by id. The lists keep objects of equal keys in the
// order they were filed, and undo files an object again behind its equals:
// written in list order, an undone edit would save other bytes than the song
// before it. A reopened document files its objects by key, equal keys in
// file order, and numbers them in that order, so this order also comes back
// unchanged from a save and a reopen.
void SortForSaving(Group& objects) {
  struct Entry {
    std::uint64_t key;
    std::uint64_t id;
    const std::shared_ptr<IPersistable>* object;
    bool operator<(const Entry& other) const { return key != other.key ? key < other.key : id < other.id; }
  };
  std::vector<Entry> entries;
  entries.reserve(objects.size());
  for (const std::shared_ptr<IPersistable>* object : objects) {
    entries.push_back({(*object)->hashValue(), (*object)->GetId(), object});
  }
  if (std::is_sorted(entries.begin(), entries.end())) {
    return;
  }
  std::stable_sort(entries.begin(), entries.end());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    objects[i] = entries[i].object;
  }
}

// Connectors are written in the order the reader first meets their numbers:
// walking the records of the tracks as they are written, each object's links
// in record order. The reader files a connector into the song when a note
// first claims it, so this is the order a reopened song holds them in; the
// extras list's own order (how the connectors happened to be made, or put
// back by an undo) is neither.
class ConnectorRanks {
 public:
  explicit ConnectorRanks(std::size_t connectors) { m_ranks.reserve(connectors); }
  void Walk(const Group& objects) {
    for (const std::shared_ptr<IPersistable>* object : objects) {
      const IMusicObjectBase* scoreObject = ScoreFaceOf(object->get());
      if (scoreObject == nullptr) {
        continue;
      }
      // In the order the records hold them, which is the order the reader
      // meets them in.
      for (const IMusicObjectBase::Link& link : native::RecordLinks(*scoreObject)) {
        if (link) {
          m_ranks.try_emplace(static_cast<const IPersistable*>(link.get()), m_ranks.size());
        }
      }
    }
  }
  // Connectors no written object links keep their list order, after the rest.
  void Sort(Group& connectors) const {
    std::vector<std::pair<std::size_t, const std::shared_ptr<IPersistable>*>> ranked;
    ranked.reserve(connectors.size());
    for (const std::shared_ptr<IPersistable>* connector : connectors) {
      const auto found = m_ranks.find(connector->get());
      ranked.emplace_back(found != m_ranks.end() ? found->second : m_ranks.size(), connector);
    }
    const auto byRank = [](const auto& left, const auto& right) { return left.first < right.first; };
    if (std::is_sorted(ranked.begin(), ranked.end(), byRank)) {
      return;
    }
    std::stable_sort(ranked.begin(), ranked.end(), byRank);
    for (std::size_t i = 0; i < ranked.size(); ++i) {
      connectors[i] = ranked[i].second;
    }
  }

 private:
  std::unordered_map<const IPersistable*, std::size_t> m_ranks;
};

void SaveObjects(native::NativeWriteContext& context, const Group& objects) {
  for (const std::shared_ptr<IPersistable>* object : objects) {
    native::SaveNote(context, *object);
  }
}

// The connector records of one track (beams, ties, slurs, triplets).
void SaveTrackConnectors(native::NativeWriteContext& context, const std::shared_ptr<Track>& track,
                         const Group& connectors) {
  if (context.SelectionMode() && !track->GetSaveFlag()) {
    const ISelectList* selection = context.song->GetSelectList();
    if (selection == nullptr || !selection->Contains(static_cast<const ISelectable*>(track.get()))) {
      return;
    }
  }
  SaveObjects(context, connectors);
}

// The track header, the track's objects of the notes list and of the text
// list, then the end mark. Every track is written, whatever the selection.
void SaveTrack(native::NativeWriteContext& context, const std::shared_ptr<Track>& track,
               const Group& notes, const Group& texts) {
  native::SaveTrackHeader(context, *track);
  SaveObjects(context, notes);
  SaveObjects(context, texts);
  context.out->WriteU16(native::kEndMark);
}

bool MarksVersion(const IQVContext& context) {
  try {
    const auto config = context.GetConfig();
    return config->GetBool("Debug.Marram", false) && config->GetInt("Debug.WriteFileVersion", 0) == 8;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

QV2FileWriter::QV2FileWriter(IQVContext* context, std::string title)
    : m_context(context), m_title(std::move(title)), m_signature(native::kSignature) {}

int QV2FileWriter::Error(int kind, const std::string& first, const std::string& second) {
  return native::ReportFileError(m_context, kind == 0 ? native::ErrorKind::Loading : native::ErrorKind::Saving,
                                 first, second);
}

std::optional<std::vector<std::uint8_t>> QV2FileWriter::SaveBytes(ISong& song, Tick origin, std::int32_t revision,
                                                                  bool wholeSong, const Filter* filter) {
  m_lastError.clear();
  if (revision < native::kOldestRevision) {
    return std::nullopt;
  }
  native::NativeOutput out;
  native::NativeWriteContext context;
  context.context = m_context;
  context.song = &song;
  context.wholeSong = wholeSong;
  context.filter = filter;
  context.tickOffset = origin;
  context.revision = revision;
  context.out = &out;

  if (!wholeSong) {
    song.ClearSaveFlags();
    song.SetTrackSaveFlagsFromSelection();
    song.SetStaveSaveFlagsFromSelection();
  }
  const Tick crotchet = m_context->GetCrotchetDuration();
  context.division = static_cast<std::uint16_t>(crotchet);
  context.writerFactor =
      context.division != 0 ? static_cast<double>(crotchet) / static_cast<double>(context.division) : 1.0;

  native::WriteSignature(out, MarksVersion(*m_context));
  out.WriteU8(static_cast<std::uint8_t>(revision));
  const std::pair<std::string, const char*> songTexts[] = {
      {m_context->GetSongTitle(), "title"},         {m_context->GetComposer(), "composer"},
      {m_context->GetUserString1(), "user text 1"}, {m_context->GetUserString2(), "user text 2"},
      {m_context->GetUserString3(), "user text 3"}, {m_context->GetCopyright(), "copyright"}};
  for (const auto& [text, field] : songTexts) {
    native::WriteTextField(out, text, field);
  }
  const SongProperties* properties = song.GetSongProperties();
  native::WriteHeaderRecord(out, *m_context, properties != nullptr ? *properties : SongProperties{});
  out.WriteU16(context.division);
  out.WriteU16(native::kFontRecordSize);
  native::WriteFontRecord(out, m_context->GetFont());
  native::WriteFontRecord(out, m_context->GetTabFont());

  // The key-signature list is walked once, not once for every stave.
  const auto& staves = song.GetStaves();
  ObjectsByOwner<IStave> clefsAndKeys(staves);
  for (const auto& [key, object] : song.GetKeySigList()) {
    clefsAndKeys.Add(object);
  }
  // A stave's clefs and key signatures, and the time signatures, tempos and
  // marks, are written in the order of the objects of a track: a clef and a
  // key signature at one tick (or a time signature and a tempo) share a key,
  // and undoing a paste that replaced them files them back in another order.
  for (std::size_t i = 0; i < staves.size(); ++i) {
    SortForSaving(clefsAndKeys.Of(i));
    native::SaveStave(context, staves[i], clefsAndKeys.Of(i));
  }
  out.WriteU16(native::kEndMark);
  Group globals;
  globals.reserve(song.GetGlobalsList().size());
  for (const auto& [key, object] : song.GetGlobalsList()) {
    if (object != nullptr) {
      globals.push_back(&object);
    }
  }
  SortForSaving(globals);
  for (const std::shared_ptr<IPersistable>* object : globals) {
    native::SaveTimeAndTempo(context, *object);
  }
  out.WriteU16(native::kEndMark);

  // Each list is walked once, not once for every track.
  const TrackVector& tracks = song.GetTracks();
  ObjectsByTrack connectors(tracks);
  for (const auto& [key, object] : song.GetExtrasList()) {
    connectors.Add(object);
  }
  ObjectsByTrack notes(tracks);
  for (const auto& [key, object] : song.GetNoteList()) {
    notes.Add(object);
  }
  ObjectsByTrack texts(tracks);
  for (const auto& object : song.GetTextList()) {
    texts.Add(object);
  }

  for (std::size_t i = 0; i < tracks.size(); ++i) {
    SortForSaving(notes.Of(i));
    SortForSaving(texts.Of(i));
  }
  if (!song.GetExtrasList().empty()) {
    ConnectorRanks ranks(song.GetExtrasList().size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      ranks.Walk(notes.Of(i));
      ranks.Walk(texts.Of(i));
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      ranks.Sort(connectors.Of(i));
    }
  }

  // Most records are the fixed size, a few longer: room for all at once.
  out.Reserve((song.GetExtrasList().size() + song.GetNoteList().size() + song.GetTextList().size()) *
              (native::kFixedRecordSize + 4) + tracks.size() * native::TrackHeaderSize(revision));
  context.linkCounter = 1;
  context.linkTable.clear();
  context.notesWritten.clear();
  context.notesWritten.reserve(song.GetNoteList().size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    SaveTrackConnectors(context, tracks[i], connectors.Of(i));
  }
  if (context.linksUsedUp) {
    // A document missing connectors would load as another song: refuse.
    m_lastError = fmt::format(
        "the song has more beams, ties, slurs and triplets than a document can hold ({}); nothing was saved",
        native::kMaxLinkNumbers);
    return std::nullopt;
  }
  out.WriteU16(native::kEndMark);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    SaveTrack(context, tracks[i], notes.Of(i), texts.Of(i));
  }
  return out.Take();
}

bool QV2FileWriter::SaveFile(ISong& song, const std::filesystem::path& path, Tick origin, std::int32_t revision,
                             bool wholeSong, const Filter* filter) {
  if (revision < native::kOldestRevision) {
    return false;
  }
  SafeFileWriter writer(path);
  if (!writer.stream.is_open()) {
    Error(1, os::PathToNarrow(path), "the file could not be opened for writing");
    return false;
  }
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = SaveBytes(song, origin, revision, wholeSong, filter);
  } catch (const std::exception& error) {
    // Nothing has reached the target; the temporary file goes with `writer`.
    Error(1, os::PathToNarrow(path), error.what());
    return false;
  }
  if (!bytes) {
    if (!m_lastError.empty()) {
      Error(1, os::PathToNarrow(path), m_lastError);
    }
    return false;
  }
  writer.stream.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  if (auto done = writer.Commit(); !done) {
    Error(1, os::PathToNarrow(path), done.error());
    return false;
  }
  return true;
}

}  // namespace qv
