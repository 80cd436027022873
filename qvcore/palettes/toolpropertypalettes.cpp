/*
 * Ties the note, rest and time signature buttons to the current tool properties and prepares the
 * object the note tool places. A click only makes its palette current and sets a property. The
 * change comes back as a notification, followed while the palette is current, and that handler
 * sets the button states and builds a new object. Buttons therefore also follow changes made
 * elsewhere. The tables at the top link command ids to pictures and property values, and several
 * methods depend on their order.
 */
#include "qvcore/palettes/toolpropertypalettes.h"

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>

#include "qvcleancore/context/current_tool_properties.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/note_types.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/values/accidental_names.h"
#include "qvcore/panes/iconbutton.h"

namespace qv {

namespace tool_property_palettes {

// Note types 0 to 7 belong to the note-value buttons; 8 means none, and the table rows of the
// other groups carry it as a filler.
constexpr int kNoteTypeInvalid = 8;
constexpr int kCrotchet = 4;
constexpr int kDotButton = 2103;
constexpr int kHeadTypeButton = 2117;
constexpr int kOrientationButton = 2112;
constexpr int kHeadNormal = 1;
constexpr int kHeadDrum = 2;
// For accidentals and accents alike 1, not 0, means none, which is why the note table is full of
// ones.
constexpr int kNoAccidental = 1;
constexpr int kNoAccent = 1;
enum Group { kNoteValue = 0, kAccidental = 1, kAccent = 2, kDot = 3, kOrientation = 4, kHeadType = 5 };

// The value in [0, count) whose name the text is; the fallback otherwise.
template <typename Enum, typename Namer>
int ValueOfName(const std::string& name, int count, int fallback, Namer namer) {
  // Asking the naming function for each value's text keeps this the exact inverse of it. The first
  // match wins.
  for (int value = 0; value < count; ++value) {
    if (namer(static_cast<Enum>(value)) == name) {
      return value;
    }
  }
  return fallback;
}

int AccentFromPropertyName(const std::string& name) {
  // The fallback 0 is carried by no accent button, so an unknown name latches nothing.
  return ValueOfName<Accent>(name, 7, 0, [](Accent a) { return AccentName(a); });
}

// A button's place in the grid, its pictures and what a click on it means. The row is fractional
// so that a button can sit between two rows: the first accent, at 3.5, leaves a gap of half a row
// under the accidentals. A third picture of 0 means the button has only two states.
struct NoteRow {
  int commandId;
  int column;
  double row;
  int up;
  int down;
  int third;
  NotePalette::Choice choice;
};

const std::vector<NoteRow>& NoteRows() {
  // The inner braces hold the command id, note type, accent, accidental, second accidental and
  // group. Fields outside the row's own group hold the values for none: 8, 1, 1 and 1. Button
  // 2100, for example, stands for accidental 3 and, on a second click, 6.
  static const std::vector<NoteRow> rows{
      {2104, 0, 0, 2106, 2107, 0, {2104, 7, 1, 1, 1, kNoteValue}},
      {2105, 0, 1, 2110, 2111, 0, {2105, 6, 1, 1, 1, kNoteValue}},
      {2106, 0, 2, 2112, 2113, 0, {2106, 5, 1, 1, 1, kNoteValue}},
      {2107, 0, 3, 2116, 2117, 0, {2107, 4, 1, 1, 1, kNoteValue}},
      {2108, 0, 4, 2120, 2121, 0, {2108, 3, 1, 1, 1, kNoteValue}},
      {2109, 0, 5, 3000, 3001, 0, {2109, 2, 1, 1, 1, kNoteValue}},
      {2110, 0, 6, 2114, 2115, 0, {2110, 1, 1, 1, 1, kNoteValue}},
      {2111, 0, 7, 2118, 2119, 0, {2111, 0, 1, 1, 1, kNoteValue}},
      {2103, 0, 8, 2123, 2124, 2122, {2103, 8, 1, 1, 1, kDot}},
      {2117, 0, 9, 2029, 2030, 0, {2117, 8, 1, 1, 1, kHeadType}},
      {2100, 1, 0, 2241, 2242, 2020, {2100, 8, 1, 3, 6, kAccidental}},
      {2101, 1, 1, 2053, 2054, 2019, {2101, 8, 1, 2, 5, kAccidental}},
      {2102, 1, 2, 2103, 2104, 0, {2102, 8, 1, 4, 1, kAccidental}},
      {2113, 1, 3.5, 2000, 2001, 0, {2113, 8, 2, 1, 1, kAccent}},
      {2114, 1, 4.5, 2002, 2003, 0, {2114, 8, 3, 1, 1, kAccent}},
      {2115, 1, 5.5, 2004, 2005, 0, {2115, 8, 4, 1, 1, kAccent}},
      {2118, 1, 6.5, 2008, 2009, 0, {2118, 8, 5, 1, 1, kAccent}},
      {2116, 1, 7.5, 2006, 2007, 0, {2116, 8, 6, 1, 1, kAccent}},
      {2112, 1, 9, 2127, 2128, 0, {2112, 8, 1, 1, 1, kOrientation}},
  };
  return rows;
}

std::vector<PaletteButtonRow> NoteButtons() {
  std::vector<PaletteButtonRow> buttons;
  for (const NoteRow& row : NoteRows()) {
    buttons.push_back(GridButton(row.commandId, row.column, row.row, row.up, row.down, row.third));
  }
  return buttons;
}

// Rest buttons: id, column, row, up icon, note type.
constexpr std::array<std::array<int, 5>, 7> kRests{{{2800, 0, 0, 2225, 6},
                                                   {2801, 0, 1, 2227, 5},
                                                   {2802, 0, 2, 2229, 4},
                                                   {2803, 1, 0, 2231, 3},
                                                   {2804, 1, 1, 2233, 2},
                                                   {2805, 1, 2, 2235, 1},
                                                   {2806, 1, 3, 2237, 0}}};

std::vector<PaletteButtonRow> RestButtons() {
  std::vector<PaletteButtonRow> buttons;
  for (const auto& rest : kRests) {
    // The pressed picture directly follows the raised one: 2225 is paired with 2226.
    buttons.push_back(GridButton(rest[0], rest[1], rest[2], rest[3], rest[3] + 1));
  }
  // The dot button is kept out of kRests because it has no note type and has three pictures, for
  // no dot, one and two.
  buttons.push_back(GridButton(RestPalette::kDotButton, 0, 3, 2123, 2124, 2122));
  return buttons;
}

// By note type 0 to 6: no dot, one dot, two dots.
constexpr std::array<std::array<int, 3>, 7> kRestSymbols{{{120, 125, 225},
                                                         {119, 124, 224},
                                                         {118, 123, 223},
                                                         {117, 122, 222},
                                                         {116, 121, 221},
                                                         {114, 126, 226},
                                                         {115, 113, 220}}};
constexpr int kCrotchetRest = 116;

// In table order: numerator, denominator, drawn as a symbol.
constexpr std::array<TimeSigValue, 12> kTimeSigs{{{2, 2, false},
                                                  {2, 4, false},
                                                  {2, 8, false},
                                                  {3, 2, false},
                                                  {3, 4, false},
                                                  {3, 8, false},
                                                  {4, 2, false},
                                                  {4, 4, false},
                                                  {4, 8, false},
                                                  {0, 0, false},
                                                  {4, 4, true},
                                                  {2, 2, true}}};

std::vector<PaletteButtonRow> TimeSigButtons() {
  constexpr std::array<int, 12> kUp{2271, 2273, 2275, 2277, 2279, 2281, 2283, 2285, 2287, 2296, 2297, 2298};
  constexpr std::array<int, 12> kDown{2272, 2274, 2276, 2278, 2280, 2282, 2284, 2286, 2288, 2299, 2300, 2301};
  constexpr std::array<int, 12> kToolTips{0, 0, 0, 0, 0, 0, 0, 0, 0, 25084, 25085, 25086};
  std::vector<PaletteButtonRow> buttons;
  for (int i = 0; i < 12; ++i) {
    const auto n = static_cast<std::size_t>(i);
    // Button i must stand for entry i of kTimeSigs, as clicks and notifications both go by
    // position. With three columns, i = 10 becomes id 2310 in column 1 of row 3, the 4/4 drawn as
    // a symbol.
    buttons.push_back(GridButton(2300 + i, i % 3, i / 3, kUp[n], kDown[n], 0, kToolTips[n]));
  }
  return buttons;
}

}  // namespace tool_property_palettes

int NoteTypeFromPropertyName(const std::string& name) {
  // An unknown name ends as the invalid type, which no note-value button carries.
  return tool_property_palettes::ValueOfName<NoteType>(name, 9, tool_property_palettes::kNoteTypeInvalid,
                                                       [](NoteType t) { return NoteTypeName(t); });
}

int DotFromPropertyName(const std::string& name) {
  // An unknown name counts as no dots.
  return tool_property_palettes::ValueOfName<int>(name, 3, 0, [](int d) { return DotsName(d); });
}

// ---- NotePalette

NotePalette::NotePalette()
    : NoteValuePalette("Notes", tool_property_palettes::NoteButtons(), 2, 10, tool_property_palettes::kDotButton) {
  // The base class receives only the drawing part of the rows; what each button means is kept
  // here, in the same order.
  for (const auto& row : tool_property_palettes::NoteRows()) {
    m_choices.push_back(row.choice);
  }
}

void NotePalette::OnButton(int commandId) {
  using namespace tool_property_palettes;
  // The palette becomes current first so that its followers are in place when the property below
  // announces its change.
  MakeCurrentPalette();
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  CurrentToolProperties& properties = context->GetCurrentToolProperties();
  if (commandId == kHeadTypeButton) {
    // A drum head turns normal, and every other head type turns into a drum head.
    properties.SetHeadType(properties.headType == kHeadDrum ? kHeadNormal : kHeadDrum);
    return;
  }
  if (commandId == kDotButton) {
    const int dot = properties.dot;
    // Clicks step through 0, 1, 2 and back to 0; a value outside that range also goes to 0.
    properties.SetDot(dot == 0 ? 1 : dot == 1 ? 2 : 0);
    return;
  }
  const auto found = std::find_if(m_choices.begin(), m_choices.end(),
                                  [commandId](const Choice& choice) { return choice.commandId == commandId; });
  if (found == m_choices.end()) {
    return;
  }
  switch (found->group) {
    case kNoteValue:
      properties.SetNoteType(found->noteType);
      // A new note value starts undotted: type 4 with two dots, followed by a click on type 5,
      // gives type 5 with none.
      properties.SetDot(0);
      break;
    case kAccidental: {
      // Button 2100 steps from none (1) to 3, then 6, then back to 1. Button 2102 has no second
      // accidental, so its field is 1 and it switches between 4 and 1. The test against
      // kNoAccidental is needed for that button: with none set, current equals its second
      // accidental, and without the test each click would set none again and 4 could not be
      // reached.
      const int current = properties.accidental;
      if (current == found->accidental) {
        properties.SetSharpOrFlat(found->secondAccidental);
      } else if (found->secondAccidental != kNoAccidental && current == found->secondAccidental) {
        properties.SetSharpOrFlat(kNoAccidental);
      } else {
        properties.SetSharpOrFlat(found->accidental);
      }
      break;
    }
    case kAccent:
      // Clicking the accent already set removes it: from 2, button 2115 sets 4 and a second click
      // sets 1.
      properties.SetAccent(properties.accent == found->accent ? kNoAccent : found->accent);
      break;
    case kOrientation:
      // Orientation 1 becomes 0, and any other value becomes 1.
      properties.SetOrientation(properties.orientation == 1 ? 0 : 1);
      break;
    default:
      break;
  }
}

void NoteValuePalette::OnSetCurrentPalette(const std::string& paletteName) {
  PaletteComponent::OnSetCurrentPalette(paletteName);
  // This also runs when another palette becomes current, and then it must neither take the note
  // tool nor prepare an object.
  if (paletteName != GetName()) {
    return;
  }
  MakeNoteToolCurrent();
  FollowWhileCurrent(PropertyId::CurrentToolPropertiesNoteType, [this](const std::string& name) { OnNoteType(name); });
  FollowWhileCurrent(PropertyId::CurrentToolPropertiesDot, [this](const std::string& name) {
    if (IconButton* button = GetButton(m_dotButton)) {
      // The number of dots is used directly as the button state, so two dots show the third
      // picture.
      button->SetState(DotFromPropertyName(name));
    }
    Build();
  });
  // Lets the note palette add the properties that only notes have.
  FollowMore();
  // Building must come after the followers are set up: BuildNote may only set a valid note type
  // and leave the real work to the notification that follows. It also gives the tool an object at
  // once, without waiting for a change.
  Build();
}

void NotePalette::FollowMore() {
  using namespace tool_property_palettes;
  FollowWhileCurrent(PropertyId::CurrentToolPropertiesOrientation, [this](const std::string& name) {
    if (IconButton* button = GetButton(kOrientationButton)) {
      // Names other than "Up" show the second picture.
      button->SetState(name == "Up" ? 0 : 1);
    }
    BuildNote();
  });
  FollowWhileCurrent(PropertyId::CurrentToolPropertiesAccent, [this](const std::string& name) { OnAccent(name); });
  FollowWhileCurrent(PropertyId::CurrentToolPropertiesSharpOrFlat,
                     [this](const std::string& name) { OnAccidental(name); });
  FollowWhileCurrent(PropertyId::CurrentToolPropertiesHeadType, [this](const std::string& name) {
    if (IconButton* button = GetButton(kHeadTypeButton)) {
      button->SetState(name == "Normal" ? 0 : 1);
    }
    BuildNote();
  });
}

// Makes the buttons of a group exclusive: the one with the command id takes the state and the
// others are released. An id of 0 matches no button and so releases the whole group.
void NotePalette::SetGroup(int group, int commandId, int state) {
  for (const Choice& choice : m_choices) {
    if (choice.group == group) {
      if (IconButton* button = GetButton(choice.commandId)) {
        button->SetState(choice.commandId == commandId ? state : 0);
      }
    }
  }
}

// Matches inside one group only, because rows of other groups hold filler values that could match
// as well. When nothing matches, the buttons and the prepared note stay as they were, and the
// false answer lets OnAccidental try the second accidentals.
bool NotePalette::LatchFirst(int group, int state, const std::function<bool(const Choice&)>& matches) {
  for (const Choice& choice : m_choices) {
    if (choice.group == group && matches(choice)) {
      SetGroup(group, choice.commandId, state);
      BuildNote();
      return true;
    }
  }
  return false;
}

void NotePalette::OnNoteType(const std::string& name) {
  using namespace tool_property_palettes;
  const int noteType = NoteTypeFromPropertyName(name);
  // Only the note-value buttons show a note type: "Invalid" latches none.
  LatchFirst(kNoteValue, 1, [noteType](const Choice& choice) { return choice.noteType == noteType; });
}

void NotePalette::OnAccent(const std::string& name) {
  using namespace tool_property_palettes;
  // None needs its own branch: no accent row stands for it, so LatchFirst would find nothing and
  // leave the earlier button pressed.
  if (name == "None") {
    SetGroup(kAccent, 0, 0);
    BuildNote();
    return;
  }
  const int accent = AccentFromPropertyName(name);
  LatchFirst(kAccent, 1, [accent](const Choice& choice) { return choice.accent == accent; });
}

void NotePalette::OnAccidental(const std::string& name) {
  using namespace tool_property_palettes;
  const int accidental = static_cast<int>(AccidentalFromName(name));
  // None must be caught before the searches. Button 2102 holds 1 as its second accidental, so the
  // second search would match it and set it to state 2.
  if (accidental == kNoAccidental) {
    SetGroup(kAccidental, 0, 0);
    BuildNote();
    return;
  }
  // The double sharp and double flat are the third pictures.
  if (!LatchFirst(kAccidental, 1, [accidental](const Choice& choice) { return choice.accidental == accidental; })) {
    LatchFirst(kAccidental, 2, [accidental](const Choice& choice) { return choice.secondAccidental == accidental; });
  }
}

void NotePalette::BuildNote() {
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  CurrentToolProperties& properties = context->GetCurrentToolProperties();
  // Returning after the type is set avoids building twice, since OnNoteType latches the button for
  // type 4 and comes back here with a valid type.
  if (properties.noteType == tool_property_palettes::kNoteTypeInvalid) {
    // The notification of the new value builds the note.
    properties.SetNoteType(tool_property_palettes::kCrotchet);
    return;
  }
  // Each change makes a new note from all the properties together instead of altering the one
  // prepared before.
  PrepareForTool(Note::Create(context, context->GetSong(), context->GetNotifier(), context->GetUndoManager(),
                              properties.GetDuration(), static_cast<Orientation>(properties.orientation), false,
                              static_cast<HeadType>(properties.headType), static_cast<Accent>(properties.accent),
                              static_cast<Accidental>(properties.accidental), 0));
}

// ---- RestPalette

RestPalette::RestPalette() : NoteValuePalette("Rests", tool_property_palettes::RestButtons(), 2, 4, kDotButton) {}

// Picks the symbol by note type and number of dots: type 6 with two dots gives 225.
int RestPalette::RestSymbol(int noteType, int dot) {
  using namespace tool_property_palettes;
  // Note type 7, which the note palette can leave behind, has no rest in the table, nor has the
  // invalid type 8. Both get 116, the same symbol as type 4 without dots.
  if (noteType < 0 || noteType >= static_cast<int>(kRestSymbols.size()) || dot < 0 || dot > 2) {
    return kCrotchetRest;
  }
  return kRestSymbols[static_cast<std::size_t>(noteType)][static_cast<std::size_t>(dot)];
}

void RestPalette::OnButton(int commandId) {
  MakeCurrentPalette();
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  CurrentToolProperties& properties = context->GetCurrentToolProperties();
  if (commandId == kDotButton) {
    const int dot = properties.dot;
    // A dot count outside 0 to 2 is left alone here, where the note palette would reset it to 0.
    if (dot >= 0 && dot <= 2) {
      properties.SetDot((dot + 1) % 3);
    }
    return;
  }
  for (const auto& rest : tool_property_palettes::kRests) {
    if (rest[0] == commandId) {
      // The fifth entry of a rest row is its note type; button 2802 sets type 4. As with notes, a
      // new value drops the dots.
      properties.SetNoteType(rest[4]);
      properties.SetDot(0);
      return;
    }
  }
}

void RestPalette::OnNoteType(const std::string& name) {
  for (const auto& rest : tool_property_palettes::kRests) {
    // The rows are searched by the name of their note type. A name without a rest button matches
    // no row and leaves the buttons and the prepared rest unchanged.
    if (NoteTypeName(static_cast<NoteType>(rest[4])) != name) {
      continue;
    }
    // All seven buttons are set, so the one that was pressed before is released. For type 4 only
    // button 2802 ends up pressed.
    for (const auto& other : tool_property_palettes::kRests) {
      if (IconButton* button = GetButton(other[0])) {
        button->SetState(other[0] == rest[0] ? 1 : 0);
      }
    }
    BuildRest();
    return;
  }
}

void RestPalette::BuildRest() {
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  const CurrentToolProperties& properties = context->GetCurrentToolProperties();
  // A rest is placed as an Ornament with the rest's symbol number, so of the tool properties only
  // note type and dots matter here.
  PrepareForTool(std::make_shared<Ornament>(context, context->GetSong(), context->GetNotifier(),
                                            context->GetUndoManager(), RestSymbol(properties.noteType, properties.dot),
                                            ObjectType::Ornament));
}

// ---- TimeSigPalette

TimeSigPalette::TimeSigPalette()
    : ButtonGridPalette("Time Signatures", tool_property_palettes::TimeSigButtons(), 3, 4) {}

void TimeSigPalette::OnButton(int commandId) {
  MakeCurrentPalette();
  const int index = IndexOf(commandId);
  if (IQVCoreContext* context = GetContext(); context != nullptr && index >= 0) {
    // The position of the button in the grid is also its position in kTimeSigs: button 2307 is
    // index 7, a plain 4/4. A negative index means the id is not one of this grid's buttons.
    context->GetCurrentToolProperties().SetTimeSig(tool_property_palettes::kTimeSigs[static_cast<std::size_t>(index)]);
  }
}

void TimeSigPalette::OnSetCurrentPalette(const std::string& paletteName) {
  PaletteComponent::OnSetCurrentPalette(paletteName);
  if (paletteName != GetName()) {
    return;
  }
  MakeNoteToolCurrent();
  FollowWhileCurrent(PropertyId::CurrentToolPropertiesTimeSig, [this](const std::string& text) { OnTimeSig(text); });
  // Prepares the present time signature at once, so the tool has an object before any button is
  // clicked.
  BuildTimeSig();
}

void TimeSigPalette::OnTimeSig(const std::string& text) {
  TimeSigValue value;
  try {
    // Both std::invalid_argument and std::out_of_range derive from std::logic_error, so either one
    // ends in the handler below.
    value = ParseTimeSigText(text);
  } catch (const std::logic_error&) {
    // A text that names no time signature matches no button.
    return;
  }
  const auto& table = tool_property_palettes::kTimeSigs;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Entries 7 and 10 are both 4/4 and differ only in being drawn as a symbol. A signature that
    // is not in the table, such as 6/8, leaves the pressed button and the prepared object as they
    // were.
    if (table[i] == value) {
      // The earlier button has to be released before the new one is pressed, as the grid may hold
      // only one pressed signature.
      ResetButtons();
      if (IconButton* button = GetButton(GetButtonRows()[i].commandId)) {
        button->SetState(1);
      }
      BuildTimeSig();
      return;
    }
  }
}

void TimeSigPalette::BuildTimeSig() {
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return;
  }
  const TimeSigValue& value = context->GetCurrentToolProperties().timeSig;
  PrepareForTool(std::make_shared<TimeSig>(context, context->GetSong(), context->GetNotifier(),
                                           context->GetUndoManager(), 0, value.numerator, value.denominator,
                                           value.isAlternateDisplay));
}

}  // namespace qv
