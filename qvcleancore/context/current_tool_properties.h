#pragma once

// What the editor gives the next object it makes with a tool: note value and
// dot, stem orientation, accent, accidental, head type and time signature,
// and for each connector family (slur, tuplet, tie, beam) the variant (plain
// or inverted) used last. The context owns one; palettes, keyboard commands
// and tools change it through the setters and Next operations, and every
// change is published on the bus so that palettes and the status pane
// follow it. It also keeps the ruler's ticks per division in step with the
// note value while divisions follow the note.
//
// The value fields are public data; the published names are those of the
// value tables (note type, dot, orientation, accent, head type; a value
// outside its table is published as empty text, an accidental outside 2 to 6
// as "None").
//
// User-interface thread only: the handlers run inside the publications.

#include <boost/signals2/connection.hpp>
#include <string>
#include <vector>

#include "qvcleancore/context/music_tool_type.h"

namespace qv {

class IDivisionContext;
class INotifier;

// The time signature a new time-signature object takes.
struct TimeSigValue {
  int numerator = -1;
  int denominator = -1;
  bool isAlternateDisplay = false;

  friend bool operator==(const TimeSigValue&, const TimeSigValue&) = default;
};

// The published text of a time signature: "numerator/denominator;flag", the
// flag 1 or 0 ("3/4;0").
std::string TimeSigValueText(const TimeSigValue& timeSig);

// The reverse of TimeSigValueText: the number before the first "/", the
// number between it and the first ";" after it, and the flag, true only for
// the text "true" or "1" after the ";" (false without one). Text without a
// "/" reads the denominator from an empty text. The numbers are read as
// std::stoi reads them: std::invalid_argument when a part does not start
// with a number (after leading blanks), std::out_of_range beyond 32 bits.
TimeSigValue ParseTimeSigText(const std::string& text);

// "None", "Single", "Double" for 0 to 2; empty for any other value.
std::string DotsName(int dots);

class CurrentToolProperties {
 public:
  // Subscribes, with replay of the last published value, the division update
  // to "CurrentToolProperties.Dot" and "CurrentToolProperties.NoteType" and
  // the tool-variant record to "Context.MusicTool". With a null notifier
  // nothing is subscribed or published. Both must outlive the object.
  CurrentToolProperties(IDivisionContext& divisionContext, INotifier* notifier);
  CurrentToolProperties(const CurrentToolProperties&) = delete;
  CurrentToolProperties& operator=(const CurrentToolProperties&) = delete;
  ~CurrentToolProperties();

  // Each stores the value and publishes its property, only when it differs
  // from the value held (for the time signature: any of its three fields).
  void SetNoteType(int value);
  void SetDot(int value);
  void SetOrientation(int value);
  void SetAccent(int value);
  void SetSharpOrFlat(int value);
  void SetHeadType(int value);
  void SetTimeSig(const TimeSigValue& value);

  // Step to the value after the current one in the tool's cycle, wrapping to
  // the first; a value not in the cycle also gives the first. Accent: None to
  // Tenuto; dot: None, Single, Double; head type: Normal to Plus; note type:
  // Breve down to HemiDemiSemiQuaver (Invalid is never chosen); accidental:
  // None, Sharp, DoubleSharp, Flat, DoubleFlat, Natural.
  void NextAccent();
  void NextDot();
  void NextHeadType();
  void NextNoteType();
  void NextSharpOrFlat();

  // The variant kept for a family: slurTool for Slur, tupletTool for Tuplet,
  // beamTool for Beam, tieTool for any other value.
  MusicToolType GetValueForType(MusicToolType family) const;

  // Ticks of the note value with its dots: length(noteType) x crotchet
  // duration / length(Crotchet), then x 3 / 2 for one dot or x 7 / 4 for
  // two, truncating. 0 for Invalid (and any type outside 0 to 7). The result
  // is taken modulo 2^32 should a huge crotchet duration overflow it.
  int GetDuration() const;

  // Handler of the dot and note-type properties (the text is not read): while
  // divisions follow the note, the ruler's ticks per division become the
  // ticks of the plain note value.
  void UpdateDivisionFromNote(const std::string& text);
  // Handler of "Context.MusicTool": the first of "Slur", "Tuplet", "Tie",
  // "Beam" found in the name picks the family, which takes the type whose
  // name is the whole text (Invalid when none is). Other names change nothing.
  void RecordToolVariant(const std::string& name);

  int noteType = 8;     // Invalid
  int dot = 0;          // None
  int orientation = 1;  // Up
  int accent = 1;       // None
  int accidental = 1;   // None
  int headType = 1;     // Normal
  TimeSigValue timeSig;
  MusicToolType slurTool = MusicToolType::Slur;
  MusicToolType tupletTool = MusicToolType::Tuplet;
  MusicToolType tieTool = MusicToolType::Tie;
  MusicToolType beamTool = MusicToolType::Beam;

 private:
  IDivisionContext& m_divisionContext;
  INotifier* m_notifier;
  std::vector<boost::signals2::scoped_connection> m_connections;
};

}  // namespace qv
