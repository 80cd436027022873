/*
 * Common ground for the music tools: it paints and invalidates the ghost of an object not yet
 * placed, draws ledger lines, sounds pitches and reports refusals. The page and its window peer
 * are looked up through the context at each use rather than stored. ShowLedgerLines works out a
 * run of lines and hands it to DrawLedgerLines, and a shown flag makes further calls do nothing
 * until HideLedgerLines clears it. SoundPitchAt stays silent unless EnsureNotePlayer or
 * SetNotePlayer has supplied a player first.
 */
#include "qvcore/tools/musictoolbase.h"

#include <cstdlib>
#include <utility>

#include "common/debug.h"
#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/midi/click_players.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displayable.h"
#include "qvcore/display/dragfeedback.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/staveplacement.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/tools/asyncnoteplayer.h"
#include "qvcore/tools/iplaybackdevicestate.h"

namespace qv {

namespace music_tool_base_detail {

// Gates tracing only; the ledger lines are drawn whether or not this debug flag is set.
constexpr const char* kLedgerFlag = "ledgerlines";

void TraceLedger(const char* text) {
  if (debug::IsFlagSet(kLedgerFlag)) QV_LOG_TRACE("{}", text);
}

geom::Rect<int> OffsetRect(const geom::Rect<int>& rect, const geom::Point<int>& by) {
  return {rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

// Playback holds a MIDI device: the tools then make no player of their own.
bool PlaybackHoldsDevice(const IQVCoreContext& context) {
  // The cast gives null both for a missing frame window and for one without the playback
  // interface, and either counts as the device being free.
  const auto* frame = dynamic_cast<const IPlaybackDeviceState*>(context.GetFrameWindow());
  return frame != nullptr && frame->PlaybackHoldsMidiDevice();
}

}  // namespace music_tool_base_detail

// With no object the tool snaps to divisions. An object with no field codes gives an empty list,
// not that default.
std::vector<RuleMarkType> SnapMarkTypesOf(const IMusicObjectBase* object) {
  if (object == nullptr) return {RuleMarkType::Division};
  // The object's field codes are the ruler mark types it snaps to.
  std::vector<RuleMarkType> types;
  for (const int code : object->GetEditFields()) types.push_back(static_cast<RuleMarkType>(code));
  return types;
}

// The sign of the count gives the side: positive above the stave, negative below, zero when y is
// on the stave or too near it. The quarter gap makes a line appear slightly before y reaches it.
// With middleY 100 and gap 8 the stave spans 84 to 116: y 78 gives (6 + 2) / 8 = 1, y 79 gives 7 /
// 8 = 0, and y 132 gives -18 / 8 = -2, as division truncates towards zero.
LedgerLineRun ComputeLedgerLines(int y, int middleY, int gap) {
  const int top = middleY - 2 * gap;
  const int bottom = middleY + 2 * gap;
  // Must come before the divisions below, which would otherwise divide by zero.
  if (gap <= 0) return {};
  if (y < top) return {(top - y + gap / 4) / gap, top};
  if (y > bottom) return {(bottom - y - gap / 4) / gap, bottom};
  return {};
}

MusicToolBase::MusicToolBase(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning)
    : m_context(context), m_notifier(notifier), m_warning(std::move(warning)) {}

MusicToolBase::~MusicToolBase() {
  m_notePlayer.reset();
  // The setting lives in the context and would outlast the tool. The context is held by raw
  // pointer, so it must still be alive here.
  if (m_context != nullptr) m_context->SetPlayNoteWhenDragging(false);
  m_warning = nullptr;
}

void MusicToolBase::SetDefaultCursor() { m_cursorId = kCursorCross; }

// Applies the conditions common to all tools, then leaves the drawing to DrawUserCursor, which
// derived tools override. The ghost is drawn on screen devices only, so it stays out of other
// output.
void MusicToolBase::PaintUserCursor(graphics::IRenderer& renderer) {
  if (!IsUserCursorShown() || !m_newObject || !m_dragDisplayObject) return;
  if (renderer.GetOutputDeviceType() != graphics::OutputDeviceType::Screen) return;
  DrawUserCursor(renderer);
}

void MusicToolBase::DrawUserCursor(graphics::IRenderer& /*renderer*/) {}

void MusicToolBase::UpdateNewObjectPosition() {
  music_tool_base_detail::TraceLedger("** unexpected call");
  // InvalidateGhost relies on these cached extents; without a new object the previous ones are
  // kept.
  if (m_newObject) m_newObjectExtents = m_newObject->GetExtents();
}

void MusicToolBase::OnTabKey() {
  if (PageWindow* page = Page()) page->MoveMarkerByDivision(true);
}

void MusicToolBase::OnShiftTabKey() {
  if (PageWindow* page = Page()) page->MoveMarkerByDivision(false);
}

void MusicToolBase::SetNotePlayer(std::unique_ptr<play::INotePlayer> player) { m_notePlayer = std::move(player); }

void MusicToolBase::ClearNotePlayer() { m_notePlayer.reset(); }

void MusicToolBase::DisableLedgerLinesTemporarily(const std::string& value) {
  music_tool_base_detail::TraceLedger("** unexpected call");
  // The step holds the value by reference, so it has to run before this call returns. Values other
  // than "start" change nothing.
  WithPageRenderer([this, &value](graphics::IRenderer& renderer) {
    if (value == "start") HideUserCursor(renderer);
  });
}

PageWindow* MusicToolBase::Page() const { return m_context != nullptr ? m_context->GetPageWindow() : nullptr; }

IWindowPeer* MusicToolBase::PagePeer() const {
  PageWindow* page = Page();
  return page != nullptr ? page->GetPeer() : nullptr;
}

// The text is logged even when no warning callback was given. The callback's answer is ignored.
void MusicToolBase::ReportRefusal(const std::string& text) const {
  QV_LOG_INFO("{}", text);
  if (m_warning) m_warning(text, IQVBaseWindow::kCannotDisable, [] { return true; }, [](bool) {});
}

// Without a page the step is not run at all, so callers must not count on its effects.
void MusicToolBase::WithPageRenderer(const std::function<void(graphics::IRenderer&)>& step) const {
  if (PageWindow* page = Page()) page->WithRenderer(step);
}

void MusicToolBase::InvalidateGhost(graphics::IRenderer& renderer, const geom::Point<int>& placedPoint) const {
  PageWindow* page = Page();
  IWindowPeer* peer = PagePeer();
  if (page == nullptr || peer == nullptr) return;
  // The world mapping has to be set before the conversion to device units below, which depends on
  // it.
  page->SetWorld(renderer);
  peer->Invalidate(
      renderer.LogicalToDeviceRect(music_tool_base_detail::OffsetRect(m_newObjectExtents, placedPoint)));
}

// Makes the player on first need and keeps an existing one. All of these must hold: dragging is
// set to play notes, the new object is a note, and playback does not hold the device.
void MusicToolBase::EnsureNotePlayer() {
  if (m_context == nullptr || m_notePlayer || !m_context->GetPlayNoteWhenDragging()) return;
  if (!m_newObject || !m_newObject->IsNote()) return;
  if (music_tool_base_detail::PlaybackHoldsDevice(*m_context)) return;
  m_notePlayer = CreateToolNotePlayer(m_context->GetNotePlayerDevice());
}

void MusicToolBase::ShowLedgerLines(graphics::IRenderer& renderer, const CursorPos& location) {
  using music_tool_base_detail::TraceLedger;
  TraceLedger("** unexpected call");
  if (!m_newObject || !m_newObject->IsNote() || m_ledgerLinesShown) return;
  m_ledgerLinesScorePos = location.scorePos;
  if (!m_ledgerLinesScorePos.IsValid() || m_context == nullptr) return;
  Layout* layout = m_context->GetLayout();
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (layout == nullptr || !song) return;
  // Selects the ruler first, because the middle line is computed from the layout's current ruler
  // and its top.
  layout->SetCurrentRuler(m_ledgerLinesScorePos.GetRuler());
  const int gap = m_context->GetLineGap();
  const int middle = GetStaveMiddleLineY(song->GetStaves(), layout->GetCurrentRuler(), layout->GetCurrentRulerTop(),
                                         gap, m_ledgerLinesScorePos.GetStave());
  const LedgerLineRun run = ComputeLedgerLines(location.pt.y, middle, gap);
  TraceLedger("showing ledger lines");
  DrawLedgerLines(renderer, {location.pt.x, run.start}, run.count, 1);
  // Set even when the count was zero, so a new position needs HideLedgerLines before it can show
  // its lines.
  m_ledgerLinesShown = true;
}

void MusicToolBase::DrawLedgerLines(graphics::IRenderer& renderer, const geom::Point<int>& point, int count,
                                    int mode) {
  music_tool_base_detail::TraceLedger("** unexpected call");
  // Kept so that HideLedgerLines can pass the same run back.
  m_ledgerLinesPoint = point;
  m_ledgerLineCount = count;
  IWindowPeer* peer = PagePeer();
  if (mode != 0 && count != 0) {
    if (debug::IsFlagSet(music_tool_base_detail::kLedgerFlag)) {
      QV_LOG_TRACE("drawing ledger lines {} pos {} count {}", mode == 1 ? "show" : "hide", point, count);
    }
    const int gap = m_context != nullptr ? m_context->GetLineGap() : 0;
    const Colour ink = renderer.GetInkColour();
    for (int i = 1; i <= std::abs(count); ++i) {
      // Lines step away from the stave's outer line, starting one gap beyond it: from 84 with gap
      // 8 and count 2 they fall at 76 and 68.
      const int y = count > 0 ? point.y - i * gap : point.y + i * gap;
      feedback::AddLineFeedback(peer, renderer, {point.x - gap, y}, {point.x + gap, y}, ink, false);
    }
  } else {
    // Reached for mode 0 and also for an empty run, so showing no lines clears any earlier
    // feedback.
    feedback::ClearFeedback(peer);
  }
}

void MusicToolBase::HideLedgerLines(graphics::IRenderer& renderer) {
  music_tool_base_detail::TraceLedger("** unexpected call");
  if (!m_newObject || !m_newObject->IsNote() || !m_ledgerLinesShown) return;
  m_ledgerLinesShown = false;
  if (m_ledgerLinesScorePos.IsValid()) {
    DrawLedgerLines(renderer, m_ledgerLinesPoint, m_ledgerLineCount, 0);
    m_ledgerLinesScorePos = ScorePos();
  }
}

void MusicToolBase::SoundPitchAt(const Track& track, const ScorePos& position) {
  const std::shared_ptr<ISong> song = Context()->GetSong();
  const std::shared_ptr<Stave> stave = position.GetStave();
  if (!m_notePlayer || !song || !stave) return;
  const Expected<std::shared_ptr<Clef>> clef =
      bl::KeySigUtils::ClefForTick(song->GetKeySigList(), position.GetTick(), stave.get());
  // A failed lookup is logged, while a successful one that finds no clef ends quietly below.
  if (!clef) {
    QV_LOG_ERROR("{}", clef.error().Message());
    return;
  }
  if (!*clef) return;
  const std::shared_ptr<KeySig> keySig =
      bl::KeySigUtils::KeySigForTick(song->GetKeySigList(), position.GetTick(), stave.get());
  // Where no key signature applies, the pitch is read in C major.
  const KeySigDetails key = keySig ? keySig->GetKeySigDetails() : KeySigDetails(KeySigType::CMajor, KeySigMode::Major);
  const NotePitch step =
      PitchUtils::DisplayPitchToNotePitch(static_cast<int>((*clef)->GetClef()), 0, position.GetPitch());
  const int ticks = Context()->GetDragNotePlayDuration();
  // A drag duration of zero or less is passed to the player as 0 ms, without a tempo conversion.
  const int durationMs = ticks > 0 ? TimeBeatConverter::GetTimeSpan(Context(), ticks, 0) : 0;
  const int midi = key.GetMidiPitch(SpelledPitch{step, Accidental::None});
  m_notePlayer->PlayNote(static_cast<std::uint16_t>(track.GetChannel()), static_cast<std::uint16_t>(track.GetPatch()),
                         static_cast<std::uint16_t>(midi), static_cast<std::uint16_t>(track.GetVelocity()), durationMs);
}

}  // namespace qv
