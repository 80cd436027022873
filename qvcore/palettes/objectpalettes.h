#pragma once

// The clef, key signature, dynamics and MIDI event palettes: one button per
// kind of object (a clef, a major key, a dynamic mark, a MIDI event or a
// tempo change), each prepared for the note tool with no stave and tick 0.

#include <memory>

#include "qvcore/palettes/buttongridpalette.h"

namespace qv {

class ClefPalette final : public ObjectPalette {
 public:
  ClefPalette();
  // The clef type of the last click; treble until then.
  int GetClefType() const { return m_clefType; }

 protected:
  // The clef's size is the setting Display.InLineClefSize (80 when unset),
  // read at every click.
  std::shared_ptr<IMusicObjectBase> MakeObject(std::size_t index) override;

 private:
  int m_clefType = 0;
};

class KeySigPalette final : public ObjectPalette {
 public:
  KeySigPalette();
  // The key type of the last click (1 seven flats to 15 seven sharps); C
  // major until then.
  int GetKeySigType() const { return m_keySigType; }

 protected:
  std::shared_ptr<IMusicObjectBase> MakeObject(std::size_t index) override;

 private:
  int m_keySigType = 8;
};

class DynamicPalette final : public ObjectPalette {
 public:
  DynamicPalette();

 protected:
  std::shared_ptr<IMusicObjectBase> MakeObject(std::size_t index) override;
};

class MidiEventPalette final : public ObjectPalette {
 public:
  MidiEventPalette();
  void OnButton(int commandId) override;

 protected:
  std::shared_ptr<IMusicObjectBase> MakeObject(std::size_t index) override;
};

}  // namespace qv
