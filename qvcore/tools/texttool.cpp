/*
 * Edits a free text in a working copy and writes it to the song only on acceptance. A press hands
 * a staff text to the inherited lyric code, copies an existing text into m_editObject, or starts
 * an empty text at the click. AcceptText then compares m_text with the object behind
 * m_originalText and deletes, rewrites or adds a text accordingly. m_staffTextLyric chooses
 * between the lyric behaviour and the behaviour defined here, so the methods below test it before
 * touching anything else.
 */
#include "qvcore/tools/texttool.h"

#include <utility>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/window/window_params.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/track_refusal.h"

namespace qv {

namespace text_tool_detail {

constexpr int kEditTextId = 318;
constexpr int kAddTextId = 374;
// The page a new text is shown on: the current one, settled when it is added.
constexpr std::int32_t kOnCurrentPage = -4;

}  // namespace text_tool_detail

using namespace text_tool_detail;

TextTool::TextTool(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning)
    : LyricTool(context, notifier, std::move(warning)) {
  m_objectType = 11;
  m_textMode = 1;
  // A virtual call made during construction stays in this class anyway; the qualified name makes
  // that plain.
  TextTool::SetDefaultCursor();
}

TextTool::~TextTool() {
  m_editing = false;
  m_originalText.reset();
}

MusicToolType TextTool::GetToolType() const { return MusicToolType::Text; }
void TextTool::SetDefaultCursor() { m_cursorId = kCursorText; }

std::vector<ToolOverlayRect> TextTool::GetOverlayRects() const {
  return m_staffTextLyric ? LyricTool::GetOverlayRects() : std::vector<ToolOverlayRect>{};
}

// The flag is cleared before the base call, so virtual methods reached from there already give
// their free-text answers. The original keeps its wording, since only AcceptText writes to it.
void TextTool::CancelEdit() {
  m_originalText.reset();
  m_staffTextLyric = false;
  LyricTool::CancelEdit();
}

int TextTool::GetLyricAlignment() const {
  return m_editObject ? TextAlignmentToCode(m_editObject->GetAlignment()) : 0;
}

// The fallback keeps an undo step from being nameless: if string 318 comes back empty, the step is
// called "Edit Text".
std::string TextTool::ResourceText(int id, const char* fallback) const {
  const std::string text = ResourceInterface().GetString(id);
  return text.empty() ? std::string(fallback) : text;
}

std::shared_ptr<Text> TextTool::PickText(graphics::IRenderer& renderer, const Point& point) const {
  return PickFirst<Text>(renderer, point);
}

bool TextTool::LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) {
  const std::shared_ptr<Lyric> syllable = PickLyric(renderer, point);
  if (syllable && syllable->GetKind() == LyricKind::Text) {
    // AcceptText branches on m_staffTextLyric, so the open edit must be closed before the flag
    // changes; otherwise a free text would be accepted as a lyric.
    if (m_editObject) AcceptText();
    m_staffTextLyric = true;
    SetTextMode(1);
    return LyricTool::LButtonDown(renderer, point, modifier);
  }
  PageWindow* page = Page();
  if (const std::shared_ptr<Text> text = PickText(renderer, point)) {
    if (m_editObject) AcceptText();
    // Tested after the open edit was accepted: a click on a text of a locked or hidden track still
    // finishes that edit, but opens no new one.
    if (const std::string refusal = TrackRefusalText(text->GetTrack().get()); !refusal.empty()) {
      ReportRefusal(refusal);
      return false;
    }
    m_staffTextLyric = false;
    if (page != nullptr) page->HideMarker();
    // The text's own anchor replaces the click as the edit position: clicking at (130, 52) on a
    // text placed at (100, 50) edits at (100, 50).
    m_mouseDownPoint = text->GetWhere();
    if (page != nullptr) {
      page->MoveMarkerTo(text->GetWhere());
      page->SetMarkerPoint(text->GetWhere());
    }
    m_widestExtent = 0;
    m_text = text->GetText();
    const std::shared_ptr<ISong> song = Context()->GetSong();
    // The copy takes over track, place, pages, font and alignment, while the original stays in the
    // song for AcceptText to compare with and change.
    m_editObject = std::make_shared<Text>(Context(), song, Notifier(), Context()->GetUndoManager(), text->GetTrack(),
                                          text->GetWhere(), text->GetOnPages(), text->GetText(), text->GetFont(),
                                          text->GetAlignment());
    m_originalText = text;
    RebuildEditDisplay();
    Publish("edit:" + text->GetText());
    m_editing = true;
    return true;
  }
  if (page != nullptr) {
    page->HideMarker();
    page->MoveMarkerTo(point);
    page->SetMarkerPoint(point);
  }
  // The page tells the tool its marker point; without a page the click is it.
  m_mouseDownPoint = point;
  // The call reads m_mouseDownPoint, so the point is set first. It may also accept the previous
  // text, which still needs m_originalText, so that is cleared only afterwards.
  std::shared_ptr<LyricImpl> made = BuildNewObject();
  if (!made) return false;
  m_editObject = std::move(made);
  m_originalText.reset();
  m_staffTextLyric = false;
  Publish("begin");
  m_editing = true;
  return true;
}

// Returns null without a message when there is no song, and after a reported refusal when no track
// can take the text. The returned text is not in the song yet; AcceptText adds it.
std::shared_ptr<LyricImpl> TextTool::BuildNewObject() {
  if (m_staffTextLyric) return LyricTool::BuildNewObject();
  if (m_editObject) AcceptText();
  m_widestExtent = 0;
  // Cleared only after AcceptText, which takes the wording of the previous text from m_text.
  m_text.clear();
  const std::shared_ptr<ISong> song = Context()->GetSong();
  if (!song) return nullptr;
  const std::shared_ptr<Track> track = TrackToWriteInto(*song);
  // Typing into a track that takes nothing would throw the text away.
  if (const std::string refusal = track ? TrackRefusalText(track.get()) : NoTrackText(); !refusal.empty()) {
    ReportRefusal(refusal);
    return nullptr;
  }
  return std::make_shared<Text>(Context(), song, Notifier(), Context()->GetUndoManager(), track, m_mouseDownPoint,
                                kOnCurrentPage,
                                std::string(), SharedFont(Context()->GetCurrentFont()), TextAlignment::Left);
}

// Ends the current edit; does nothing if none is open. For an original reading "Allegro", an empty
// m_text deletes it, "Andante" rewrites it, and an unchanged "Allegro" starts no operation, so no
// empty undo step appears. Without an original, a non-empty text is added and an empty one is
// dropped.
void TextTool::AcceptText() {
  if (m_staffTextLyric) {
    AcceptString(true);
    return;
  }
  if (!m_editObject) return;
  // The pointer is weak, so the edit does not keep the original alive. If it has gone, the lock is
  // empty and the copy is handled as a new text.
  const std::shared_ptr<Text> original = m_originalText.lock();
  m_originalText.reset();
  InvalidateWidestExtent();
  EraseEditDisplay();
  PageWindow* page = Page();
  if (page != nullptr) page->HideMarker();
  const geom::Point<int> markerPoint = MarkerPoint();
  const std::shared_ptr<ISong> song = Context()->GetSong();
  if (!song) {
    m_editObject.reset();
  } else if (original) {
    const geom::Rect<int> r = m_editObject->GetExtents();
    if (m_text.empty()) {
      song->StartNewOperation(ResourceText(kEditTextId, "Edit Text"), 1);
      song->DetachFromList(original, ShouldDelete::Delete);
    } else if (m_text != original->GetText()) {
      song->StartNewOperation(ResourceText(kEditTextId, "Edit Text"), 1);
      // The undo object has to be built while the original still holds its old wording, hence
      // before SetText.
      original->BuildUndoObject();
      original->SetText(m_text);
    }
    m_editObject.reset();
    if (page != nullptr) page->InvalidateRegion(m_mouseDownPoint, r);
  } else if (!m_text.empty()) {
    const auto text = std::dynamic_pointer_cast<Text>(m_editObject);
    if (text) {
      text->SetText(m_text);
      if (Context()->GetPlayerStatus() != PlayerStatus::Playing) {
        const std::shared_ptr<ISong> own = text->GetSong().lock();
        if (!own) {
          QV_LOG_ERROR("attempting to lock song");
        } else {
          // Replaces the placeholder page with the page current at acceptance, before the song
          // receives the text.
          if (text->GetOnPages() == kOnCurrentPage) text->SetOnPages(Context()->GetCurrentPage());
          own->StartNewOperation(ResourceText(kAddTextId, "Add Text"), 1);
          own->AddToList(text);
          QV_LOG_DEBUG("added Text \"{}\" at ({}, {}) on page {}", m_text, text->GetWhere().x, text->GetWhere().y,
                       text->GetOnPages());
        }
      }
    }
    // The extents come from the edit object, so they are read before it is released and used
    // afterwards to repaint its area.
    const geom::Rect<int> r = m_editObject->GetExtents();
    m_editObject.reset();
    if (page != nullptr) page->InvalidateRegion(m_mouseDownPoint, r);
  } else {
    m_editObject.reset();
  }
  Publish("end");
  if (page != nullptr) page->SetMarkerPoint(markerPoint);
}

// Finishes the edit in whichever mode it is in. The staff-text branch clears its flag last, after
// the lyric state has been dropped, so the next press starts from the free-text mode.
void TextTool::OnEnterKey() {
  m_editing = false;
  if (m_staffTextLyric) {
    AcceptString(true);
    ForgetPlaced();
    m_track.reset();
    Publish("end");
    m_staffTextLyric = false;
    return;
  }
  AcceptText();
  Publish("end");
}

}  // namespace qv
