#pragma once

// The ruler construction: the systems of a page, each a Ruler filled with
// rule marks that tie x to ticks. Between marks x grows in proportion to
// time (every division of the beat equally wide, from the note-head width
// and the width factor); bar lines, clefs, signatures and pads add fixed
// space. A system ends at the bar line before the bar that would overflow
// its width, and its marks are then stretched to fill the width.
//
// The marks come from the song's globals list (time signatures, pads, custom
// spaces, end-of-song marks) and key-signature list (key signatures and
// clefs), never from a stave's notes: one ruler serves every stave of its
// system. Used on the user-interface thread only.

#include <memory>
#include <optional>
#include <string>

#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/rulerlookups.h"

namespace qv {

class INotifier;
class IQVCoreContext;
class Ruler;
class Stave;

class RulerConstructor {
 public:
  // A page never holds more systems than this, whatever the staves'
  // height: a line gap or stave of 0 height would otherwise stack systems
  // without end.
  static constexpr int kMaxSystemsPerPage = 200;

  // Fills the ruler for the system starting at the tick, between leftX and
  // rightX; onlyStave is the one stave shown on the device (null when
  // several or none are), whose custom spaces count. Returns the tick where
  // the next system starts, or -1 when start lies after the song's end (the
  // marks are then left as they were).
  static Tick ConstructRuler(const IQVCoreContext& context, graphics::OutputDeviceType device,
                             const std::shared_ptr<Ruler>& ruler, Tick start, int leftX, int rightX,
                             const std::shared_ptr<Stave>& onlyStave);
  // The same with the song's lookups collected already (for onlyStave).
  static Tick ConstructRuler(const IQVCoreContext& context, const std::shared_ptr<Ruler>& ruler, Tick start, int leftX,
                             int rightX, const RulerLookups& lookups);
  // Lays out one page (counted from 1) from its first tick: systems stacked
  // from the top margin while they fit, each handed to the layout; the
  // page's first system becomes current and the page's tick range is
  // recorded in the page details. Nothing happens when no stave can be
  // placed. The song's globals and key signatures are looked up through the
  // layout's lookups, collected again only when the song changed.
  static void ConstructRulers(const IQVCoreContext& context, INotifier* notifier, graphics::OutputDeviceType device,
                              int page, Tick firstTick, const TitleMeasure& measure);
  // The width of the widest stave title on the page (index from 0), as the
  // measure function gives it; 0 without staves.
  static int MaxStaveTitleWidth(const IQVCoreContext& context, int pageIndex, const TitleMeasure& measure);
  // The widest that the column of stave titles left of a system may be:
  // half the system's width, so that however long the titles, the system
  // keeps room for its music (a longer title is cut to fit the column).
  static int MaxTitleColumnWidth(const IQVCoreContext& context);
};

// The title a stave shows on a page (index from 0): its name, or after the
// first page with a short length N, its first N characters (whole UTF-8
// characters; the whole name when shorter).
std::string StaveTitleForPage(const std::string& name, int pageIndex, std::optional<int> shortLength);

}  // namespace qv
