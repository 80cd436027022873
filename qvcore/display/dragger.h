#pragma once

// The drag preview of objects that sit at a place on a stave rather than at
// a pitch of their own (ornaments, symbols): a temporary display object of
// the object's own display type is made where the object would land and
// shown. Nothing of the preview stays; every missing piece ends the preview
// with a debug message. User-interface thread only.

#include <memory>
#include <string>

#include "qvcleancore/graphics/irenderer.h"

namespace qv {

class IMusicObjectBase;
class IQVCoreContext;
class ISong;
struct BarBeatTick;
struct CursorPos;

class Dragger {
 public:
  // category: the object's placement category (IMusicObjectBase::GetCategory).
  void DragWithPitch(graphics::IRenderer& renderer, IQVCoreContext& context, const std::weak_ptr<ISong>& song,
                     const CursorPos& cursor, int category, const std::shared_ptr<IMusicObjectBase>& object) const;
};

// "bar:beat:tick", with a leading "+" for a relative position; bar and beat
// one higher when the position is one-based (oneBased 1).
std::string FormatTickPosition(const BarBeatTick& position);

}  // namespace qv
