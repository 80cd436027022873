// The score shape of a MIDI import: tracks and staves per chunk, the tidying
// of a format 0 file, the song-wide steps after the last chunk, the naming
// and key-signature operations of the event reader, and the error report.

#include "file/midisongbuilder.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/log.h"
#include "common/os.h"
#include "file/midifilereader.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/objectlistutils.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/playable_types.h"
#include "qvcleancore/song/song_merge.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/values/key_sig_names.h"

namespace qv {

namespace {

constexpr int kErrorText = 437;
constexpr std::string_view kTrailing = " \f\n\r\t\v";

// Middle C's step: a stave whose notes average below it becomes a bass
// stave.
constexpr std::int64_t kMiddleCStep = 35;

// The General MIDI percussion channel (channel 10, counted from 0).
constexpr int kPercussionChannel = 9;

}  // namespace

StaveShape StaveShapeOf(std::int32_t fixStaves) {
  constexpr std::int32_t kStavePerTrackBit = 1;
  constexpr std::int32_t kBassByNameBit = 2;
  constexpr std::int32_t kBassByPitchBit = 4;
  StaveShape shape;
  shape.stavePerTrack = (fixStaves & kStavePerTrackBit) != 0;
  shape.bass = (fixStaves & kBassByNameBit) != 0    ? StaveShape::Bass::ByTrackName
               : (fixStaves & kBassByPitchBit) != 0 ? StaveShape::Bass::ByAveragePitch
                                                    : StaveShape::Bass::LeaveAlone;
  return shape;
}

std::int32_t FixStavesOf(const StaveShape& shape) {
  std::int32_t value = 1;
  if (shape.bass == StaveShape::Bass::ByTrackName) {
    value = 3;
  } else if (shape.bass == StaveShape::Bass::ByAveragePitch) {
    value = 5;
  }
  return shape.stavePerTrack ? value : value - 1;
}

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
    ++m_trackNames[AsciiLowerCase(track->GetTrackName())];
    set.tracks.push_back(track);
    m_song->AddToList(track, bl::ListUtils::kMergeMode);
  }

  const data::AddStaveArgs& defaults = m_context->GetAddStaveArgs();
  const ObjectCreator creator{m_context, m_song, notifier, undoManager};
  const auto addStave = [&](const std::string& name) {
    NewStaveObjects made = creator.CreateStave(ClefType::Treble, defaults.spaceAbove, defaults.spaceBelow, name, true,
                                               false, 1, 0, true, true, false, false);
    // Appended while the file is read, and put in the import's order once at
    // the end (OrderStaves): moving every new stave behind the first one
    // would renumber and announce all the others each time.
    made.stave->SetStaveNumberValue(static_cast<int>(m_song->GetStaves().size()));
    ++m_staveNames[AsciiLowerCase(made.stave->GetStaveName())];
    m_song->AddToList(made.stave, bl::ListUtils::kMergeMode);
    // Nothing lies on a new stave yet, so there is nothing to merge with.
    bl::ListUtils::AddWithId(m_song->GetKeySigList(), *notifier, *undoManager, made.clef);
    bl::ListUtils::AddWithId(m_song->GetKeySigList(), *notifier, *undoManager, made.keySig);
    m_keySigs[{made.stave.get(), made.keySig->GetTick()}] = made.keySig;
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
  for (std::size_t j = 0; j < set.tracks.size(); ++j) {
    m_trackStaves.emplace_back(set.tracks[j], set.staves[j].get());
  }
  return set;
}

void MidiFileReader::FixupEverythingType0(const MidiFileSettings& /*settings*/, TrackStaveSet& set,
                                          std::int32_t fileTrack) {
  const std::size_t count = set.tracks.size();
  // One pass over the notes, then a set: not tracks x kinds x objects. A
  // track plays when it holds an object of a playable kind, or a note with
  // aftertouch, as the song counts them.
  std::unordered_set<const ITrack*> sounding;
  for (const auto& entry : m_song->GetNoteList()) {
    const MusicObjectBase* object = AsMusicObject(entry.second.get());
    if (object == nullptr) {
      continue;
    }
    const ObjectType type = object->GetObjectType();
    const auto* note = dynamic_cast<const Note*>(object);
    if ((type != ObjectType::AfterTouch && IsPlayableType(type)) ||
        (note != nullptr && note->GetAfterTouchCount() > 0)) {
      sounding.insert(object->GetTrack().get());
    }
  }
  std::size_t playing = 0;
  for (const std::shared_ptr<Track>& track : set.tracks) {
    if (sounding.contains(track.get())) {
      ++playing;
    }
  }
  for (std::size_t j = 0; j < count; ++j) {
    const auto value = static_cast<std::uint32_t>(playing >= 2 ? static_cast<std::int64_t>(j) : fileTrack);
    // The value tells the channels apart; the alpha byte makes it drawable
    // (a colour of alpha 0 draws nothing at all).
    set.tracks[j]->SetColour(Colour(0xFF000000u | (value & 0x00FFFFFFu)));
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
    NameTrack(*track, "Track " + suffix);
    NameStave(*set.staves[j], "Stave " + suffix);
  }
  for (std::size_t j = 0; j < count; ++j) {
    if (set.tracks[j]->GetChannel() == UnassignedChannel) {
      set.tracks[j]->SetChannel(static_cast<int>(j));
    }
    AddCount("Track");
    AddCount("Stave");
  }
}

void MidiFileReader::ChangeStavesToBassIfAveBelowMiddleC(bool drumStavesOnly) {
  // The tracks on the percussion channel, found by the tracks' channels.
  // With drum staves only, the candidates are the staves the import made for
  // those tracks: without any, nothing is walked at all; with some, only the
  // notes of their staves are looked at further.
  std::unordered_set<const ITrack*> drumTracks;
  for (const std::shared_ptr<Track>& track : m_song->GetTracks()) {
    if (track->GetChannel() == kPercussionChannel) {
      drumTracks.insert(track.get());
    }
  }
  std::unordered_set<const IStave*> candidates;
  if (drumStavesOnly) {
    for (const auto& [track, stave] : m_trackStaves) {
      if (drumTracks.contains(track.get())) {
        candidates.insert(stave);
      }
    }
    if (candidates.empty()) {
      return;
    }
  }
  // One pass over the notes and one over the clefs, not one per stave.
  struct Steps {
    std::int64_t sum = 1;
    std::int64_t count = 0;
    bool drums = true;  // every note on the percussion channel
  };
  std::unordered_map<const IStave*, Steps> steps;
  for (const auto& entry : m_song->GetNoteList()) {
    if (entry.second->GetObjectType() != ObjectType::Note) {
      continue;
    }
    const IMusicObjectBase* note = ScoreFaceOf(entry.second.get());
    if (note == nullptr) {
      continue;
    }
    const IStave* stave = note->GetStave().get();
    if (drumStavesOnly && !candidates.contains(stave)) {
      continue;
    }
    Steps& onStave = steps[stave];
    onStave.sum += note->GetPitch();
    ++onStave.count;
    if (drumStavesOnly) {
      onStave.drums = onStave.drums && drumTracks.contains(note->GetTrack().get());
    }
  }
  std::unordered_map<const IStave*, std::shared_ptr<Clef>> clefs;
  for (const auto& entry : m_song->GetKeySigList()) {
    auto clef = std::dynamic_pointer_cast<Clef>(entry.second);
    if (clef && clef->GetTick() == 0 && steps.contains(clef->GetStave().get())) {
      clefs.try_emplace(clef->GetStave().get(), std::move(clef));
    }
  }
  for (const std::shared_ptr<Stave>& stave : m_song->GetStaves()) {
    const auto found = steps.find(stave.get());
    if (found == steps.end() || found->second.count == 0 || found->second.sum / found->second.count >= kMiddleCStep ||
        (drumStavesOnly && !found->second.drums)) {
      continue;
    }
    const auto clef = clefs.find(stave.get());
    if (clef == clefs.end()) {
      QV_LOG_ERROR("did not find expected clef for stave {} at tick 0", stave->GetStaveName());
      continue;
    }
    if (clef->second->GetClef() != ClefType::Bass) {
      clef->second->SetClef(ClefType::Bass);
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
    return resources->ShowMessage(nullptr, text, kProgramTitleStringId, message_box::kButtonsOk,
                                  message_box::kIconInformation);
  }
  return ResourceInterface().ShowMessage(nullptr, text, kProgramTitleStringId, message_box::kButtonsOk,
                                         message_box::kIconInformation);
}

void MidiFileReader::NameTracksFromText(const std::uint8_t* text, std::uint16_t length, std::uint32_t fileTrack,
                                        const std::vector<std::shared_ptr<Track>>& tracks) {
  std::string base = KeepPrintableCharacters(text, length);
  const std::size_t last = base.find_last_not_of(kTrailing);
  base.erase(last == std::string::npos ? 0 : last + 1);
  for (const std::shared_ptr<Track>& track : tracks) {
    std::string name = base;
    if (TrackNameTaken(name)) {
      name = m_nameNumbers.MakeUniqueName([this](const std::string& candidate) { return TrackNameTaken(candidate); },
                                          name, static_cast<int>(fileTrack));
    }
    NameTrack(*track, name);
  }
}

void MidiFileReader::NameTracksAndStavesByIndex(const std::string& name,
                                                const std::vector<std::shared_ptr<Track>>& tracks,
                                                const std::vector<std::shared_ptr<Stave>>& staves) {
  for (std::size_t j = 0; j < tracks.size(); ++j) {
    NameTrackAndStave(*tracks[j], j < staves.size() ? staves[j].get() : nullptr, fmt::format("{}_{}", name, j), 0);
  }
}

namespace {

// Takes one use of a name out of an index of names in use (lower case).
void ReleaseImportName(std::unordered_map<std::string, std::size_t>& names, const std::string& name) {
  if (const auto found = names.find(AsciiLowerCase(name)); found != names.end() && --found->second == 0) {
    names.erase(found);
  }
}

}  // namespace

void MidiFileReader::NameTrackAndStave(Track& track, Stave* stave, const std::string& name, int firstNumber) {
  // The part's own names are no clash: a chunk that names its track twice
  // alike keeps the name.
  ReleaseImportName(m_trackNames, track.GetTrackName());
  if (stave != nullptr) {
    ReleaseImportName(m_staveNames, stave->GetStaveName());
  }
  const auto taken = [this](const std::string& candidate) {
    const std::string lower = AsciiLowerCase(candidate);
    return m_trackNames.contains(lower) || m_staveNames.contains(lower);
  };
  const std::string given =
      name.empty() || !taken(name) ? name : m_nameNumbers.MakeUniqueName(taken, name, firstNumber);
  track.SetTrackName(given);
  ++m_trackNames[AsciiLowerCase(given)];
  if (stave != nullptr) {
    stave->SetTitle(given);
    ++m_staveNames[AsciiLowerCase(given)];
  }
}

void MidiFileReader::NameTrack(Track& track, const std::string& name) {
  ReleaseImportName(m_trackNames, track.GetTrackName());
  track.SetTrackName(name);
  ++m_trackNames[AsciiLowerCase(name)];
}

void MidiFileReader::NameStave(Stave& stave, const std::string& name) {
  ReleaseImportName(m_staveNames, stave.GetStaveName());
  stave.SetTitle(name);
  ++m_staveNames[AsciiLowerCase(name)];
}

bool MidiFileReader::TrackNameTaken(const std::string& name) const {
  return m_trackNames.contains(AsciiLowerCase(name));
}

void MidiFileReader::AddKeySigToEveryStave(Tick tick, std::int8_t sharps, std::uint8_t minor) {
  const KeySigDetails details(KeySigTypeFromSharps(sharps), KeySigDetails::ModeFromMidiByte(minor));
  // Adding may merge into the list but never changes the staves.
  const StaveVector staves = m_song->GetStaves();
  for (const std::shared_ptr<Stave>& stave : staves) {
    PlaceKeySig(stave, tick, details);
  }
}

void MidiFileReader::CopyFirstStaveKeySigs(const std::shared_ptr<Stave>& stave) {
  const StaveVector& staves = m_song->GetStaves();
  if (staves.empty() || staves.front() == stave || !m_keyedStaves.insert(stave.get()).second) {
    return;
  }
  const Stave* first = staves.front().get();
  std::vector<std::pair<Tick, KeySigDetails>> keys;
  for (auto it = m_keySigs.lower_bound({first, std::numeric_limits<Tick>::min()});
       it != m_keySigs.end() && it->first.first == first; ++it) {
    keys.emplace_back(it->first.second, it->second->GetKeySigDetails());
  }
  for (const auto& [tick, details] : keys) {
    PlaceKeySig(stave, tick, details);
  }
}

std::shared_ptr<KeySig> MidiFileReader::KeySigAt(const Stave* stave, Tick tick) const {
  auto after = m_keySigs.upper_bound({stave, tick});
  if (after == m_keySigs.begin()) {
    return nullptr;
  }
  --after;
  return after->first.first == stave ? after->second : nullptr;
}

void MidiFileReader::CopyFirstStaveKeySigsToKeptStaves(const MidiFileSettings& settings, const NoteListUse& use) {
  for (const std::shared_ptr<Stave>& stave : m_song->GetStaves()) {
    if (!settings.deleteEmptyStaves || use.staves.contains(stave.get())) {
      CopyFirstStaveKeySigs(stave);
    }
  }
}

MidiFileReader::NoteListUse MidiFileReader::SurveyNoteList() const {
  NoteListUse use;
  for (const auto& entry : m_song->GetNoteList()) {
    if (const IMusicObjectBase* placed = ScoreFaceOf(entry.second.get())) {
      use.staves.insert(placed->GetStave().get());
      use.tracks.insert(placed->GetTrack().get());
    }
  }
  return use;
}

void MidiFileReader::PlaceKeySig(const std::shared_ptr<Stave>& stave, Tick tick, const KeySigDetails& details) {
  // The conductor's keys first, so that this one replaces its key at the
  // same tick.
  CopyFirstStaveKeySigs(stave);
  std::shared_ptr<KeySig>& placed = m_keySigs[{stave.get(), tick}];
  if (placed) {
    // What the list's merge does with an equivalent key signature, without
    // searching the whole list for one.
    placed->SetKeySigDetails(details);
    return;
  }
  placed = std::make_shared<KeySig>(m_context, m_song, m_context->GetNotifier(), m_context->GetUndoManager(), stave,
                                    tick, details, 0);
  bl::ListUtils::AddWithId(m_song->GetKeySigList(), *m_context->GetNotifier(), *m_context->GetUndoManager(), placed);
}

std::int32_t MidiFileReader::BarAt(Tick tick) {
  if (m_barsStale) {
    m_bars->Reset(m_song->GetGlobalsList());
    m_barsStale = false;
  }
  return m_bars->BarAt(tick);
}

void MidiFileReader::AddTimeSig(const std::shared_ptr<TimeSig>& timeSig) {
  bl::ListUtils::Add(m_song->GetGlobalsList(), *m_context->GetNotifier(), *m_context->GetUndoManager(), timeSig, 0);
  // Time signatures mostly come in tick order: each extends the lookup.
  if (!m_barsStale && !m_bars->Append(*timeSig)) {
    m_barsStale = true;
  }
}

void MidiFileReader::OrderStaves() {
  StaveVector& staves = m_song->GetStaves();
  if (m_stavesBefore == 0 || staves.size() <= m_stavesBefore) {
    return;
  }
  // The staves of a merged file go directly after the song's first one, in
  // the order of the file's tracks (a score lists its instruments top down
  // as the file does: a piano's right hand above its left).
  const auto made = staves.begin() + static_cast<std::ptrdiff_t>(m_stavesBefore);
  std::rotate(staves.begin() + 1, made, staves.end());
}

void MidiFileReader::DeleteEmptyTracks(const NoteListUse& use) {
  ISong::TrackVector empty = bl::TrackListUtils::GetTracks(
      m_song->GetTracks(), [&use](const Track& track) { return !use.tracks.contains(&track); });
  if (empty.empty()) {
    return;
  }
  std::unordered_set<const ITrack*> doomed;
  for (const std::shared_ptr<Track>& track : empty) {
    doomed.insert(track.get());
  }
  // The note list has nothing on these tracks: that is how they were found.
  RemoveObjectsIf(
      m_song,
      [&doomed](const std::shared_ptr<MusicObjectBase>& object) { return doomed.contains(object->GetTrack().get()); },
      NoteListWalk::Skip);
  bl::TrackListUtils::DeleteTracks(m_song->GetTracks(), empty);
}

void MidiFileReader::DeleteEmptyStaves(const NoteListUse& use) {
  StaveVector empty =
      StaveList::Filter(m_song->GetStaves(), [&use](const Stave& stave) { return !use.staves.contains(&stave); });
  if (empty.empty()) {
    return;
  }
  std::unordered_set<const IStave*> doomed;
  for (const std::shared_ptr<Stave>& stave : empty) {
    doomed.insert(stave.get());
  }
  // Nor on these staves.
  RemoveObjectsIf(
      m_song,
      [&doomed](const std::shared_ptr<MusicObjectBase>& object) { return doomed.contains(object->GetStave().get()); },
      NoteListWalk::Skip);
  for (const std::shared_ptr<Stave>& stave : empty) {
    m_keySigs.erase(m_keySigs.lower_bound({stave.get(), std::numeric_limits<Tick>::min()}),
                    m_keySigs.upper_bound({stave.get(), std::numeric_limits<Tick>::max()}));
  }
  StaveList::RemoveAll(m_song->GetStaves(), empty);
}

}  // namespace qv
