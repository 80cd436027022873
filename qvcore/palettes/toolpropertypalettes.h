#pragma once

// The note, rest and time-signature palettes. Their buttons do not hold the
// choice: a click changes the context's current tool properties, and while
// the palette is current it follows those properties, latching the buttons
// that show them and handing the note tool a new note, rest or time
// signature made from them.

#include <functional>
#include <string>
#include <utility>

#include "qvcore/palettes/buttongridpalette.h"

namespace qv {

// What a property-name text means: the value whose name it is, else the
// fallback.
int NoteTypeFromPropertyName(const std::string& name);  // fallback 8
int DotFromPropertyName(const std::string& name);       // fallback 0

// The note and rest palettes. Becoming current makes the note tool current;
// while current the palette follows the note type and the dot (its dot
// button shows the dot, and the object is built again), with whatever more
// the palette follows; its object is built last.
class NoteValuePalette : public ButtonGridPalette {
 public:
  void OnSetCurrentPalette(const std::string& paletteName) final;

 protected:
  NoteValuePalette(std::string name, std::vector<PaletteButtonRow> buttons, int columns, int rows, int dotButton)
      : ButtonGridPalette(std::move(name), std::move(buttons), columns, rows), m_dotButton(dotButton) {}

  virtual void OnNoteType(const std::string& name) = 0;
  // A new object of the current properties for the note tool.
  virtual void Build() = 0;
  virtual void FollowMore() {}

 private:
  int m_dotButton;
};

class NotePalette final : public NoteValuePalette {
 public:
  // What each button chooses; 8, 1, 1, 1 where it chooses nothing of that
  // kind.
  struct Choice {
    int commandId = 0;
    int noteType = 8;
    int accent = 1;
    int accidental = 1;
    int secondAccidental = 1;
    // 0 note value, 1 accidental, 2 accent, 3 dot, 4 orientation, 5 head
    // type.
    int group = 0;
  };

  NotePalette();

  const std::vector<Choice>& GetChoices() const { return m_choices; }

  void OnButton(int commandId) override;

 private:
  void SetGroup(int group, int commandId, int state);
  // The first button of the group whose choice matches goes to the state,
  // the others of the group up, and a note is built; false when none
  // matches.
  bool LatchFirst(int group, int state, const std::function<bool(const Choice&)>& matches);
  void OnNoteType(const std::string& name) override;
  void OnAccent(const std::string& name);
  void OnAccidental(const std::string& name);
  void Build() override { BuildNote(); }
  void FollowMore() override;
  // A new note of the current properties for the note tool.
  void BuildNote();

  std::vector<Choice> m_choices;
};

class RestPalette final : public NoteValuePalette {
 public:
  static constexpr int kDotButton = 2810;

  RestPalette();

  // The rest symbol of a note type and dot count; the crotchet rest for
  // anything else.
  static int RestSymbol(int noteType, int dot);

  void OnButton(int commandId) override;

 private:
  void OnNoteType(const std::string& name) override;
  void Build() override { BuildRest(); }
  void BuildRest();
};

class TimeSigPalette final : public ButtonGridPalette {
 public:
  TimeSigPalette();

  void OnButton(int commandId) override;
  void OnSetCurrentPalette(const std::string& paletteName) override;

 private:
  void OnTimeSig(const std::string& text);
  void BuildTimeSig();
};

}  // namespace qv
