#pragma once

// The base of the display classes that keep their score object as its own
// class: cast once at construction, empty when the object is of another
// kind (the code, not the object, chooses the display class).

#include <memory>
#include <utility>

#include "qvcore/display/displayobject.h"

namespace qv {

template <typename Object>
class TypedDisplayObject : public DisplayObject {
 public:
  TypedDisplayObject(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                     std::shared_ptr<IMusicObjectBase> musicObject, DisplayObjectType type,
                     std::shared_ptr<Ruler> ruler, int index)
      : DisplayObject(context, position, rect, std::move(musicObject), type, std::move(ruler), index),
        m_object(std::dynamic_pointer_cast<Object>(m_musicObject)) {}

  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }

 protected:
  std::shared_ptr<Object> m_object;
};

}  // namespace qv
