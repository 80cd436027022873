#pragma once

// Bravura Symbols: the user picks one glyph of the music font's catalog,
// narrowed by a category and by a search text typed into the dialog; a line
// under the list describes the glyph chosen. User-interface thread only.

#include <string>
#include <vector>

#include "file/io/bravura_glyph_catalog.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct BravuraGlyphArgs {
  std::vector<io::BravuraGlyph> glyphs;  // the whole catalog, in its order
  std::vector<int> shown;                // indexes into glyphs, as listed
  std::string search;
  std::string category = "All";  // "All" or one category of the catalog
  int selected = -1;             // index into glyphs, -1 for none
};

// The glyphs of the category ("All": every one) whose name, description,
// category or "u+" code point holds the search text, any case, as indexes
// into the catalog; with their list lines when `lines` is given.
std::vector<int> FilterGlyphs(const std::vector<io::BravuraGlyph>& glyphs, const std::string& category,
                              const std::string& search, std::vector<std::string>* lines = nullptr);

class BravuraGlyphDlg final : public Dialog<BravuraGlyphArgs> {
 public:
  static constexpr int kTemplateId = 4090;
  static constexpr int kSearch = 5200;
  static constexpr int kGlyphs = 5201;
  static constexpr int kInfo = 5202;
  static constexpr int kSearchButton = 5203;
  static constexpr int kCategory = 5204;

  explicit BravuraGlyphDlg(BravuraGlyphArgs* args) : Dialog(args) {}

  void OnButtonClicked(int id) override;
  void OnEditChange(int id) override;
  void OnListBoxSelChange(int id) override;
  void OnListBoxDoubleClick(int id) override;
  void OnComboBoxSelChange(int id) override;
  // Refuses, with a message, an OK without a chosen glyph.
  bool Validate() override;
  void Initialise() override;
  void ExchangeArgs(bool save, BravuraGlyphArgs& args) override;

  // Lists the glyphs of the category and search anew, the first chosen.
  void Refilter();
  void UpdateInfo();

 private:
  void SearchChanged();
  // Set while the dialog writes its own controls, whose notifications are
  // then not the user's.
  bool m_updating = false;
  // What the dialog shows and the user chose, written to the record on OK.
  BravuraGlyphArgs m_work;
};

}  // namespace qv::dlg
