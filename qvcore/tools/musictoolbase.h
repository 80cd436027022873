#pragma once

// The common base of the editing tools: the state every tool shares (the
// object being placed and the display object that draws it as a ghost, the
// ghost's place, the ledger lines drawn beside a note above or below its
// stave, the player that sounds notes while the user places or drags them,
// the mouse cursor id) and the default behaviour of the operations most
// tools leave alone.
//
// Tools are always held by shared reference (the tool factory makes them);
// a handler whose effect may replace the current tool takes a reference to
// itself first, so the tool lives until the handler returns.
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/tools/imusictool.h"

namespace qv {

class INotifier;
class IQVCoreContext;
class IWindowPeer;
class PageWindow;
class Track;

// The shape of IQVBaseWindow::ShowWarning: the message, whether the user may
// switch it off, whether it is still wanted, how to record "don't ask
// again"; true to go on.
using ToolWarningCallback = std::function<bool(const std::string& message, IQVBaseWindow::CanDisableWarning kind,
                                               std::function<bool()> stillWanted,
                                               std::function<void(bool)> store)>;

// The ledger lines a note at page y needs beside a stave whose middle line
// is at middleY with line gap gap: count > 0 lines above the top line
// (stepping up from start), count < 0 lines below the bottom line (stepping
// down from start), 0 none. Half a gap outside the stave needs no line, one
// gap outside needs one.
struct LedgerLineRun {
  int count = 0;
  int start = 0;
  friend bool operator==(const LedgerLineRun&, const LedgerLineRun&) = default;
};
LedgerLineRun ComputeLedgerLines(int y, int middleY, int gap);

// The ruler marks an object's x snaps to when it is placed or dragged (a
// note: divisions, triplet divisions and pads); divisions alone without an
// object.
std::vector<RuleMarkType> SnapMarkTypesOf(const IMusicObjectBase* object);

class MusicToolBase : public IMusicTool, public std::enable_shared_from_this<MusicToolBase> {
 public:
  MusicToolBase(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning);
  ~MusicToolBase() override;
  MusicToolBase(const MusicToolBase&) = delete;
  MusicToolBase& operator=(const MusicToolBase&) = delete;

  // IMusicTool
  void SetDefaultCursor() override;
  int GetCursor() const override { return m_cursorId; }
  void PaintUserCursor(graphics::IRenderer& renderer) override;
  void UpdateNewObjectPosition() override;
  std::shared_ptr<IMusicObjectBase> GetNewObject() const override { return m_newObject; }
  void OnTabKey() override;
  void OnShiftTabKey() override;
  std::shared_ptr<IDisplayable> GetDragDisplayObject() const override { return m_dragDisplayObject; }
  play::INotePlayer* GetNotePlayer() const override { return m_notePlayer.get(); }
  void SetNotePlayer(std::unique_ptr<play::INotePlayer> player) override;
  void ClearNotePlayer() override;
  void DisableLedgerLinesTemporarily(const std::string& value) override;

  // Draws the ghost during a screen paint; nothing here.
  virtual void DrawUserCursor(graphics::IRenderer& renderer);

  // The ledger lines beside the user cursor at the location (notes only).
  void ShowLedgerLines(graphics::IRenderer& renderer, const CursorPos& location);
  void HideLedgerLines(graphics::IRenderer& renderer);
  // mode 1 adds |count| line overlays from the point; 0 (or no lines)
  // clears the window's overlays.
  void DrawLedgerLines(graphics::IRenderer& renderer, const geom::Point<int>& point, int count, int mode);

  const CursorPos& GetUserCursorLocation() const { return m_userCursorLocation; }
  bool AreLedgerLinesShown() const { return m_ledgerLinesShown; }
  int GetLedgerLineCount() const { return m_ledgerLineCount; }
  const ToolWarningCallback& GetWarningCallback() const { return m_warning; }

 protected:
  IQVCoreContext* Context() const { return m_context; }
  INotifier* Notifier() const { return m_notifier; }
  PageWindow* Page() const;
  IWindowPeer* PagePeer() const;
  // Tells the user why the tool changed nothing (a warning that cannot be
  // switched off) and logs it.
  void ReportRefusal(const std::string& text) const;
  // Runs the step on the page window's immediate renderer (nothing while a
  // background run is in flight or without a page window).
  void WithPageRenderer(const std::function<void(graphics::IRenderer&)>& step) const;
  // Sets the renderer's page mapping and invalidates the ghost's rectangle
  // at the placed point.
  void InvalidateGhost(graphics::IRenderer& renderer, const geom::Point<int>& placedPoint) const;
  // Gives the tool a note player when it should sound notes and holds none:
  // the option is on, the object is a note and playback holds no device.
  void EnsureNotePlayer();
  // Sounds the note a drop at `position` stands for (its step under the clef
  // and key in force there) on the track's channel and patch at its
  // velocity, for the length the settings give a dragged note. The player
  // sounds it on a thread of its own; without one nothing sounds.
  void SoundPitchAt(const Track& track, const ScorePos& position);

  int m_pitchOffset = 0;
  bool m_userCursorShown = false;
  geom::Rect<int> m_newObjectExtents;
  geom::Point<int> m_userCursorDevicePoint;
  std::shared_ptr<IDisplayable> m_dragDisplayObject;
  std::shared_ptr<IMusicObjectBase> m_newObject;
  std::unique_ptr<play::INotePlayer> m_notePlayer;
  int m_cursorId = 0;
  geom::Point<int> m_mouseDownPoint;
  CursorPos m_userCursorLocation;
  geom::Point<int> m_ledgerLinesPoint;
  ScorePos m_ledgerLinesScorePos;
  int m_ledgerLineCount = 0;
  bool m_ledgerLinesShown = false;

 private:
  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  ToolWarningCallback m_warning;
};

}  // namespace qv
