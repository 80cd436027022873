/*
 * Builds, edits, measures and copies a meter held as two numbers and a display flag. The MIDI
 * creator turns its two bytes into numbers and passes them to CreateChecked, where values below 1
 * are refused. The setters and CopyFrom report a placement change only when one of the two numbers
 * differs, and do so before the old values are overwritten.
 */
#include "qvcleancore/objects/timesig.h"

#include <algorithm>

#include <fmt/format.h>

#include "common/log.h"

namespace qv {

// Track and stave go to the base as empty weak pointers and the pitch as -1, so of the usual
// coordinates only the tick carries a position.
TimeSig::TimeSig(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                 IUndoManager* undoManager, Tick tick, int numerator, int denominator, bool isAlternateDisplay)
    : ScoreObjectFrame<TimeSig>(context, song, notifier, undoManager, std::weak_ptr<ITrack>(), std::weak_ptr<IStave>(),
                                tick, -1, ObjectType::TimeSig, ObjectAttributes{}, 0, 0, 0, 0, 0, false),
      m_numerator(numerator),
      m_denominator(denominator),
      m_isAlternateDisplay(isAlternateDisplay) {}

Expected<std::shared_ptr<TimeSig>> TimeSig::CreateChecked(IQVContext* context, const std::shared_ptr<ISong>& song,
                                                          INotifier* notifier, IUndoManager* undoManager, Tick tick,
                                                          int numerator, int denominator, bool isAlternateDisplay) {
  if (numerator < 1 || denominator < 1) {
    return Fail(
        Error(fmt::format("time signature {}/{} at tick {} refused: numerator and denominator must be 1 or more",
                          numerator, denominator, tick)));
  }
  return std::make_shared<TimeSig>(context, song, notifier, undoManager, tick, numerator, denominator,
                                   isAlternateDisplay);
}

// Bytes 6 and 3 give 6/8; bytes 4 and 8 give 4/0 and so an error. The power is tested before the
// shift because a byte can reach 255, and shifting an int by its own width or more is undefined.
Expected<std::shared_ptr<TimeSig>> TimeSig::CreateFromMidiEvent(IQVContext* context, const std::shared_ptr<ISong>& song,
                                                                INotifier* notifier, IUndoManager* undoManager,
                                                                Tick tick, std::uint8_t numeratorByte,
                                                                std::uint8_t powerByte) {
  // The event's power of two, kept to 8 bits: 2^8 and beyond give 0, which
  // CreateChecked refuses.
  const int denominator = powerByte < 8 ? (1 << powerByte) : 0;
  return CreateChecked(context, song, notifier, undoManager, tick, numeratorByte, denominator, false);
}

// Another meter moves every later bar line, which the bar tables collected
// from the song hold: they are collected again.
void TimeSig::SetNumerator(int numerator) {
  // Tested here as well as in the guarded SetField, so that setting the same number again does not
  // have the bar tables collected anew.
  if (numerator != m_numerator) {
    PlacementChanged();
    SetField(m_numerator, numerator);
  }
}

void TimeSig::SetDenominator(int denominator) {
  if (denominator != m_denominator) {
    PlacementChanged();
    SetField(m_denominator, denominator);
  }
}

// Only eighths count: 6/8 and 3/8 are compound, 6/4 and 12/16 are not.
bool TimeSig::IsCompound() const { return m_numerator % 3 == 0 && m_denominator == 8; }

geom::Rect<int> TimeSig::ExtentsForLineGap(int lineGap, int numerator, int denominator) {
  // With a line gap of 8, 4/4 gives (-8, -16, 8, 16) and 12/8 gives (-16, -16, 16, 16): a
  // two-digit number widens the box but leaves its height alone.
  const int half = std::max(numerator, denominator) < 10 ? lineGap : 2 * lineGap;
  return {-half, -2 * lineGap, half, 2 * lineGap};
}

void TimeSig::SetStave(const std::shared_ptr<IStave>& /*stave*/) {}

geom::Rect<int> TimeSig::GetExtents() const {
  return ExtentsForLineGap(FrameLineGap(GetContext()), m_numerator, m_denominator);
}

PropertyMap TimeSig::GetProperties() const {
  PropertyMap own;
  own["numerator"] = std::to_string(m_numerator);
  own["denominator"] = std::to_string(m_denominator);
  own["isAlternateDisplay"] = FlagText(m_isAlternateDisplay);
  return MergeClassProperties(GetBaseProperties(), own);
}

void TimeSig::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> TimeSig::Clone() const { return std::make_shared<TimeSig>(*this); }

IPersistable& TimeSig::CopyFrom(const IPersistable& other) {
  // The reference cast throws before anything is written, so an object of another class leaves
  // this one as it was.
  const auto& source = dynamic_cast<const TimeSig&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  // Must come before the assignments below, which would make both sides equal. A difference in the
  // display flag alone moves no bar line and is left out.
  if (source.m_numerator != m_numerator || source.m_denominator != m_denominator) {
    PlacementChanged();
  }
  m_numerator = source.m_numerator;
  m_denominator = source.m_denominator;
  m_isAlternateDisplay = source.m_isAlternateDisplay;
  NotifyChanged();
  return *this;
}

void TimeSig::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
