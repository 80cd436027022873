#pragma once

// The lyric tool: typing sung syllables under the notes and, in its
// staff-text mode, short texts that sit on a stave like syllables. The tool
// never edits a syllable of the song in place: while the user types it holds
// an edit copy at the insertion marker, fed with the text entry's whole
// text; accepting places the copy into the song, replacing the syllable that
// was opened, if any. A space (lyrics only), Tab and its family move on to
// the next note; a trailing hyphen continues the word ("lo-" then "ve"), a
// trailing underscore draws an extender. Every edit is one undo step, opened
// by its first placement or deletion.
//
// The text entry (the status line's edit box, or the page's in-place edit)
// hears "LyricTool.EditText": "begin", "edit:" and the text, "next", "end".
//
// User-interface thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displayable.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/tools/musictoolbase.h"

namespace qv {

class ISong;
class Track;

// The text a syllable is edited as: its text, then "-" for a beginning or
// middle syllable and "_" for an extender (neither for a staff text).
std::string SyllableEditText(const LyricImpl& syllable);

// Places the syllable into the song (nothing while the player plays), in the
// open operation or, with startOperation, in a new one named "Add Lyric" or,
// when it replaces a syllable of the same kind at the same tick, line and
// stave, "Edit Lyric".
void IncorporateLyricDrop(const std::shared_ptr<Lyric>& syllable, IQVCoreContext* context, bool startOperation);

class LyricTool : public MusicToolBase {
 public:
  LyricTool(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning);
  ~LyricTool() override;

  MusicToolType GetToolType() const override;
  bool LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool LButtonUp(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool RButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool MouseMove(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  void SetDefaultCursor() override;
  bool IsUserCursorShown() const override;
  void HideUserCursor(graphics::IRenderer& renderer) override;
  void PaintUserCursor(graphics::IRenderer& renderer) override;
  std::vector<ToolOverlayRect> GetOverlayRects() const override;
  std::optional<ToolEditState> GetEditState() const override;
  bool IsDragging() const override { return false; }
  bool IsEditing() const override;
  void PrepareNewObject(std::shared_ptr<IMusicObjectBase> object) override;
  void CancelEdit() override;
  void OnTabKey() override;
  void OnShiftTabKey() override;
  void OnCtrlTabKey() override;
  void OnCtrlShiftTabKey() override;
  void OnEnterKey() override;
  void OnPointMessage(const geom::Point<int>& point) override;
  void OnStatusEditChar(const std::string& value) override;
  void OnLyricBackspace(const std::string& value) override;
  // What was typed in the mode before is entered as typed, as Enter would,
  // before the mode changes.
  void SetTextMode(int mode) override;
  int GetTextMode() const override { return m_textMode; }
  int GetLyricAlignment() const override;
  void OnCtrlArrowKey(bool up) override;
  bool BeginEdit(const ScorePos& position) override;

  // A new edit copy at the marker (Text: at the tool's stored point); empty
  // when there is nowhere to put it.
  virtual std::shared_ptr<LyricImpl> BuildNewObject();

  // For tests and the page: the edit copy and the text as last received.
  const std::shared_ptr<LyricImpl>& GetEditObject() const { return m_editObject; }
  const std::string& GetText() const { return m_text; }

 protected:
  void AcceptString(bool split);
  void Advance(bool forward, bool toNote);
  bool ReopenLyric(const std::shared_ptr<Lyric>& syllable, const ScorePos& position);
  // Opens the syllable at the position: nothing when there is none there,
  // else whether it could be opened.
  std::optional<bool> ReopenLyricAt(const ScorePos& position);
  void DeleteLyric(const std::shared_ptr<Lyric>& syllable);
  std::shared_ptr<Lyric> PickLyric(graphics::IRenderer& renderer, const Point& point) const;
  // The score object of type T of the first display object, in list order,
  // whose hit rectangle widened by the pick area holds the point.
  template <typename T>
  std::shared_ptr<T> PickFirst(graphics::IRenderer& renderer, const Point& point) const {
    DisplayList* list = Context()->GetDisplayList();
    if (list == nullptr) return nullptr;
    const int d = renderer.DeviceToLogicalLength(Context()->GetControlFlags().pickArea);
    for (const DisplayablePtr& object : list->GetObjects()) {
      auto found = std::dynamic_pointer_cast<T>(object->GetMusicObject());
      const geom::Rect<int> r = object->GetHitRect();
      if (found && point.x >= r.left - d && point.x <= r.right + d && point.y >= r.top - d && point.y <= r.bottom + d) {
        return found;
      }
    }
    return nullptr;
  }
  // Opens the syllable at the position, or starts a new one there ("begin").
  bool OpenOrStartAt(const ScorePos& position, bool forgetTrack);
  std::optional<int> FindNearbyLyricLine(const Point& point, const std::shared_ptr<Stave>& stave) const;
  void RebuildEditDisplay();
  void InvalidateEditArea();
  void EraseEditDisplay();
  void InvalidateWidestExtent();
  void Publish(const std::string& value) const;
  // Forgets the syllables placed in this edit.
  void ForgetPlaced();
  ScorePos MarkerPosition() const;
  geom::Point<int> MarkerPoint() const;
  void SetMarkerPosition(const ScorePos& position) const;
  // Opens S at P for editing (its edit form becomes the text).
  bool OpenSyllable(const std::shared_ptr<Lyric>& syllable, const ScorePos& position);
  // The edit copy takes the syllable's text, extender count, alignment and
  // font, and the syllable becomes the one being edited.
  void AdoptSyllable(const std::shared_ptr<Lyric>& syllable, const std::string& text);
  // The text typed for a new syllable goes into the song before another
  // syllable is opened, instead of being thrown away.
  void KeepPendingNewText();

  std::shared_ptr<LyricImpl> m_editObject;
  DisplayablePtr m_editDisplay;
  int m_widestExtent = 0;
  std::string m_text;
  int m_objectType = 12;
  bool m_editing = false;
  std::weak_ptr<Lyric> m_lastPlaced;
  bool m_continuesWord = false;
  std::shared_ptr<Track> m_track;
  bool m_operationStarted = false;
  std::weak_ptr<Lyric> m_original;
  std::optional<ScorePos> m_lastPlacedPosition;
  int m_textMode = 0;

 private:
  bool PlacePart(const std::string& part, Syllabic syllabic, bool extend);
};


}  // namespace qv
