/*
 * Builds tempo marks, either from a plain number or from a MIDI set-tempo event, and gives them
 * their box, property entry and undo handling. CreateFromMidiEvent converts the event's
 * microseconds into a tempo and then uses the ordinary constructor, which checks nothing. Later
 * edits go through SetField, so an unchanged tempo causes neither an undo copy nor a notice.
 */
#include "qvcleancore/objects/tempo.h"

#include <fmt/format.h>

#include "common/log.h"

namespace qv {

Tempo::Tempo(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
             Tick tick, int tempo)
    : ScoreObjectFrame<Tempo>(context, song, notifier, undoManager, std::weak_ptr<ITrack>(), std::weak_ptr<IStave>(),
                              tick, -1, ObjectType::Tempo, ObjectAttributes{}, 0, 0, 0, 0, 0, false),
      m_tempo(tempo) {}

Expected<std::shared_ptr<Tempo>> Tempo::CreateFromMidiEvent(IQVContext* context, const std::shared_ptr<ISong>& song,
                                                            INotifier* notifier, IUndoManager* undoManager, Tick tick,
                                                            std::uint32_t microsecondsPerCrotchet) {
  if (microsecondsPerCrotchet == 0) {
    return Fail(Error(fmt::format("tempo at tick {} refused: 0 microseconds per crotchet", tick)));
  }
  // Rounded to the nearest whole tempo: a file that stores 60,000,000 / 17
  // rounded up (3,529,412) means 17, not 16. The event holds at most 24
  // bits, so the quotient is at least 4; any 32-bit value divides safely.
  const std::uint64_t micro = microsecondsPerCrotchet;
  // Adding half the divisor before the division does the rounding: for 500000 it is 60250000 /
  // 500000 = 120. One microsecond gives 60000000, which still fits an int, and a value above
  // 120000000 gives 0.
  const auto tempo = static_cast<int>((60000000u + micro / 2) / micro);
  return std::make_shared<Tempo>(context, song, notifier, undoManager, tick, tempo);
}

void Tempo::SetTempo(int tempo) { SetField(m_tempo, tempo); }

geom::Rect<int> Tempo::ExtentsForLineGap(int lineGap) { return {-2 * lineGap, -2 * lineGap, 2 * lineGap, 2 * lineGap}; }

// Without a context the line gap is 0, so the box shrinks to (0, 0, 0, 0).
geom::Rect<int> Tempo::GetExtents() const { return ExtentsForLineGap(FrameLineGap(GetContext())); }

PropertyMap Tempo::GetProperties() const {
  return MergeClassProperties(GetBaseProperties(), {{"tempo", std::to_string(m_tempo)}});
}

void Tempo::BuildUndoObject() { TakeUndoCopy(); }

// The frame's copy constructor starts a fresh self-reference, so the clone is owned by its own
// shared pointer and not by the original's.
std::shared_ptr<IUndoable> Tempo::Clone() const { return std::make_shared<Tempo>(*this); }

// A wrong class throws at the cast, before the base fields are touched; the notice comes once the
// tempo is in place.
IPersistable& Tempo::CopyFrom(const IPersistable& other) {
  const auto& source = dynamic_cast<const Tempo&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  m_tempo = source.m_tempo;
  NotifyChanged();
  return *this;
}

void Tempo::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
