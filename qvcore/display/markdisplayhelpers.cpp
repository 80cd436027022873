/*
 * Stateless helpers for drawing and dragging marks: the font pair is built from the settings' two
 * face names and one shared size, and the drag helpers serve its start and the time after the
 * drop.
 */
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
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/pagesurface.h"

namespace qv {

MusicSymbolFonts MusicSymbolFontsAt(const ControlFlags& flags, float size) {
  // Only face and size are set; anything else in the two specs stays as default construction
  // leaves it.
  MusicSymbolFonts fonts;
  fonts.music.face = flags.musicFontName;
  fonts.music.size = size;
  fonts.fallback.face = flags.symbolFontName;
  fonts.fallback.size = size;
  return fonts;
}

MusicSymbolFonts MusicSymbolFontsOf(const IQVContext& context) {
  // A line gap of 10 gives both fonts size 40; the gap is read at each call, so a pair kept across
  // a gap change is out of date.
  return MusicSymbolFontsAt(context.GetControlFlags(), static_cast<float>(4.0 * context.GetLineGap()));
}

graphics::Pen GlyphPen(const Colour& colour, float width) {
  graphics::Pen pen;
  pen.colour = colour;
  pen.width = width;
  return pen;
}

void RefreshOnPage(IQVCoreContext* context, std::uint64_t id) {
  if (context == nullptr) return;
  // The list is refreshed before the window updates, so the repaint can draw the rebuilt objects;
  // without a list the page still repaints.
  if (DisplayList* list = context->GetDisplayList()) list->RefreshObject(id);
  if (IPageSurface* page = PageSurfaceOf(context)) {
    if (IWindowPeer* peer = page->GetSurfacePeer()) peer->Update();
  }
}

void StartMoveOperation(const MusicObjectBase& object) {
  // A display name of "Clef" gives "Move Clef".
  display_style::StartMove(object, fmt::format("Move {}", object.GetDisplayName()));
}

}  // namespace qv
