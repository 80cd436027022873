#pragma once

// The one place where display objects are made: the type code alone chooses
// the display class; a code without a class of its own gives a plain
// DisplayObject. Stateless; used on the user-interface thread.

#include <memory>
#include <vector>

#include "qvcleancore/graphics/output_device_type.h"
#include "qvcore/display/displayable.h"

namespace qv {

class IQVCoreContext;

class DisplayObjectFactory {
 public:
  // All seven values pass unchanged to the chosen class; the object and the
  // ruler may be empty. Index -1 where the caller has none.
  static DisplayablePtr CreateDisplayObject(IQVCoreContext* context, const geom::Point<int>& position,
                                            const geom::Rect<int>& rect,
                                            const std::shared_ptr<IMusicObjectBase>& musicObject,
                                            DisplayObjectType type, const std::shared_ptr<Ruler>& ruler, int index);
  // An object not yet on the page: at (0, 0) with an empty rectangle, no
  // ruler and index -1.
  static DisplayablePtr CreateDisplayObject(IQVCoreContext* context,
                                            const std::shared_ptr<IMusicObjectBase>& musicObject,
                                            DisplayObjectType type);

  // The display objects of one score object, as the display list and the
  // stave computation ask for them. Building them never edits the song: a
  // beam that spans a system break is drawn in pieces, not cut. Empty when
  // the note's song has gone ("attempting to lock song").
  static std::vector<DisplayablePtr> CreateDisplaysFor(IQVCoreContext* context,
                                                       const std::shared_ptr<IMusicObjectBase>& object,
                                                       graphics::OutputDeviceType device);
  // By the kind of score object; empty for a kind that is not shown by
  // itself (staves, tracks, the song) or whose position cannot be found.
  static std::vector<DisplayablePtr> CreateDisplayObjects(IQVCoreContext* context,
                                                          const std::shared_ptr<IMusicObjectBase>& object,
                                                          graphics::OutputDeviceType device);
};

}  // namespace qv
