#pragma once

// The score shape that a standard MIDI file import gives the new song: the
// import settings, the tracks and staves made for one track chunk, and the
// channel marker of a track that no channel message has claimed yet.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class Clef;
class KeySig;
class Stave;
class Track;

// The channel of a track that no channel message has claimed yet.
inline constexpr std::int32_t UnassignedChannel = 255;

// The import settings, read once per load from the settings store.
struct MidiFileSettings {
  bool createStavePerTrack = true;                // "MidiFile.CreateStavePerTrack"
  bool changeClefIfBassInTrackName = true;        // "MidiFile.ChangeClefIfBassInTrackName" (read only)
  bool changeClefIfMoreLowNotesThanHigh = false;  // "MidiFile.ChangeClefIfMoreLowNotesThanHigh"
  bool deleteEmptyTracks = true;                  // "MidiFile.DeleteEmptyTracks"
  bool deleteEmptyStaves = true;                  // "MidiFile.DeleteEmptyStaves"
  std::int32_t defaultLyricPitch = 25;            // "MidiFile.DefaultLyricPitch"
  std::int32_t defaultMarkerPitch = 19;           // "MidiFile.DefaultMarkerPitch"
  std::int32_t defaultCuePointPitch = 13;         // "MidiFile.DefaultCuePointPitch"
};

// How the import shapes the staves, as the MIDI File Preferences dialog
// offers it and keeps it in one number under kFixStavesKey: bit 0 a stave
// per track; bass staves chosen by track name (bit 1), else by the notes'
// average pitch (bit 2), else left alone. Once stored, the number decides
// the settings' stave fields over their own keys (the dialog is where a user
// chooses them).
struct StaveShape {
  enum class Bass : std::int32_t { ByTrackName = 0, ByAveragePitch = 1, LeaveAlone = 2 };
  bool stavePerTrack = true;
  Bass bass = Bass::LeaveAlone;
};
inline constexpr const char* kFixStavesKey = "MidiFile.FixStaves";
inline constexpr std::int32_t kDefaultFixStaves = 1;
StaveShape StaveShapeOf(std::int32_t fixStaves);
// The stored number of a shape: 3, 5 or 1 for the three bass choices, one
// less without a stave per track.
std::int32_t FixStavesOf(const StaveShape& shape);

// The tracks and staves of one track chunk, all four lists of one length:
// an index stands for a MIDI channel in a format 0 file; a format 1 chunk
// has one entry. When the chunk shares one stave, every entry of staves,
// clefs and keySigs holds the same object. The objects belong to the song.
struct TrackStaveSet {
  std::vector<std::shared_ptr<KeySig>> keySigs;
  std::vector<std::shared_ptr<Clef>> clefs;
  std::vector<std::shared_ptr<Stave>> staves;
  std::vector<std::shared_ptr<Track>> tracks;
};

// The bytes 0x20 to 0x7F of the text, in order; every other byte (control
// characters, bytes of an 8-bit code page) is dropped. Empty for a null text.
std::string KeepPrintableCharacters(const std::uint8_t* text, std::size_t length);

}  // namespace qv
