#pragma once

// Reads a standard MIDI file (format 0 or 1; any other format number is read
// as format 1) into a new song. Format 0 files get sixteen tracks, one per
// MIDI channel, tidied after reading; every chunk of a format 1 file gets a
// track of its own. Each track gets a stave (or, with
// "MidiFile.CreateStavePerTrack" off, each chunk shares one); empty tracks
// and staves are removed at the end.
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
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "file/io/file_io.h"
#include "file/midisongbuilder.h"
#include "qvcleancore/fonts/shared_font.h"

namespace qv {

class INoteBuilder;
class KeySigDetails;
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
  };

  // Reads the file, or the bytes when given in place of it.
  LoadResult Load(MidiFile& file, const std::filesystem::path& path, Tick tickOffset, const Filter* filter,
                  std::optional<std::span<const std::uint8_t>> bytes = std::nullopt);
  LoadResult Failed(MidiFile* file);
  MidiFileSettings ReadSettings();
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
  void ReadKeySignature(TrackRead& read, const std::uint8_t* data, std::uint32_t length, Tick tick);
  void AddTextObject(TrackRead& read, const std::uint8_t* data, std::uint32_t length, Tick tick, std::int32_t pitch);
  bool ReadMidiEvent(TrackRead& read, std::uint8_t status, const std::uint8_t* data, std::uint32_t length);
  void ReadNoteEvent(TrackRead& read, std::uint8_t status, std::uint8_t key, std::uint8_t value, Tick tick,
                     int trackIndex);
  // The accidental of a note-on, note-off or after-touch: the bar's memory
  // first, else the spelling; a note-on then updates the memory.
  std::int32_t AccidentalFor(std::uint8_t status, int key, std::int32_t spelled, std::int32_t bar,
                             const KeySigDetails& details);

  TrackStaveSet CreateTracksAndStaves(const MidiFileSettings& settings, std::uint32_t fileTrack, std::int32_t count);
  void FixupEverythingType0(const MidiFileSettings& settings, TrackStaveSet& set, std::int32_t fileTrack);
  void ChangeStavesToBassIfAveBelowMiddleC();
  void NameTracksFromText(const std::uint8_t* text, std::uint16_t length, std::uint32_t fileTrack,
                          const std::vector<std::shared_ptr<Track>>& tracks);
  void NameTracksAndStavesByIndex(const std::string& name, const std::vector<std::shared_ptr<Track>>& tracks,
                                  const std::vector<std::shared_ptr<Stave>>& staves);
  void AddKeySigToEveryStave(Tick tick, std::int8_t sharps, std::uint8_t minor);
  // Copies the first stave's key signatures onto the other staves.
  void CopyFirstStaveKeySigs();
  void DeleteEmptyTracks();
  void DeleteEmptyStaves();
  void AddCount(const char* kind, std::uint64_t amount = 1) { m_counts[kind] += amount; }

  IQVContext* m_context;
  std::string m_programTitle;
  std::unique_ptr<SharedFont> m_font;
  LoadCounts m_counts;
  std::array<PitchAccidental, 256> m_pitchAccidentals{};
  std::shared_ptr<ISong> m_song;
  std::array<bool, 16> m_patchSet{};
};

}  // namespace qv
