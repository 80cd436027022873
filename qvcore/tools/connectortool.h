#pragma once

// The connector tools: a tie, a slur, a tuplet bracket or a beam drawn from
// one note to another. The user presses on a note, drags a rubber line to
// another and releases there; the connector is made between the two as one
// undo step (a tie or slur dragged backwards joins the notes in time order,
// a beam keeps the press note first). A drag that starts on empty paper is
// the pointer tool's rubber band, and the connector is applied to what it
// selects. Each kind has an inverted form that gives the connector the
// opposite orientation.
//
// The joins are checked before anything changes, so a refused join, a
// locked track or a cancelled question leaves neither a change nor an empty
// undo step behind. User-interface thread only.

#include <memory>

#include "qvcleancore/objects/itieable.h"
#include "qvcore/tools/pointertool.h"

namespace qv {

class DisplayList;

enum class ConnectorKind { Tie, Slur, Tuplet, Beam };

class ConnectorTool : public PointerTool {
 public:
  ConnectorTool(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning, ConnectorKind kind,
                bool inverted);
  ~ConnectorTool() override;

  MusicToolType GetToolType() const override;
  void SetDefaultCursor() override;
  bool LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  // No context menu.
  bool RButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;

  bool LButtonDownHandle(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  void LButtonUpHandle(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool OnRubberBandSelection() override;
  bool MouseMoveHandle(graphics::IRenderer& renderer, const CursorPos& cursor, DeltaPitch pitchOffset,
                       MouseModifier modifier) override;

  // 1 for the inverted forms, else 0.
  int IsInverted() const { return m_inverted ? 1 : 0; }
  ConnectorKind GetKind() const { return m_kind; }
  bool IsLineShown() const { return m_lineShown; }

 private:
  // Tells the user why the object cannot carry the connector; the text of a
  // string resource, in a message box with the program's title.
  void ShowRefusal(int textId) const;
  // False, after telling the user, when the object lies on a locked track.
  bool TrackAllowsJoin(const IMusicObjectBase& object) const;
  bool MayCarry(const IMusicObjectBase& object, bool atPress) const;
  // The note a press or release at `point` is on: of the notes shown
  // within the pick square, a head before a note's other parts, then the
  // one nearest the pointer; null without any.
  static DisplayablePtr NoteUnderPointer(const DisplayList& list, const geom::Rect<int>& square, const Point& point);
  void JoinTwo(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& second);
  void MakeTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& last, Tick step,
                  ISelectList& notes);
  void Invert(const std::shared_ptr<ITieable>& first) const;
  std::string UndoName(int textId, const char* fallback) const;

  ConnectorKind m_kind;
  bool m_inverted;
  std::shared_ptr<ITieable> m_firstNote;
  std::shared_ptr<ITieable> m_secondNote;
  Point m_pressPoint{0, 0};
  bool m_lineShown = false;
};

// Applies a connector of the kind to the selected notes, as a connector
// tool's rubber band and the main window's "Tie/Slur/Beam/Tuplet Selected"
// commands do: ties, slurs and beams join the selected notes in one undo
// step; a tuplet brackets them after its dialog. False when no join was
// tried (a tuplet's dialog decides on its own).
bool ApplyConnectorToSelection(IQVCoreContext* context, INotifier* notifier, const ToolWarningCallback& warning,
                               ConnectorKind kind, bool inverted);

// The eight tools as the tool factory makes them.
template <ConnectorKind Kind, bool Inverted>
class ConnectorToolOf final : public ConnectorTool {
 public:
  ConnectorToolOf(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning)
      : ConnectorTool(context, notifier, std::move(warning), Kind, Inverted) {}
};

using TieTool = ConnectorToolOf<ConnectorKind::Tie, false>;
using InvertedTieTool = ConnectorToolOf<ConnectorKind::Tie, true>;
using SlurTool = ConnectorToolOf<ConnectorKind::Slur, false>;
using InvertedSlurTool = ConnectorToolOf<ConnectorKind::Slur, true>;
using TripletTool = ConnectorToolOf<ConnectorKind::Tuplet, false>;
using InvertedTripletTool = ConnectorToolOf<ConnectorKind::Tuplet, true>;
using BeamTool = ConnectorToolOf<ConnectorKind::Beam, false>;
using InvertedBeamTool = ConnectorToolOf<ConnectorKind::Beam, true>;

}  // namespace qv
