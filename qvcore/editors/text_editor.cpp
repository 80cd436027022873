/*
 * Edits a free text on the page, converting its position to the active unit and its page setting
 * to a radio choice and back. CheckArgs and Apply both call GetArgs again to learn what the dialog
 * showed at first, and compare the confirmed record with that. Apply relies on CheckArgs having
 * accepted the position. Empty words take a separate path that removes the text from the song.
 */
#include "qvcore/editors/text_editor.h"

#include <algorithm>
#include <cmath>

#include "qvcleancore/song/tracklistutils.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace text_editor {

constexpr int kUndoName = 318;
constexpr int kPagePlacement = 0;
// onPages of the placements after "Page", in radio order.
constexpr int kOnPagesOfPlacement[] = {0, 0, -1, -2, -3};

// The inverse of the table above: 0, -1, -2 and -3 give placements 1 to 4. Any other value is
// itself a page number, so 5 gives the page placement.
int PlacementOf(std::int32_t onPages) {
  switch (onPages) {
    case 0:
      return 1;
    case -1:
      return 2;
    case -2:
      return 3;
    case -3:
      return 4;
    default:
      return kPagePlacement;
  }
}

int AlignmentIndex(TextAlignment alignment) {
  const auto value = static_cast<int>(alignment);
  // Every value other than 0 and 1 falls to 2, so the result always names one of three choices.
  return value == 0 || value == 1 ? value : 2;
}

}  // namespace text_editor

TextArgs TextEditor::GetArgs(Text& text) const {
  using namespace text_editor;
  TextArgs args;
  if (const std::shared_ptr<ISong> song = text.GetSong().lock()) {
    args.tracks = TrackChoice(*song, text);
  }
  args.text = text.GetText();
  const geom::Point<int> where = text.GetWhere();
  args.horizontal = UnitsText(where.x, m_context);
  args.vertical = UnitsText(where.y, m_context);
  args.alignment = AlignmentIndex(text.GetAlignment());
  args.placement = PlacementOf(text.GetOnPages());
  // The page number is the stored value only for the page placement; the others offer 1 as a
  // starting value.
  args.pageNumber = args.placement == kPagePlacement ? text.GetOnPages() : 1;
  if (const FontDescription* font = text.GetFont().Get()) {
    args.font = *font;
  }
  return args;
}

bool TextEditor::ShowDialog(TextArgs& args, Text& /*text*/) const {
  TextDlg dialog(&args, m_context);
  return RunEditorDialog(m_context, m_windowFactory, dialog, TextDlg::kTemplateId);
}

std::string TextEditor::GetActionName(Text& /*text*/) const {
  return EditorResourceText(text_editor::kUndoName, "Edit Text");
}

std::string TextEditor::CheckArgs(const TextArgs& args, Text& text) const {
  // Empty words mean deletion, so a position or track that would otherwise be refused must not
  // stand in the way.
  if (args.text.empty()) {
    return {};
  }
  const geom::Point<int> where = text.GetWhere();
  const TextArgs shown = GetArgs(text);
  // The shown text and the exact coordinate go along with the typed text, so that an untouched
  // field can be told from an edited one.
  if (!InternalUnitsOf(args.horizontal, shown.horizontal, where.x, m_context) ||
      !InternalUnitsOf(args.vertical, shown.vertical, where.y, m_context)) {
    return "Give the position as numbers in the active unit.";
  }
  const std::shared_ptr<ISong> song = text.GetSong().lock();
  return song != nullptr ? LockedTrackChoiceRefusal(*song, SelectedItemText(args.tracks), text) : std::string();
}

void TextEditor::Apply(const TextArgs& args, Text& text) const {
  using namespace text_editor;
  const std::shared_ptr<ISong> song = text.GetSong().lock();
  // Returns before anything else is written, as the text is leaving the song. Without a song there
  // is no list to detach it from and nothing happens.
  if (args.text.empty()) {
    if (song != nullptr) {
      // Detaching publishes the removal.
      song->DetachFromList(text.GetSharedThis(), ShouldDelete::Delete);
    }
    return;
  }
  // Must be taken before the first change, because it stands for what the dialog displayed.
  const TextArgs shown = GetArgs(text);
  // The track is assigned only when another entry was chosen.
  if (song != nullptr && args.tracks.selected != shown.tracks.selected) {
    text.SetTrack(bl::TrackListUtils::GetTrack(song->GetTracks(), SelectedItemText(args.tracks)));
  }
  text.SetText(args.text);
  const geom::Point<int> where = text.GetWhere();
  // Both dereferences depend on CheckArgs having converted the same fields successfully.
  const double x = *InternalUnitsOf(args.horizontal, shown.horizontal, where.x, m_context);
  const double y = *InternalUnitsOf(args.vertical, shown.vertical, where.y, m_context);
  text.SetWhere({TruncatedToInt(x), TruncatedToInt(y)});
  const int placement = args.placement;
  // Placement 2 stores -1, while placement 0 stores the page number, so the first entry of the
  // table is never read. The range test keeps the subscript within its five entries.
  text.SetOnPages(placement >= 1 && placement <= 4 ? kOnPagesOfPlacement[placement] : args.pageNumber);
  text.SetAlignment(static_cast<TextAlignment>(AlignmentIndex(static_cast<TextAlignment>(args.alignment))));
  const FontDescription* own = text.GetFont().Get();
  // A new shared font is made only for a text without a font or with a different one; otherwise
  // the text keeps the font object it has.
  if (own == nullptr || !(*own == args.font)) {
    text.SetFont(SharedFont(args.font));
  }
}

}  // namespace qv::dlg
