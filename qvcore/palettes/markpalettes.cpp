/*
 * Builds the button tables of three palettes and the score objects their buttons stand for. The
 * ornament palette keeps a chosen index, so that a command can step through the symbols, and makes
 * a new ornament each time the choice is shown. The region and play-mark palettes leave clicks to
 * ObjectPalette and supply only MakeObject, which gives null without a context. New objects take
 * the song, notifier and undo manager from the context at that moment.
 */
#include "qvcore/palettes/markpalettes.h"

#include <array>

#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/repeatcontinue.h"
#include "qvcleancore/objects/repeatregion.h"
#include "qvcore/panes/iconbutton.h"

namespace qv {

namespace mark_palettes {

// Id 2600 + index, in the table's order: up icon and symbol code.
constexpr std::array<std::array<int, 2>, 25> kOrnaments{{{2151, 130}, {2163, 131}, {2165, 132}, {2167, 133},
                                                         {2169, 134}, {2171, 135}, {2173, 136}, {2175, 137},
                                                         {2177, 138}, {2131, 139}, {2133, 140}, {2135, 145},
                                                         {2137, 146}, {2139, 147}, {2141, 148}, {2322, 65},
                                                         {2143, 149}, {2145, 150}, {2147, 151}, {2149, 152},
                                                         {2153, 153}, {2155, 154}, {2157, 155}, {2159, 156},
                                                         {2161, 160}}};
constexpr int kFirstOrnament = 2600;
constexpr int kPadSpace = 2;
constexpr int kCustomSpaceFactor = 100;
// Play from, play to, record from, record to.
constexpr std::array<int, 4> kMarkerKinds{36, 37, 34, 35};

// Fills the grid left to right, two to a row: index 5 gets id 2605 in column 1, row 2. The
// division is between integers, so both buttons of a pair share a row. The down picture is the
// icon numbered one after the up picture, which new entries have to respect.
std::vector<PaletteButtonRow> OrnamentButtons() {
  std::vector<PaletteButtonRow> buttons;
  for (std::size_t i = 0; i < kOrnaments.size(); ++i) {
    const int n = static_cast<int>(i);
    buttons.push_back(GridButton(kFirstOrnament + n, n % 2, n / 2, kOrnaments[i][0], kOrnaments[i][0] + 1));
  }
  return buttons;
}

// Ids, icons and tool tips go by the same index: i = 4 gives id 3004 with icons 2215 and 2216,
// tool tip 25064, column 0 and row 2. RegionPalette::MakeObject switches on these ids, so a
// changed id needs its case changed too.
std::vector<PaletteButtonRow> RegionButtons() {
  constexpr std::array<int, 14> kIcons{2207, 2209, 2211, 2213, 2215, 2217, 2219,
                                       2221, 2223, 2197, 2199, 2201, 2203, 2205};
  std::vector<PaletteButtonRow> buttons;
  for (int i = 0; i < 14; ++i) {
    const int icon = kIcons[static_cast<std::size_t>(i)];
    buttons.push_back(GridButton(3000 + i, i % 2, i / 2, icon, icon + 1, 0, 25060 + i));
  }
  // Centred under the two columns.
  PaletteButtonRow multiBarRest = GridButton(3014, 0, 7, 2294, 2295, 0, 25074);
  // GridButton places by whole columns, so the half-column offset is set afterwards.
  multiBarRest.x = PaletteComponent::kButtonWidth / 2;
  buttons.push_back(multiBarRest);
  return buttons;
}

// The order must match kMarkerKinds, which MakeObject reads by table index: 2702 is index 2 and
// gives kind 34.
std::vector<PaletteButtonRow> PlayerButtons() {
  return {GridButton(2700, 0, 0, 2183, 2184, 0, 25080), GridButton(2701, 1, 0, 2181, 2182, 0, 25081),
          GridButton(2702, 0, 1, 2193, 2194, 0, 25082), GridButton(2703, 1, 1, 2191, 2192, 0, 25083)};
}

}  // namespace mark_palettes

// Rounding up gives the odd last ornament a row of its own: 25 symbols need (25 + 1) / 2 = 13
// rows.
OrnamentPalette::OrnamentPalette()
    : ButtonGridPalette("Ornaments", mark_palettes::OrnamentButtons(), 2,
                        static_cast<int>((mark_palettes::kOrnaments.size() + 1) / 2)) {}

// An id in the table sets the choice, the next command steps it and wraps from 24 to 0, and any
// other id leaves it as it was. In each case the palette then becomes current and the choice is
// shown.
void OrnamentPalette::OnButton(int commandId) {
  const int index = commandId - mark_palettes::kFirstOrnament;
  if (index >= 0 && static_cast<std::size_t>(index) < mark_palettes::kOrnaments.size()) {
    m_chosen = static_cast<std::size_t>(index);
  } else if (commandId == kNextOrnamentCommand) {
    m_chosen = m_chosen + 1 < mark_palettes::kOrnaments.size() ? m_chosen + 1 : 0;
  }
  // Read before MakeCurrentPalette changes it. Without this test the choice would be shown twice
  // when the palette was not current, making two ornaments for one click.
  const bool wasCurrent = IsCurrentPalette();
  MakeNoteToolCurrent();
  // When it was not current, becoming current shows the choice.
  MakeCurrentPalette();
  if (wasCurrent) {
    ShowChosen();
  }
}

void OrnamentPalette::OnSetCurrentPalette(const std::string& paletteName) {
  PaletteComponent::OnSetCurrentPalette(paletteName);
  if (paletteName != GetName()) {
    return;
  }
  MakeNoteToolCurrent();
  ShowChosen();
}

void OrnamentPalette::ShowChosen() {
  ResetButtons();
  if (m_chosen >= mark_palettes::kOrnaments.size()) {
    return;
  }
  if (IconButton* button = GetButton(mark_palettes::kFirstOrnament + static_cast<int>(m_chosen))) {
    button->SetState(1);
  }
  IQVCoreContext* context = GetContext();
  // Without a context the button is already latched, but m_pending keeps the earlier ornament and
  // nothing is handed over.
  if (context == nullptr) {
    return;
  }
  m_pending = std::make_shared<Ornament>(context, context->GetSong(), context->GetNotifier(),
                                         context->GetUndoManager(), mark_palettes::kOrnaments[m_chosen][1],
                                         ObjectType::Ornament);
  PrepareForTool(m_pending);
}

// Eight rows: seven for the 14 paired buttons and one for the multi-bar rest.
RegionPalette::RegionPalette()
    : ObjectPalette("Regions", mark_palettes::RegionButtons(), 2, 8, UnknownButton::PreviousObject) {}

// The regions are made from tick 0 to the minimum region span, which is read at each call. An
// index outside the table makes at() throw; null comes from a missing context or an id without a
// case.
std::shared_ptr<IMusicObjectBase> RegionPalette::MakeObject(std::size_t index) {
  IQVCoreContext* context = GetContext();
  if (context == nullptr) {
    return nullptr;
  }
  const auto song = context->GetSong();
  INotifier* notifier = context->GetNotifier();
  IUndoManager* undo = context->GetUndoManager();
  const Tick end = context->GetDisplayIni().minimumRegionSpan;
  switch (GetButtonRows().at(index).commandId) {
    case 3000:
      return std::make_shared<PedalRegion>(context, song, notifier, undo, nullptr, nullptr, 0, end, 0);
    case 3001:
      return std::make_shared<PedalUpRegion>(context, song, notifier, undo, nullptr, nullptr, 0, end, 0);
    case 3002:
      return std::make_shared<DoubleBar>(context, song, notifier, undo, 0);
    case 3003:
      return std::make_shared<EndOfSong>(context, song, notifier, undo, 0);
    case 3004:
      return std::make_shared<RepeatStart>(context, song, notifier, undo, 0);
    case 3005:
      return std::make_shared<RepeatEnd>(context, song, notifier, undo, 0);
    case 3006:
      return std::make_shared<CrescendoRegion>(context, song, notifier, undo, nullptr, nullptr, 0, end, 0);
    case 3007:
      return std::make_shared<DecrescendoRegion>(context, song, notifier, undo, nullptr, nullptr, 0, end, 0);
    case 3008:
      return std::make_shared<LowOctaveRegion>(context, song, notifier, undo, nullptr, nullptr, 0, end, 0);
    case 3009:
      return std::make_shared<HighOctaveRegion>(context, song, notifier, undo, nullptr, nullptr, 0, end, 0);
    case 3010:
      return std::make_shared<RepeatRegion>(context, song, notifier, undo, nullptr, nullptr, 0, end, 0, 0);
    case 3011:
      return std::make_shared<RepeatContinue>(context, song, notifier, undo, nullptr, nullptr, 0, end, 0, 0);
    case 3012:
      return std::make_shared<Pad>(context, song, notifier, undo, 0, mark_palettes::kPadSpace);
    case 3013:
      // Relative to the global width, to the end of the bar.
      return std::make_shared<CustomSpace>(context, song, notifier, undo, nullptr, 0,
                                           mark_palettes::kCustomSpaceFactor, true, 0, ObjectType::CustomSpace);
    case 3014:
      return std::make_shared<MultiBarRestRegion>(context, song, notifier, undo, nullptr, nullptr, 0, end, 0, 1);
    default:
      return nullptr;
  }
}

// With NoObject, an id outside the table drops the marker made before and hands over null.
PlayerPalette::PlayerPalette()
    : ObjectPalette("Play Marks", mark_palettes::PlayerButtons(), 2, 2, UnknownButton::NoObject) {}

std::shared_ptr<IMusicObjectBase> PlayerPalette::MakeObject(std::size_t index) {
  IQVCoreContext* context = GetContext();
  if (context == nullptr || index >= mark_palettes::kMarkerKinds.size()) {
    return nullptr;
  }
  return std::make_shared<PlayMarker>(context, context->GetSong(), context->GetNotifier(), context->GetUndoManager(),
                                      0, mark_palettes::kMarkerKinds[index], ObjectType::PlayMarker);
}

}  // namespace qv
