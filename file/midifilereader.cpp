/*
 * Builds a new song from a MIDI file or from bytes that stand for one. Load prepares the song, the
 * settings and the state of the read, opens the file and checks its division and track count
 * before any chunk is read. Each chunk then gets its own tracks, staves and note builder, and an
 * event loop runs until the chunk ends. Members gather names, repairs and tallies across the
 * chunks, and a last pass logs them and tidies tracks and staves. Undo recording and notifications
 * are held back meanwhile.
 */
#include "file/midifilereader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/log.h"
#include "common/os.h"
#include "file/midifile.h"
#include "file/midisongbuilder.h"
#include "file/miditrack.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/notebuilder.h"
#include "qvcleancore/notes/pitch_limits.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/undo/undo_suspension.h"

namespace qv {

namespace {

// String ids for ResourceString, not result codes. The first serves both for a file that cannot be
// opened and, with a suffix, for one that is not MIDI.
constexpr int kUnableToOpenFile = 233;
constexpr int kUnableToOpenTrack = 225;

}  // namespace

std::string MidiFileReader::ResourceString(int id) const {
  if (ResourceInterface* resources = m_context->GetResourceInterface(); resources != nullptr) {
    return resources->GetString(id);
  }
  // A resource interface reads the program's one string table, so a local
  // one serves when the context keeps none.
  return ResourceInterface().GetString(id);
}

MidiFileReader::MidiFileReader(IQVContext* context, std::string programTitle)
    : m_context(context), m_programTitle(std::move(programTitle)) {}

// Defined here because the header only forward-declares BarLookup, and the unique_ptr that owns
// one needs the full type to delete it.
MidiFileReader::~MidiFileReader() = default;

// The bar and the at-bar flag are ignored; only the tick offset shifts the import.
LoadResult MidiFileReader::LoadFile(const std::filesystem::path& path, Bar /*bar*/, Tick tickOffset, bool /*atBar*/,
                                    const Filter* filter) {
  MidiFile file;
  return Load(file, path, tickOffset, filter);
}

LoadResult MidiFileReader::LoadBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& path,
                                     Tick tickOffset, const Filter* filter) {
  MidiFile file;
  return Load(file, path, tickOffset, filter, bytes);
}

MidiFileSettings MidiFileReader::ReadSettings() {
  const std::shared_ptr<IConfig> config = m_context->GetConfig();
  // Reading the settings also overwrites the program-wide pitch limits, the same values LogRepairs
  // prints at the end.
  LowestPitchLimit = config->GetInt("Limits.LowestPitch", 10);
  HighestPitchLimit = config->GetInt("Limits.HighestPitch", 180);
  MidiFileSettings settings;
  settings.createStavePerTrack = config->GetBool("MidiFile.CreateStavePerTrack", true);
  settings.changeClefIfBassInTrackName = config->GetBool("MidiFile.ChangeClefIfBassInTrackName", true);
  settings.changeClefIfMoreLowNotesThanHigh = config->GetBool("MidiFile.ChangeClefIfMoreLowNotesThanHigh", false);
  settings.deleteEmptyTracks = config->GetBool("MidiFile.DeleteEmptyTracks", true);
  settings.deleteEmptyStaves = config->GetBool("MidiFile.DeleteEmptyStaves", true);
  settings.defaultLyricPitch = config->GetInt("MidiFile.DefaultLyricPitch", 25);
  settings.defaultMarkerPitch = config->GetInt("MidiFile.DefaultMarkerPitch", 19);
  settings.defaultCuePointPitch = config->GetInt("MidiFile.DefaultCuePointPitch", 13);
  // The smallest 32-bit value marks a key that is not stored. A stored stave choice replaces the
  // three switches read above, so this step has to follow them. The two clef switches are then
  // never both on, since the shape has one bass rule.
  constexpr std::int32_t kNotStored = std::numeric_limits<std::int32_t>::min();
  if (const std::int32_t fixStaves = config->GetInt(kFixStavesKey, kNotStored); fixStaves != kNotStored) {
    const StaveShape shape = StaveShapeOf(fixStaves);
    settings.createStavePerTrack = shape.stavePerTrack;
    settings.changeClefIfBassInTrackName = shape.bass == StaveShape::Bass::ByTrackName;
    settings.changeClefIfMoreLowNotesThanHigh = shape.bass == StaveShape::Bass::ByAveragePitch;
  }
  return settings;
}

// Compares addresses, not text, so callers must pass string literals: a reused buffer with new
// text would hit the old tally. Equal text at another address only misses the cache and reaches
// the same tally through the map. Unused slots hold null and match no literal.
std::uint64_t* MidiFileReader::CountOf(const char* kind) {
  for (const auto& [name, count] : m_countSlots) {
    if (name == kind) {
      return count;
    }
  }
  // Tallies of a map stay where they are as others are added.
  std::uint64_t* count = &m_counts[kind];
  m_countSlots[m_nextCountSlot] = {kind, count};
  // The slots are refilled in turn: after slot 7, (7 + 1) % 8 gives 0, so a ninth kind replaces
  // the oldest entry.
  m_nextCountSlot = (m_nextCountSlot + 1) % m_countSlots.size();
  return count;
}

// Pass null when no file is open. The result carries no song, while the counts gathered so far are
// still handed back.
LoadResult MidiFileReader::Failed(MidiFile* file) {
  if (file != nullptr) {
    file->Close();
  }
  return {nullptr, m_counts, false};
}

// Has to run before ResetReadState, which walks the tracks and staves of the new song.
void MidiFileReader::StartSong() {
  m_song = Song::Create(m_context, m_context->GetNotifier(), m_context->GetUndoManager(), *m_context->GetConfig(),
                        m_context->GetCrotchetDuration());
  m_font = std::make_unique<SharedFont>(m_context->GetDefaultFont());
}

void MidiFileReader::ResetReadState() {
  m_keySigs.clear();
  m_trackNames.clear();
  m_staveNames.clear();
  m_nameNumbers = bl::TrackListUtils::NameNumberer{};
  m_keyedStaves.clear();
  m_trackStaves.clear();
  // Names the song already has are counted first, so that imported names can clash with them.
  // Lower case makes "Piano" and "PIANO" one entry.
  for (const std::shared_ptr<Track>& track : m_song->GetTracks()) {
    ++m_trackNames[AsciiLowerCase(track->GetTrackName())];
  }
  for (const std::shared_ptr<Stave>& stave : m_song->GetStaves()) {
    ++m_staveNames[AsciiLowerCase(stave->GetStaveName())];
  }
  m_repairs = Repairs{};
  m_tally = EventTally{};
  m_stavesBefore = m_song->GetStaves().size();
  const ControlFlags& flags = m_context->GetControlFlags();
  m_bars = std::make_unique<BarLookup>(m_context->GetCrotchetDuration(), flags.defaultNumerator,
                                       flags.defaultDenominator);
  m_barsStale = true;
}

std::optional<double> MidiFileReader::BeatFactorOf(const MidiFile& file, const std::filesystem::path& path) const {
  const std::uint16_t division = file.GetDivision();
  const Tick crotchet = m_context->GetCrotchetDuration();
  QV_LOG_INFO("MIDI read: file division={}, context crotchet duration={}", division, crotchet);
  // Ticks per quarter note are all the reader converts: a division of 0 has
  // no length, and an SMPTE division (top bit set) counts frames of real
  // time, which need the tempo map to become beats.
  if (division == 0 || (division & 0x8000) != 0) {
    QV_LOG_ERROR("MIDI file is malformed: {} has division 0x{:X}, which is not ticks per quarter note",
                 os::PathToNarrow(path), division);
    return std::nullopt;
  }
  // A crotchet of 0 would make the factor 0, and ReadTrack divides by that factor.
  if (crotchet <= 0) {
    QV_LOG_ERROR("MIDI read: crotchet duration {} cannot place the events of {}", crotchet, os::PathToNarrow(path));
    return std::nullopt;
  }
  // A crotchet of 96 and a division of 384 give 0.25, so file tick 768 stands for song tick 192.
  const double beatFactor = static_cast<double>(crotchet) / static_cast<double>(division);
  QV_LOG_INFO("MIDI read: beatFactor={}", beatFactor);
  return beatFactor;
}

std::optional<bool> MidiFileReader::ReadsAsType1(const MidiFile& file, const std::filesystem::path& path) const {
  // Only the low byte decides, so a format field of 0x0100 is read as format 0.
  const std::uint8_t format = static_cast<std::uint8_t>(file.GetFormat() & 0xFF);
  const std::uint16_t declared = file.GetTrackCount();
  bool type1 = format != 0;
  // Format 0 allows a single track. Reading such a file as format 1 keeps the chunks after the
  // first, which the format 0 path would not read.
  if (format == 0 && declared > 1) {
    QV_LOG_ERROR("{} tracks found in midi type 0 file", declared);
    type1 = true;
  }
  if (declared == 0) {
    QV_LOG_ERROR("MIDI file is malformed: {} declares no tracks", os::PathToNarrow(path));
    return std::nullopt;
  }
  const int chunks = file.CountTrackChunks();
  // Only whole chunks count: three declared tracks with the third cut short refuse the file.
  // Chunks beyond the declared number are accepted here, but Load stops at the declared count.
  if (chunks < declared) {
    QV_LOG_ERROR("MIDI file is truncated or malformed: {} declares {} track(s) but only {} fit in the file",
                 os::PathToNarrow(path), declared, chunks);
    return std::nullopt;
  }
  return type1;
}

void MidiFileReader::FinishSong(const MidiFileSettings& settings, const std::filesystem::path& path) {
  const NoteListUse use = SurveyNoteList();
  CopyFirstStaveKeySigsToKeptStaves(settings, use);
  OrderStaves();
  LogRepairs(path);
  LogEventTally(path);
  if (settings.deleteEmptyTracks) {
    DeleteEmptyTracks(use);
  }
  // Runs under both settings: with the average-pitch option off, the argument is true and limits
  // the change to drum staves.
  ChangeStavesToBassIfAveBelowMiddleC(!settings.changeClefIfMoreLowNotesThanHigh);
  // The pairs hold plain stave pointers, so they are dropped before DeleteEmptyStaves can remove
  // the staves they point to.
  m_trackStaves.clear();
  if (settings.deleteEmptyStaves) {
    DeleteEmptyStaves(use);
  }
  // Comes last, because ordering and deleting staves both change their positions.
  StaveList::Renumber(m_song->GetStaves());
}

LoadResult MidiFileReader::Load(MidiFile& file, const std::filesystem::path& path, Tick tickOffset,
                                const Filter* filter, std::optional<std::span<const std::uint8_t>> bytes) {
  INotifier* notifier = m_context->GetNotifier();
  IUndoManager* undoManager = m_context->GetUndoManager();
  // Checked before the two guards below are built on these pointers, and before a song exists.
  if (notifier == nullptr || undoManager == nullptr) {
    QV_LOG_ERROR("MIDI read: the context has no notifier or undo manager; {} not read", os::PathToNarrow(path));
    return Failed(nullptr);
  }
  // A new song has nothing to undo: recording every object filed would
  // only cost time and memory. Nor is it anybody's song yet: its objects are
  // announced by one publication of the list signals when the read gives a
  // song, never one by one.
  const UndoSuspension noUndo(undoManager);
  PublicationHold hold(notifier);
  StartSong();
  const MidiFileSettings settings = ReadSettings();
  ResetReadState();

  // The presence of the span decides, not its length: an empty span still goes to OpenBytes, which
  // refuses it, and the path is never opened.
  const int opened = bytes ? file.OpenBytes(*bytes) : file.Open(path);
  if (opened != 1) {
    // Another kind of file is named as such; a damaged one only fails.
    Error(false, path, file.WasNotMidi() ? ResourceString(kUnableToOpenFile) + ": not a MIDI file"
                                         : ResourceString(kUnableToOpenFile));
    // The openers leave the file closed when they fail, so there is nothing to close.
    return Failed(nullptr);
  }
  const std::optional<double> beatFactor = BeatFactorOf(file, path);
  if (!beatFactor) {
    return Failed(&file);
  }
  const std::optional<bool> type1 = ReadsAsType1(file, path);
  // Tests whether there is an answer, not what it is: false inside the optional means format 0 and
  // goes on to be read.
  if (!type1) {
    return Failed(&file);
  }

  if (*type1) {
    const std::uint16_t declared = file.GetTrackCount();
    QV_LOG_INFO("number tracks in midi file {}", declared);
    for (std::uint32_t index = 0; index < declared; ++index) {
      ReadType1Track(path, filter, 1, *beatFactor, settings, tickOffset, file, index);
    }
  } else {
    ReadType0Track(path, filter, 0, *beatFactor, settings, tickOffset, file);
  }

  FinishSong(settings, path);
  file.Close();
  // Follows the tidying, so that the announcement comes when the tracks and staves are final. The
  // refused paths return without reaching it.
  hold.End(true);
  return {m_song, m_counts, true};
}

void MidiFileReader::ReadType0Track(const std::filesystem::path& path, const Filter* filter, int typeFlag,
                                    double beatFactor, const MidiFileSettings& settings, Tick tickOffset,
                                    MidiFile& file) {
  ReadTrack(path, filter, typeFlag, beatFactor, settings, tickOffset, file, 0);
}

void MidiFileReader::ReadType1Track(const std::filesystem::path& path, const Filter* filter, int typeFlag,
                                    double beatFactor, const MidiFileSettings& settings, Tick tickOffset,
                                    MidiFile& file, std::uint32_t index) {
  ReadTrack(path, filter, typeFlag, beatFactor, settings, tickOffset, file, index);
}

void MidiFileReader::ReadTrack(const std::filesystem::path& path, const Filter* filter, int typeFlag,
                               double beatFactor, const MidiFileSettings& settings, Tick tickOffset, MidiFile& file,
                               std::uint32_t index) {
  // Holds plain pointers to locals of this call and to the caller's arguments, so nothing may keep
  // it after the return.
  TrackRead read;
  read.path = &path;
  read.filter = filter;
  read.typeFlag = typeFlag;
  read.beatFactor = beatFactor;
  read.settings = &settings;
  read.fileTrack = index;
  // The beat factor is positive and finite here (LoadFile refused the rest).
  read.totalTime = static_cast<std::int64_t>(std::trunc(static_cast<double>(tickOffset) / beatFactor));

  MidiTrack track;
  // A chunk that will not open is reported and skipped before any track is made for it; Load goes
  // on to the next one.
  if (track.Open(file, static_cast<std::uint16_t>(index)) != 1) {
    Error(false, path, ResourceString(kUnableToOpenTrack));
    return;
  }
  read.track = &track;
  m_patchSet.fill(false);
  TrackStaveSet set = typeFlag == 0 ? CreateTracksAndStaves(settings, 0, 16) : CreateTracksAndStaves(settings, index, 1);
  // Only the memories of the set's tracks: a file of thousands of chunks
  // does not clear all sixteen for each.
  for (std::size_t i = 0; i < set.tracks.size() && i < m_pitchAccidentals.size(); ++i) {
    m_pitchAccidentals[i].fill(PitchAccidental{});
  }
  read.set = &set;
  // The builder reads the set's lists as they stand at each call.
  std::vector<std::shared_ptr<IStave>> staves(set.staves.begin(), set.staves.end());
  std::unique_ptr<INoteBuilder> builder = CreateNoteBuilder(m_context, m_song, &set.tracks, &staves);
  read.noteBuilder = builder.get();

  // Ends only because ReadEvent moves the track on or ends it; a change there that does neither
  // would loop forever.
  while (!track.IsEnd()) {
    ReadEvent(read);
  }

  // Asked after the last event, when a note still open can no longer get its note-off. The number
  // is added up over all chunks for the one repair line.
  if (const std::uint64_t open = builder->GetOpenNoteCount(); open != 0) {
    QV_LOG_INFO("{} unterminated notes found Pending MyList", open);
    m_repairs.neverEnded += open;
  }
  if (typeFlag == 0) {
    FixupEverythingType0(settings, set, 0);
  } else {
    // One of each per chunk, counted before FinishSong deletes empty ones, so the tally can exceed
    // what the song keeps.
    AddCount("Track");
    AddCount("Stave");
  }
}

void MidiFileReader::LogRepairs(const std::filesystem::path& path) const {
  const Repairs& r = m_repairs;
  // A read that needed no repair logs nothing, so the warning itself tells that the song differs
  // from the file.
  if (r.strayNoteOffs == 0 && r.zeroLengthNotes == 0 && r.outsidePitchLimits == 0 && r.neverEnded == 0) {
    return;
  }
  // One line for the whole file: a file of doubled note-offs has thousands.
  QV_LOG_WARN(
      "MIDI read: {}: {} note-off(s) without a sounding note ignored, {} note(s) of length 0 kept, {} note(s) "
      "outside the pitch limits {} to {} left out, {} note(s) never ended left out",
      os::PathToNarrow(path), r.strayNoteOffs, r.zeroLengthNotes, r.outsidePitchLimits, LowestPitchLimit,
      HighestPitchLimit, r.neverEnded);
}

void MidiFileReader::LogEventTally(const std::filesystem::path& path) const {
  const EventTally& t = m_tally;
  // The line appears as soon as one of the five tallies is above 0, and then shows the zeros of
  // the others too.
  if (t.lyrics == 0 && t.markers == 0 && t.cuePoints == 0 && t.texts == 0 && t.sysEx == 0) {
    return;
  }
  // One line for the whole file: a sung piece has a lyric event per
  // syllable; each of them is logged at debug level.
  QV_LOG_INFO("MIDI read: {}: {} lyric(s), {} marker(s), {} cue point(s), {} text event(s), {} system-exclusive "
              "event(s)",
              os::PathToNarrow(path), t.lyrics, t.markers, t.cuePoints, t.texts, t.sysEx);
}

}  // namespace qv
