#pragma once

// The "Symbols" and "Guitar Chords" palettes: a list of the context's symbol
// (or guitar chord) definitions by name, refilled whenever the definitions
// change (SymbolsChanged, GuitarTabsChanged). Choosing a line makes the note
// tool and the palette current, makes the definition the context's current
// one and prepares a Symbol (or GuitarTab) naming it for the note tool.
// Coming back to the palette chooses the last name again while it is still
// listed. Resizable down to 150 by 120; the list fills the palette.
//
// The symbol palette also turns glyphs of the music font's catalog
// ("bravura_glyphs.json" in the support folder) into symbol definitions, and
// into the head symbol of the selected notes.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcleancore/notify/notification_types.h"
#include "qvcore/palettes/palettecomponent.h"

namespace qv {

class IListBox;
class SymbolDefinition;
namespace io {
struct BravuraGlyph;
}

// The base of the two: the list, its refill and the choice of a line.
class DefinitionListPalette : public PaletteComponent {
 public:
  static constexpr int kMinimumWidth = 150;
  static constexpr int kMinimumHeight = 120;

  ~DefinitionListPalette() override;

  // IWindow
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  void OnListBoxSelChange(int controlId) override;
  void GetMinimumSize(int& width, int& height) override;

  // IPalette
  bool IsResizable() const override { return true; }
  void FillList() override;
  void OnSetCurrentPalette(const std::string& paletteName) override;

  // PaletteComponent
  void ResetButtons() override;

  // The name chosen last; empty until the first choice.
  const std::string& GetLastName() const { return m_lastName; }
  // The object the last choice prepared; empty until then.
  const std::shared_ptr<IMusicObjectBase>& GetPreparedObject() const { return m_prepared; }

 protected:
  DefinitionListPalette(std::string name, int listId, SignalType refillSignal);
  // The names of the definitions, in the context's order.
  virtual std::vector<std::string> Names() const = 0;
  // Makes the note tool, the palette and the definition current and
  // prepares the object for the note tool; a symbol no longer defined is
  // ignored.
  virtual void Choose(const std::string& name) = 0;
  // Lists the definitions anew and selects the name without choosing it.
  void ShowName(const std::string& name);
  void Prepare(const std::string& name, std::shared_ptr<IMusicObjectBase> object);
  // Chooses the name as a click on its line would.
  void ChooseName(const std::string& name);
  IListBox* List() const { return m_list.get(); }

 private:
  void ChooseSelected();
  // Selects the line of the name without choosing it; false when the name
  // is not listed.
  bool SelectExactly(const std::string& name);

  int m_listId;
  SignalType m_refillSignal;
  std::unique_ptr<IListBox> m_list;
  std::shared_ptr<IMusicObjectBase> m_prepared;
  bool m_updating = false;
  bool m_choosing = false;
  std::string m_lastName;
  boost::signals2::scoped_connection m_refill;
};

class SymbolPalette final : public DefinitionListPalette {
 public:
  static constexpr int kList = 2411;
  static constexpr const char* kCatalogFileName = "bravura_glyphs.json";

  SymbolPalette();

  // The user picks a glyph of the catalog in the support folder; it becomes
  // a symbol definition (added once), listed and chosen here. The palette
  // is shown first when hidden.
  void ShowBravuraGlyphs(const std::filesystem::path& supportFolder);
  // The user picks a notehead glyph of the catalog; every selected note on
  // an editable track takes it as its head symbol, one undo step ("Set
  // Bravura Notehead"), none when no note changes.
  void SetBravuraNotehead(const std::filesystem::path& supportFolder);

  // "Bravura: <name> (U+<hex>)" in the music font, 42 points, 10 up.
  static SymbolDefinition DefinitionOfGlyph(const io::BravuraGlyph& glyph);

 protected:
  std::vector<std::string> Names() const override;
  void Choose(const std::string& name) override;
};

class GuitarTabPalette final : public DefinitionListPalette {
 public:
  static constexpr int kList = 2410;

  GuitarTabPalette();

 protected:
  std::vector<std::string> Names() const override;
  void Choose(const std::string& name) override;
};

}  // namespace qv
