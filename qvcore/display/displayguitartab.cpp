/*
 * Draws a guitar chord as a grid of character cells, or as its name, and moves the chord when it
 * is dropped. Draw finds the chord's definition by name and lets the display object's type choose
 * between the two forms. For the grid, DrawMatrix walks rows and strings and hands each code to
 * DrawGuitarTabCell, which builds lines and blocks from strokes and rectangles and falls back to
 * text for other codes. Line cells run to the edges of their box, so neighbouring cells join into
 * continuous strings and frets. StartDrag opens the move that FinishDrag completes.
 */
#include "qvcore/display/displayguitartab.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "common/log.h"
#include "common/utf8.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/layout/scorepos.h"

namespace qv {
namespace guitar_tab_grid {

// The strokes of a box-drawing cell toward its four edges: 0 none, 1 a
// single line, 2 a double line. Codes 0xB3 to 0xDA of code page 437.
struct Arms {
  std::uint8_t up, down, left, right;
};
constexpr std::uint8_t kFirstBoxCode = 0xB3;
// The position in the table is the code less kFirstBoxCode, so the entries must stay in code order
// without gaps; 0xDA reads the last one, 39.
constexpr std::array<Arms, 40> kBoxArms{{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0},
    {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},
    {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1},
    {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
}};

// Code page 437 from 0x80, for the cells drawn as letters.
constexpr std::array<char16_t, 128> kUpperHalf{{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
}};

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kLowerHalf = 0xDC;
constexpr std::uint8_t kLeftHalf = 0xDD;
constexpr std::uint8_t kRightHalf = 0xDE;
constexpr std::uint8_t kUpperHalfBlock = 0xDF;
constexpr std::uint8_t kFinger = 0xFE;

// The measures of one cell, worked out once in DrawGuitarTabCell so that the strokes and blocks of
// that cell agree on its middle and edges.
struct Cell {
  geom::Rect<int> box;
  int midX;
  int midY;
  int lineWidth;
  // Half the distance between the two strokes of a double line.
  int doubleOffset;
};

void Stroke(graphics::IRenderer& renderer, const Cell& cell, const Colour& colour, geom::Point<int> from,
            geom::Point<int> to) {
  graphics::Pen pen;
  pen.colour = colour;
  pen.width = static_cast<float>(cell.lineWidth);
  renderer.Line(from, to, pen);
}

// One arm, or two opposite arms of one weight as one stroke through the
// middle, from `from` to `to` along the axis; a double arm as two strokes
// beside the middle line.
void ArmStrokes(graphics::IRenderer& renderer, const Cell& cell, const Colour& colour, int weight, bool vertical,
                int from, int to) {
  if (weight == 0) return;
  // A single stroke lies on the middle line, the two of a double one beside
  // it.
  const int strokes = weight == 1 ? 1 : 2;
  for (int i = 0; i < strokes; ++i) {
    // A double line takes the sides -1 and 1: with the middle at 20 and an offset of 3 its strokes
    // lie at 17 and 23.
    const int side = strokes == 1 ? 0 : 2 * i - 1;
    if (vertical) {
      const int x = cell.midX + side * cell.doubleOffset;
      Stroke(renderer, cell, colour, {x, from}, {x, to});
    } else {
      const int y = cell.midY + side * cell.doubleOffset;
      Stroke(renderer, cell, colour, {from, y}, {to, y});
    }
  }
}

void DrawArms(graphics::IRenderer& renderer, const Cell& cell, const Colour& colour, const Arms& arms) {
  // Equal arms go out as one stroke from edge to edge, with no joint in the middle. Two absent
  // arms also land here, and ArmStrokes returns at once for weight 0.
  if (arms.up == arms.down) {
    ArmStrokes(renderer, cell, colour, arms.up, true, cell.box.top, cell.box.bottom);
  } else {
    // Arms of different weight each stop at the middle; where one of them is 0, only the other
    // half is drawn.
    ArmStrokes(renderer, cell, colour, arms.up, true, cell.box.top, cell.midY);
    ArmStrokes(renderer, cell, colour, arms.down, true, cell.midY, cell.box.bottom);
  }
  if (arms.left == arms.right) {
    ArmStrokes(renderer, cell, colour, arms.left, false, cell.box.left, cell.box.right);
  } else {
    ArmStrokes(renderer, cell, colour, arms.left, false, cell.box.left, cell.midX);
    ArmStrokes(renderer, cell, colour, arms.right, false, cell.midX, cell.box.right);
  }
}

// The character of a cell drawn as a letter; empty for blanks and control
// codes.
std::string CellLetter(std::uint8_t code) {
  // Codes up to 0x20 and 0x7F match neither branch and leave the string empty, which the caller
  // takes as nothing to draw.
  std::string letter;
  if (code > 0x20 && code < 0x7F) {
    letter.push_back(static_cast<char>(code));
  } else if (code >= 0x80) {
    // The table starts at 0x80, hence the subtraction. Its entries for line and block cells are
    // not reached from DrawGuitarTabCell, which handles those codes earlier, but they keep the
    // later characters at their right index.
    utf8::Append(kUpperHalf[code - 0x80], letter);
  }
  return letter;
}

}  // namespace guitar_tab_grid

// Line codes are tried first, then the finger and the blocks, and text last. The order matters
// because CellLetter would also return a character for the line and block codes.
void DrawGuitarTabCell(graphics::IRenderer& renderer, std::uint8_t cell, geom::Point<int> baseline, int width,
                       int rowPitch, const Colour& colour) {
  using namespace guitar_tab_grid;
  // The cells of one column meet: each is one row pitch high, three
  // quarters of it above the baseline.
  const int top = baseline.y - (3 * rowPitch) / 4;
  // With a row pitch of 12 and a baseline of 100 the box runs from 91 to 103; the next row, with
  // its baseline at 112, starts at 103.
  const geom::Rect<int> box{baseline.x, top, baseline.x + width, top + rowPitch};
  const int lineWidth = std::max(1, rowPitch / 9);
  // The offset is at least one more than the line width, which keeps the two strokes of a double
  // line apart: a row pitch of 12 gives width 1 and offset 2, a row pitch of 27 gives 3 and 4.
  const Cell shape{box, box.left + width / 2, top + rowPitch / 2, lineWidth, std::max(lineWidth + 1, rowPitch / 6)};

  // This test guards the table access: 40 codes from 0xB3 end at 0xDA, and 0xDB is already the
  // full block below.
  if (cell >= kFirstBoxCode && cell < kFirstBoxCode + kBoxArms.size()) {
    DrawArms(renderer, shape, colour, kBoxArms[cell - kFirstBoxCode]);
    return;
  }
  switch (cell) {
    case kFinger: {
      // A finger stops the string: the string runs on through the cell.
      DrawArms(renderer, shape, colour, {1, 1, 0, 0});
      // Two thirds of the shorter side keeps the square inside the cell: 16 by 12 gives a side of
      // 8, set 4 left of and 4 above the middle.
      const int side = (std::min(width, rowPitch) * 2) / 3;
      const int left = shape.midX - side / 2;
      const int upper = shape.midY - side / 2;
      renderer.FillRect({left, upper, left + side, upper + side}, colour);
      return;
    }
    case kFullBlock:
      renderer.FillRect(box, colour);
      return;
    case kLowerHalf:
      // The lower and upper halves share midY as their border, so an odd height is split the same
      // way for both: 13 rows give 6 above and 7 below.
      renderer.FillRect({box.left, shape.midY, box.right, box.bottom}, colour);
      return;
    case kUpperHalfBlock:
      renderer.FillRect({box.left, box.top, box.right, shape.midY}, colour);
      return;
    case kLeftHalf:
      renderer.FillRect({box.left, box.top, shape.midX, box.bottom}, colour);
      return;
    case kRightHalf:
      renderer.FillRect({shape.midX, box.top, box.right, box.bottom}, colour);
      return;
    default:
      break;
  }
  const std::string letter = CellLetter(cell);
  if (letter.empty()) return;
  graphics::FontSpec font;
  font.face = kGuitarTabTextFace;
  font.size = static_cast<float>(rowPitch + 2);
  // Letters stand on the row's baseline, not at the middle of the box, and are centred across the
  // cell.
  renderer.DrawText(letter, {shape.midX, baseline.y}, font, colour, graphics::TextAlign::BaselineCentre);
}

graphics::FontSpec GuitarTabNameFont(const FontDescription& tabFont) {
  graphics::FontSpec font = display_style::TextFont(tabFont);
  // Only the face is replaced, when it is the legacy one or missing; the rest of the font stays as
  // TextFont made it.
  if (font.face == kLegacyGuitarTabFace || font.face.empty()) font.face = kGuitarTabTextFace;
  return font;
}

namespace display_guitar_tab_detail {

void DrawMatrix(graphics::IRenderer& renderer, const GuitarTabDefinition& definition, geom::Point<int> point, int gap,
                const Colour& colour) {
  const int rowPitch = gap / 3;
  const int columnPitch = (4 * rowPitch) / 3;
  // Three columns to the left is half of a six-column grid, which centres such a grid on the
  // point. A gap of 24 gives a row pitch of 8 and a column pitch of 10, so the grid starts 30 left
  // of the point.
  const int x0 = point.x - 3 * columnPitch;
  int y = point.y;
  // Each call draws one row from x0 and then moves the shared y down, so the order of the calls
  // below is the order on the page. The cast to an unsigned byte makes codes from 0x80 up arrive
  // as 128 to 255, as the range tests and table lookups need.
  auto row = [&](auto cellOf) {
    int x = x0;
    for (int string = 0; string < GuitarTabDefinition::kNumStrings; ++string) {
      DrawGuitarTabCell(renderer, static_cast<std::uint8_t>(cellOf(string)), {x, y}, columnPitch, rowPitch, colour);
      x += columnPitch;
    }
    y += rowPitch;
  };
  row([&](int string) { return definition.GetTopMark(string); });
  row([&](int string) { return definition.GetBottomMark(string); });
  for (int fret = 0; fret < definition.GetNumLines(); ++fret) {
    row([&](int string) { return definition.GetFret(fret, string); });
  }
}

}  // namespace display_guitar_tab_detail

void DisplayGuitarTab::Show(graphics::IRenderer& renderer) {
  display_style::Guarded("guitar tab", [&] { ShowUnlessHidden(renderer); });
}

void DisplayGuitarTab::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  // Off the staves the base class is not called, so no drag feedback appears there.
  if (!cursor.scorePos.IsValid()) return;
  DisplayObject::Drag(renderer, unused, cursor, dragType);
}

void DisplayGuitarTab::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  using namespace display_guitar_tab_detail;
  (void)tick;
  if (!m_musicObject || !display_style::LockSong(*m_musicObject)) return;
  const auto* tab = dynamic_cast<const GuitarTab*>(m_musicObject.get());
  const IQVContext* context = display_style::ContextOf(*m_musicObject, m_context);
  if (tab == nullptr || context == nullptr) return;
  const std::shared_ptr<IConfig> config = context->GetConfig();
  // Only a setting that reads false hides the chord; without a configuration it is drawn.
  if (config && !config->GetBool("Tabs.ShowTabs", true)) return;
  const std::shared_ptr<GuitarTabDefinition> definition =
      FindGuitarTabDefinition(context->GetGuitarTabs(), tab->GetTabName());
  // The chord holds just a name, so a name with no matching definition is logged and nothing is
  // drawn.
  if (!definition) {
    QV_LOG_ERROR("unable to find guitar tab named {} trying to draw tab", tab->GetTabName());
    return;
  }
  const Colour colour = qv::TrackColourOrInk(renderer, m_musicObject->GetTrack());
  // Grid and name are separate display objects of one chord, each with its own switch in the
  // chord.
  if (m_type == DisplayObjectType::GuitarTab) {
    const std::optional<bool> bodies = context->GetDisplayIni().showTabBodies;
    // An unset option counts as true, so the grid is left out only when the option is explicitly
    // false or the chord's own flag is off.
    if (tab->GetShowMatrix() && bodies.value_or(true)) {
      DrawMatrix(renderer, *definition, position, context->GetLineGap(), colour);
    }
  } else if (m_type == DisplayObjectType::GuitarTabName) {
    if (tab->GetShowName()) {
      renderer.DrawText(display_style::DrawableText(definition->GetDisplayTitle()), position,
                        GuitarTabNameFont(context->GetTabFont()), colour, graphics::TextAlign::BaselineCentre);
    }
  }
}

void DisplayGuitarTab::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  const auto tab = std::dynamic_pointer_cast<GuitarTab>(m_musicObject);
  if (!tab) return;
  display_style::StartMove(*tab, m_context, 366);
}

void DisplayGuitarTab::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                                  const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)self;
  const auto tab = std::dynamic_pointer_cast<GuitarTab>(m_musicObject);
  if (!tab) return;
  const Tick tick = cursor.scorePos.GetTick();
  // The local pointer keeps the stave alive until it has been handed to the chord.
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  // Both tests come before the first write, so a drop refused here changes neither tick, pitch nor
  // stave.
  if (display_style::IsPlaying(display_style::ContextOf(*tab, m_context))) return;
  if (!display_style::LockSong(*tab)) return;
  tab->SetTick(tick);
  tab->SetPitch(pitch);
  // A drop off every stave keeps the chord on the stave it had.
  if (stave) tab->SetStave(stave);
}

}  // namespace qv
