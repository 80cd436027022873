#pragma once

// The common base of the score objects that cover a stretch of time on one
// stave (hairpins, octave and pedal lines, multi-bar rests, repeat
// brackets). A region starts at its tick and ends at its own end tick; its
// pitch is the stave position at which it is drawn. It lives in the note
// list.
//
// Moving or stretching a region keeps it at least the minimum region span
// long (the display setting "Display.MinimumRegionSpan", read from the
// object's context at each change; 96 ticks for an object made without a
// context; a negative setting counts as 0, so that a region never ends
// before it starts). The constructor, CopyFrom and SetTickValue store their
// values as given. End ticks beyond the 32-bit range are held at its end.
//
// A region drawn across systems is drawn in pieces: the whole region on one
// system (GetDisplayType), or a start piece, middle pieces and an end piece,
// with a handle at the end point of a whole region (GetToDisplayType).

#include <memory>
#include <string>

#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

class RegionImpl : public ScoreObjectFrame<RegionImpl> {
 public:
  ~RegionImpl() override = default;

  // The tick at which the region ends. (GetEndTick, the object base's,
  // answers the start tick for a region.)
  Tick GetRegionEndTick() const { return m_endTick; }
  // Sets the end, no earlier than tick + the minimum span. Nothing when the
  // region's track refuses changes or the end stays where it is; otherwise
  // one undo copy per operation and a change notice.
  void SetEndTick(Tick end);
  // Moves the start and keeps the length (a stored length below the minimum
  // span grows to it). Takes the operation's undo copy even when the tick
  // stays; re-files the region when the tick changes. When the song has gone
  // the start cannot move ("unable to lock song.") and the end stays with it.
  void SetTick(Tick tick) override;
  // Stores the start and moves the end by as much: no check, no undo copy,
  // no notice, no re-filing.
  void SetTickValue(Tick tick) override;

  // The minimum span a region keeps when it is moved or stretched.
  static Tick MinimumSpan(const IQVContext* context);

  // The display type of a region drawn whole on one system (Region here).
  virtual DisplayObjectType GetDisplayType() const;
  // The first piece of a region whose ends lie on different systems
  // (RegionStart here).
  virtual DisplayObjectType GetStartDisplayType() const;
  // The last piece of such a region (RegionEnd here).
  virtual DisplayObjectType GetEndDisplayType() const;
  // The handle at the end point of a region drawn whole (RegionTo here).
  virtual DisplayObjectType GetToDisplayType() const;
  // Whether the type is the region's whole-region type: a drag of that piece
  // is a move, of any other a stretch. True for every type here.
  virtual bool IsDisplayType(int type) const;
  // The tick at which the layout turns the region's pitch into a y position:
  // -1 for every region, whatever the argument.
  virtual Tick GetAnchorTick(Tick tick) const;

  std::string GetDisplayName() const override { return {}; }
  int GetCategory() const override { return 1; }
  std::vector<int> GetEditFields() const override { return {1, 10, 15}; }
  // The empty rectangle.
  geom::Rect<int> GetExtents() const override { return {}; }
  DisplayObjectType GetDisplayObjectType() const override { return GetDisplayType(); }
  // The common entries and "endTick".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  // Copies the base fields and the end tick from any region, then publishes
  // the change; std::bad_cast (nothing copied) for any other object.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Puts the saved state back, re-filing the region in the song's list when
  // its track or its tick changes; logs "unable to lock song." and changes
  // nothing when the song has gone. A copy of another class is not copied.
  // Either way the last-copy number becomes the operation number minus 1.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 protected:
  // For the concrete regions, which give their object type. The end tick is
  // stored as given.
  RegionImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
             const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, Tick tick, Tick endTick,
             NotePitch pitch, ObjectType objectType);
  RegionImpl(const RegionImpl& other) = default;

  // The base fields and the end tick, without a notice.
  void CopyRegionFields(const RegionImpl& other);
  // The restore after the song was found alive: copies a saved object of
  // class Saved back (re-filing as RestoreUndoData says) and resets the
  // last-copy number.
  template <typename Saved>
  void RestoreRegion(const std::shared_ptr<const IUndoable>& copy) {
    if (dynamic_cast<const Saved*>(copy.get()) != nullptr) {
      RestoreFromCopy(copy);
    }
    ResetLastOpCountAfterRestore();
  }

 private:
  void ResetLastOpCountAfterRestore();

  Tick m_endTick;
};

}  // namespace qv
