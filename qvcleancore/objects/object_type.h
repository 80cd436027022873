#pragma once

// The kind of every persistent object, and which of the song's containers
// holds an object.

#include <cstdint>

namespace qv {

// Persisted as "objectType". Rest and OrnamentExceptRest are carried by no
// object: they only choose what a count counts.
enum class ObjectType : std::int32_t {
  Invalid = 0,
  Stave = 0,  // staves report the invalid type
  KeySig = 1,
  TimeSig = 2,
  EndNote = 3,
  Tempo = 5,
  Event = 6,
  Tie = 7,
  Slur = 8,
  Beam = 9,
  Static = 10,
  Text = 11,
  Lyric = 12,
  Track = 13,
  Ornament = 14,
  Note = 15,
  PlayMarker = 16,
  GuitarTab = 17,
  ChannelPressure = 18,
  PitchWheel = 19,
  AfterTouch = 20,
  SysEx = 21,
  Triplet = 22,
  Jump = 30,
  EndMark = 31,
  RepStart = 32,
  RepEnd = 33,
  DoubleLine = 34,
  Region = 40,
  PedalRegion = 41,
  Crescendo = 42,
  Decrescendo = 43,
  LowOctave = 44,
  HighOctave = 45,
  RepeatRegion = 46,
  RepeatContinue = 47,
  PedalUpRegion = 48,
  Pad = 50,
  DebugNote = 51,
  CustomSpace = 60,
  Symbol = 70,
  Clef = 71,
  MultiBarRestRegion = 72,
  ConnectObject = 73,
  Rest = 74,
  OrnamentExceptRest = 75,
  Song = 76,
};

// Which of the song's containers holds an object.
enum class ListType : std::int32_t {
  None = 0,         // connector records and pending writer events
  NoteList = 1,     // notes, rests, lyrics, ornaments, symbols, tabs, MIDI events, regions
  ExtrasList = 2,   // beams, ties, slurs, triplets
  KeySigList = 3,   // key signatures and clefs
  GlobalsList = 4,  // tempo, time signatures, pads, custom spaces, jumps
  TextList = 5,
  Stave = 6,
  Track = 7,
  PlayMarker = 8,
  Song = 9,
};

}  // namespace qv
