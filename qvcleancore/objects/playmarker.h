#pragma once

// One end of the range that is played or recorded: play from, play to,
// record from or record to. A marker is a tick and a music-font character
// code that tells its kind (34 record from, 35 record to, 36 play from, 37
// play to); it has no track, no stave and no pitch (-1). The song owns four
// of them in its play-marker set and keeps them in no keyed list.

#include <cstdint>
#include <memory>
#include <string>

#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

class PlayMarker final : public ScoreObjectFrame<PlayMarker> {
 public:
  static constexpr int kClassId = 292;
  static constexpr int kRecordFrom = 34;
  static constexpr int kRecordTo = 35;
  static constexpr int kPlayFrom = 36;
  static constexpr int kPlayTo = 37;

  // A marker at the tick (-1 for one that was never placed) with no track
  // and no stave, accidental None and the three flags set.
  static std::shared_ptr<PlayMarker> Create(IQVContext* context, const std::shared_ptr<ISong>& song,
                                            INotifier* notifier, IUndoManager* undoManager, Tick tick, int charCode,
                                            ObjectType objectType);
  PlayMarker(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
             Tick tick, int charCode, ObjectType objectType);
  PlayMarker(const PlayMarker& other) = default;

  // The box of six line gaps centred on the marker's position.
  static geom::Rect<int> ExtentsForLineGap(int lineGap);

  int GetCharCode() const { return m_charCode; }
  // Guarded like every class setter; no range check.
  void SetCharCode(int charCode);

  ListType GetListType() const override { return ListType::PlayMarker; }
  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "PlayMarker"; }
  std::string GetDisplayName() const override { return "Play Marker"; }
  int GetCategory() const override { return 0; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::PlayMarker; }
  // ExtentsForLineGap with the context's line gap, read at each call.
  geom::Rect<int> GetExtents() const override;
  // The common entries and "charCode": the upper-case symbol name of the
  // code ("RECFROM", "RECTO", "PLAYFROM", "PLAYTO", ...), empty for a code
  // that has no such name.
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes
  // on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the character code and the base fields from another marker, then
  // publishes the change; std::bad_cast (nothing copied) for any other
  // object.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Copies the saved marker back (a copy of another class is ignored) and
  // sets the last-copy number to the operation number minus 1. It neither
  // locks the song nor moves the marker between lists: a marker's placement
  // is its set's flag, not a list entry.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  int m_charCode;
};

}  // namespace qv
