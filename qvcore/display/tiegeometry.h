#pragma once

// Where a tie, a slur or a tuplet bracket lies on the page: its two ends, its
// middle and apex, the height and thickness of its curve, and the limits a
// drag may give it. The connector's drawing, its display objects and its drag
// all ask here, so the curve drawn, the parts grabbed and the preview of a
// drag agree. No state: every call reads the connector, its ends, the context
// and the layout afresh. Page units; y grows downwards.
//
// The connector's shape values are tenths of the line gap L; its orientation
// 1 lies above the notes (gaps and height count upwards), any other value
// below. Values from a document are used as stored, however large: sums that
// would leave the int range are held at its ends.

#include <optional>
#include <string_view>
#include <utility>

#include "common/error.h"
#include "common/geom.h"
#include "qvcleancore/graphics/output_device_type.h"

namespace qv {

class IDisplayContext;
class ITieable;
class TieImpl;

// A vertical band {top, bottom} in page units.
using YBand = std::optional<std::pair<int, int>>;

namespace TieGeometry {

// The base point of the end plus the stored gap (away from the notes) and
// horizontal offset of that end. "context cannot be null in
// TieGeometry::StartPos" (EndPos) without a context; a layout error of the
// end object comes back unchanged.
Expected<geom::Point<int>> StartPos(const IDisplayContext* context, const TieImpl& tie,
                                    graphics::OutputDeviceType device);
Expected<geom::Point<int>> EndPos(const IDisplayContext* context, const TieImpl& tie,
                                  graphics::OutputDeviceType device);
// Halfway between StartPos and EndPos; the first error wins.
Expected<geom::Point<int>> MidPos(const IDisplayContext* context, const TieImpl& tie,
                                  graphics::OutputDeviceType device);
// MidPos moved by CurveHeight.
Expected<geom::Point<int>> ApexPos(const IDisplayContext* context, const TieImpl& tie,
                                   graphics::OutputDeviceType device);
// (L x midOffset) / 10, negative for a connector above its notes. L is the
// connector's own context's line gap (0 without a context).
int CurveHeight(const TieImpl& tie);
// L / 4: the crescent's thickness at its middle.
int CurveThickness(const TieImpl& tie);

// Where the end lies with every gap and offset at zero, by the connector's
// kind; (0, 0) for a connector of another kind (logged once per call).
Expected<geom::Point<int>> BaseStartPos(const IDisplayContext* context, const TieImpl& tie,
                                        graphics::OutputDeviceType device, bool allowDoubleDots);
Expected<geom::Point<int>> BaseEndPos(const IDisplayContext* context, const TieImpl& tie,
                                      graphics::OutputDeviceType device, bool allowDoubleDots);

// The largest curve height a drag may give a connector between the points,
// in tenths of L: a quarter of the span in line gaps, held to 2..6 gaps, so
// 20 to 60; 0 when L is not positive.
int NaturalCurvature(geom::Point<int> start, geom::Point<int> end, int lineGap);
// The largest end gap, in tenths of L, that keeps a point inside the band on
// the connector's side: 200 without a band, 0 when L is not positive or the
// point already lies beyond the band's edge, at most 200.
int GapToBand(geom::Point<int> point, const YBand& band, int orientation, int lineGap);

}  // namespace TieGeometry

// The base points of one kind of connector. Each needs a context (an error
// otherwise). Tie and slur ends report the first failure of each function
// (ReportEndpointAskFailed); tuplet brackets never report.
Expected<geom::Point<int>> TieBaseStartPos(const IDisplayContext* context, const TieImpl& tie,
                                           graphics::OutputDeviceType device, bool allowDoubleDots);
Expected<geom::Point<int>> TieBaseEndPos(const IDisplayContext* context, const TieImpl& tie,
                                         graphics::OutputDeviceType device, bool allowDoubleDots);
Expected<geom::Point<int>> SlurBaseStartPos(const IDisplayContext* context, const TieImpl& tie,
                                            graphics::OutputDeviceType device, bool allowDoubleDots);
Expected<geom::Point<int>> SlurBaseEndPos(const IDisplayContext* context, const TieImpl& tie,
                                          graphics::OutputDeviceType device, bool allowDoubleDots);
Expected<geom::Point<int>> TripletBaseStartPos(const IDisplayContext* context, const TieImpl& tie,
                                               graphics::OutputDeviceType device, bool allowDoubleDots);
Expected<geom::Point<int>> TripletBaseEndPos(const IDisplayContext* context, const TieImpl& tie,
                                             graphics::OutputDeviceType device, bool allowDoubleDots);

// A note's head width with the line gap as a stave space; the context's head
// width for anything else.
int GetTieableHeadWidth(const IDisplayContext& context, const ITieable& object, bool allowDoubleDots);

// Logs the first failure of each site for the rest of the run (two error
// lines: the site, then the error); later failures of a site are silent.
// Safe to call from any thread.
void ReportEndpointAskFailed(const Error& error, std::string_view site);

}  // namespace qv
