// Moving score objects in time across the song: shifting the selection,
// deleting and inserting a stretch of time, and compressing the selection.
// Distances are bar positions, so that one bar means the length of the bar
// where each object stands.

#include <limits>
#include <memory>
#include <vector>

#include "qvcleancore/dialogdata/compress_args.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/object_timing.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/compressor.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/selectlist.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcleancore/song/song_edit_helpers.h"

namespace qv {

namespace {

// The stave filter: an empty stave admits every object, otherwise only the
// objects that report that very stave.
bool PassesStave(const IMusicObjectBase& music, const std::shared_ptr<IStave>& stave) {
  return !stave || music.GetStave().get() == stave.get();
}

// Appends to the working list every object of the note, key-signature and
// globals lists (in this order) whose tick passes the test and that passes
// the stave filter. The extras list (connectors) is never walked: connectors
// follow their notes.
template <typename TickTest>
void Gather(ISelectList& list, const std::vector<const ObjectList*>& sources, const std::shared_ptr<IStave>& stave,
            TickTest tickTest) {
  for (const ObjectList* source : sources) {
    for (const auto& [key, object] : *source) {
      const auto selectable = std::dynamic_pointer_cast<const ISelectable>(object);
      const auto* music = dynamic_cast<const IMusicObjectBase*>(object.get());
      if (selectable && music != nullptr && tickTest(music->GetTick()) && PassesStave(*music, stave)) {
        list.push_back(selectable);
      }
    }
  }
}

// Shifts every gathered score object that is not before the song's start.
void ShiftGathered(const ISelectList& list, const BarBeatTick& length) {
  // Moving re-files objects in the song's lists, never in the working list,
  // but a copy keeps the walk independent of the list all the same.
  const ISelectList::Entries objects = list.GetObjects();
  for (const auto& object : objects) {
    const auto music = songedit::AsScoreObject(object);
    if (music && music->GetTick() >= 0) {
      music->Shift(length);
    }
  }
}

// -value without overflowing at the lowest int.
int Negated(int value) { return value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value; }

}  // namespace

void Song::ShiftSelected(int bars, int beats, int ticks, const std::string& name) {
  if ((bars == 0 && beats == 0 && ticks == 0) || m_selectList == nullptr) {
    return;
  }
  StartNewOperation(name, 1);
  const ISelectList::Entries objects = m_selectList->GetObjects();
  for (const auto& object : objects) {
    const auto music = songedit::AsScoreObject(object);
    if (music && music->GetTick() >= 0) {
      music->Shift(bars, beats, ticks);
    }
  }
}

void Song::DeleteTime(const BarBeatTick& length, Tick start, const std::shared_ptr<IStave>& stave,
                      const std::string& name) {
  if (length.IsZero()) {
    return;
  }
  StartNewOperation(name, 1);
  const DefaultMeter meter = DefaultMeterOf(m_context);
  const BarBeatTick startPosition =
      TickToBarPosition(m_globalsList, start, m_crotchetDuration, meter.numerator, meter.denominator, 1);
  const Tick end = BarPositionToTick(m_globalsList, BarBeatTick::Add(startPosition, length), m_crotchetDuration,
                                     meter.numerator, meter.denominator);
  const std::vector<const ObjectList*> sources{&m_noteList, &m_keySigList, &m_globalsList};

  // A working list of its own: the user's selection stays as it is.
  std::unique_ptr<ISelectList> working = CreateSelectList(true, m_context, m_notifier, m_undoManager);
  Gather(*working, sources, stave, [start, end](Tick tick) { return start <= tick && tick < end; });
  working->ClearObjects();
  working->Clear();

  Gather(*working, sources, stave, [end](Tick tick) { return tick >= end; });
  const BarBeatTick moveBack(Negated(length.bar), Negated(length.beat), Negated(length.tick), length.relative,
                             length.oneBased);
  ShiftGathered(*working, moveBack);
  working->Clear();
}

void Song::InsertTime(const BarBeatTick& length, Tick start, const std::shared_ptr<IStave>& stave,
                      const std::string& name) {
  if (length.IsZero()) {
    return;
  }
  StartNewOperation(name, 1);
  std::unique_ptr<ISelectList> working = CreateSelectList(true, m_context, m_notifier, m_undoManager);
  Gather(*working, {&m_noteList, &m_keySigList, &m_globalsList}, stave, [start](Tick tick) { return tick >= start; });
  ShiftGathered(*working, length);
  working->Clear();
}

void Song::Reserved55() {}

void Song::Compress(const data::CompressArgs* args, bool allowDoubleDotted) {
  // Asked first, so that a song no shared pointer owns fails the same way
  // with or without arguments.
  const std::shared_ptr<Song> self = shared_from_this();
  if (args == nullptr) {
    return;
  }
  const std::shared_ptr<ICompressor> compressor =
      Compressor::Create(self, m_context, m_notifier, m_undoManager, *args, allowDoubleDotted ? 1 : 0);
  compressor->Execute();
}

}  // namespace qv
