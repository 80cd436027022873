#pragma once

// Reads a standard MIDI file (format 0 or 1; any other format number is read
// as format 1) into a new song. Format 0 files get sixteen tracks, one per
// MIDI channel, tidied after reading; every chunk of a format 1 file gets a
// track of its own. Each track gets a stave (or, without a stave per track,
// each chunk shares one: the MIDI File Preferences' stored choice, else
// "MidiFile.CreateStavePerTrack"); empty tracks and staves are removed at
// the end.
//
// Pitches. Every note is spelled (stave position and accidental) in the key
// its stave has at the note's tick, with the accidentals earlier notes of the
// bar left on that track, exactly as the writer reads them back: so a file
// read, written and read again gives the same keys. To that end a format 1
// stave takes the conductor chunk's key signatures when it is made, before
// its own chunk is read (a key signature in its own chunk then replaces the
// conductor's at the same tick); each track index has its own accidental
// memory; only a sounding note-on (velocity above 0) changes it; and a note
// is not respelled by the accidentals of notes that start with it.
//
// Channels: a note keeps its message's channel; a track takes the channel of
// the first channel message of its chunk (a format 1 chunk may carry
// several); programs are kept per channel. Repairs (note-offs without a note,
// notes of length 0, notes outside the pitch limits, notes never ended) are
// counted and logged once per load, not once per event.
//
// Refused files (LoadFile's flag false, an empty song): a file that cannot
// be opened or is no MIDI file, a header that declares no tracks or more
// than the file holds, a division of 0 or in SMPTE form (no tempo-free
// conversion to ticks exists), and a context whose crotchet duration is not
// positive. Damage inside a track never stops the load: a cut event ends its
// track, an unknown meta event is reported and skipped, a tempo of 0 and a
// time signature with a numerator or denominator of 0 are dropped (logged).
//
// A reader serves one load; loads must not overlap (the pitch limits are
// program-wide). Runs on the user-interface thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "file/io/file_io.h"
#include "file/midisongbuilder.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/fonts/shared_font.h"

namespace qv {

class BarLookup;
class EventImpl;
class INoteBuilder;
class KeySig;
class KeySigDetails;
class IStave;
class ITrack;
class Stave;
class TimeSig;
class MidiFile;
class MidiTrack;

class MidiFileReader final : public io::IFileReader {
 public:
  MidiFileReader(IQVContext* context, std::string programTitle);
  ~MidiFileReader();
  MidiFileReader(const MidiFileReader&) = delete;
  MidiFileReader& operator=(const MidiFileReader&) = delete;

  LoadResult LoadFile(const std::filesystem::path& path, Bar bar, Tick tickOffset, bool atBar,
                      const Filter* filter) override;

  // LoadFile on bytes that stand for a whole file; `path` only names it in
  // messages.
  LoadResult LoadBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& path, Tick tickOffset,
                       const Filter* filter);

  // Logs "Error loading <path> <message>" (string 437) at error level and,
  // with "Debug.ShowError" on, shows it; returns the dialog's button code,
  // else 0.
  int Error(bool saving, const std::filesystem::path& path, const std::string& message);

  // The song of the last load, also after a refused one; empty before.
  std::shared_ptr<ISong> GetSong() const { return m_song; }

 private:
  // The state of one track chunk's read, handed to every event.
  struct TrackRead {
    const std::filesystem::path* path = nullptr;
    const Filter* filter = nullptr;
    int typeFlag = 0;
    double beatFactor = 1.0;
    const MidiFileSettings* settings = nullptr;
    INoteBuilder* noteBuilder = nullptr;
    TrackStaveSet* set = nullptr;
    MidiTrack* track = nullptr;
    std::uint32_t fileTrack = 0;
    std::array<std::uint16_t, 16> channelPrograms{};
    // File ticks; kept wide so that a file of huge delta times cannot
    // overflow it.
    std::int64_t totalTime = 0;
    std::int32_t eventNumber = 0;
  };

  struct PitchAccidental {
    std::int32_t bar = -1;
    std::int32_t accidental = 1;
    // The tick of the note that left it: it applies to later notes only.
    Tick tick = 0;
    // What was in force before that tick, for the other notes of its chord.
    std::int32_t barBefore = -1;
    std::int32_t accidentalBefore = 1;
  };
  using AccidentalMemory = std::array<PitchAccidental, 256>;

  // What the load repaired, logged in one line at its end.
  struct Repairs {
    std::uint64_t strayNoteOffs = 0;
    std::uint64_t zeroLengthNotes = 0;
    std::uint64_t outsidePitchLimits = 0;
    std::uint64_t neverEnded = 0;
  };

  // The meta and system-exclusive events of the load that are logged one
  // line each only at debug level, and counted for the one summary line.
  struct EventTally {
    std::uint64_t lyrics = 0;
    std::uint64_t markers = 0;
    std::uint64_t cuePoints = 0;
    std::uint64_t texts = 0;
    std::uint64_t sysEx = 0;
  };

  // Reads the file, or the bytes when given in place of it.
  LoadResult Load(MidiFile& file, const std::filesystem::path& path, Tick tickOffset, const Filter* filter,
                  std::optional<std::span<const std::uint8_t>> bytes = std::nullopt);
  LoadResult Failed(MidiFile* file);
  MidiFileSettings ReadSettings();
  // The steps of Load: a new song and its font; the state of one read
  // cleared (names in use, repairs, tallies, bars); the factor from the
  // file's ticks to the song's, none after logging why the division cannot
  // be read; whether the chunks are read as format 1, none when the declared
  // tracks do not all fit in the file; the tidying after the last chunk.
  void StartSong();
  void ResetReadState();
  std::optional<double> BeatFactorOf(const MidiFile& file, const std::filesystem::path& path) const;
  std::optional<bool> ReadsAsType1(const MidiFile& file, const std::filesystem::path& path) const;
  void FinishSong(const MidiFileSettings& settings, const std::filesystem::path& path);
  // The text of a program string; empty when it has none.
  std::string ResourceString(int id) const;

  void ReadType0Track(const std::filesystem::path& path, const Filter* filter, int typeFlag, double beatFactor,
                      const MidiFileSettings& settings, Tick tickOffset, MidiFile& file);
  void ReadType1Track(const std::filesystem::path& path, const Filter* filter, int typeFlag, double beatFactor,
                      const MidiFileSettings& settings, Tick tickOffset, MidiFile& file, std::uint32_t index);
  void ReadTrack(const std::filesystem::path& path, const Filter* filter, int typeFlag, double beatFactor,
                 const MidiFileSettings& settings, Tick tickOffset, MidiFile& file, std::uint32_t index);

  // One event of the track (meta and system-exclusive events here, channel
  // messages through ReadMidiEvent).
  void ReadEvent(TrackRead& read);
  void ReadMetaEvent(TrackRead& read, std::uint8_t type, const std::uint8_t* data, std::uint32_t length, Tick tick);
  void ReadTextEvent(TrackRead& read, const std::uint8_t* data, std::uint32_t length);
  void ReadTrackName(TrackRead& read, const std::uint8_t* data, std::uint32_t length);
  void ReadInstrumentName(const TrackRead& read, const std::uint8_t* data, std::uint32_t length);
  void ReadKeySignature(TrackRead& read, const std::uint8_t* data, std::uint32_t length, Tick tick);
  // Files a tempo or a time signature of the conductor's; one of no length
  // is dropped with a warning.
  void ReadTempo(const std::uint8_t* data, std::uint32_t length, Tick tick);
  void ReadTimeSignature(const std::uint8_t* data, std::uint32_t length, Tick tick);
  // Reports a meta event of a type the reader does not know.
  void ReportUnknownMetaEvent(const TrackRead& read, std::uint8_t type);
  void AddTextObject(TrackRead& read, const std::uint8_t* data, std::uint32_t length, Tick tick, std::int32_t pitch);
  bool ReadMidiEvent(TrackRead& read, std::uint8_t status, const std::uint8_t* data, std::uint32_t length);
  // A channel message of a chunk: its channel, the song's tick, its two data
  // bytes (0 past its end) and the track and stave it is filed under.
  struct ChannelMessage {
    std::uint8_t channel;
    Tick tick;
    std::uint8_t first;
    std::uint8_t second;
    const std::shared_ptr<Track>& track;
    const std::shared_ptr<Stave>& stave;
  };
  // A format 1 chunk's first channel message gives its track the channel;
  // the messages of other channels keep their own, so the track's channel
  // does not follow whichever message came last.
  static void ClaimChannel(const TrackRead& read, const ChannelMessage& message);
  // A format 0 track stands for the message's channel.
  static bool OwnChannel(const TrackRead& read, const ChannelMessage& message);
  // Files an event object of the message in the note list; it carries its
  // own channel.
  void AddChannelEvent(const TrackRead& read, const ChannelMessage& message, std::shared_ptr<EventImpl> event,
                       const char* count);
  void ReadControlChange(const TrackRead& read, const ChannelMessage& message);
  void ReadProgramChange(TrackRead& read, const ChannelMessage& message);
  void ReadNoteEvent(TrackRead& read, std::uint8_t status, std::uint8_t key, std::uint8_t value, Tick tick,
                     int trackIndex);
  // The accidental of a note-on, note-off or after-touch: the bar's memory
  // of the track index first (from notes at earlier ticks: a chord-mate's
  // change at the same tick is not yet in force), else the spelling; a
  // sounding note-on then updates the memory.
  std::int32_t AccidentalFor(AccidentalMemory& memory, bool sounding, int key, std::int32_t spelled,
                             std::int32_t bar, Tick tick, const KeySigDetails& details);
  // The key signature in force on the stave at the tick: its last one at or
  // before the tick, else none.
  std::shared_ptr<KeySig> KeySigAt(const Stave* stave, Tick tick) const;
  // Files a key signature of the import, or changes the one the stave has at
  // that tick already.
  void PlaceKeySig(const std::shared_ptr<Stave>& stave, Tick tick, const KeySigDetails& details);
  // The bar of the tick over the time signatures read so far.
  std::int32_t BarAt(Tick tick);
  void AddTimeSig(const std::shared_ptr<TimeSig>& timeSig);
  // Puts the staves of the import in their order (the first made, then the
  // others in the reverse order of making); they are appended while read.
  void OrderStaves();

  TrackStaveSet CreateTracksAndStaves(const MidiFileSettings& settings, std::uint32_t fileTrack, std::int32_t count);
  void FixupEverythingType0(const MidiFileSettings& settings, TrackStaveSet& set, std::int32_t fileTrack);
  // Makes a bass stave of every stave whose notes average below middle C,
  // or, with drumStavesOnly, of such a stave only when all its notes are on
  // the percussion channel: a drum kit's low notes (bass drum, snares, toms)
  // would otherwise hang many ledger lines below a treble stave.
  void ChangeStavesToBassIfAveBelowMiddleC(bool drumStavesOnly);
  void NameTracksFromText(const std::uint8_t* text, std::uint16_t length, std::uint32_t fileTrack,
                          const std::vector<std::shared_ptr<Track>>& tracks);
  void NameTracksAndStavesByIndex(const std::string& name, const std::vector<std::shared_ptr<Track>>& tracks,
                                  const std::vector<std::shared_ptr<Stave>>& staves);
  void AddKeySigToEveryStave(Tick tick, std::int8_t sharps, std::uint8_t minor);
  // Names a track (a stave) of the import and keeps the index of names in
  // use.
  void NameTrack(Track& track, const std::string& name);
  void NameStave(Stave& stave, const std::string& name);
  // Gives a track and its stave (null: none) the name, or, when another
  // track or stave of the song has it (ignoring case, as the song's lookups
  // do), the name with the first number from firstNumber up that none has:
  // two chunks of one name stay two parts wherever the song is saved and
  // read again. An empty name is given as it is.
  void NameTrackAndStave(Track& track, Stave* stave, const std::string& name, int firstNumber);
  // Whether a track of the import has the name, ignoring case.
  bool TrackNameTaken(const std::string& name) const;
  // Gives a stave the key signatures of the song's first stave (in a format
  // 1 file those of the conductor chunk), once: before its first note is
  // spelled or its own first key signature is placed (which then replaces
  // the conductor's at the same tick), else at the end of the load. A stave
  // that stays empty and is deleted never takes them, so a file of thousands
  // of empty chunks does not copy every key change onto each.
  void CopyFirstStaveKeySigs(const std::shared_ptr<Stave>& stave);
  // The tracks and staves on which the note list holds an object.
  struct NoteListUse {
    std::unordered_set<const ITrack*> tracks;
    std::unordered_set<const IStave*> staves;
  };
  // One walk over the note list for all the steps after the last chunk:
  // deleting empty tracks takes no object of the note list, so the staves
  // in use stay the same.
  NoteListUse SurveyNoteList() const;
  // Gives the key signatures to every stave that has none yet and is kept.
  void CopyFirstStaveKeySigsToKeptStaves(const MidiFileSettings& settings, const NoteListUse& use);
  void DeleteEmptyTracks(const NoteListUse& use);
  void DeleteEmptyStaves(const NoteListUse& use);
  void AddCount(const char* kind, std::uint64_t amount = 1) { *CountOf(kind) += amount; }
  // The tally of a kind. Counting runs once per event, so a kind's tally is
  // found again by the address of the literal that names it, not by building
  // its name for the lookup each time.
  std::uint64_t* CountOf(const char* kind);
  void LogRepairs(const std::filesystem::path& path) const;
  void LogEventTally(const std::filesystem::path& path) const;

  IQVContext* m_context;
  std::string m_programTitle;
  std::unique_ptr<SharedFont> m_font;
  LoadCounts m_counts;
  // The tallies of m_counts found last, by the literal naming their kind.
  std::array<std::pair<const char*, std::uint64_t*>, 8> m_countSlots{};
  std::size_t m_nextCountSlot = 0;
  // By track index of the chunk's set.
  std::array<AccidentalMemory, 16> m_pitchAccidentals{};
  std::shared_ptr<ISong> m_song;
  // By channel.
  std::array<bool, 16> m_patchSet{};
  // The key signatures of the import by stave and tick (the song's list
  // holds them too), so that a note finds its key without walking the list.
  std::map<std::pair<const Stave*, Tick>, std::shared_ptr<KeySig>> m_keySigs;
  std::unique_ptr<BarLookup> m_bars;
  bool m_barsStale = true;
  Repairs m_repairs;
  EventTally m_tally;
  // How many tracks (staves) of the import carry each name, in lower case:
  // a file of thousands of chunks that all name their track alike would
  // otherwise compare every new name with every track.
  std::unordered_map<std::string, std::size_t> m_trackNames;
  std::unordered_map<std::string, std::size_t> m_staveNames;
  // The numbers given to names that clash.
  bl::TrackListUtils::NameNumberer m_nameNumbers;
  // The staves that took the first stave's key signatures.
  std::unordered_set<const Stave*> m_keyedStaves;
  // The song's staves before the import's.
  std::size_t m_stavesBefore = 0;
  // Each track of the import with the stave its notes go on.
  std::vector<std::pair<std::shared_ptr<Track>, const Stave*>> m_trackStaves;
};

}  // namespace qv
