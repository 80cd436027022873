/*
 * Edits all lyrics of a selection in one dialog. GatherArgs collects the values of each property
 * in a set: a single value is shown as it is, differing ones as a placeholder. GetEditData turns
 * the confirmed dialog back into a record in which a field still holding its placeholder stays
 * unset. Edit runs these steps in order, with a test for locked tracks before the dialog and
 * another after it, and hands the record to the song.
 */
#include "qvcore/editors/selected_lyrics_editor.h"

#include <charconv>
#include <cctype>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/song/track.h"
#include "qvcore/editors/editor.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace selected_lyrics_editor {

// The pitch that the dialog shows as vertical position 0: a lyric at pitch 40 is shown as "5", one
// at 33 as "-2".
constexpr int kLinePitch = 35;
// Lies just outside the alignments 0 to 2 that GetEditData accepts, so this choice leaves the
// alignment unset.
constexpr int kLeaveAlone = 3;

// Fonts count as equal with face names equal ignoring case and equal
// height, weight, italic, underline and strike-out.
struct FontKey {
  std::string face;
  std::int32_t height;
  std::int32_t weight;
  int italic;
  int underline;
  int strikeOut;
  // The ordering is what lets std::set hold these keys; the order of the fields affects only the
  // sorting, not which fonts count as equal.
  auto operator<=>(const FontKey&) const = default;
};

FontKey KeyOf(const FontDescription& font) {
  std::string face = font.faceName;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char above 127 may have.
  for (char& c : face) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {face, font.height, font.weight, font.italic, font.underline, font.strikeOut};
}

// The shared value or "[multiple]".
std::string CommonText(const std::set<std::string>& values) {
  return values.size() == 1 ? *values.begin() : std::string(kMultipleValues);
}

// The names with the last one equal to the common name selected, and
// "[multiple]" appended and selected when the lyrics differ.
void FillChoice(std::vector<std::string> names, const std::set<std::string>& values, std::vector<std::string>& items,
                int& index, std::string& name) {
  // The placeholder has to be in the list before the search below, which then finds and selects it
  // like an ordinary name.
  if (values.size() != 1) {
    names.emplace_back(kMultipleValues);
  }
  name = CommonText(values);
  // Stays -1 when the common name is not in the list, as with an empty name from lyrics that have
  // no track.
  index = -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) index = static_cast<int>(i);
  }
  items = std::move(names);
}

// Returns an empty name when nothing is chosen or the placeholder is; Edit then skips its test of
// the target track.
std::string ChosenName(const std::vector<std::string>& items, int index) {
  if (index < 0 || index >= static_cast<int>(items.size()) || items[static_cast<std::size_t>(index)] == kMultipleValues) {
    return {};
  }
  return items[static_cast<std::size_t>(index)];
}

}  // namespace selected_lyrics_editor

std::optional<SelectedLyricsDialogArgs> SelectedLyricsEditor::GatherArgs(const ISelectList& selection) const {
  using namespace selected_lyrics_editor;
  std::set<std::string> tracks;
  std::set<std::string> staves;
  std::set<int> alignments;
  std::set<std::string> xOffsets;
  std::set<std::string> yPositions;
  std::set<std::string> texts;
  std::set<FontKey> fontKeys;
  std::optional<FontDescription> firstFont;
  bool any = false;
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    // Null entries and objects of other types are passed over, so a mixed selection can be edited
    // too.
    const auto* lyric = entry != nullptr && entry->GetObjectType() == ObjectType::Lyric
                            ? dynamic_cast<const Lyric*>(entry.get())
                            : nullptr;
    if (lyric == nullptr) {
      continue;
    }
    any = true;
    const std::shared_ptr<ITrack> track = lyric->GetTrack();
    // A lyric without a track counts as having an empty name, so together with one on a named
    // track it makes the choice multiple.
    tracks.insert(track != nullptr ? track->GetTrackName() : std::string());
    const std::shared_ptr<IStave> stave = lyric->GetStave();
    staves.insert(stave != nullptr ? stave->GetStaveName() : std::string());
    alignments.insert(static_cast<int>(lyric->GetAlignment()));
    xOffsets.insert(UnitsText(lyric->GetXAdjust(), m_context));
    yPositions.insert(std::to_string(static_cast<int>(lyric->GetPitch()) - kLinePitch));
    texts.insert(lyric->GetText());
    const FontDescription* font = lyric->GetFont().Get();
    // A lyric without a font is compared as if it had a default description.
    const FontDescription description = font != nullptr ? *font : FontDescription{};
    fontKeys.insert(KeyOf(description));
    // The keys hold lower-case face names, so the description of the first lyric is kept to show a
    // real spelling: "Arial" and "ARIAL" share one key, and the first one met is shown.
    if (!firstFont) firstFont = description;
  }
  // Tells Edit that there is nothing to edit; past this point each set holds at least one value.
  if (!any) {
    return std::nullopt;
  }
  SelectedLyricsDialogArgs args;
  FillChoice(m_song != nullptr ? TrackNames(*m_song) : std::vector<std::string>{}, tracks, args.tracks,
             args.trackIndex, args.trackName);
  FillChoice(m_song != nullptr ? StaveNames(*m_song) : std::vector<std::string>{}, staves, args.staves,
             args.staveIndex, args.staveName);
  if (alignments.size() == 1) {
    const int alignment = *alignments.begin();
    // Alignments other than 0 and 1 are shown as 2.
    args.alignment = alignment == 0 || alignment == 1 ? alignment : 2;
  } else {
    args.alignment = kLeaveAlone;
  }
  args.xOffset = CommonText(xOffsets);
  args.yPosition = CommonText(yPositions);
  args.text = CommonText(texts);
  if (fontKeys.size() == 1) {
    args.font = *firstFont;
  } else {
    args.multipleFonts = true;
    args.font = FontDescription{};
    args.font.faceName = kMultipleValues;
  }
  return args;
}

SelectedLyricsArgs SelectedLyricsEditor::GetEditData(const SelectedLyricsDialogArgs& args) const {
  using namespace selected_lyrics_editor;
  SelectedLyricsArgs data;
  data.staveName = ChosenName(args.staves, args.staveIndex);
  data.trackName = ChosenName(args.tracks, args.trackIndex);
  if (args.alignment >= 0 && args.alignment <= 2) {
    data.alignment = args.alignment;
  }
  // An empty text is passed on as typed, whereas an empty position or offset leaves its field
  // unset.
  if (args.text != kMultipleValues) {
    data.text = args.text;
  }
  if (args.yPosition != kMultipleValues && !args.yPosition.empty()) {
    const std::string& text = args.yPosition;
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is skipped: "+5"
    // gives 5 and "-3" gives -3. Reading front() relies on the test for an empty text above.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    int value = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error == std::errc() && end != first) {
      data.yPosition = value;
    } else {
      QV_LOG_WARN("error {} casting {} to int", "no number", text);
    }
  }
  // A text that does not start with a number is logged and leaves the offset unset, without
  // stopping the other changes.
  if (args.xOffset != kMultipleValues && !args.xOffset.empty()) {
    std::istringstream in(args.xOffset);
    double value = 0.0;
    if (in >> value) {
      data.xOffset = value;
    } else {
      QV_LOG_WARN("error {} casting {} to double", "no number", args.xOffset);
    }
  }
  // The placeholder of lyrics with different fonts is no font: it is never
  // written to them, also when "Multiple" was cleared without a choice.
  if (!args.multipleFonts && args.font.faceName != kMultipleValues) {
    data.font = args.font;
  }
  return data;
}

// Returns false when no lyric is selected, a locked track refuses the edit or the dialog is
// cancelled; the song is unchanged in these cases.
bool SelectedLyricsEditor::Edit(const ISelectList& selection) {
  std::optional<SelectedLyricsDialogArgs> args = GatherArgs(selection);
  if (!args) {
    if (m_reportError) m_reportError("no lyrics are selected");
    return false;
  }
  // Nothing of a lyric on a locked track may change.
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    if (entry == nullptr || entry->GetObjectType() != ObjectType::Lyric) continue;
    if (const auto* lyric = dynamic_cast<const Lyric*>(entry.get())) {
      // One lyric on a locked track refuses the edit for the whole selection, before the dialog
      // opens.
      if (std::string refusal = LockedTrackRefusal(*lyric); !refusal.empty()) {
        if (m_reportError) m_reportError(refusal);
        return false;
      }
    }
  }
  // The dialog writes into args through this pointer, so args must outlive it and is read only
  // after OK.
  SelectedLyricsDlg dialog(&*args, m_context);
  if (!RunEditorDialog(m_context, m_windowFactory, dialog, SelectedLyricsDlg::kTemplateId)) {
    return false;
  }
  const SelectedLyricsArgs data = GetEditData(*args);
  if (!data.trackName.empty() && m_song != nullptr) {
    // The record carries just the name of the target track, so a locked track of that name refuses
    // the move even if an editable one shares it.
    for (const auto& track : m_song->GetTracks()) {
      if (!track->IsEditable() && track->GetTrackName() == data.trackName) {
        if (m_reportError) {
          m_reportError(fmt::format("The track \"{}\" is locked: unlock it to move objects onto it.", data.trackName));
        }
        return false;
      }
    }
  }
  if (m_song != nullptr) {
    // The named operation is started before the lyrics change, and only after the last refusal, so
    // a refused edit starts none.
    m_song->StartNewOperation("Edit Selected Lyrics", 1);
    m_song->EditLyrics(data);
  }
  return true;
}

}  // namespace qv::dlg
