#pragma once

// An editing tool as the page window and the panes see it: the page window
// hands it every mouse event (the point already in page units) and the keys
// the tools take, paints its cursor and its overlay rectangles, and asks it
// about the text it edits. The tool manager keeps the tools; the context
// hands out the current one (IQVCoreContext::GetCurrentMusicTool).
//
// Every operation has a neutral default, so a tool overrides what it does.
// The mouse operations answer whether the tool acted; the page window does
// not read the answer. User-interface thread only.

#include <memory>
#include <optional>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/context/music_tool_type.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/window/window_params.h"

namespace qv {

class IMusicObjectBase;

namespace graphics {
class IRenderer;
}
namespace play {
class INotePlayer;
}

// A rectangle in page units that the page fills in the colour while the tool
// is current (for example the span a tool is about to act on).
struct ToolOverlayRect {
  geom::Rect<int> rect;
  Colour colour;

  friend bool operator==(const ToolOverlayRect&, const ToolOverlayRect&) = default;
};

// What a text-editing tool is editing with.
struct ToolEditState {
  FontDescription font;
};

class IMusicTool {
 public:
  using Point = geom::Point<int>;

  virtual ~IMusicTool();

  virtual bool LButtonDown(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool LButtonUp(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool LButtonDblClk(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool RButtonDown(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool RButtonDblClk(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool MouseMove(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);

  virtual MusicToolType GetToolType() const = 0;
  // A CursorCode (window_params.h); the arrow by default.
  virtual int GetCursor() const;
  // Draws the tool's own cursor mark over the page; nothing by default.
  virtual void PaintUserCursor(graphics::IRenderer& renderer);
  // Empty by default.
  virtual std::vector<ToolOverlayRect> GetOverlayRects() const;
  // None by default.
  virtual std::optional<ToolEditState> GetEditState() const;
  // 0 left, 1 centred, 2 right; 0 by default.
  virtual int GetLyricAlignment() const;
  virtual bool IsDragging() const;
  // The object a palette prepared: the tool places copies of it where the
  // user clicks next. Ignored by default.
  virtual void PrepareNewObject(std::shared_ptr<IMusicObjectBase> object);
  // The prepared object, null when none.
  virtual std::shared_ptr<IMusicObjectBase> GetNewObject() const;
  virtual bool IsEditing() const;
  virtual void CancelEdit();

  virtual void OnTabKey();
  virtual void OnShiftTabKey();
  virtual void OnCtrlTabKey();
  virtual void OnCtrlShiftTabKey();
  virtual void OnEnterKey();

  // The player that sounds notes while the tool drags them; null by default.
  virtual play::INotePlayer* GetNotePlayer() const;
  // Destroys that player; nothing by default.
  virtual void ClearNotePlayer();
};

}  // namespace qv
