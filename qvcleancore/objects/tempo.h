#pragma once

// A tempo mark: from its tick on, the song plays at its tempo, a whole number
// of crotchets per minute. It belongs to no track and no stave and has no
// pitch; the song keeps it in the globals list, ordered by tick.
//
// The object stores any tempo as it comes, 0 and negatives included: the
// tempo editor replaces a 0 with the default before it shows its dialog.
// A mark made from a MIDI set-tempo event goes through CreateFromMidiEvent,
// which refuses an event of 0 microseconds per crotchet instead of dividing
// by it.

#include <cstdint>
#include <memory>
#include <string>

#include "common/error.h"
#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

class Tempo final : public ScoreObjectFrame<Tempo> {
 public:
  static constexpr int kClassId = 335;

  Tempo(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
        Tick tick, int tempo);
  Tempo(const Tempo& other) = default;

  // The mark of a MIDI set-tempo event: 60000000 divided by the event's
  // microseconds per crotchet, rounded to the nearest whole number (halves
  // up), so 500000 gives 120 and 3529412 gives 17.
  // Refused, with the tick in the message, for 0 microseconds.
  static Expected<std::shared_ptr<Tempo>> CreateFromMidiEvent(IQVContext* context, const std::shared_ptr<ISong>& song,
                                                              INotifier* notifier, IUndoManager* undoManager, Tick tick,
                                                              std::uint32_t microsecondsPerCrotchet);

  int GetTempo() const { return m_tempo; }
  // Guarded (editable check, unchanged check, undo copy, change notice); no
  // bounds.
  void SetTempo(int tempo);

  // (-2g, -2g, 2g, 2g) for a line gap g.
  static geom::Rect<int> ExtentsForLineGap(int lineGap);

  ListType GetListType() const override { return ListType::GlobalsList; }
  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Tempo"; }
  std::string GetDisplayName() const override { return "Tempo"; }
  int GetCategory() const override { return 0; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Tempo; }
  bool OccupiesSpace() const override { return false; }
  geom::Rect<int> GetExtents() const override;
  // The common entries and "tempo".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the base fields and the tempo; std::bad_cast for an object of
  // another class.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Puts the saved state back (re-filing the mark when its tick changes and
  // the song is there) and sets the last-copy number to the operation number
  // minus 1; needs no song.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  int m_tempo;
};

}  // namespace qv
