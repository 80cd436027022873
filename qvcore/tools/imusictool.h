#pragma once

// An editing tool as the page window and the panes see it: the page window
// hands it every mouse event (the point already in page units) and the keys
// the tools take, paints its cursor and its overlay rectangles, and asks it
// about the text it edits. The tool manager keeps the tools; the context
// hands out the current one (IQVCoreContext::GetCurrentMusicTool).
//
// Every operation has a neutral default, so a tool overrides what it does;
// the tools' common base (MusicToolBase) supplies the shared behaviour. The
// mouse operations answer whether the tool acted; the page window does not
// read the answer. User-interface thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/context/music_tool_type.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/notify/notification_types.h"
#include "qvcleancore/window/window_params.h"

namespace qv {

class IDisplayable;
class IMusicObjectBase;
class ScorePos;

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

  virtual MusicToolType GetToolType() const = 0;

  virtual bool LButtonDown(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool LButtonUp(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool LButtonDblClk(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool RButtonDown(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool RButtonUp(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool RButtonDblClk(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);
  virtual bool MouseMove(graphics::IRenderer& renderer, const Point& pagePoint, MouseModifier modifier);

  // Chooses the tool's own mouse cursor; nothing by default.
  virtual void SetDefaultCursor();
  // A CursorCode (window_params.h); the arrow by default.
  virtual int GetCursor() const;
  // Whether the ghost of the object being placed or dragged shows.
  virtual bool IsUserCursorShown() const;
  // Erases that ghost (and its ledger lines); nothing by default.
  virtual void HideUserCursor(graphics::IRenderer& renderer);
  // Draws the tool's own cursor mark over the page; nothing by default.
  virtual void PaintUserCursor(graphics::IRenderer& renderer);
  // Empty by default.
  virtual std::vector<ToolOverlayRect> GetOverlayRects() const;
  // None by default.
  virtual std::optional<ToolEditState> GetEditState() const;
  // Takes the extents of the object being placed; nothing by default.
  virtual void UpdateNewObjectPosition();
  // The prepared object, null when none.
  virtual std::shared_ptr<IMusicObjectBase> GetNewObject() const;
  virtual bool IsDragging() const;
  virtual bool IsEditing() const;
  // The object a palette prepared: the tool places copies of it where the
  // user clicks next. Ignored by default.
  virtual void PrepareNewObject(std::shared_ptr<IMusicObjectBase> object);
  virtual void CancelEdit();

  virtual void OnTabKey();
  virtual void OnShiftTabKey();
  // As Tab and Shift+Tab unless a tool says otherwise.
  virtual void OnCtrlTabKey();
  virtual void OnCtrlShiftTabKey();
  virtual void OnEnterKey();

  // The display object that draws the object being placed or dragged.
  virtual std::shared_ptr<IDisplayable> GetDragDisplayObject() const;
  // The player that sounds notes while the tool places or drags them; null
  // by default.
  virtual play::INotePlayer* GetNotePlayer() const;
  // Takes the player, destroying the one it held; ignored by default.
  virtual void SetNotePlayer(std::unique_ptr<play::INotePlayer> player);
  // Destroys that player; nothing by default.
  virtual void ClearNotePlayer();

  // "PageWindow.Scroll": "start" before the page scrolls, "finish" after.
  virtual void DisableLedgerLinesTemporarily(const std::string& value);
  // PaintStarting and PaintFinished of the page window.
  virtual void OnToolSignal(const SignalType& signal);
  // The page marker's new point.
  virtual void OnPointMessage(const geom::Point<int>& point);
  // The text entry's whole text after a change.
  virtual void OnStatusEditChar(const std::string& value);
  // Backspace on an empty text entry.
  virtual void OnLyricBackspace(const std::string& value);
  // 0 lyrics, 1 staff text.
  virtual void SetTextMode(int mode);
  virtual int GetTextMode() const;
  // 0 left, 1 centred, 2 right; 0 by default.
  virtual int GetLyricAlignment() const;
  virtual void OnCtrlArrowKey(bool up);
  // Starts editing text at the position; false by default.
  virtual bool BeginEdit(const ScorePos& position);
};

// Enters what the user typed into the tool and has not entered yet, as
// Enter would, so that nothing typed goes away with the tool, the document
// or the program unasked. Nothing for no tool or one that is not editing.
void EnterTypedText(IMusicTool* tool);

}  // namespace qv
