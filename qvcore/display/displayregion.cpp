/*
 * Draws the regions of a score (hairpins, pedal and octave lines, ending brackets, multi-bar
 * rests) and carries out drags on them. Each Draw asks MakeFrame for a Frame of shared
 * measurements and settings, then hands it to a shape helper, so a mirror pair of classes differs
 * mainly in the flag it passes; the multi-bar rest draws its own shape. A drag runs through
 * StartDrag, which opens the undo step, Drag, which paints the box from GetDragBox, and
 * FinishDrag, which writes to the score object. The box is only a preview: FinishDrag works from
 * the cursor again and takes nothing from it.
 */
#include "qvcore/display/displayregion.h"

#include <cstdint>
#include <string>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"

namespace qv {
namespace display_region_detail {

// Symbol ids of the music font's symbol map.
constexpr int kPedalSymbol = 149;
constexpr int kOctaveSymbol = 150;
constexpr int kOctave8vaSymbol = 151;
// The symbols of endings 1 to 4 are consecutive ids from here: DrawBracket adds the number less
// one, so ending 3 uses 213.
constexpr int kFirstEndingSymbol = 211;
// Passed to the pen as it stands, unlike the region line widths that come from the display
// settings in tenths of a millimetre. It does not follow the line gap either.
constexpr int kMultiBarRestPenWidth = 20;
// The end stops of a multi-bar rest stand this far each side of the bar's
// ends.
constexpr int kRestStopHalfWidth = 3;

// Null for an empty pointer as well as for an object of another class, since a dynamic_cast of
// null gives null, so callers need one test. The result is borrowed and lives no longer than the
// object.
const RegionImpl* AsRegion(const std::shared_ptr<IMusicObjectBase>& object) {
  return dynamic_cast<const RegionImpl*>(object.get());
}

}  // namespace display_region_detail

using namespace display_region_detail;

void DisplayRegion::Show(graphics::IRenderer& renderer) {
  if (!m_musicObject || m_musicObject->IsHidden()) return;
  // Each Draw in these classes ignores its tick, so the -1 has no effect on them.
  Draw(renderer, GetPosition(), -1);
}

void DisplayRegion::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  const RegionImpl* region = AsRegion(m_musicObject);
  if (region == nullptr) return;
  // Only the whole piece moves the region as it is; the others change its
  // span (a start piece's drop moves it, but the user grabbed one end).
  const char* verb = region->IsDisplayType(static_cast<int>(dragType)) ? "Move" : "Stretch";
  OpenUndoStep(verb);
}

// Works from the cursor alone and leaves the score object as it is; an empty box paints nothing.
void DisplayRegion::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  if (const std::optional<geom::Rect<int>> box = GetDragBox(cursor, dragType)) {
    DrawFeedbackRect(renderer, *box, Colour::FromColorRef(m_context->GetHighlightColour()));
  }
}

// The cursor's tick picks the ruler, which stands for one system, and its stave and pitch give the
// height; then a left and a right tick are turned into x positions on that ruler. `part` is a
// display type code compared with the region's own code, and a value that is not one of its two
// stretch codes counts as a move.
std::optional<geom::Rect<int>> DisplayRegion::GetDragBox(const CursorPos& cursor, int part) const {
  const RegionImpl* region = AsRegion(m_musicObject);
  if (region == nullptr || !cursor.scorePos.IsValid() || m_context == nullptr) return std::nullopt;
  const Tick tick = cursor.scorePos.GetTick();
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  const NotePitch pitch = cursor.scorePos.GetPitch();
  // The region does not keep its song alive. The lock is tested and let go at once, as nothing
  // further down needs the song itself.
  if (!region->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return std::nullopt;
  }
  // The region's own context supplies the settings when it has one; layout and snap are read from
  // the display object's context in either case.
  const IQVContext* context = region->GetContext();
  if (context == nullptr) context = m_context;
  const Tick minimumSpan = context->GetDisplayIni().minimumRegionSpan;
  const Layout* layout = m_context->GetLayout();
  if (layout == nullptr) return std::nullopt;
  const std::shared_ptr<Ruler> ruler = layout->GetRulerOfTick(tick);
  if (!ruler) return std::nullopt;
  const int gap = context->GetLineGap();
  const int y = GetAnchorY(*layout, ruler, region->GetCategory(), StavePitch{stave, pitch}, gap);
  const Snap snap = m_context->GetSnap();
  // The bar line at the tick, else any mark there.
  const auto xOf = [&](Tick at, bool anyMarkOnly) {
    // A failed bar lookup is not yet an error: it falls through to the lookup of any mark, and
    // only that one's failure reaches the caller.
    if (!anyMarkOnly) {
      if (Expected<int> x = ruler->GetXOfTick(at, RuleMarkType::Bar, snap)) return x;
    }
    return ruler->GetXOfTick(at, RuleMarkType::AnyRight, snap);
  };
  // Both start out as failures so that a step left out counts as failed. When left fails, right is
  // never worked out, and the loop below meets left's error first and logs that.
  Expected<int> left = Fail(Error("no x"));
  Expected<int> right = Fail(Error("no x"));
  const int type = static_cast<int>(region->GetDisplayType());
  // The codes of a region family run whole, start, end, to, so 2 and 3 above the whole piece's
  // code are the two that stretch.
  if (part == type + 2 || part == type + 3) {
    // A region that began at or before the system's start is boxed from the system's edge. With a
    // region start of 960 and a system start of 1920, left is the x of tick 1920, looked up as any
    // mark without trying for a bar first.
    left = region->GetTick() > ruler->GetStartTick() ? xOf(region->GetTick(), false) : xOf(ruler->GetStartTick(), true);
    if (left) right = xOf(tick, false);
  } else {
    // In 64 bits: a region may reach to the end of the tick range.
    std::int64_t length = std::int64_t{region->GetRegionEndTick()} - region->GetTick();
    // A region of 100 ticks under a minimum span of 240 is shown 240 ticks long.
    if (length < minimumSpan) length = minimumSpan;
    const std::int64_t reach = std::int64_t{tick} + length;
    left = xOf(tick, false);
    if (left) {
      // The box stops at the system's end: a drop at tick 1000 with length 480 reaches 1480, and
      // in a system ending at 1200 the right edge is the x of 1200. In the other branch reach lies
      // below the system's end tick, so it fits a Tick again.
      right = reach >= ruler->GetEndTick() ? xOf(ruler->GetEndTick(), true) : xOf(static_cast<Tick>(reach), false);
    }
  }
  for (const Expected<int>* x : {&left, &right}) {
    if (!*x) {
      QV_LOG_ERROR("{}", ErrorText(x->error()));
      return std::nullopt;
    }
  }
  return geom::Rect<int>{*left, y - gap, *right, y + gap};
}

// The choice between moving and stretching rests on m_type, the code this display object was made
// with, whereas GetDragBox is told the part by its caller. All refusals come before the first
// BuildUndoObject, so a refused drop leaves the region as it was.
void DisplayRegion::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                               const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)self;
  auto* region = dynamic_cast<RegionImpl*>(m_musicObject.get());
  if (region == nullptr) return;
  const Tick tick = cursor.scorePos.GetTick();
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  const IQVContext* context = region->GetContext();
  if (context != nullptr && context->GetPlayerStatus() == PlayerStatus::Playing) return;
  if (!region->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  if (m_type == region->GetDisplayType() || m_type == region->GetStartDisplayType()) {
    // The undo object has to be built before the setters, while the region still holds its old
    // tick, pitch and stave. The stretch branch keeps the same order.
    region->BuildUndoObject();
    region->SetTick(tick);
    region->SetPitch(pitch);
    // A stave that went while the pointer was over it leaves the region on
    // its own stave rather than on none.
    if (stave) region->SetStave(stave);
  } else if (m_type == region->GetEndDisplayType() || m_type == region->GetToDisplayType()) {
    region->BuildUndoObject();
    region->SetEndTick(tick);
  }
}

graphics::Pen DisplayRegion::SettingPen(const Colour& colour, int tenths) {
  return GlyphPen(colour, static_cast<float>(display_style::TenthsToPage(tenths)));
}

// Both tests come before the first write, so a false result leaves `frame` untouched. A filled
// frame holds plain pointers to the context's settings and flags and is meant for the one Draw
// call that made it.
bool DisplayRegion::MakeFrame(graphics::IRenderer& renderer, const RegionImpl* shown, geom::Point<int> point,
                              Frame& frame) const {
  if (shown == nullptr) return false;
  const RegionImpl& region = *shown;
  const IQVContext* context = region.GetContext();
  if (context == nullptr) context = m_context;
  if (context == nullptr || m_rect.left == m_rect.right) return false;
  frame.gap = context->GetLineGap();
  frame.left = m_rect.left;
  frame.right = m_rect.right;
  // The inset can use up a narrow piece: with a gap of 10, a rectangle from 100 to 115 gives xl
  // 110 and xr 105. The pedal, octave, bracket and rest code compares the two before drawing its
  // lines.
  frame.xl = frame.left + frame.gap;
  frame.xr = frame.right - frame.gap;
  frame.y = point.y;
  frame.colour = TrackColourOrInk(renderer);
  frame.settings = &context->GetDisplayIni();
  frame.flags = &context->GetControlFlags();
  const ControlFlags& flags = *frame.flags;
  const MusicSymbolFonts fonts = MusicSymbolFontsAt(flags, static_cast<float>(4 * frame.gap));
  frame.font = fonts.music;
  frame.fallback = fonts.fallback;
  // A whole piece sets both flags, a start piece only this one and an end piece only the next.
  // This lets a region broken over systems show its sign or number once, at its true start.
  frame.wholeOrStart = m_type == region.GetDisplayType() || m_type == region.GetStartDisplayType();
  frame.wholeOrEnd = m_type == region.GetDisplayType() || m_type == region.GetEndDisplayType();
  return true;
}

// Two lines meet in a point at height f.y. The setting is the full opening, split evenly: 50 page
// units put the open ends 25 above and 25 below, and 51 does the same because the division drops
// the remainder.
void DisplayRegion::DrawHairpin(graphics::IRenderer& renderer, const Frame& f, int gapTenths, int thicknessTenths,
                                bool opensRight) {
  const int half = display_style::TenthsToPage(gapTenths) / 2;
  const graphics::Pen pen = SettingPen(f.colour, thicknessTenths);
  if (opensRight) {
    renderer.Line({f.xl, f.y}, {f.xr, f.y - half}, pen);
    renderer.Line({f.xl, f.y}, {f.xr, f.y + half}, pen);
  } else {
    renderer.Line({f.xl, f.y - half}, {f.xr, f.y}, pen);
    renderer.Line({f.xl, f.y + half}, {f.xr, f.y}, pen);
  }
}

// Y grows downward, so the line above has the smaller y. The hook is one and a half gaps long and
// crosses f.y: with a gap of 10, the line below lies at y + 10 and its hook ends at y - 5, while
// the line above lies at y - 10 and its hook ends at y + 5.
void DisplayRegion::DrawPedalLine(graphics::IRenderer& renderer, const Frame& f, bool above) {
  const int ly = above ? f.y - f.gap : f.y + f.gap;
  const int hook = (3 * f.gap) / 2;
  int x = f.xl;
  if (f.wholeOrStart) {
    // Above the stave the sign sits level with the bottom of the hook.
    const geom::Point<int> at = above ? geom::Point<int>{f.xl, ly + hook} : geom::Point<int>{f.xl, f.y + f.gap};
    renderer.DrawGlyph(kPedalSymbol, at, f.font, f.fallback, GlyphPen(f.colour, 1.0f));
    // Three gaps are kept free for the sign. An end piece has no sign, so its line starts at xl.
    x = f.xl + 3 * f.gap;
  }
  // The sign is already drawn here, so a short piece keeps it and loses only line and hook. With a
  // gap of 10, xl 110 and xr 135, the line would start at 140, past its end.
  if (x >= f.xr) return;
  const graphics::Pen pen = SettingPen(f.colour, f.settings->pedalRegionLineThickness);
  renderer.Line({x, ly}, {f.xr, ly}, pen);
  renderer.Line({f.xr, ly}, {f.xr, above ? ly + hook : ly - hook}, pen);
}

void DisplayRegion::DrawOctaveLine(graphics::IRenderer& renderer, const Frame& f, bool above) {
  const int ly = above ? f.y - f.gap : f.y + f.gap;
  const int hook = (3 * f.gap) / 2;
  int x = f.xl;
  if (f.wholeOrStart) {
    const int symbol = f.settings->octaveRegionUse8va != 0 ? kOctave8vaSymbol : kOctaveSymbol;
    // The sign stands on the same baseline for both directions; only the line and its hook change
    // sides.
    renderer.DrawGlyph(symbol, {f.xl, f.y + f.gap}, f.font, f.fallback, GlyphPen(f.colour, 0.0f));
    x = f.xl + 3 * f.gap;
  }
  if (x >= f.xr) return;
  const int thickness = display_style::TenthsToPage(f.settings->octaveRegionLineThickness);
  // The qualifier is needed: inside the class the bare name finds this static member, which hides
  // the namespace function of the same name.
  qv::DrawOctaveLine(renderer, {x, ly}, f.xr - x, static_cast<float>(thickness), f.colour, 2 * f.gap);
  const graphics::Pen pen = GlyphPen(f.colour, static_cast<float>(thickness));
  if (above) {
    renderer.Line({f.xr, ly}, {f.xr, ly + hook}, pen);
  } else {
    renderer.Line({f.xr, ly - hook}, {f.xr, ly}, pen);
  }
}

// The bracket is centred on f.y: at y 500 with a gap of 10, its foot yb is 510 and its top line yt
// is 490.
void DisplayRegion::DrawBracket(graphics::IRenderer& renderer, const Frame& f, int numberToShow, int thicknessTenths,
                                bool leftDrop, bool rightDrop) {
  const int yb = f.y + f.gap;
  const int yt = yb - 2 * f.gap;
  // A number outside 1 to 4 leaves the bracket without a number rather than picking an unrelated
  // symbol.
  if (f.wholeOrStart && numberToShow >= 1 && numberToShow <= 4) {
    renderer.DrawGlyph(kFirstEndingSymbol + numberToShow - 1, {f.xl + f.gap / 2, yb}, f.font, f.fallback,
                       GlyphPen(f.colour, 1.0f));
  }
  if (f.xl >= f.xr) return;
  const graphics::Pen pen = SettingPen(f.colour, thicknessTenths);
  if (leftDrop) renderer.Line({f.xl, yb}, {f.xl, yt}, pen);
  renderer.Line({f.xl, yt}, {f.xr, yt}, pen);
  if (rightDrop) renderer.Line({f.xr, yt}, {f.xr, yb}, pen);
}

void DisplayCrescendoRegion::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  Frame f;
  if (!MakeFrame(renderer, m_region, position, f)) return;
  DrawHairpin(renderer, f, f.settings->crescendoGap, f.settings->crescendoLineThickness, true);
}

void DisplayDecrescendoRegion::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  Frame f;
  if (!MakeFrame(renderer, m_region, position, f)) return;
  DrawHairpin(renderer, f, f.settings->diminuendoGap, f.settings->diminuendoLineThickness, false);
}

void DisplayPedalRegion::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  Frame f;
  if (!MakeFrame(renderer, m_region, position, f)) return;
  DrawPedalLine(renderer, f, false);
}

void DisplayPedalUpRegion::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  Frame f;
  if (!MakeFrame(renderer, m_region, position, f)) return;
  DrawPedalLine(renderer, f, true);
}

void DisplayLowOctaveRegion::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  const RegionImpl* region = AsRegion(m_musicObject);
  Frame f;
  if (!MakeFrame(renderer, region, position, f)) return;
  DrawOctaveLine(renderer, f, false);
}

void DisplayHighOctaveRegion::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  const RegionImpl* region = AsRegion(m_musicObject);
  Frame f;
  if (!MakeFrame(renderer, region, position, f)) return;
  DrawOctaveLine(renderer, f, true);
}

void DisplayRepeatRegion::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  const auto* region = dynamic_cast<const RepeatRegion*>(m_musicObject.get());
  Frame f;
  // A score object of another class has made `region` null; MakeFrame then returns false, so the
  // calls on `region` below are never reached with null.
  if (!MakeFrame(renderer, region, position, f)) return;
  // The left drop needs the control flag as well as the region's start. DisplayRepeatContinue
  // draws its left drop without asking the flag.
  const bool leftDrop = f.wholeOrStart && f.flags->showLeftDropOnRepeatMarkers;
  DrawBracket(renderer, f, region->GetNumberToShow(), f.settings->repeatRegionLineThickness, leftDrop, f.wholeOrEnd);
}

void DisplayRepeatContinue::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  const auto* region = dynamic_cast<const RepeatContinue*>(m_musicObject.get());
  Frame f;
  if (!MakeFrame(renderer, region, position, f)) return;
  // Left open: the music goes on past the bracket's end.
  DrawBracket(renderer, f, region->GetNumberToShow(), f.settings->repeatContinueLineThickness, f.wholeOrStart, false);
}

void DisplayMultiBarRestRegion::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  const auto* region = dynamic_cast<const MultiBarRestRegion*>(m_musicObject.get());
  // Tested here and not left to MakeFrame, because the song is read from the region first.
  if (region == nullptr) return;
  const std::shared_ptr<ISong> song = region->GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  Frame f;
  if (!MakeFrame(renderer, region, position, f)) return;
  if (renderer.GetOutputDeviceType() == graphics::OutputDeviceType::Printer) {
    // A rest of many bars stands for one part: it is printed only when that
    // part's stave is the only one printed.
    const std::shared_ptr<Stave> printed =
        StaveList::FindUnique(song->GetStaves(), graphics::OutputDeviceType::Printer);
    if (!printed || std::dynamic_pointer_cast<Stave>(region->GetStave()) != printed) return;
  }
  const graphics::Pen pen = GlyphPen(f.colour, static_cast<float>(kMultiBarRestPenWidth));
  if (f.wholeOrStart) {
    graphics::FontSpec font;
    font.face = "Times New Roman";
    font.size = static_cast<float>(-2 * f.gap);
    font.bold = true;
    font.italic = true;
    // Drawn ahead of the width test, so a piece too narrow for the bar still shows its number. The
    // text is centred between xl and xr, its baseline a third of a gap above the bar.
    renderer.DrawText(std::to_string(region->GetNumberToShow()), {f.xl + (f.xr - f.xl) / 2, f.y - f.gap / 3}, font,
                      f.colour, graphics::TextAlign::BaselineCentre);
  }
  if (f.xl >= f.xr) return;
  renderer.Line({f.xl, f.y}, {f.xr, f.y}, pen);
  const int h = f.gap / 2;
  if (f.wholeOrStart) {
    // With a gap of 10 and xl 110, the stop spans 107 to 113 across and 5 units each side of the
    // bar. A region over a system break gets one stop on its start piece and one on its end piece.
    renderer.Rectangle({f.xl - kRestStopHalfWidth, f.y - h, f.xl + kRestStopHalfWidth, f.y + h}, pen);
  }
  if (f.wholeOrEnd) {
    renderer.Rectangle({f.xr - kRestStopHalfWidth, f.y - h, f.xr + kRestStopHalfWidth, f.y + h}, pen);
  }
}

}  // namespace qv
