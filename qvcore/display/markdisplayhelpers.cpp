#include "qvcore/display/markdisplayhelpers.h"

#include <memory>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/page/pagewindow.h"

namespace qv {

MusicSymbolFonts MusicSymbolFontsAt(const ControlFlags& flags, float size) {
  MusicSymbolFonts fonts;
  fonts.music.face = flags.musicFontName;
  fonts.music.size = size;
  fonts.fallback.face = flags.symbolFontName;
  fonts.fallback.size = size;
  return fonts;
}

Colour ScoreObjectColour(const IMusicObjectBase& object, graphics::IRenderer& renderer) {
  if (const auto track = std::dynamic_pointer_cast<Track>(object.GetTrack())) {
    return track->GetColour(renderer.GetOutputDeviceType());
  }
  return renderer.GetInkColour();
}

graphics::Pen GlyphPen(const Colour& colour) {
  graphics::Pen pen;
  pen.colour = colour;
  pen.width = 1.0f;
  return pen;
}

void RefreshOnPage(IQVCoreContext* context, std::uint64_t id) {
  if (context == nullptr) return;
  if (DisplayList* list = context->GetDisplayList()) list->RefreshObject(id);
  if (PageWindow* page = context->GetPageWindow()) {
    if (IWindowPeer* peer = page->GetPeer()) peer->Update();
  }
}

void StartMoveOperation(const MusicObjectBase& object) {
  const std::shared_ptr<ISong> song = object.GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  song->StartNewOperation(fmt::format("Move {}", object.GetDisplayName()), 1);
}

}  // namespace qv
