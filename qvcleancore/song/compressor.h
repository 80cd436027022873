#pragma once

// The "Compress/Expand" command's work: stretches or squeezes the selected
// notes and ornaments in time about the tick of the first of them in
// selection order, and widens or narrows the selected notes' intervals about
// the MIDI pitch of the first selected note. Every change goes through the
// objects' own setters, so it lands in the undo step the caller opened and is
// announced on the bus. A compressor lives for one call: made, executed once,
// released. It holds the song weakly.

#include <memory>

#include "qvcleancore/dialogdata/compress_args.h"

namespace qv {

class INotifier;
class IQVContext;
class ISong;
class IUndoManager;

class ICompressor {
 public:
  virtual ~ICompressor() = default;
  // Runs the compression once. False when the song has gone ("attempting to
  // lock song", logged as an error) or has no selection list; true otherwise,
  // also when there is nothing to change (both factors 100 % or no adjust
  // flag set).
  virtual bool Execute() = 0;
};

class Compressor final : public ICompressor {
  struct CreateKey {};

 public:
  // The context and the undo manager are only held. allowDoubleDots non-zero:
  // new durations may be written as double-dotted notes.
  static std::shared_ptr<ICompressor> Create(const std::shared_ptr<ISong>& song, IQVContext* context,
                                             INotifier* notifier, IUndoManager* undoManager,
                                             const data::CompressArgs& args, int allowDoubleDots);
  Compressor(CreateKey, const std::shared_ptr<ISong>& song, IQVContext* context, INotifier* notifier,
             IUndoManager* undoManager, const data::CompressArgs& args, int allowDoubleDots);

  // Walks a copy of the selection in selection order. The first note or
  // ornament sets the reference tick and keeps its start; the first note
  // sets the reference pitch. Notes: pitch (in the key in force at the
  // note, which also spells the result), start and length scaled; a beamed
  // note's beam is re-beamed; each note is announced, changed or not.
  // Ornaments: the start only. Everything else stays. Ticks are held at 0
  // and above, lengths at 1 tick and above, target pitches at MIDI 0 to 127.
  bool Execute() override;

 private:
  std::weak_ptr<ISong> m_song;
  IQVContext* m_context;
  INotifier* m_notifier;
  IUndoManager* m_undoManager;
  data::CompressArgs m_args;
  int m_allowDoubleDots;
};

}  // namespace qv
