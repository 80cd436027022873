#include "qvcore/display/displaycustomspace.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

void DisplayCustomSpace::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  if (!m_object || renderer.GetOutputDeviceType() != graphics::OutputDeviceType::Screen) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  if (context == nullptr) return;
  display_style::DrawMusicGlyph(renderer, *context, 40, {position.x, position.y + context->GetLineGap()},
                                display_style::ObjectColour(*m_object, renderer));
}

void DisplayCustomSpace::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  if (!m_object) return;
  const std::shared_ptr<ISong> song = display_style::LockSong(*m_object);
  if (!song) return;
  song->StartNewOperation("Move Custom Space", 1);
}

void DisplayCustomSpace::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                                    const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)pitch;
  (void)self;
  if (!m_object || display_style::IsPlaying(display_style::ContextOf(*m_object, m_context))) return;
  m_object->SetTick(cursor.scorePos.GetTick());
  display_style::RefreshAtOnce(m_context, *m_object);
}

}  // namespace qv
