/*
 * Default bodies for the optional renderer operations: the setters drop their argument and the
 * getters return fixed values, so an implementation that supports such a setting has to override
 * setter and getter together.
 */
#include "qvcleancore/graphics/irenderer.h"

namespace qv::graphics {

IRenderer::~IRenderer() = default;

void IRenderer::SetInkColour(const Colour& /*colour*/) {}

Colour IRenderer::GetInkColour() { return Colour(0xFF000000u); }

IRenderer::Size IRenderer::DrawImageTinted(const Image& image, const Rect& box, int yOffset, const Colour& /*tint*/) {
  return DrawImage(image, box, yOffset);
}

void IRenderer::SetOrigin(const Point& /*deviceOffset*/) {}

IRenderer::Point IRenderer::GetOrigin() { return Point{0, 0}; }

void IRenderer::SetColourOverride(std::optional<Colour> /*colour*/) {}

std::optional<Colour> IRenderer::GetColourOverride() { return std::nullopt; }

}  // namespace qv::graphics
