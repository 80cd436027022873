/*
 * Filters the music font's glyph catalog by category and search text and keeps the list, the info
 * line and the choice in step. Opening copies the caller's record into m_work; a change of search
 * or category updates that copy and runs Refilter, which rebuilds the list and ends in UpdateInfo.
 * The choice is kept as a catalog index while the list control speaks in lines, so GlyphAtLine
 * translates. OK passes Validate and then copies m_work back to the record.
 */
#include "qvcore/dlg/bravuraglyphdlg.h"

#include <algorithm>
#include <iterator>
#include <set>

#include <fmt/format.h>

namespace qv::dlg {

namespace bravura_glyph_dlg {

constexpr const char* kTitle = "Bravura Symbols";
constexpr const char* kAll = "All";

// Only the letters A to Z are lowered: the texts are UTF-8, whose other
// bytes must stay as they are.
void LowerAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
}

// The glyph listed at a line of the list; -1 for none.
int GlyphAtLine(const BravuraGlyphArgs& args, int line) {
  return line >= 0 && line < static_cast<int>(args.shown.size()) ? args.shown[static_cast<std::size_t>(line)] : -1;
}

}  // namespace bravura_glyph_dlg

std::vector<int> FilterGlyphs(const std::vector<io::BravuraGlyph>& glyphs, const std::string& category,
                              const std::string& search, std::vector<std::string>* lines) {
  using namespace bravura_glyph_dlg;
  std::string needle = search;
  LowerAscii(needle);
  const bool everyCategory = category == kAll;
  std::vector<int> shown;
  std::string haystack;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const io::BravuraGlyph& glyph = glyphs[i];
    // The category is compared exactly, case included; only the search ignores case.
    if (!everyCategory && glyph.category != category) {
      continue;
    }
    if (!needle.empty()) {
      haystack.clear();
      // The fields are joined into one text, so a search may run across two of them. Code point
      // 0xE050 appears as "u+e050", which the search "U+E0" finds once lowered.
      fmt::format_to(std::back_inserter(haystack), "{} {} {} u+{:04x}", glyph.name, glyph.description,
                     glyph.category, glyph.codepoint);
      LowerAscii(haystack);
      if (haystack.find(needle) == std::string::npos) {
        continue;
      }
    }
    // Index and line are pushed together, so in Refilter line n of the list stands for shown[n].
    shown.push_back(static_cast<int>(i));
    if (lines != nullptr) {
      lines->push_back(fmt::format("{}  -  {}  [{}]", glyph.name, glyph.description, glyph.category));
    }
  }
  return shown;
}

void BravuraGlyphDlg::Initialise() {
  if (IDialogPeer* peer = GetPeer()) {
    peer->SetTitle(bravura_glyph_dlg::kTitle);
    peer->FocusItem(kSearch);
  }
}

void BravuraGlyphDlg::ExchangeArgs(bool save, BravuraGlyphArgs& args) {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  if (save) {
    m_work.selected = bravura_glyph_dlg::GlyphAtLine(m_work, peer->GetListItems(kGlyphs).selected);
    args = m_work;
    return;
  }
  // The dialog works on a copy, so that Cancel leaves the record alone.
  m_work = args;
  // Writing the search box can raise its change notification; with the flag set OnEditChange
  // ignores it instead of refiltering before the category is settled.
  m_updating = true;
  peer->SetItemText(kSearch, m_work.search);
  // The set sorts the names and drops repeats; starting with "All" keeps it from being empty, so
  // entry 0 below exists.
  std::set<std::string> names{bravura_glyph_dlg::kAll};
  for (const io::BravuraGlyph& glyph : m_work.glyphs) {
    names.insert(glyph.category);
  }
  ComboItems categories{{names.begin(), names.end()}, 0};
  const auto found = std::find(categories.items.begin(), categories.items.end(), m_work.category);
  categories.selected = found != categories.items.end() ? static_cast<int>(found - categories.items.begin()) : 0;
  // The copy takes the name the box selects, so filter and box agree even when the record named an
  // unknown category.
  m_work.category = categories.items[static_cast<std::size_t>(categories.selected)];
  peer->SetComboItems(kCategory, categories);
  m_updating = false;
  // Comes after the flag is cleared, since Refilter sets and clears it itself.
  Refilter();
}

void BravuraGlyphDlg::Refilter() {
  BravuraGlyphArgs* args = &m_work;
  std::vector<std::string> lines;
  args->shown = FilterGlyphs(args->glyphs, args->category, args->search, &lines);
  args->selected = args->shown.empty() ? -1 : args->shown.front();
  if (IDialogPeer* peer = GetPeer()) {
    m_updating = true;
    peer->SetListItems(kGlyphs, ListItems{std::move(lines), args->shown.empty() ? -1 : 0, {}});
    m_updating = false;
  }
  UpdateInfo();
}

void BravuraGlyphDlg::UpdateInfo() {
  const BravuraGlyphArgs* args = &m_work;
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  if (args->selected >= 0 && args->selected < static_cast<int>(args->glyphs.size())) {
    const io::BravuraGlyph& glyph = args->glyphs[static_cast<std::size_t>(args->selected)];
    peer->SetItemText(kInfo, fmt::format("{}  U+{:04X}  {}  [{}]", glyph.name, glyph.codepoint, glyph.description,
                                         glyph.category));
  } else {
    peer->SetItemText(kInfo, args->shown.empty() ? "No matching glyphs." : "Select a glyph.");
  }
}

void BravuraGlyphDlg::SearchChanged() {
  IDialogPeer* peer = GetPeer();
  BravuraGlyphArgs* args = &m_work;
  if (peer == nullptr) {
    return;
  }
  args->search = peer->GetItemText(kSearch);
  Refilter();
}

void BravuraGlyphDlg::OnButtonClicked(int id) {
  if (id == kSearchButton) {
    SearchChanged();
  }
}

void BravuraGlyphDlg::OnEditChange(int id) {
  if (id == kSearch && !m_updating) {
    SearchChanged();
  }
}

void BravuraGlyphDlg::OnComboBoxSelChange(int id) {
  IDialogPeer* peer = GetPeer();
  BravuraGlyphArgs* args = &m_work;
  if (id != kCategory || m_updating || peer == nullptr) {
    return;
  }
  const ComboItems categories = peer->GetComboItems(kCategory);
  if (categories.selected >= 0 && categories.selected < static_cast<int>(categories.items.size())) {
    args->category = categories.items[static_cast<std::size_t>(categories.selected)];
  }
  Refilter();
}

void BravuraGlyphDlg::OnListBoxSelChange(int id) {
  IDialogPeer* peer = GetPeer();
  BravuraGlyphArgs* args = &m_work;
  if (id != kGlyphs || m_updating || peer == nullptr) {
    return;
  }
  args->selected = bravura_glyph_dlg::GlyphAtLine(*args, peer->GetListItems(kGlyphs).selected);
  UpdateInfo();
}

void BravuraGlyphDlg::OnListBoxDoubleClick(int id) {
  if (id == kGlyphs) {
    OnOK();
  }
}

bool BravuraGlyphDlg::Validate() {
  const BravuraGlyphArgs* args = &m_work;
  // OnOK asks this before the exchange, so the test rests on the choice last kept in m_work, not
  // on the list itself.
  if (args->selected >= 0 && args->selected < static_cast<int>(args->glyphs.size())) {
    return true;
  }
  if (IDialogPeer* peer = GetPeer()) {
    peer->ShowMessage("Select a glyph first.", bravura_glyph_dlg::kTitle);
  }
  return false;
}

}  // namespace qv::dlg
