/*
 * Lets the user type lyrics or staff text into the score: the text lives in an edit copy,
 * m_editObject, until AcceptString puts it into the song through PlacePart and
 * IncorporateLyricDrop. OpenSyllable copies an existing syllable and remembers it weakly in
 * m_original; Advance accepts the text, moves the marker and opens or starts the next syllable.
 * BuildNewObject works at the marker kept in the shared position state, so the marker has to be
 * set first. m_operationStarted and m_continuesWord carry the undo step and the word from one
 * syllable to the next until ForgetPlaced ends the run.
 */
#include "qvcore/tools/lyrictool.h"

#include <algorithm>
#include <utility>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/theme/palette.h"
#include "qvcleancore/theme/theme_role.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/layout/layout.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/musictoolfactory.h"
#include "qvcore/tools/musictoolregistrations.h"
#include "qvcore/tools/texttool.h"
#include "qvcore/tools/track_refusal.h"

namespace qv {

namespace lyric_tool_detail {

// IncorporateLyricDrop converts to note pitch with this value and OnCtrlArrowKey converts back to
// display pitch with it; the two must agree, or lines would be looked for at the wrong height.
constexpr int kLyricPitchCategory = 2;
// How far Ctrl+arrow moves in display pitch when no lyric line lies in that direction.
constexpr int kLineStep = 4;

// True when the word goes on after this syllable, so Begin and Middle count and End and Single do
// not. Staff text has no syllables and answers false.
bool IsWordSyllable(const LyricImpl& syllable) {
  return syllable.GetKind() != LyricKind::Text &&
         (syllable.GetSyllabic() == Syllabic::Begin || syllable.GetSyllabic() == Syllabic::Middle);
}

bool HasExtender(const LyricImpl& syllable) { return syllable.GetKind() != LyricKind::Text && syllable.GetExtend(); }

// Each no-break space (two bytes in UTF-8) becomes a plain space, in one
// pass.
void ReplaceNoBreakSpaces(std::string& text) {
  // The write index never passes the read index, so the text is compacted in place: the four bytes
  // 'a', C2, A0, 'b' become the three of "a b", and the resize drops the one left over.
  std::size_t to = 0;
  for (std::size_t from = 0; from < text.size(); ++from) {
    if (text[from] == '\xC2' && from + 1 < text.size() && text[from + 1] == '\xA0') {
      text[to++] = ' ';
      ++from;
    } else {
      text[to++] = text[from];
    }
  }
  text.resize(to);
}

// Without split the text comes back whole, even when empty. With it the text is cut at hyphens and
// empty pieces are dropped: "hal-le--lu" gives "hal", "le" and "lu", so a doubled hyphen does not
// use up a note.
std::vector<std::string> LyricParts(const std::string& text, bool split) {
  if (!split) return {text};
  std::vector<std::string> parts;
  std::size_t start = 0;
  // After a final hyphen start equals the size; substr accepts that and yields an empty piece,
  // which is not kept.
  while (start <= text.size()) {
    const std::size_t dash = text.find('-', start);
    const std::string piece = text.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
    if (!piece.empty()) parts.push_back(piece);
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return parts;
}

}  // namespace lyric_tool_detail

using namespace lyric_tool_detail;

// Writes the marks that AcceptString reads back: a Begin syllable "hel" with an extender is edited
// as "hel-_". The two must stay inverse, or leaving an opened syllable untouched would count as a
// change.
std::string SyllableEditText(const LyricImpl& syllable) {
  std::string text = syllable.GetText();
  if (IsWordSyllable(syllable)) text += "-";
  if (HasExtender(syllable)) text += "_";
  return text;
}

// The early returns all come before StartNewOperation and AddToList, so a refused syllable leaves
// no empty undo step. The caller gets no result; PlacePart looks at the syllable's id instead.
// With startOperation false the change joins the undo step already open.
void IncorporateLyricDrop(const std::shared_ptr<Lyric>& syllable, IQVCoreContext* context, bool startOperation) {
  if (!syllable || context == nullptr || context->GetPlayerStatus() == PlayerStatus::Playing) return;
  const std::shared_ptr<ISong> song = syllable->GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  Layout* layout = context->GetLayout();
  if (layout == nullptr || !layout->GetRulerOfTick(syllable->GetTick())) return;
  const auto stave = std::dynamic_pointer_cast<Stave>(syllable->GetStave());
  if (!stave) return;
  // An error ends the drop, but a null clef does not: the pitch then stays as it is. The
  // conversion must precede FindLyric, which searches at the pitch that is going to be stored.
  const Expected<std::shared_ptr<Clef>> clef =
      bl::KeySigUtils::ClefForTick(song->GetKeySigList(), syllable->GetTick(), stave.get());
  if (!clef) {
    QV_LOG_ERROR("{}", clef.error().Message());
    return;
  }
  if (*clef) {
    syllable->SetPitch(PitchUtils::DisplayPitchToNotePitch(static_cast<int>((*clef)->GetClef()), kLyricPitchCategory,
                                                           syllable->GetPitch()));
  }
  if (context->GetUseTriplets() && context->GetAdjustNoteLengths()) {
    syllable->SetPlayDurationTickOffset(0);
    syllable->SetTripletFlag(true);
  }
  if (ISelectList* selection = song->GetSelectList()) selection->RemoveObject(static_cast<const ISelectable*>(syllable.get()));
  // AcceptString does not remove the syllable being edited; it relies on this match. An edit copy
  // that lands on its original's stave, pitch, tick and kind replaces it, and the undo step is
  // then named "Edit" instead of "Add".
  const std::shared_ptr<Lyric> existing = song->FindLyric(syllable->GetStave(), syllable->GetPitch(),
                                                          syllable->GetTick(), static_cast<int>(syllable->GetKind()));
  const bool replacing = existing && existing != syllable;
  if (startOperation) {
    song->StartNewOperation((replacing ? "Edit " : "Add ") + syllable->GetDisplayName(), 1);
  }
  if (replacing) {
    song->DetachFromList(existing, ShouldDelete::Delete);
    if (INotifier* notifier = syllable->GetNotifier()) notifier->Notify(ActionType::Remove, existing.get());
  }
  song->AddToList(syllable);
}

void RegisterTextTools(std::vector<MusicToolClass>& table) {
  table.push_back({MusicToolType::Lyric, &MakeMusicTool<LyricTool>});
  table.push_back({MusicToolType::Text, &MakeMusicTool<TextTool>});
}

LyricTool::LyricTool(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning)
    : MusicToolBase(context, notifier, std::move(warning)) {
  LyricTool::SetDefaultCursor();
}

// Text still being typed is dropped here, so an owner that wants it in the song calls
// EnterTypedText before destroying the tool.
LyricTool::~LyricTool() {
  m_editing = false;
  LyricTool::CancelEdit();
}

MusicToolType LyricTool::GetToolType() const { return MusicToolType::Lyric; }
void LyricTool::SetDefaultCursor() { m_cursorId = kCursorLyric; }

// --- Positions and notices ---

ScorePos LyricTool::MarkerPosition() const {
  // Without a state factory this is a default position, which is why users such as BuildNewObject
  // test its stave before going on.
  IStateFactory* states = Context()->GetStateFactory();
  return states != nullptr ? states->GetState().m_marker : ScorePos();
}

geom::Point<int> LyricTool::MarkerPoint() const {
  IStateFactory* states = Context()->GetStateFactory();
  return states != nullptr ? states->GetState().m_markerDisplay.point : geom::Point<int>{};
}

void LyricTool::SetMarkerPosition(const ScorePos& position) const {
  if (IStateFactory* states = Context()->GetStateFactory()) states->GetState().SetMarker(position);
}

// The values tell the listener where the edit stands: "begin" for a new syllable, "next" for a new
// one after a move, "edit:" followed by the text for an opened one, and "end" when editing stops.
void LyricTool::Publish(const std::string& value) const {
  if (Notifier() != nullptr) Notifier()->Notify(PropertyId::LyricToolEditText, value);
}

// Ends the current run: the next syllable placed opens its own undo step and starts a new word,
// and Backspace has no placed syllable to return to. Pending text that belongs to the run must be
// accepted before this call.
void LyricTool::ForgetPlaced() {
  m_lastPlaced.reset();
  m_continuesWord = false;
  m_operationStarted = false;
  m_lastPlacedPosition.reset();
}

// --- The edit copy on screen ---

void LyricTool::RebuildEditDisplay() {
  m_editDisplay.reset();
  if (!m_editObject) return;
  const geom::Point<int> at = MarkerPoint();
  const geom::Rect<int> extents = m_editObject->GetExtents();
  // The extents are relative to the object's own point, so they are shifted by the marker's: left
  // 0, top -10, right 30, bottom 5 at (100, 200) become 100, 190, 130, 205.
  m_editDisplay = DisplayObjectFactory::CreateDisplayObject(
      Context(), at, {extents.left + at.x, extents.top + at.y, extents.right + at.x, extents.bottom + at.y},
      m_editObject, m_editObject->GetDisplayObjectType(), nullptr, -1);
}

void LyricTool::InvalidateEditArea() {
  if (!m_editObject || !m_editDisplay) return;
  geom::Rect<int> r = m_editObject->GetExtents();
  // Repaints a quarter of the height more above the text: top -20 and bottom 20 give a height of
  // 40, so the top becomes -30.
  r.top -= (r.bottom - r.top) / 4;
  if (PageWindow* page = Page()) page->InvalidateRegion(MarkerPoint(), r);
}

// The area is invalidated while m_editDisplay still exists, because InvalidateEditArea does
// nothing without it. The width of the erased text is then kept if it is the widest since
// BuildNewObject reset the measure.
void LyricTool::EraseEditDisplay() {
  if (!m_editObject) return;
  if (PageWindow* page = Page()) page->HideMarker();
  InvalidateEditArea();
  m_editDisplay.reset();
  const geom::Rect<int> r = m_editObject->GetExtents();
  m_widestExtent = std::max(m_widestExtent, r.right - r.left);
}

void LyricTool::InvalidateWidestExtent() {
  if (m_widestExtent == 0) return;
  PageWindow* page = Page();
  if (page != nullptr) page->HideMarker();
  if (!m_editObject || page == nullptr) return;
  geom::Rect<int> r = m_editObject->GetExtents();
  r.right = std::min(r.right, r.left + m_widestExtent);
  page->InvalidateRegion(m_mouseDownPoint, r);
}

// Only a new syllable has a ghost. While m_original is alive the edit copy stands for a syllable
// already in the song, and no ghost is drawn for it.
bool LyricTool::IsUserCursorShown() const { return m_editing && m_editDisplay && m_original.expired(); }

void LyricTool::HideUserCursor(graphics::IRenderer& /*renderer*/) {}

void LyricTool::PaintUserCursor(graphics::IRenderer& renderer) {
  PageWindow* page = Page();
  if (!IsUserCursorShown() || renderer.GetOutputDeviceType() != graphics::OutputDeviceType::Screen) return;
  if (page != nullptr && page->IsEditShown()) return;
  m_editDisplay->Show(renderer);
}

// Marks the lyrics of the current mode that share the marker's stave and pitch, so the user sees
// which line the typing goes to. Without a valid marker, a stave or a display list nothing is
// marked.
std::vector<ToolOverlayRect> LyricTool::GetOverlayRects() const {
  std::vector<ToolOverlayRect> items;
  const ScorePos marker = MarkerPosition();
  const std::shared_ptr<Stave> stave = marker.GetStave();
  DisplayList* list = Context()->GetDisplayList();
  if (!marker.IsValid() || !stave || list == nullptr) return items;
  const ThemePalette palette = Context()->GetThemeColours();
  const Colour selection = palette.Get(ThemeRole::Selection);
  const Colour base = palette.dark ? palette.Get(ThemeRole::CanvasPaper)
                                   : Colour::FromColorRef(Context()->GetPageColour());
  // Moves each channel 30 percent of the way from the paper to the selection colour: paper 200 and
  // selection 100 give 200 - 30 = 170. Widening to int keeps the difference negative where the
  // selection is darker.
  const auto mix = [](int b, int s) { return static_cast<std::uint8_t>(b + (s - b) * 30 / 100); };
  const Colour colour(0xFF, mix(base.GetRed(), selection.GetRed()), mix(base.GetGreen(), selection.GetGreen()),
                      mix(base.GetBlue(), selection.GetBlue()));
  const int gap = Context()->GetLineGap();
  for (const DisplayablePtr& d : list->GetObjects()) {
    const auto lyric = std::dynamic_pointer_cast<Lyric>(d->GetMusicObject());
    if (!lyric || static_cast<int>(lyric->GetKind()) != m_textMode || lyric->GetStave() != stave ||
        lyric->GetPitch() != marker.GetPitch()) {
      continue;
    }
    const geom::Rect<int> r = d->GetRect();
    items.push_back({{r.left + gap, r.top + gap, r.right - gap, r.bottom - gap}, colour});
  }
  return items;
}

std::optional<ToolEditState> LyricTool::GetEditState() const {
  if (!m_editObject) return std::nullopt;
  const SharedFont font = m_editObject->GetFont();
  if (font.Get() == nullptr) return std::nullopt;
  return ToolEditState{*font.Get()};
}

// An edit copy alone also counts, so EnterTypedText still reaches text whose m_editing flag is
// already off.
bool LyricTool::IsEditing() const { return m_editing || m_editObject != nullptr; }

void LyricTool::PrepareNewObject(std::shared_ptr<IMusicObjectBase> /*object*/) {}

// During an edit this is the copy's own alignment, which for an opened syllable may differ from
// the setting that BuildNewObject gives to new ones.
int LyricTool::GetLyricAlignment() const {
  if (m_editObject) return TextAlignmentToCode(m_editObject->GetAlignment());
  return TextAlignmentToCode(Context()->GetControlFlags().lyricAlignment);
}

// Kept for InvalidateWidestExtent, which repaints around this point and not around the marker's
// current one.
void LyricTool::OnPointMessage(const geom::Point<int>& point) { m_mouseDownPoint = point; }

// --- Making and opening syllables ---

std::shared_ptr<LyricImpl> LyricTool::BuildNewObject() {
  // Makes a syllable at the marker without storing it; the caller assigns it to m_editObject. Text
  // still waiting in the old copy is accepted first, since m_text is cleared below. A caller that
  // has dealt with that text already resets m_editObject beforehand. Null means no stave, no song
  // or a refused track.
  if (m_editObject && !m_text.empty()) AcceptString(false);
  const ScorePos marker = MarkerPosition();
  const std::shared_ptr<Stave> stave = marker.GetStave();
  const std::shared_ptr<ISong> song = Context()->GetSong();
  if (!stave || !song) return nullptr;
  QV_LOG_DEBUG("{}", "BuildNewObject stave " + stave->GetStaveName() + " tick " + std::to_string(marker.GetTick()) +
                         " pitch " + std::to_string(marker.GetPitch()));
  m_widestExtent = 0;
  m_text.clear();
  m_editDisplay.reset();
  m_track.reset();
  // The first note found at the marker's tick and stave decides the track, so the syllable joins
  // the track of the note it is sung to. Only where no note starts does TrackToWriteInto choose.
  for (const auto& [key, object] : song->GetNoteList()) {
    const auto note = std::dynamic_pointer_cast<Note>(object);
    if (note && note->GetTick() == marker.GetTick() && note->GetStave() == stave) {
      m_track = std::dynamic_pointer_cast<Track>(note->GetTrack());
      break;
    }
  }
  if (!m_track) m_track = TrackToWriteInto(*song);
  // Typing into a track that takes nothing would throw the text away.
  if (const std::string refusal = m_track ? TrackRefusalText(m_track.get()) : NoTrackText(); !refusal.empty()) {
    m_track.reset();
    ReportRefusal(refusal);
    return nullptr;
  }
  return std::make_shared<Lyric>(Context(), song, Notifier(), Context()->GetUndoManager(), m_track, stave,
                                 marker.GetTick(), marker.GetPitch(), 0, std::string(),
                                 SharedFont(Context()->GetCurrentFont()), Context()->GetControlFlags().lyricAlignment,
                                 Syllabic::Single, false, static_cast<LyricKind>(m_textMode), 0);
}

// Limited to new syllables: changes to an opened one are accepted by LButtonDown and BeginEdit
// before they get here.
void LyricTool::KeepPendingNewText() {
  if (m_editObject && m_original.expired() && !m_text.empty()) AcceptString(false);
}

// The order matters. Pending text is entered while its word and undo step are still current, and a
// locked track is refused before the marker moves. The mode and marker are set before
// BuildNewObject, which reads both. False means that the syllable was not opened.
bool LyricTool::OpenSyllable(const std::shared_ptr<Lyric>& syllable, const ScorePos& position) {
  KeepPendingNewText();
  if (const std::string refusal = TrackRefusalText(syllable->GetTrack().get()); !refusal.empty()) {
    ReportRefusal(refusal);
    return false;
  }
  const std::string text = SyllableEditText(*syllable);
  m_textMode = static_cast<int>(syllable->GetKind());
  ForgetPlaced();
  SetMarkerPosition(position);
  if (PageWindow* page = Page()) page->MoveMarkerToScoreCoord(position);
  // Stops BuildNewObject from accepting the old copy again, now that the mode and the marker
  // belong to another syllable.
  m_editObject.reset();
  m_editObject = BuildNewObject();
  m_text = text;
  if (!m_editObject) {
    m_text.clear();
    return false;
  }
  AdoptSyllable(syllable, text);
  return true;
}

// Expects a fresh m_editObject. The song's syllable is left alone until AcceptString; the extend
// count, alignment and font are copied so that changing the text does not lose them.
void LyricTool::AdoptSyllable(const std::shared_ptr<Lyric>& syllable, const std::string& text) {
  m_original = syllable;
  m_editObject->SetText(text);
  m_editObject->SetExtendCount(syllable->GetExtendCount());
  m_editObject->SetAlignment(syllable->GetAlignment());
  m_editObject->SetFont(syllable->GetFont());
  RebuildEditDisplay();
  InvalidateEditArea();
  Publish("edit:" + text);
}

bool LyricTool::ReopenLyric(const std::shared_ptr<Lyric>& syllable, const ScorePos& position) {
  return syllable && OpenSyllable(syllable, position);
}

// Three answers: empty when no syllable of the current mode is there and a new one may be made,
// true when one was opened, false when one is there but could not be opened.
std::optional<bool> LyricTool::ReopenLyricAt(const ScorePos& position) {
  const std::shared_ptr<Stave> stave = position.GetStave();
  const std::shared_ptr<ISong> song = Context()->GetSong();
  if (!position.IsValid() || !stave || !song) return std::nullopt;
  const std::shared_ptr<Lyric> syllable = song->FindLyric(stave, position.GetPitch(), position.GetTick(), m_textMode);
  if (!syllable) return std::nullopt;
  return OpenSyllable(syllable, position);
}

std::shared_ptr<Lyric> LyricTool::PickLyric(graphics::IRenderer& renderer, const Point& point) const {
  return PickFirst<Lyric>(renderer, point);
}

// Finds the pitch of the shown lyric line closest in height to the point, at most one line gap
// away. Only the vertical distance counts, so a syllable far along the same line will do.
std::optional<int> LyricTool::FindNearbyLyricLine(const Point& point, const std::shared_ptr<Stave>& stave) const {
  DisplayList* list = Context()->GetDisplayList();
  if (list == nullptr) return std::nullopt;
  const int g = Context()->GetLineGap();
  int best = g + 1;
  std::optional<int> line;
  for (const DisplayablePtr& object : list->GetObjects()) {
    const auto lyric = std::dynamic_pointer_cast<Lyric>(object->GetMusicObject());
    if (!lyric || static_cast<int>(lyric->GetKind()) != m_textMode || lyric->GetStave() != stave) continue;
    const geom::Rect<int> r = object->GetRect();
    // The distance is measured to the rectangle less one gap at top and bottom, and is 0 inside
    // it. With a gap of 10 and a rectangle from 100 to 140 the inner band is 110 to 130: y 104 is
    // 6 away and accepted, y 99 is 11 away and not.
    const int d = point.y < r.top + g ? (r.top + g) - point.y : point.y > r.bottom - g ? point.y - (r.bottom - g) : 0;
    if (d <= g && d < best) {
      best = d;
      line = lyric->GetPitch();
    }
  }
  return line;
}

// --- Mouse ---

bool LyricTool::LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  // Done before picking, because accepting a changed syllable puts a new object in the song in
  // place of the old one.
  if (m_editing && !m_original.expired()) AcceptString(false);
  if (const std::shared_ptr<Lyric> syllable = PickLyric(renderer, point)) {
    const ScorePos at(syllable->GetTick(), nullptr, std::dynamic_pointer_cast<Stave>(syllable->GetStave()),
                      syllable->GetPitch());
    m_editing = OpenSyllable(syllable, at);
    return m_editing;
  }
  Layout* layout = Context()->GetLayout();
  IStateFactory* states = Context()->GetStateFactory();
  if (layout == nullptr || states == nullptr) return false;
  PositionState& state = states->GetState();
  ScorePos pos = layout
                     ->GetAdjustedPosition(graphics::OutputDeviceType::Screen, Context()->GetLineGap(),
                                           Context()->GetSnap(), {RuleMarkType::Division, RuleMarkType::Triplet},
                                           nullptr, point)
                     .first;
  state.SetCursor(pos);
  PageWindow* page = Page();
  if (const std::shared_ptr<Stave> stave = pos.GetStave()) {
    // A click near an existing line snaps to it, so syllables typed from separate clicks share one
    // line. What is shown comes first; the song is asked only if no shown lyric is close enough.
    std::optional<int> line = FindNearbyLyricLine(point, stave);
    if (!line) {
      if (const std::shared_ptr<ISong> song = Context()->GetSong()) line = song->NearestLyricLine(stave.get(), pos.GetPitch(), 2);
    }
    if (line && *line != pos.GetPitch()) {
      pos = pos.WithPitch(*line);
      if (page != nullptr) page->MoveMarkerToScoreCoord(pos);
    }
  }
  QV_LOG_DEBUG("lyric click {},{}: no syllable under the pointer; position {} tick {}", point.x, point.y,
               pos.GetStave() ? pos.GetStave()->GetStaveName() : std::string("<none>"), pos.GetTick());
  if (page != nullptr) {
    page->HideMarker();
    page->MoveMarkerTo(graphics::OutputDeviceType::Screen, point, pos.GetStave());
    page->SetMarkerPoint(point);
  }
  // Set after the page moved its marker to the point: the new syllable
  // goes on the line found, not at the pitch under the point.
  SetMarkerPosition(pos);
  return OpenOrStartAt(pos, true);
}

// With forgetTrack the next step from note to note is passed a null track, until BuildNewObject
// finds one again; LButtonDown asks for that and BeginEdit does not.
bool LyricTool::OpenOrStartAt(const ScorePos& position, bool forgetTrack) {
  // A syllable already there is opened, or refused; never covered by a new one.
  if (const std::optional<bool> opened = ReopenLyricAt(position)) {
    m_editing = *opened;
    return *opened;
  }
  std::shared_ptr<LyricImpl> made = BuildNewObject();
  if (!made) return false;
  // Must follow BuildNewObject: that call may still place text from the previous spot, which needs
  // the old word and undo state, and PlacePart would then record the marker's new position as the
  // place of the old syllable. ForgetPlaced clears that.
  m_editObject = std::move(made);
  ForgetPlaced();
  if (forgetTrack) m_track.reset();
  Publish("begin");
  m_editing = true;
  return true;
}

bool LyricTool::LButtonUp(graphics::IRenderer& /*renderer*/, const Point& /*point*/, MouseModifier /*modifier*/) {
  return true;
}

bool LyricTool::RButtonDown(graphics::IRenderer& /*renderer*/, const Point& /*point*/, MouseModifier /*modifier*/) {
  if (m_editObject) OnEnterKey();
  return true;
}

bool LyricTool::MouseMove(graphics::IRenderer& /*renderer*/, const Point& /*point*/, MouseModifier /*modifier*/) {
  return false;
}

// --- Typing ---

void LyricTool::OnStatusEditChar(const std::string& value) {
  if (!m_editing) return;
  PageWindow* page = Page();
  IWindow* frame = Context()->GetFrameWindow();
  const bool shift = frame != nullptr && frame->GetPeer() != nullptr && frame->GetPeer()->IsShiftDown();
  // In lyrics a typed space means the next note. The raw value is tested before no-break spaces
  // are replaced, so a no-break space, or a space with Shift held, stays in the text and one note
  // can carry "of the".
  if (m_textMode == 0 && !shift && !value.empty() && value.back() == ' ') {
    std::string text = value;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    m_text = text;
    Advance(true, true);
    return;
  }
  std::string text = value;
  ReplaceNoBreakSpaces(text);
  // Erased before the text changes, while the copy still has the old extents; otherwise the end of
  // a longer text would stay on the page.
  if (!m_text.empty()) EraseEditDisplay();
  m_text = text;
  if (!m_text.empty()) {
    if (page != nullptr) page->HideMarker();
    if (m_editObject) {
      m_editObject->SetText(m_text);
      RebuildEditDisplay();
      InvalidateEditArea();
    }
  } else if (MarkerPoint() != geom::Point<int>{0, 0} && page != nullptr) {
    page->SetMarkerPoint(MarkerPoint());
  }
}

// --- Accepting ---

void LyricTool::AcceptString(bool split) {
  // The original is taken out of m_original at once, so a nested call through OnEnterKey cannot
  // act on it again. From here on only the local pointer tells an edit from a new syllable.
  const std::shared_ptr<Lyric> original = m_original.lock();
  m_original.reset();
  PageWindow* page = Page();
  if (page == nullptr || page->GetPeer() == nullptr) return;
  if (!m_editObject) {
    m_text.clear();
    return;
  }
  InvalidateWidestExtent();
  EraseEditDisplay();
  page->HideMarker();
  // Emptying an opened syllable deletes it, while leaving a new one empty just skips the note. A
  // skip keeps m_continuesWord, so a word can go on after a note without a syllable.
  if (m_text.empty()) {
    if (original) {
      DeleteLyric(original);
      m_continuesWord = false;
      m_lastPlacedPosition.reset();
    }
    return;
  }
  if (!m_editObject->GetStave() || !m_editObject->GetTrack()) return;
  std::string t = m_text;
  bool hyphen = false;
  bool extend = false;
  if (m_textMode == 0) {
    // Trailing marks are stripped in either order: "hel-_" gives "hel" with both flags set. Staff
    // text keeps them as ordinary characters.
    while (!t.empty() && (t.back() == '-' || t.back() == '_')) {
      (t.back() == '-' ? hyphen : extend) = true;
      t.pop_back();
    }
  }
  if (t.empty()) return;
  // Text and marks are compared with the original so that merely visiting a syllable makes no undo
  // step.
  if (original && t == original->GetText() && hyphen == IsWordSyllable(*original) &&
      extend == HasExtender(*original)) {
    m_text.clear();
    return;
  }
  const std::vector<std::string> parts = LyricParts(t, split && m_textMode == 0);
  const std::size_t n = parts.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) {
      // Each further part goes on the next note. When the notes run out the edit ends and the
      // parts left over are not placed. PlacePart has already released the copy, so BuildNewObject
      // does not accept it a second time.
      if (!page->MoveMarkerToNextNote(true, m_track.get())) {
        OnEnterKey();
        return;
      }
      m_editObject = BuildNewObject();
      if (!m_editObject) {
        OnEnterKey();
        return;
      }
    }
    // "hel-lo" typed at once gives Begin, then End. Typing "hel-" and Tab gives Begin and leaves
    // m_continuesWord set, so "lo" on the next note becomes End as well. The extender goes to the
    // last part only.
    const bool continues = i > 0 || m_continuesWord;
    const bool more = i + 1 < n || hyphen;
    const Syllabic syllabic = continues && more ? Syllabic::Middle
                              : continues       ? Syllabic::End
                              : more            ? Syllabic::Begin
                                                : Syllabic::Single;
    if (!PlacePart(parts[i], syllabic, extend && i + 1 == n)) return;
    m_continuesWord = more;
  }
}

// Hands the edit copy itself to the song and lets go of it, so a new copy is needed before more
// can be typed. The first syllable of a run opens the undo step and the later ones join it.
bool LyricTool::PlacePart(const std::string& part, Syllabic syllabic, bool extend) {
  const auto lyric = std::dynamic_pointer_cast<Lyric>(m_editObject);
  if (!lyric) return false;
  lyric->SetText(part);
  lyric->SetKind(static_cast<LyricKind>(m_textMode));
  lyric->SetSyllabic(syllabic);
  // The count copied by AdoptSyllable survives only if the user left the underscore in the text.
  if (!extend) lyric->SetExtendCount(0);
  lyric->SetExtend(extend);
  IncorporateLyricDrop(lyric, Context(), !m_operationStarted);
  m_editObject.reset();
  // An id of 0 is taken as a drop that did not happen, for example during playback. The run state
  // stays untouched then, so the next attempt still opens an undo step.
  if (lyric->GetId() == 0) return false;
  QV_LOG_DEBUG("placed {} \"{}\" ({}) at tick {} line {}", lyric->GetDisplayName(), part, SyllabicName(syllabic),
               lyric->GetTick(), lyric->GetPitch());
  m_operationStarted = true;
  m_lastPlaced = lyric;
  m_lastPlacedPosition = MarkerPosition();
  return true;
}

// Joins the run's undo step if one is open, so deleting a syllable and typing on can be undone
// together.
void LyricTool::DeleteLyric(const std::shared_ptr<Lyric>& syllable) {
  const std::shared_ptr<ISong> song = Context()->GetSong();
  if (!song || !syllable) return;
  if (!m_operationStarted) {
    song->StartNewOperation("Delete " + syllable->GetDisplayName(), 1);
    m_operationStarted = true;
  }
  if (ISelectList* selection = song->GetSelectList()) selection->RemoveObject(static_cast<const ISelectable*>(syllable.get()));
  song->DetachFromList(syllable, ShouldDelete::Delete);
  if (Notifier() != nullptr) Notifier()->Notify(ActionType::Remove, syllable.get());
}

// --- Moving on ---

void LyricTool::Advance(bool forward, bool toNote) {
  PageWindow* page = Page();
  if (page == nullptr) return;
  // Reads m_track when called, not when defined: AcceptString may have put the last part on
  // another track.
  const auto move = [&] { return toNote ? page->MoveMarkerToNextNote(forward, m_track.get()) : page->MoveMarkerByDivision(forward); };
  if (!m_editing) {
    move();
    return;
  }
  // Accepted before the marker moves, since PlacePart records the marker as the syllable's
  // position. After "a-b-c" the marker is already on the third note, so the move leads to the
  // fourth.
  AcceptString(true);
  if (!move()) {
    OnEnterKey();
    return;
  }
  // A syllable already at the new place is opened instead of covered; if it is refused, editing
  // ends there.
  if (const std::optional<bool> opened = ReopenLyricAt(MarkerPosition())) {
    if (!*opened) OnEnterKey();
    return;
  }
  m_editObject = BuildNewObject();
  if (!m_editObject) {
    OnEnterKey();
    return;
  }
  Publish("next");
}

void LyricTool::OnTabKey() { Advance(true, true); }
void LyricTool::OnShiftTabKey() { Advance(false, true); }
void LyricTool::OnCtrlTabKey() { Advance(true, false); }
void LyricTool::OnCtrlShiftTabKey() { Advance(false, false); }

// Moves the edit to the next lyric line of the stave, at the same tick. The marker moves first,
// and if it cannot, the edit stays as it was.
void LyricTool::OnCtrlArrowKey(bool up) {
  if (!m_editing) return;
  const ScorePos marker = MarkerPosition();
  const std::shared_ptr<Stave> stave = marker.GetStave();
  if (!marker.IsValid() || !stave) return;
  int line = marker.GetPitch() + (up ? kLineStep : -kLineStep);
  if (const std::shared_ptr<ISong> song = Context()->GetSong()) {
    // The nearest line wins: from 10 going up, with lines at 13 and 20, the result is 13; with
    // none above it is 10 + 4 = 14. Each pitch is converted with the clef at its own tick before
    // the comparison.
    std::optional<int> found;
    for (const auto& [key, object] : song->GetNoteList()) {
      const auto lyric = std::dynamic_pointer_cast<Lyric>(object);
      if (!lyric || lyric->GetKind() == LyricKind::Text || lyric->GetStave() != stave) continue;
      const Expected<std::shared_ptr<Clef>> clef =
          bl::KeySigUtils::ClefForTick(song->GetKeySigList(), lyric->GetTick(), stave.get());
      if (!clef || !*clef) continue;
      const int l = PitchUtils::NotePitchToDisplayPitch(static_cast<int>((*clef)->GetClef()), kLyricPitchCategory,
                                                        lyric->GetPitch());
      if (up && l > marker.GetPitch() && (!found || l < *found)) found = l;
      if (!up && l < marker.GetPitch() && (!found || l > *found)) found = l;
    }
    if (found) line = *found;
  }
  PageWindow* page = Page();
  if (page == nullptr || !page->MoveMarkerToScoreCoord(ScorePos(marker.GetTick(), nullptr, stave, line))) return;
  // What was typed on the old line goes into the song rather than away.
  KeepPendingNewText();
  m_editObject.reset();
  m_editObject = BuildNewObject();
  m_text.clear();
  ForgetPlaced();
  if (!m_editObject) {
    OnEnterKey();
    return;
  }
  Publish("next");
}

void LyricTool::OnLyricBackspace(const std::string& /*value*/) {
  if (m_objectType != 12 || !m_editing || !m_text.empty()) return;
  const std::shared_ptr<Lyric> last = m_lastPlaced.lock();
  if (last && m_lastPlacedPosition) {
    // Position and text are copied out first because ForgetPlaced clears m_lastPlacedPosition and
    // m_lastPlaced. m_text is set after BuildNewObject, which empties it.
    const ScorePos position = *m_lastPlacedPosition;
    const std::string text = SyllableEditText(*last);
    m_textMode = static_cast<int>(last->GetKind());
    SetMarkerPosition(position);
    if (PageWindow* page = Page()) page->MoveMarkerToScoreCoord(position);
    ForgetPlaced();
    m_editObject = BuildNewObject();
    m_text = text;
    if (!m_editObject) {
      m_text.clear();
      return;
    }
    AdoptSyllable(last, text);
    return;
  }
  // In an opened syllable Backspace goes back to the one before it. The emptied syllable is not
  // accepted on the way, so it stays in the song unchanged.
  if (const std::shared_ptr<Lyric> original = m_original.lock()) {
    const std::shared_ptr<Lyric> previous = original->GetPreviousSyllable();
    if (!previous || !previous->GetStave()) return;
    ReopenLyric(previous, ScorePos(previous->GetTick(), nullptr, std::dynamic_pointer_cast<Stave>(previous->GetStave()),
                                   previous->GetPitch()));
  }
}

// --- Ending ---

void LyricTool::OnEnterKey() {
  // Accepting comes before ForgetPlaced so that the last syllable still belongs to the run's word
  // and undo step. AcceptString may call back here when the notes run out; the copy is gone by
  // then, so the inner call places nothing.
  m_editing = false;
  AcceptString(true);
  ForgetPlaced();
  m_track.reset();
  Publish("end");
}

// The typed text is entered under the old mode, because AcceptString and PlacePart take the
// syllable's kind and the meaning of hyphens from m_textMode.
void LyricTool::SetTextMode(int mode) {
  if (mode != m_textMode) {
    EnterTypedText(this);
  }
  m_textMode = mode;
}

// Drops the typed text and leaves an opened syllable in the song as it was. The repaint calls need
// the copy's extents, so m_editObject is released after them.
void LyricTool::CancelEdit() {
  m_editing = false;
  ForgetPlaced();
  m_track.reset();
  m_original.reset();
  PageWindow* page = Page();
  if (page == nullptr || page->GetPeer() == nullptr) return;
  InvalidateWidestExtent();
  EraseEditDisplay();
  m_editObject.reset();
  Publish("end");
}

// Changes to an opened syllable are accepted while the marker is still on it. Text of a new one is
// left to OpenSyllable or BuildNewObject, which enter it at its own tick even though the marker
// has moved.
bool LyricTool::BeginEdit(const ScorePos& position) {
  if (m_editing && !m_original.expired()) AcceptString(false);
  PageWindow* page = Page();
  if (page == nullptr || !page->MoveMarkerToScoreCoord(position)) return false;
  return OpenOrStartAt(position, false);
}

}  // namespace qv
