#pragma once

// A time signature: from its tick on, until the next one, every stave counts
// bars of numerator beats of the note value 1/denominator. It belongs to no
// track and no stave and has no pitch; the song keeps it in the globals list.
//
// The object itself puts no bounds on its numbers. Values that come from
// outside (a file, a MIDI event) go through CreateChecked or
// CreateFromMidiEvent, which refuse a numerator or denominator below 1, so
// that no bar arithmetic ever divides by them.

#include <cstdint>
#include <memory>
#include <string>

#include "common/error.h"
#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

class TimeSig final : public ScoreObjectFrame<TimeSig> {
 public:
  static constexpr int kClassId = 340;

  TimeSig(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
          Tick tick, int numerator, int denominator, bool isAlternateDisplay);
  TimeSig(const TimeSig& other) = default;

  // A time signature of stored or chosen values; refused (with the values
  // in the message) when the numerator or the denominator is below 1.
  static Expected<std::shared_ptr<TimeSig>> CreateChecked(IQVContext* context, const std::shared_ptr<ISong>& song,
                                                          INotifier* notifier, IUndoManager* undoManager, Tick tick,
                                                          int numerator, int denominator, bool isAlternateDisplay);
  // The time signature of a MIDI time-signature event: the numerator is the
  // first data byte, the denominator 2 to the power of the second, computed
  // in 8 bits (so a power of 8 or more gives 0). Refused like CreateChecked:
  // a numerator of 0 or a power of 8 or more. Not alternate display.
  static Expected<std::shared_ptr<TimeSig>> CreateFromMidiEvent(IQVContext* context, const std::shared_ptr<ISong>& song,
                                                                INotifier* notifier, IUndoManager* undoManager,
                                                                Tick tick, std::uint8_t numeratorByte,
                                                                std::uint8_t powerByte);

  int GetNumerator() const { return m_numerator; }
  int GetDenominator() const { return m_denominator; }
  bool IsAlternateDisplay() const { return m_isAlternateDisplay; }
  // Guarded setters (editable check, unchanged check, undo copy, change
  // notice); no bounds.
  void SetNumerator(int numerator);
  void SetDenominator(int denominator);
  // The numerator is divisible by 3 and the denominator is 8 (so 0/8 is).
  bool IsCompound() const;

  // The box for a line gap g: (-g, -2g, g, 2g), twice as wide (-2g to 2g)
  // when the larger of the two numbers is 10 or more.
  static geom::Rect<int> ExtentsForLineGap(int lineGap, int numerator, int denominator);

  // A time signature never takes a stave.
  void SetStave(const std::shared_ptr<IStave>& stave) override;

  ListType GetListType() const override { return ListType::GlobalsList; }
  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "TimeSig"; }
  std::string GetDisplayName() const override { return "Time Signature"; }
  int GetCategory() const override { return 3; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::TimeSig; }
  bool OccupiesSpace() const override { return true; }
  geom::Rect<int> GetExtents() const override;
  // The common entries, "numerator", "denominator" and "isAlternateDisplay".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the base fields and the three values; std::bad_cast for an object
  // of another class.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Puts the saved state back (re-filing the signature when its tick
  // changes and the song is there) and sets the last-copy number to the
  // operation number minus 1; needs no song.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  int m_numerator;
  int m_denominator;
  bool m_isAlternateDisplay;
};

}  // namespace qv
