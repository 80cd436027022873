#pragma once

// The bar-line marks of the whole score: double bar, end of song, repeat
// start and repeat end. Each is drawn on every stave of its system (one
// display object per stave) as bars over the object's rectangle, in the
// renderer's ink colour, with the repeat dots about the anchor's height. A
// mark is dragged in time only: the feedback is a line across the system at
// the bar where it would land, and the drop moves the mark to that tick.

#include <optional>
#include <utility>

#include "qvcore/display/displayobject.h"

namespace qv {

class DisplayJump : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;

  void Show(graphics::IRenderer& renderer) override;
  // The line of GetDragLine in the highlight colour.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // The point and the tick are not used: the mark stands at the anchor and
  // fills the rectangle's height. Nothing when the mark is hidden.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // Opens the undo step "Move <display name>"; nothing but the log line
  // "attempting to lock song" when the song has gone.
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // Moves the mark to the drop's tick; nothing while the player plays.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

  // The line at which the mark would land at the cursor's tick: at the bar
  // line there (else the mark there, else the pointer's x), from the top
  // line of the system's first stave to the bottom line of its last. Empty
  // when the cursor is off the score or outside every system.
  std::optional<std::pair<geom::Point<int>, geom::Point<int>>> GetDragLine(const CursorPos& cursor) const;

 protected:
  // One bar of a mark: its centre x and width.
  struct Bar {
    int x;
    int width;
  };
  // How a class draws: two bars, then the dots' centre x, or none.
  struct Shape {
    Bar thick;
    Bar thin;
    bool dots;
    int dotsX;
  };
  virtual Shape GetShape(int x, int gap) const = 0;
};

// Two thin bars a third of a line gap apart.
class DisplayDoubleBar : public DisplayJump {
 public:
  using DisplayJump::DisplayJump;

 protected:
  Shape GetShape(int x, int gap) const override;
};

// A thick bar with a thin bar before it.
class DisplayEndOfSong : public DisplayJump {
 public:
  using DisplayJump::DisplayJump;

 protected:
  Shape GetShape(int x, int gap) const override;
};

// A thick bar, a thin bar after it and the two dots after that.
class DisplayRepeatStart : public DisplayJump {
 public:
  using DisplayJump::DisplayJump;

 protected:
  Shape GetShape(int x, int gap) const override;
};

// The mirror of the repeat start: dots, thin bar, thick bar.
class DisplayRepeatEnd : public DisplayJump {
 public:
  using DisplayJump::DisplayJump;

 protected:
  Shape GetShape(int x, int gap) const override;
};

}  // namespace qv
