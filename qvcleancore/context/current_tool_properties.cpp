/*
 * Keeps the values chosen for the music tools and announces each change as text. The setters
 * ignore an equal value, store a new one and then publish it; the Next methods pick the following
 * value of a cycle and go through those setters. The object also listens to its own note type and
 * dot notices, to refit the ruler's division to the note, and to the tool notice, to remember the
 * last variant used of each tool family.
 */
#include "qvcleancore/context/current_tool_properties.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fmt/format.h>
#include <string>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note_types.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/notelength.h"
#include "qvcleancore/values/accidental_names.h"
#include "qvcleancore/values/conversions.h"

namespace qv {
namespace {

// The value after `current` in the cycle, wrapping round; the first value
// when `current` is not in it.
template <typename Container>
int NextInCycle(const Container& cycle, int current) {
  // Compares as int because some cycles hold enumerators and others plain numbers.
  const auto it = std::find_if(cycle.begin(), cycle.end(),
                               [current](const auto& value) { return static_cast<int>(value) == current; });
  // The last value and an unknown one both lead to the first: in the dot cycle 2 gives 0, and so
  // would 7. The cycle must not be empty, since its first element is read unchecked.
  if (it == cycle.end() || std::next(it) == cycle.end()) {
    return static_cast<int>(*cycle.begin());
  }
  return static_cast<int>(*std::next(it));
}

// Holds no 0, so an accent of 0 steps to 1 and stepping on never leads back to 0.
constexpr std::array<int, 6> kAccentCycle = {1, 2, 3, 4, 5, 6};
constexpr std::array<int, 3> kDotCycle = {0, 1, 2};
// Breve down to hemidemisemiquaver; Invalid is never chosen.
constexpr std::array<int, 8> kNoteTypeCycle = {7, 6, 5, 4, 3, 2, 1, 0};

}  // namespace

// A plain 6/8 gives "6/8;0"; ParseTimeSigText reads this form back.
std::string TimeSigValueText(const TimeSigValue& timeSig) {
  return fmt::format("{}/{};{}", timeSig.numerator, timeSig.denominator, timeSig.isAlternateDisplay ? 1 : 0);
}

// Reads "3/4;1" as 3, 4 and alternate display; without the semicolon part the flag keeps its
// default. A part that doesn't start with a number makes std::stoi throw, so callers must expect
// std::invalid_argument, or std::out_of_range for a number too large for int.
TimeSigValue ParseTimeSigText(const std::string& text) {
  TimeSigValue value;
  const std::size_t slash = text.find('/');
  value.numerator = std::stoi(text.substr(0, slash));
  // Without a slash the denominator text is empty, so "4" alone throws instead of passing as a
  // time signature.
  const std::size_t denominatorStart = slash == std::string::npos ? text.size() : slash + 1;
  const std::size_t semicolon = text.find(';', denominatorStart);
  value.denominator = std::stoi(text.substr(denominatorStart, semicolon == std::string::npos
                                                                  ? std::string::npos
                                                                  : semicolon - denominatorStart));
  if (semicolon != std::string::npos) {
    // Takes "true" as well as the "1" written by TimeSigValueText; any other text, "True"
    // included, means false.
    const std::string flag = text.substr(semicolon + 1);
    value.isAlternateDisplay = flag == "true" || flag == "1";
  }
  return value;
}

std::string DotsName(int dots) {
  switch (dots) {
    case 0:
      return "None";
    case 1:
      return "Single";
    case 2:
      return "Double";
    default:
      return {};
  }
}

// Without a notifier nothing is subscribed: the setters still store, but the division and the tool
// variants no longer follow. The callbacks capture this object's address, so it must stay in place
// while they are connected.
CurrentToolProperties::CurrentToolProperties(IDivisionContext& divisionContext, INotifier* notifier)
    : m_divisionContext(divisionContext), m_notifier(notifier) {
  if (m_notifier == nullptr) {
    return;
  }
  const auto updateDivision = [this](const std::string& text) { UpdateDivisionFromNote(text); };
  m_connections.emplace_back(
      m_notifier->SubscribeProperty(PropertyId::CurrentToolPropertiesDot, true, updateDivision));
  m_connections.emplace_back(
      m_notifier->SubscribeProperty(PropertyId::CurrentToolPropertiesNoteType, true, updateDivision));
  m_connections.emplace_back(m_notifier->SubscribeProperty(
      PropertyId::ContextMusicTool, true, [this](const std::string& name) { RecordToolVariant(name); }));
}

CurrentToolProperties::~CurrentToolProperties() = default;

namespace {

void Publish(INotifier* notifier, PropertyId id, const std::string& text) {
  if (notifier != nullptr) {
    notifier->Notify(id, text);
  }
}

}  // namespace

void CurrentToolProperties::SetNoteType(int value) {
  if (value == noteType) {
    return;
  }
  // Stored before publishing, because UpdateDivisionFromNote reads this member and not the
  // published text; the other order would let it work with the old type.
  noteType = value;
  Publish(m_notifier, PropertyId::CurrentToolPropertiesNoteType, NoteTypeName(static_cast<NoteType>(value)));
}

void CurrentToolProperties::SetDot(int value) {
  if (value == dot) {
    return;
  }
  // Stored first for the same reason as the note type: the division is worked out from the member.
  dot = value;
  Publish(m_notifier, PropertyId::CurrentToolPropertiesDot, DotsName(value));
}

void CurrentToolProperties::SetOrientation(int value) {
  if (value == orientation) {
    return;
  }
  orientation = value;
  Publish(m_notifier, PropertyId::CurrentToolPropertiesOrientation,
          OrientationName(static_cast<Orientation>(value)));
}

void CurrentToolProperties::SetAccent(int value) {
  if (value == accent) {
    return;
  }
  accent = value;
  Publish(m_notifier, PropertyId::CurrentToolPropertiesAccent, AccentName(static_cast<Accent>(value)));
}

void CurrentToolProperties::SetSharpOrFlat(int value) {
  if (value == accidental) {
    return;
  }
  accidental = value;
  Publish(m_notifier, PropertyId::CurrentToolPropertiesSharpOrFlat, AccidentalName(static_cast<Accidental>(value)));
}

void CurrentToolProperties::SetHeadType(int value) {
  if (value == headType) {
    return;
  }
  headType = value;
  Publish(m_notifier, PropertyId::CurrentToolPropertiesHeadType, HeadTypeName(static_cast<HeadType>(value)));
}

void CurrentToolProperties::SetTimeSig(const TimeSigValue& value) {
  if (value == timeSig) {
    return;
  }
  timeSig = value;
  Publish(m_notifier, PropertyId::CurrentToolPropertiesTimeSig, TimeSigValueText(value));
}

void CurrentToolProperties::NextAccent() { SetAccent(NextInCycle(kAccentCycle, accent)); }

void CurrentToolProperties::NextDot() { SetDot(NextInCycle(kDotCycle, dot)); }

void CurrentToolProperties::NextHeadType() { SetHeadType(NextInCycle(AllNoteHeadTypes(), headType)); }

void CurrentToolProperties::NextNoteType() { SetNoteType(NextInCycle(kNoteTypeCycle, noteType)); }

void CurrentToolProperties::NextSharpOrFlat() { SetSharpOrFlat(NextInCycle(AccidentalChoices(), accidental)); }

// Ties share the default branch with every tool outside the other three families, so an unrelated
// tool also gets the tie variant.
MusicToolType CurrentToolProperties::GetValueForType(MusicToolType family) const {
  switch (family) {
    case MusicToolType::Slur:
      return slurTool;
    case MusicToolType::Tuplet:
      return tupletTool;
    case MusicToolType::Beam:
      return beamTool;
    default:
      return tieTool;
  }
}

int CurrentToolProperties::GetDuration() const {
  const std::int64_t crotchetLength = NoteLength::GetLengthOfType(static_cast<int>(NoteType::Crotchet));
  // Multiplies before dividing, in 64 bits, so that short notes don't lose their fraction early
  // and the product can't overflow an int. With a crotchet of 480 ticks, a type half as long gives
  // 240.
  std::int64_t ticks =
      std::int64_t{NoteLength::GetLengthOfType(noteType)} * m_divisionContext.GetCrotchetDuration() / crotchetLength;
  // One dot adds a half and two dots add three quarters: 240 ticks become 360 or 420. Any other
  // dot value leaves the plain length.
  if (dot == 1) {
    ticks = ticks * 3 / 2;
  } else if (dot == 2) {
    ticks = ticks * 7 / 4;
  }
  return static_cast<int>(static_cast<std::uint32_t>(ticks));
}

// Serves both the dot and the note type notice, so it ignores the text and reads both members.
// Does nothing unless divisions are set to match the note.
void CurrentToolProperties::UpdateDivisionFromNote(const std::string& /*text*/) {
  if (!m_divisionContext.GetDivisionsMatchNote()) {
    return;
  }
  // Built anew on each call, so the crotchet duration, triplet mode and division factor are the
  // current ones.
  const RulerDivision division(m_divisionContext.GetCrotchetDuration(), m_divisionContext.GetUseTriplets(),
                               m_divisionContext.GetDivisionFactor());
  m_divisionContext.SetTicksPerDivision(division.GetTicksOfType(noteType, dot));
}

// Finds the family by a word within the tool's name and stores the tool there, leaving the other
// families' variants alone. The first match wins, in the order tested; a name with none of the
// four words changes nothing and is never converted.
void CurrentToolProperties::RecordToolVariant(const std::string& name) {
  MusicToolType* family = nullptr;
  if (name.find("Slur") != std::string::npos) {
    family = &slurTool;
  } else if (name.find("Tuplet") != std::string::npos) {
    family = &tupletTool;
  } else if (name.find("Tie") != std::string::npos) {
    family = &tieTool;
  } else if (name.find("Beam") != std::string::npos) {
    family = &beamTool;
  }
  if (family != nullptr) {
    *family = MusicToolTypeFromName(name);
  }
}

}  // namespace qv
