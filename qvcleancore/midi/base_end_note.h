#pragma once

// The common part of an event that the standard MIDI file writer queues to
// write later (the note-offs it writes when their time comes): the context it
// was made with and the number of the stave the event belongs to.

#include <memory>

namespace qv {

class IQVContext;
class Stave;

class BaseEndNote {
 public:
  BaseEndNote(IQVContext* context, int staveNumber) : m_context(context), m_staveNumber(staveNumber) {}
  virtual ~BaseEndNote() = default;

  IQVContext* GetContext() const { return m_context; }
  int GetStaveNumber() const { return m_staveNumber; }

  // The stave of the context's current song with the event's stave number;
  // empty when no stave has that number, or there is no context or song.
  std::shared_ptr<Stave> GetStave() const;

 private:
  IQVContext* m_context;
  int m_staveNumber;
};

}  // namespace qv
