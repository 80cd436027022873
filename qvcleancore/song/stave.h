#pragma once

// One staff of the score: numbered (its position in the song's stave list),
// named, with the space it needs above and below, its join and brace to the
// staff above, and flags that hide it, its clef or its bar lines. A stave
// presents the whole score-object face with neutral answers, takes one undo
// copy per operation before a change and publishes its changes. Staves have
// no editability check.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/graphics/output_device_type.h"

namespace qv {

class INotifier;
class IUndoManager;
class Stave;

// A song's staves, in stave-number order.
using StaveVector = std::vector<std::shared_ptr<Stave>>;

class Stave final : public std::enable_shared_from_this<Stave>,
                    public IMusicObjectBase,
                    public IPersistable,
                    public IStave {
 public:
  static constexpr int kClassId = 329;

  // The initial clef kind is the caller's (the stave factory uses it); the
  // stave keeps nothing of it. With the debug flag "stave" the constructor
  // logs the new stave at trace level.
  Stave(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
        int initialClefKind, int spaceAbove, int spaceBelow, const std::string& name, bool joinToLast, bool braceToLast,
        int braceType, int staveNumber, bool isVisible, bool isPrintable, bool clefHidden, bool linesHidden);
  // Copies every field but the self-reference and the save flag (false in
  // the copy).
  Stave(const Stave& other);
  Stave& operator=(const Stave&) = delete;
  ~Stave() override;

  // IMusicObjectBase, with neutral answers.
  std::uint64_t GetId() const override;
  ObjectType GetObjectType() const override;
  int GetClassId() const override;
  void GatherEditValues(EditSelectedValues& values) const override;
  bool IsGroupSelection() const override;
  Tick GetTick() const override;      // -1
  Tick GetPlayTick() const override;  // -1
  std::shared_ptr<IStave> GetStave() const override;
  std::shared_ptr<ITrack> GetTrack() const override;
  NotePitch GetPitch() const override;  // -1
  int GetCategory() const override;
  bool IsHidden() const override;
  bool IsMidiObject() const override;
  bool IsNote() const override;
  bool IsTieable() const override;
  std::vector<int> GetEditFields() const override;
  IQVContext* GetContext() const override;
  std::weak_ptr<ISong> GetSong() const override;
  geom::Rect<int> GetExtents() const override;
  DisplayObjectType GetDisplayObjectType() const override;
  bool OccupiesSpace() const override;  // true
  bool CanTie() const override;
  bool CanBeam() const override;
  bool IsText() const override;
  Link GetTieLeft() const override;
  Link GetTieRight() const override;
  Link GetSlurLeft() const override;
  Link GetSlurRight() const override;
  Link GetTripletLeft() const override;
  Link GetTripletRight() const override;
  Link GetBeam() const override;
  void SetTieLeft(const Link& link) override;
  void SetTieRight(const Link& link) override;
  void SetSlurLeft(const Link& link) override;
  void SetSlurRight(const Link& link) override;
  void SetTripletLeft(const Link& link) override;
  void SetTripletRight(const Link& link) override;
  void SetBeam(const Link& link) override;

  // IUndoable and IPersistable.
  std::shared_ptr<IUndoable> Clone() const override;
  std::uint64_t hashValue() const override;  // the stave number
  bool IsSameObject(const IPersistable& other) const override;
  void SetId(std::uint64_t id) override;
  std::int64_t GetLastOpCount() const override;
  void NotifyRemoved() const override;
  // Copies the saved fields back; when the saved number differs, the stave
  // is taken out of the song and added again so the stave list follows it.
  // Publishes StavesChanged. Logs "unable to lock song." and changes nothing
  // when the song has gone; a copy of another class is ignored.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
  bool IsLastOpCount(int operationNumber) const override;
  // Copies the other stave's fields; publishes nothing. std::bad_cast for
  // anything but a stave (nothing is changed then).
  IPersistable& CopyFrom(const IPersistable& other) override;
  ListType GetListType() const override;
  std::string GetTypeName() const override;
  std::string GetDisplayName() const override;
  PropertyMap GetProperties() const override;

  std::string GetStaveName() const override;

  // Setters of the change protocol: nothing for an unchanged value, else the
  // undo copy, the store and a change notice.
  void SetSpaceAbove(int spaceAbove);
  void SetSpaceBelow(int spaceBelow);
  void SetJoinToLast(bool joinToLast);
  void SetBraceToLast(bool braceToLast);
  void SetBraceType(int braceType);
  void SetHideClef(bool clefHidden);
  void SetHideLines(bool linesHidden);
  void SetTitle(const std::string& name);
  void SetStaveNumber(int staveNumber);
  // Plain stores: no undo copy, no notice.
  void SetHidden(bool hidden);
  void SetScreenOffset(int screenOffset);
  void SetPrintable(bool printable);
  void SetSaveFlag(bool saveFlag) { m_saveFlag = saveFlag; }
  void SetStaveNumberValue(int staveNumber) { m_staveNumber = staveNumber; }

  // Screen and metafile: not hidden; printer: printable; anything else: true.
  bool IsShown(graphics::OutputDeviceType device) const;

  // Hands an undo copy to the undo list once per operation. Logs "unable to
  // lock song." when the song has gone.
  void BuildUndoObject();

  bool IsVisible() const { return m_isVisible; }
  bool IsPrintable() const { return m_isPrintable; }
  bool GetSaveFlag() const { return m_saveFlag; }
  int GetStaveNumber() const { return m_staveNumber; }
  int GetSpaceAbove() const { return m_spaceAbove; }
  int GetSpaceBelow() const { return m_spaceBelow; }
  bool IsJoinedToLast() const { return m_joinToLast; }
  bool IsBracedToLast() const { return m_braceToLast; }
  int GetBraceType() const { return m_braceType; }
  bool IsClefHidden() const { return m_clefHidden; }
  bool AreLinesHidden() const { return m_linesHidden; }
  int GetScreenOffset() const { return m_screenOffset; }

 private:
  template <typename T, typename U>
  void Change(T& field, const U& value);

  IQVContext* m_context;
  std::weak_ptr<ISong> m_song;
  INotifier* m_notifier;
  IUndoManager* m_undoManager;
  std::uint64_t m_id = 0;
  std::int64_t m_lastOpCount = -1;
  bool m_isVisible;
  bool m_isPrintable;
  bool m_saveFlag = false;
  int m_staveNumber;
  int m_spaceAbove;
  int m_spaceBelow;
  bool m_joinToLast;
  bool m_braceToLast;
  int m_braceType;
  bool m_visible = true;  // listed only; no operation changes it
  bool m_clefHidden;
  bool m_linesHidden;
  int m_screenOffset = 0;
  std::string m_name;
};

}  // namespace qv
