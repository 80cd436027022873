/*
 * Describes four grids of buttons and makes the object for the button clicked. ObjectPalette turns
 * the clicked id into a table index and passes it to MakeObject, which uses it to read a parallel
 * table of types or symbols or to pick a case, so the button rows and these values must be kept in
 * the same order. Each object is built with the context's song, notifier and undo manager; without
 * a context there is none. The clef and key palettes also remember the type last made.
 */
#include "qvcore/palettes/objectpalettes.h"

#include <array>
#include <cstdint>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/settings/iconfig.h"

namespace qv {

namespace object_palettes {

constexpr int kDefaultInLineClefSize = 80;
constexpr std::array<int, 6> kClefTypes{0, 1, 2, 3, 5, 6};
// Left column seven flats down to one, right column one sharp to seven.
constexpr std::array<int, 14> kKeyTypes{7, 6, 5, 4, 3, 2, 1, 9, 10, 11, 12, 13, 14, 15};
// The music-font symbol of each dynamic mark, top to bottom.
constexpr std::array<int, 11> kDynamicSymbols{163, 162, 161, 164, 165, 166, 167, 168, 169, 170, 171};
// MIDI status bytes. The channel messages have zero in their low four bits, which hold the
// channel.
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kPitchWheel = 0xE0;
constexpr std::uint8_t kChannelPressure = 0xD0;
constexpr std::uint8_t kSystemExclusive = 0xF0;

// Neither the ids nor the clef types run without a gap: id 2405 is index 4 and gives
// kClefTypes[4], which is 5. Both icons are written out because the last two buttons' down
// pictures are not numbered one after their up pictures.
std::vector<PaletteButtonRow> ClefButtons() {
  return {GridButton(2400, 0, 0, 2267, 2268, 0, 25000), GridButton(2401, 0, 1, 2015, 2016, 0, 25001),
          GridButton(2402, 0, 2, 2012, 2013, 0, 25002), GridButton(2403, 0, 3, 2255, 2256, 0, 25003),
          GridButton(2405, 0, 4, 2318, 2320, 0, 25005), GridButton(2406, 0, 5, 2319, 2321, 0, 25006)};
}

// Fills the left column before the right: i = 9 gives id 2209, column 9 / 7 = 1, row 9 % 7 = 2 and
// tool tip 25044. kKeyTypes[9] makes it type 11.
std::vector<PaletteButtonRow> KeySigButtons() {
  constexpr std::array<std::array<int, 2>, 14> kIcons{{{2082, 2083}, {2064, 2065}, {2076, 2077}, {2060, 2061},
                                                       {2072, 2073}, {2084, 2085}, {2068, 2069}, {2086, 2087},
                                                       {2074, 2075}, {2062, 2063}, {2078, 2079}, {2066, 2067},
                                                       {2080, 2081}, {2070, 2071}}};
  std::vector<PaletteButtonRow> buttons;
  for (int i = 0; i < 14; ++i) {
    const auto& icons = kIcons[static_cast<std::size_t>(i)];
    buttons.push_back(GridButton(2200 + i, i / 7, i % 7, icons[0], icons[1], 0, 25035 + i));
  }
  return buttons;
}

// The rows stand in display order, not id order: 2902, 2901 and 2900 come first. The symbol goes
// by row, so id 2900 is index 2 and gives symbol 161.
std::vector<PaletteButtonRow> DynamicButtons() {
  constexpr std::array<std::array<int, 3>, 11> kRows{{{2902, 2039, 25051},
                                                      {2901, 2037, 25050},
                                                      {2900, 2035, 25049},
                                                      {2903, 2041, 25052},
                                                      {2904, 2043, 25053},
                                                      {2905, 2045, 25054},
                                                      {2906, 2047, 25055},
                                                      {2907, 2049, 25056},
                                                      {2908, 2051, 25057},
                                                      {2909, 2031, 25058},
                                                      {2910, 2033, 25059}}};
  std::vector<PaletteButtonRow> buttons;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    buttons.push_back(GridButton(kRows[i][0], 0, static_cast<double>(i), kRows[i][1], kRows[i][1] + 1, 0,
                                 kRows[i][2]));
  }
  return buttons;
}

std::vector<PaletteButtonRow> MidiEventButtons() {
  return {GridButton(3100, 0, 0, 2097, 2098, 0, 25075), GridButton(3101, 0, 1, 2099, 2100, 0, 25076),
          GridButton(3102, 0, 2, 2095, 2096, 0, 25077), GridButton(3103, 0, 3, 2101, 2102, 0, 25078),
          GridButton(3200, 0, 4, 2253, 2254, 0, 25079)};
}

}  // namespace object_palettes

ClefPalette::ClefPalette() : ObjectPalette("Clefs", object_palettes::ClefButtons(), 1, 6) {}

std::shared_ptr<IMusicObjectBase> ClefPalette::MakeObject(std::size_t index) {
  IQVCoreContext* context = GetContext();
  if (context == nullptr || index >= object_palettes::kClefTypes.size()) {
    return nullptr;
  }
  // Set only once the checks have passed, so a failed call leaves the type of the last clef made.
  m_clefType = object_palettes::kClefTypes[index];
  const auto config = context->GetConfig();
  // Coming back to the palette reuses the object already made, so a changed size takes effect only
  // with the next click.
  const int size = config != nullptr ? config->GetInt("Display.InLineClefSize", object_palettes::kDefaultInLineClefSize)
                                     : object_palettes::kDefaultInLineClefSize;
  return std::make_shared<Clef>(context, context->GetSong(), context->GetNotifier(), context->GetUndoManager(),
                                nullptr, 0, static_cast<ClefType>(m_clefType), size);
}

KeySigPalette::KeySigPalette() : ObjectPalette("Key Sigs", object_palettes::KeySigButtons(), 2, 7) {}

std::shared_ptr<IMusicObjectBase> KeySigPalette::MakeObject(std::size_t index) {
  IQVCoreContext* context = GetContext();
  if (context == nullptr || index >= object_palettes::kKeyTypes.size()) {
    return nullptr;
  }
  // Type 8, the initial value, has no button here, so it does not come back once a key has been
  // made.
  m_keySigType = object_palettes::kKeyTypes[index];
  return std::make_shared<KeySig>(context, context->GetSong(), context->GetNotifier(), context->GetUndoManager(),
                                  nullptr, 0, KeySigDetails(static_cast<KeySigType>(m_keySigType), KeySigMode::Major),
                                  0);
}

DynamicPalette::DynamicPalette() : ObjectPalette("Dyn.", object_palettes::DynamicButtons(), 1, 11) {}

std::shared_ptr<IMusicObjectBase> DynamicPalette::MakeObject(std::size_t index) {
  IQVCoreContext* context = GetContext();
  // The check keeps the lookup in range should the button table grow longer than the symbol table.
  if (context == nullptr || index >= object_palettes::kDynamicSymbols.size()) {
    return nullptr;
  }
  return std::make_shared<Ornament>(context, context->GetSong(), context->GetNotifier(), context->GetUndoManager(),
                                    object_palettes::kDynamicSymbols[index], ObjectType::Ornament);
}

MidiEventPalette::MidiEventPalette() : ObjectPalette("Midi", object_palettes::MidiEventButtons(), 1, 5) {}

// The note tool is asked for again after the base has handed the object over, having been made
// current before that as well.
void MidiEventPalette::OnButton(int commandId) {
  ObjectPalette::OnButton(commandId);
  MakeNoteToolCurrent();
}

std::shared_ptr<IMusicObjectBase> MidiEventPalette::MakeObject(std::size_t index) {
  using namespace object_palettes;
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return nullptr;
  }
  const auto song = context->GetSong();
  INotifier* notifier = context->GetNotifier();
  IUndoManager* undo = context->GetUndoManager();
  // The index is the row in MidiEventButtons, not an offset from the first id: 3200 is index 4 and
  // gives the tempo change, which takes no status byte.
  switch (index) {
    case 0:
      return std::make_shared<Event>(context, song, notifier, undo, kControlChange);
    case 1:
      return std::make_shared<PitchWheel>(context, song, notifier, undo, kPitchWheel);
    case 2:
      return std::make_shared<ChannelPressure>(context, song, notifier, undo, kChannelPressure);
    case 3:
      return std::make_shared<SysEx>(context, song, notifier, undo, kSystemExclusive);
    case 4:
      return std::make_shared<Tempo>(context, song, notifier, undo, 0, 0);
    default:
      return nullptr;
  }
}

}  // namespace qv
