// The score shape of a MIDI import: tracks and staves per chunk, the tidying
// of a format 0 file, the song-wide steps after the last chunk, the naming
// and key-signature operations of the event reader, and the error report.

#include "file/midisongbuilder.h"

#include <algorithm>
#include <string_view>

#include "common/log.h"
#include "common/os.h"
#include "file/midifilereader.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/objectlistutils.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/song_merge.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/values/key_sig_names.h"

namespace qv {

namespace {

constexpr int kErrorText = 437;
constexpr int kProgramTitle = 453;
constexpr std::string_view kTrailing = " \f\n\r\t\v";

// Middle C's step: a stave whose notes average below it becomes a bass
// stave.
constexpr std::int64_t kMiddleCStep = 35;

bool OnStave(const IPersistable& object, const IStave* stave) {
  const auto* placed = dynamic_cast<const IMusicObjectBase*>(&object);
  return placed != nullptr && placed->GetStave().get() == stave;
}

bool OnTrack(const IPersistable& object, const ITrack* track) {
  const auto* placed = dynamic_cast<const IMusicObjectBase*>(&object);
  return placed != nullptr && placed->GetTrack().get() == track;
}

}  // namespace

std::string KeepPrintableCharacters(const std::uint8_t* text, std::size_t length) {
  std::string kept;
  if (text == nullptr) {
    return kept;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] >= 0x20 && text[i] <= 0x7F) {
      kept.push_back(static_cast<char>(text[i]));
    }
  }
  return kept;
}

TrackStaveSet MidiFileReader::CreateTracksAndStaves(const MidiFileSettings& settings, std::uint32_t fileTrack,
                                                    std::int32_t count) {
  INotifier* notifier = m_context->GetNotifier();
  IUndoManager* undoManager = m_context->GetUndoManager();
  TrackStaveSet set;
  for (std::int32_t i = 0; i < count; ++i) {
    auto track = Track::Create(m_context, m_song, notifier, undoManager, fmt::format("track_{}_{}", fileTrack, i),
                               UnassignedChannel, 0, "", Track::kDefaultColour, 0, 127, TrackFlags{}, 0);
    set.tracks.push_back(track);
    m_song->AddToList(track, bl::ListUtils::kMergeMode);
  }

  const data::AddStaveArgs& defaults = m_context->GetAddStaveArgs();
  const ObjectCreator creator{m_context, m_song, notifier, undoManager};
  const auto addStave = [&](const std::string& name) {
    NewStaveObjects made = creator.CreateStave(ClefType::Treble, defaults.spaceAbove, defaults.spaceBelow, name, true,
                                               false, 1, 0, true, true, false, false);
    m_song->AddToList(made.stave, bl::ListUtils::kMergeMode);
    // A new stave of the import goes directly after the song's first stave,
    // so the staves end up as the first one made followed by the others in
    // the reverse order of making.
    StaveVector& staves = m_song->GetStaves();
    const auto at = std::find(staves.begin(), staves.end(), made.stave);
    if (staves.size() > 1 && at != staves.end() && at != staves.begin() + 1) {
      staves.erase(at);
      staves.insert(staves.begin() + 1, made.stave);
      StaveList::Renumber(staves);
    }
    m_song->AddToList(made.clef, bl::ListUtils::kMergeMode);
    m_song->AddToList(made.keySig, bl::ListUtils::kMergeMode);
    return made;
  };

  if (settings.createStavePerTrack) {
    for (std::int32_t j = 0; j < count; ++j) {
      NewStaveObjects made = addStave(fmt::format("stave_{}_{}", fileTrack, j));
      set.staves.push_back(made.stave);
      set.clefs.push_back(made.clef);
      set.keySigs.push_back(made.keySig);
    }
  } else {
    NewStaveObjects made = addStave("stave 0");
    set.staves.assign(static_cast<std::size_t>(count), made.stave);
    set.clefs.assign(static_cast<std::size_t>(count), made.clef);
    set.keySigs.assign(static_cast<std::size_t>(count), made.keySig);
  }
  return set;
}

void MidiFileReader::FixupEverythingType0(const MidiFileSettings& /*settings*/, TrackStaveSet& set,
                                          std::int32_t fileTrack) {
  const std::size_t count = set.tracks.size();
  std::size_t playing = 0;
  for (const std::shared_ptr<Track>& track : set.tracks) {
    if (m_song->CountPlayableObjects(std::shared_ptr<ITrack>(track)) > 0) {
      ++playing;
    }
  }
  for (std::size_t j = 0; j < count; ++j) {
    const auto colour = static_cast<std::uint32_t>(playing >= 2 ? static_cast<std::int64_t>(j) : fileTrack);
    set.tracks[j]->SetColour(Colour(colour));
  }
  for (std::size_t j = 0; j < count; ++j) {
    const std::shared_ptr<Track>& track = set.tracks[j];
    if (!track->GetTrackName().empty()) {
      continue;
    }
    if (j >= set.staves.size() || !set.staves[j]) {
      QV_LOG_ERROR("staves shorter than tracks or null stave pointer at index {}", j);
      continue;
    }
    const std::string suffix = fmt::format("{}C{}", fileTrack, j);
    track->SetTrackName("Track " + suffix);
    set.staves[j]->SetTitle("Stave " + suffix);
  }
  for (std::size_t j = 0; j < count; ++j) {
    if (set.tracks[j]->GetChannel() == UnassignedChannel) {
      set.tracks[j]->SetChannel(static_cast<int>(j));
    }
    AddCount("Track");
    AddCount("Stave");
  }
}

void MidiFileReader::ChangeStavesToBassIfAveBelowMiddleC() {
  const ObjectList& notes = m_song->GetNoteList();
  for (const std::shared_ptr<Stave>& stave : m_song->GetStaves()) {
    std::int64_t sum = 1;
    std::int64_t count = 0;
    for (const auto& entry : notes) {
      const auto* note = dynamic_cast<const IMusicObjectBase*>(entry.second.get());
      if (note != nullptr && entry.second->GetObjectType() == ObjectType::Note && note->GetStave().get() == stave.get()) {
        sum += note->GetPitch();
        ++count;
      }
    }
    if (count == 0 || sum / count >= kMiddleCStep) {
      continue;
    }
    std::shared_ptr<Clef> clef;
    for (const auto& entry : m_song->GetKeySigList()) {
      auto candidate = std::dynamic_pointer_cast<Clef>(entry.second);
      if (candidate && candidate->GetStave().get() == stave.get() && candidate->GetTick() == 0) {
        clef = std::move(candidate);
        break;
      }
    }
    if (!clef) {
      QV_LOG_ERROR("did not find expected clef for stave {} at tick 0", stave->GetStaveName());
      continue;
    }
    if (clef->GetClef() != ClefType::Bass) {
      clef->SetClef(ClefType::Bass);
    }
  }
}

int MidiFileReader::Error(bool saving, const std::filesystem::path& path, const std::string& message) {
  const bool show = m_context->GetConfig()->GetBool("Debug.ShowError", false);
  const std::string format = ResourceString(kErrorText);
  const char* action = saving ? "saving" : "loading";
  const std::string narrowPath = os::PathToNarrow(path);
  std::string text;
  try {
    text = fmt::format(fmt::runtime(format), action, narrowPath, message);
  } catch (const fmt::format_error&) {
    text.clear();
  }
  if (text.empty()) {
    // No usable string: the three parts still say what happened.
    text = fmt::format("{} {} {}", action, narrowPath, message);
  }
  QV_LOG_ERROR("{}", text);
  if (!show) {
    return 0;
  }
  if (ResourceInterface* resources = m_context->GetResourceInterface(); resources != nullptr) {
    return resources->ShowMessage(nullptr, text, kProgramTitle, 0, 1);
  }
  return ResourceInterface().ShowMessage(nullptr, text, kProgramTitle, 0, 1);
}

void MidiFileReader::NameTracksFromText(const std::uint8_t* text, std::uint16_t length, std::uint32_t fileTrack,
                                        const std::vector<std::shared_ptr<Track>>& tracks) {
  std::string base = KeepPrintableCharacters(text, length);
  const std::size_t last = base.find_last_not_of(kTrailing);
  base.erase(last == std::string::npos ? 0 : last + 1);
  for (const std::shared_ptr<Track>& track : tracks) {
    std::string name = base;
    const ISong::TrackVector& songTracks = m_song->GetTracks();
    if (bl::TrackListUtils::Exists(songTracks, name)) {
      name = bl::TrackListUtils::MakeUniqueName(songTracks, name, static_cast<int>(fileTrack));
    }
    track->SetTrackName(name);
  }
}

void MidiFileReader::NameTracksAndStavesByIndex(const std::string& name,
                                                const std::vector<std::shared_ptr<Track>>& tracks,
                                                const std::vector<std::shared_ptr<Stave>>& staves) {
  for (std::size_t j = 0; j < tracks.size(); ++j) {
    const std::string indexed = fmt::format("{}_{}", name, j);
    tracks[j]->SetTrackName(indexed);
    if (j < staves.size() && staves[j]) {
      staves[j]->SetTitle(indexed);
    }
  }
}

void MidiFileReader::AddKeySigToEveryStave(Tick tick, std::int8_t sharps, std::uint8_t minor) {
  const KeySigDetails details(KeySigTypeFromSharps(sharps), KeySigDetails::ModeFromMidiByte(minor));
  INotifier* notifier = m_context->GetNotifier();
  IUndoManager* undoManager = m_context->GetUndoManager();
  // Adding may merge into the list but never changes the staves.
  const StaveVector staves = m_song->GetStaves();
  for (const std::shared_ptr<Stave>& stave : staves) {
    auto keySig = std::make_shared<KeySig>(m_context, m_song, notifier, undoManager, stave, tick, details, 0);
    bl::ListUtils::Add(m_song->GetKeySigList(), *notifier, *undoManager, keySig, bl::ListUtils::kMergeMode);
  }
}

void MidiFileReader::CopyFirstStaveKeySigs() {
  const StaveVector staves = m_song->GetStaves();
  const Stave* first = staves.front().get();
  std::vector<std::shared_ptr<KeySig>> keySigs;
  for (const auto& entry : m_song->GetKeySigList()) {
    if (entry.second && entry.second->GetObjectType() == ObjectType::KeySig && OnStave(*entry.second, first)) {
      if (auto keySig = std::dynamic_pointer_cast<KeySig>(entry.second)) {
        keySigs.push_back(std::move(keySig));
      }
    }
  }
  INotifier* notifier = m_context->GetNotifier();
  IUndoManager* undoManager = m_context->GetUndoManager();
  for (std::size_t s = 1; s < staves.size(); ++s) {
    for (const std::shared_ptr<KeySig>& keySig : keySigs) {
      auto copy = std::make_shared<KeySig>(m_context, m_song, notifier, undoManager, staves[s], keySig->GetTick(),
                                           keySig->GetKeySigDetails(), 0);
      bl::ListUtils::Add(m_song->GetKeySigList(), *notifier, *undoManager, copy, bl::ListUtils::kMergeMode);
    }
  }
}

void MidiFileReader::DeleteEmptyTracks() {
  const ObjectList& notes = m_song->GetNoteList();
  ISong::TrackVector empty = bl::TrackListUtils::GetTracks(m_song->GetTracks(), [&notes](const Track& track) {
    return std::none_of(notes.begin(), notes.end(),
                        [&track](const auto& entry) { return entry.second && OnTrack(*entry.second, &track); });
  });
  if (empty.empty()) {
    return;
  }
  RemoveObjectsIf(m_song, [&empty](const std::shared_ptr<MusicObjectBase>& object) {
    return std::any_of(empty.begin(), empty.end(),
                       [&object](const std::shared_ptr<Track>& track) { return OnTrack(*object, track.get()); });
  });
  bl::TrackListUtils::DeleteTracks(m_song->GetTracks(), empty);
}

void MidiFileReader::DeleteEmptyStaves() {
  const ObjectList& notes = m_song->GetNoteList();
  StaveVector empty = StaveList::Filter(m_song->GetStaves(), [&notes](const Stave& stave) {
    return std::none_of(notes.begin(), notes.end(),
                        [&stave](const auto& entry) { return entry.second && OnStave(*entry.second, &stave); });
  });
  if (empty.empty()) {
    return;
  }
  RemoveObjectsIf(m_song, [&empty](const std::shared_ptr<MusicObjectBase>& object) {
    return std::any_of(empty.begin(), empty.end(),
                       [&object](const std::shared_ptr<Stave>& stave) { return OnStave(*object, stave.get()); });
  });
  StaveList::RemoveAll(m_song->GetStaves(), empty);
}

}  // namespace qv
