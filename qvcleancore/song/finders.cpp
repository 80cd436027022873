/*
 * Finds the object in force at a tick through a window of two neighbours: the current object,
 * valid from the span start up to but not including the next tick, and the one waiting to take
 * over. A query moves the window forward, or rewinds it when the tick lies before the span. The
 * key lookup builds on this and turns an empty answer into the default key.
 */
#include "qvcleancore/song/finders.h"

#include <cstdint>
#include <utility>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_edit_helpers.h"

namespace qv {
BaseFinder::BaseFinder(IQVContext* context, ObjectType objectType, const ObjectList* list, bool usePlayTicks)
    : m_context(context),
      m_objectType(objectType),
      m_list(list != nullptr ? list : &songedit::EmptyObjectList()),
      m_position(m_list->cbegin()),
      m_usePlayTicks(usePlayTicks) {}

void BaseFinder::ShiftTo(const std::shared_ptr<MusicObjectBase>& object) {
  m_spanStart = m_nextTick;
  m_current = m_nextObject;
  // Added in 64 bits so that the sum cannot overflow before it is clamped. With play ticks, an
  // object at tick 960 with offset -20 takes over at 940.
  const std::int64_t takesOver =
      static_cast<std::int64_t>(object->GetTick()) + (m_usePlayTicks ? object->GetPlayTickOffset() : 0);
  // An offset that would carry the tick past the end counts as the end.
  m_nextTick = takesOver > kNoTick ? kNoTick : static_cast<Tick>(takesOver < INT32_MIN ? INT32_MIN : takesOver);
  m_nextObject = object;
}

// The position must not be at the end. Entries of other types are consumed too, so the callers'
// loops end.
void BaseFinder::TakeEntry() {
  const std::shared_ptr<IPersistable>& entry = m_position->second;
  ++m_position;
  if (!entry || entry->GetObjectType() != m_objectType) {
    return;
  }
  if (auto object = std::dynamic_pointer_cast<MusicObjectBase>(entry)) {
    ShiftTo(object);
  }
}

void BaseFinder::Reset() {
  Rewind();
  m_spanStart = 0;
  m_nextTick = 0;
  m_current.reset();
  m_nextObject.reset();
  // Objects at tick 0 replace one another: with ticks 0, 0 and 480 the second is current for 0 to
  // 479.
  while (m_nextTick == 0) {
    if (m_position == m_list->cend()) {
      m_spanStart = 0;
      m_current = m_nextObject;
      m_nextTick = kNoTick;
      break;
    }
    TakeEntry();
  }
  m_started = true;
}

std::shared_ptr<MusicObjectBase> BaseFinder::GetMusicObjectAt(Tick tick, bool reset) {
  if (reset || !m_started || tick < m_spanStart) {
    Reset();
  }
  if (tick >= m_nextTick) {
    while (m_position != m_list->cend() && tick >= m_nextTick) {
      TakeEntry();
    }
    // The list ran out, so the waiting object takes over with no later one to end its span.
    if (tick >= m_nextTick) {
      m_spanStart = m_nextTick;
      m_current = m_nextObject;
      m_nextTick = kNoTick;
    }
  }
  // Before the first object takes over, the current one is empty, and an empty answer is no error.
  if (m_spanStart <= tick && tick < m_nextTick) {
    return m_current;
  }
  QV_LOG_ERROR("beat {} out of range ({} ... {})", tick, m_spanStart, m_nextTick);
  return nullptr;
}

KeySigFinder::KeySigFinder(IQVContext* context, const std::shared_ptr<IStave>& stave, const ObjectList* keySigList,
                           bool usePlayTicks)
    : BaseFinder(context, ObjectType::KeySig, keySigList, usePlayTicks), m_stave(stave) {}

void KeySigFinder::Rewind() { SetPosition(GetList().cbegin()); }

KeySigDetails KeySigFinder::DefaultKey() const {
  if (GetContext() == nullptr) {
    return KeySigDetails{};
  }
  return KeySigDetails(GetContext()->GetControlFlags().defaultKeySig, KeySigMode::Major);
}

// Scans the list separately, leaving the finder's position and span as they are.
bool KeySigFinder::HasKeySigAtStart() {
  IQVContext* context = GetContext();
  if (context == nullptr) {
    return false;
  }
  // The key signature the song would start with, made only to compare with;
  // it never enters the song.
  const auto start = std::make_shared<KeySig>(context, context->GetSong(), context->GetNotifier(),
                                              context->GetUndoManager(), nullptr, 0, DefaultKey(), 0);
  for (const auto& [key, entry] : GetList()) {
    const auto* object = dynamic_cast<const MusicObjectBase*>(entry.get());
    if (object != nullptr && object->GetTick() == start->GetTick() &&
        object->GetObjectType() == start->GetObjectType()) {
      return true;
    }
  }
  return false;
}

KeySigDetails KeySigFinder::GetKeySigDetailsAt(Tick tick, bool reset) {
  if (const auto keySig = std::dynamic_pointer_cast<KeySig>(GetMusicObjectAt(tick, reset))) {
    return keySig->GetKeySigDetails();
  }
  return DefaultKey();
}

}  // namespace qv
