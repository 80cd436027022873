/*
 * Converts between stored and display pitches and sends position queries to the matching layout
 * function, both according to the object's pitch category. Conversion is a shift by the clef's
 * offset, added in one direction and subtracted in the other, so both must use the same clef and
 * category. The remaining functions are small tests on display types and rectangles.
 */
#include "qvcore/display/pitchutils.h"

#include "common/log.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/values/display_object_type_names.h"
#include "qvcore/display/displayable.h"
#include "qvcore/layout/ruler.h"

namespace qv {
namespace pitchutils_detail {

constexpr int kDisplayPitchCategory = 2;
constexpr int kDefaultClefCategory = 1;
constexpr int kRulerAnchoredCategory = 4;

// Category 1 ignores the clef passed in and takes the treble offset, so a clef change does not
// move its objects.
int OffsetFor(int clef, int category) {
  return ClefMidCOffset(category == kDefaultClefCategory ? ClefType::Treble : static_cast<ClefType>(clef));
}

}  // namespace pitchutils_detail

using namespace pitchutils_detail;

// If the clef's offset were 25, display pitch 35 would become note pitch 60. Here -1 is shifted
// like any other value; only the reverse conversion keeps it.
NotePitch PitchUtils::DisplayPitchToNotePitch(int clef, int category, int displayPitch) {
  if (category == kDisplayPitchCategory) return displayPitch;
  const NotePitch result = displayPitch + OffsetFor(clef, category);
  QV_LOG_DEBUG("pitch {} rval {}", displayPitch, result);
  return result;
}

int PitchUtils::NotePitchToDisplayPitch(int clef, int category, NotePitch pitch) {
  if (pitch == -1 || category == kDisplayPitchCategory) return pitch;
  const int result = pitch - OffsetFor(clef, category);
  QV_LOG_DEBUG("pitch {} rval {}", pitch, result);
  return result;
}

// The device matters only for category 2, the clef and tick only for the last case, which also
// serves categories 3 and 4.
StavePitch GetStavePitchAtY(const Layout& layout, graphics::OutputDeviceType device,
                            const std::shared_ptr<Stave>& hint, int clef, Tick tick, int category, int y) {
  if (category == kDisplayPitchCategory) return layout.GetDisplayPitchAtY(device, hint, y);
  if (category == kDefaultClefCategory) return layout.GetDefaultClefPitchAtY(hint, y);
  return layout.GetPitchAtY(hint, clef, y, tick);
}

StavePitch GetDisplayPitchAtYForwarder(const Layout& layout, graphics::OutputDeviceType device,
                                       const std::shared_ptr<Stave>& hint, int y) {
  return layout.GetDisplayPitchAtY(device, hint, y);
}

// The choice of query mirrors GetStavePitchAtY; a category changed in one must be changed in the
// other, or a y would not lead back to its pitch.
int GetYOfStavePitch(const Layout& layout, const std::shared_ptr<Ruler>& ruler, int category, StavePitch stavePitch,
                     int clef, Tick tick) {
  if (category == kDisplayPitchCategory) return layout.GetYFromDisplayPitch(ruler, stavePitch);
  if (category == kDefaultClefCategory) return layout.GetYFromDefaultClefPitch(stavePitch);
  return layout.GetYFromPitch(stavePitch, clef, tick);
}

int GetAnchorY(const Layout& layout, const std::shared_ptr<Ruler>& ruler, int category, StavePitch stavePitch,
               int offset) {
  // A missing ruler counts as a top of 0. With a top of 120 and an offset of 15 the anchor is at
  // 135.
  if (category == kRulerAnchoredCategory) return (ruler ? ruler->GetTop() : 0) + offset;
  return layout.GetYFromDisplayPitch(ruler, stavePitch);
}

bool IsBeamOrTripletEndType(DisplayObjectType type) {
  return type == DisplayObjectType::BeamLeft || type == DisplayObjectType::BeamRight ||
         type == DisplayObjectType::TripletLeft || type == DisplayObjectType::TripletRight;
}

bool IsBeamOrTripletEnd(const IDisplayable& displayable) { return IsBeamOrTripletEndType(displayable.GetType()); }

bool IsNotePartType(int type) {
  // The range applies to the kind code, not to the type's own number, so the type has to be mapped
  // first.
  const int kind = DisplayKindCode(static_cast<DisplayObjectType>(type));
  return kind >= 2030 && kind <= 2039;
}

bool IsNullRect(const geom::Rect<int>& rect) {
  return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

bool RectsTouch(const geom::Rect<int>& a, const geom::Rect<int>& b) {
  // The rectangles are apart only if one ends strictly before the other begins: a right edge of 10
  // touches a left edge of 10, but not one of 11. Edges must be in order, left to right and top to
  // bottom.
  return !(b.right < a.left || a.right < b.left || b.bottom < a.top || a.bottom < b.top);
}

}  // namespace qv
