/*
 * Edits a lyric syllable, or every lyric on the same line, through a LyricArgs record. Apply
 * branches on applyToEntireLine: ApplyToSyllable writes all the settings to one lyric, while
 * ApplyToLine writes position, alignment, font, stave and track to every lyric sharing the edited
 * one's stave and pitch. In both, an empty text removes instead of changing. Each compares the
 * record with a fresh GetArgs of the lyric, which therefore has to be taken before the first
 * setter runs.
 */
#include "qvcore/editors/lyric_editor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace lyric_editor {

// The pitch shown as vertical position 0: pitch 45 loads as 10, and 10 is stored as 45 again.
constexpr int kLinePitch = 35;

// Indexes 0 and 1 are the enum values themselves; everything else, -1 included, becomes Right.
TextAlignment AlignmentOf(int index) {
  return index == 0 || index == 1 ? static_cast<TextAlignment>(index) : TextAlignment::Right;
}

// The inverse of AlignmentOf for the dialog's three choices: any value other than 0 and 1 is shown
// as index 2.
int AlignmentIndexOf(TextAlignment alignment) {
  const auto value = static_cast<int>(alignment);
  return value == 0 || value == 1 ? value : 2;
}

// A hyphen follows a syllable whose word goes on, which is the case for Begin and Middle.
bool Hyphenated(const Lyric& lyric) {
  return lyric.GetKind() != LyricKind::Text &&
         (lyric.GetSyllabic() == Syllabic::Begin || lyric.GetSyllabic() == Syllabic::Middle);
}

// The stave and track the record chooses; empty for no choice.
std::shared_ptr<IStave> ChosenStave(const ISong& song, const LyricArgs& args) {
  const std::string name = SelectedItemText(args.staves);
  return name.empty() ? nullptr : StaveList::FindByName(song.GetStaves(), name);
}

std::shared_ptr<ITrack> ChosenTrack(const ISong& song, const LyricArgs& args) {
  const std::string name = SelectedItemText(args.tracks);
  return name.empty() ? nullptr : bl::TrackListUtils::GetTrack(song.GetTracks(), name);
}

}  // namespace lyric_editor

LyricArgs LyricEditor::GetArgs(Lyric& lyric) const {
  using namespace lyric_editor;
  LyricArgs args;
  if (const std::shared_ptr<ISong> song = lyric.GetSong().lock()) {
    args.staves = StaveChoice(*song, lyric);
    args.tracks = TrackChoice(*song, lyric);
  }
  args.text = lyric.GetText();
  args.hyphen = Hyphenated(lyric);
  args.melisma = lyric.GetExtend();
  args.melismaNotes = lyric.GetExtendCount();
  args.verseLabel = lyric.GetKind() == LyricKind::Text ? std::string() : "Verse " + std::to_string(lyric.GetLineNumber());
  args.yPosition = static_cast<int>(lyric.GetPitch()) - kLinePitch;
  args.xOffset = UnitsText(lyric.GetXAdjust(), m_context);
  args.alignment = AlignmentIndexOf(lyric.GetAlignment());
  if (const FontDescription* font = lyric.GetFont().Get()) {
    args.font = *font;
  }
  return args;
}

bool LyricEditor::ShowDialog(LyricArgs& args, Lyric& /*lyric*/) const {
  LyricDlg dialog(&args, m_context);
  return RunEditorDialog(m_context, m_windowFactory, dialog, LyricDlg::kTemplateId);
}

std::string LyricEditor::CheckArgs(const LyricArgs& args, Lyric& lyric) const {
  // An empty text asks for removal, so neither the offset nor the track matters.
  if (args.text.empty()) {
    return {};
  }
  if (!InternalUnitsOf(args.xOffset, GetArgs(lyric).xOffset, lyric.GetXAdjust(), m_context)) {
    return "Give the offset as a number in the active unit.";
  }
  const std::shared_ptr<ISong> song = lyric.GetSong().lock();
  return song != nullptr ? LockedTrackChoiceRefusal(*song, SelectedItemText(args.tracks), lyric) : std::string();
}

void LyricEditor::Remove(const std::shared_ptr<MusicObjectBase>& lyric) const {
  if (const std::shared_ptr<ISong> song = lyric->GetSong().lock()) {
    // Detaching publishes the removal.
    song->DetachFromList(lyric, ShouldDelete::Delete);
  }
}

void LyricEditor::Apply(const LyricArgs& args, Lyric& lyric) const {
  if (args.applyToEntireLine) {
    ApplyToLine(args, lyric);
  } else {
    ApplyToSyllable(args, lyric);
  }
}

void LyricEditor::ApplyToSyllable(const LyricArgs& args, Lyric& lyric) const {
  using namespace lyric_editor;
  if (args.text.empty()) {
    Remove(lyric.GetSharedThis());
    return;
  }
  // Taken before any setter, so the comparisons below are with the lyric as it was when the dialog
  // opened.
  const LyricArgs shown = GetArgs(lyric);
  if (const std::shared_ptr<ISong> song = lyric.GetSong().lock()) {
    if (const std::shared_ptr<IStave> stave = ChosenStave(*song, args);
        stave != nullptr && args.staves.selected != shown.staves.selected) {
      lyric.SetStave(stave);
    }
    // A negative index means no choice and must not be applied as a track.
    if (args.tracks.selected != shown.tracks.selected && args.tracks.selected >= 0) {
      lyric.SetTrack(ChosenTrack(*song, args));
    }
  }
  lyric.SetText(args.text);
  lyric.SetPitch(static_cast<NotePitch>(args.yPosition + kLinePitch));
  if (lyric.GetKind() == LyricKind::Lyric) {
    lyric.SetExtend(args.melisma);
    lyric.SetExtendCount(args.melisma ? args.melismaNotes : 0);
    const Syllabic syllabic = lyric.GetSyllabic();
    // With a hyphen, Middle stays and any other value becomes Begin; without one, Begin and Middle
    // become Single and other values stay, so the end of a word remains an end.
    if (args.hyphen) {
      lyric.SetSyllabic(syllabic == Syllabic::Middle ? Syllabic::Middle : Syllabic::Begin);
    } else if (syllabic == Syllabic::Begin || syllabic == Syllabic::Middle) {
      lyric.SetSyllabic(Syllabic::Single);
    }
  }
  lyric.SetAlignment(AlignmentOf(args.alignment));
  // The dereference relies on CheckArgs having accepted this offset for the same lyric; Edit calls
  // it before Apply, and the empty text it lets through has already returned above.
  const double x = *InternalUnitsOf(args.xOffset, shown.xOffset, lyric.GetXAdjust(), m_context);
  lyric.SetXAdjust(TruncatedToInt(x));
  const FontDescription* own = lyric.GetFont().Get();
  if (own == nullptr || !(*own == args.font)) {
    lyric.SetFont(SharedFont(args.font));
  }
}

void LyricEditor::ApplyToLine(const LyricArgs& args, Lyric& lyric) const {
  using namespace lyric_editor;
  const std::shared_ptr<ISong> song = lyric.GetSong().lock();
  if (song == nullptr) {
    return;
  }
  // Copied up front because the edited lyric is itself one of those changed below.
  const NotePitch line = lyric.GetPitch();
  const std::shared_ptr<IStave> ownStave = lyric.GetStave();
  const LyricArgs shown = GetArgs(lyric);
  const std::shared_ptr<IStave> stave = args.staves.selected != shown.staves.selected ? ChosenStave(*song, args) : nullptr;
  const bool moveTrack = args.tracks.selected != shown.tracks.selected && args.tracks.selected >= 0;
  const std::shared_ptr<ITrack> track = moveTrack ? ChosenTrack(*song, args) : nullptr;
  const std::optional<double> x = InternalUnitsOf(args.xOffset, shown.xOffset, lyric.GetXAdjust(), m_context);

  // The matches are gathered before anything changes, since the second loop alters the stave and
  // pitch they are matched by and may take them out of the song.
  std::vector<std::shared_ptr<Lyric>> lyrics;
  const ObjectList notes = song->GetNoteList();
  for (const auto& [key, object] : notes) {
    auto candidate = std::dynamic_pointer_cast<Lyric>(object);
    if (candidate != nullptr && candidate->GetClassId() == Lyric::kClassId && candidate->GetStave() == ownStave &&
        candidate->GetPitch() == line) {
      lyrics.push_back(std::move(candidate));
    }
  }
  for (const std::shared_ptr<Lyric>& each : lyrics) {
    if (args.text.empty()) {
      Remove(each);
      continue;
    }
    // Text, hyphen and melisma belong to the single syllable and are not written to the line.
    if (stave != nullptr) each->SetStave(stave);
    if (moveTrack) each->SetTrack(track);
    each->SetPitch(static_cast<NotePitch>(args.yPosition + kLinePitch));
    each->SetAlignment(AlignmentOf(args.alignment));
    if (x) each->SetXAdjust(*x);
    const FontDescription* own = each->GetFont().Get();
    if (own == nullptr || !(*own == args.font)) {
      each->SetFont(SharedFont(args.font));
    }
    if (m_notifier != nullptr) {
      // Edit announces only the lyric it was called with, so the others on the line need their
      // notice here.
      m_notifier->Notify(ActionType::Change, each.get());
    }
  }
}

}  // namespace qv::dlg
