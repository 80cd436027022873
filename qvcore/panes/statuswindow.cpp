/*
 * Runs the status line: toggle buttons, a row of labelled fields, a page number between two page
 * buttons, and one edit control that serves both page entry and lyric text. Notifications update
 * the stored texts, Relayout places the fields and invalidates, and Paint draws from the stored
 * rectangles. m_positionEditing tells which use the shared edit control is in, and so whether its
 * changes repaint the prompt or are published. Setup needs the context and notifier set
 * beforehand, and button positions depend on the page group edge that LayoutFields computes.
 */
#include "qvcore/panes/statuswindow.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include <fmt/format.h>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/settings/setting_ranges.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/property_decoding.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/values/note_names.h"
#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/panes/iconbutton.h"

namespace qv {

namespace status_window {

// These are positions in kButtons as well as in m_buttons, which Setup fills in the same order;
// reordering the table means changing them too.
constexpr int kPlaySoundButton = 0;
constexpr int kSnapButton = 1;
constexpr int kDivisionsButton = 2;
constexpr int kPreviousPageButton = 3;
constexpr int kNextPageButton = 4;

// A click is matched by controlId and turned into command, which is posted to the frame window.
struct ButtonSpec {
  int controlId;
  int upImage;
  int downImage;
  int toolTip;
  int command;
};

// Left to right, as made.
constexpr std::array<ButtonSpec, 5> kButtons{{
    {3084, 2025, 2026, 64, 32775},
    {3085, 2248, 2249, 65, 32776},
    {3090, 2093, 2094, 66, 32774},
    {3074, 2189, 0, 62, 6074},
    {3075, 2105, 0, 63, 6075},
}};

constexpr int kEditToolTip = 25034;
// Tool ids name the tip areas and tool tip ids name their texts. Both arrays below are indexed by
// field, in the order of FieldLabel: pointer or track, position, pitch, stave, pick.
constexpr int kPageBoxTool = 32700;
constexpr int kPageBoxToolTip = 25029;
constexpr std::array<int, StatusWindow::kFieldCount> kFieldTools{32702, 32703, 32704, 32701, 32706};
constexpr std::array<int, StatusWindow::kFieldCount> kFieldToolTips{25031, 25032, 25033, 25030, 25102};
// Indexed by m_pointerFormat, and the next array by m_positionFormat, so the number of entries has
// to match the modulus each format is cycled with.
constexpr std::array<const char*, 4> kPointerLabels{"Track:", "Dev:", "Log:", "D/L:"};
constexpr std::array<const char*, 4> kPositionLabels{"Bar:Beat:Tick:", "Bar:Beat:", "Beat:", "Tick:"};

// Accelerator tables of the frame: the first is loaded when the edit control opens for typing, the
// second restored when it closes.
constexpr int kTextEditTable = 133;
constexpr int kNormalTable = 1000;

// In UTF-8, bytes 0x80 to 0xBF continue a character that started earlier.
bool IsContinuationByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 && byte <= 0xBF;
}

// The whole text has to be one number: "-5" gives -5, while "", "+5", "5 " and values beyond int
// give nothing.
std::optional<int> ParseDecimal(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// A step counts its octave and letter downwards below 0 as well.
int FloorDiv7(int value) { return value >= 0 ? value / 7 : -((-value + 6) / 7); }

}  // namespace status_window

// An optional P or B in either case picks page or bar, and the rest has to be a positive number.
// "B12" gives a bar target with digits "12"; "0", "12a" and "-3" give nothing. A letter alone
// gives a target with empty digits, which is enough for the prompt to switch to "Bar:" but which
// ApplyEditText does not navigate to.
std::optional<GotoTarget> ParseGotoTarget(const std::string& text) {
  if (text.empty()) {
    return std::nullopt;
  }
  GotoTarget target;
  std::string_view rest(text);
  if (rest.front() == 'P' || rest.front() == 'p') {
    rest.remove_prefix(1);
  } else if (rest.front() == 'B' || rest.front() == 'b') {
    rest.remove_prefix(1);
    target.isPage = false;
  }
  if (rest.empty()) {
    return target;
  }
  // Needed besides from_chars, which would accept a leading minus sign.
  const bool allDigits = std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool someNonZero = rest.find_first_of("123456789") != std::string_view::npos;
  // A page or bar beyond the int range is no target; the leading zeros
  // from_chars reads through cost nothing.
  int number = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (!allDigits || !someNonZero || error != std::errc() || end != rest.data() + rest.size()) {
    return std::nullopt;
  }
  // The digits are kept as typed, leading zeros included; the parsed number serves only as a range
  // check.
  target.digits = std::string(rest);
  return target;
}

StatusWindow::StatusWindow(IPageOrBarNavigator* navigator) : m_navigator(navigator) {}

StatusWindow::~StatusWindow() = default;

// Has to run before Setup, which reads the flags and makes the controls through the context and
// subscribes through the notifier.
void StatusWindow::SetContext(IQVCoreContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
}

WindowParams StatusWindow::GetWindowParams() const {
  WindowParams params;
  params.name = "StatusWindow";
  // Fills, lines and one-line texts: the plain drawing paints them far sooner.
  params.plainPainting = true;
  return params;
}

// Used for measuring as well as drawing; the two have to agree or the field rectangles would not
// fit their texts.
graphics::FontSpec StatusWindow::TextFont() const {
  graphics::FontSpec font;
  font.face = "Segoe UI";
  font.size = 12.0f;
  return font;
}

// Gives 0 while there is no context or measurer.
int StatusWindow::MeasureTextWidth(const std::string& text) const {
  const graphics::ITextMeasurer* measurer = m_context != nullptr ? m_context->GetTextMeasurer() : nullptr;
  return measurer != nullptr ? measurer->MeasureText(text, TextFont()).width : 0;
}

// The sample has a capital and a descender, so the height covers both.
int StatusWindow::MeasureTextHeight() const {
  const graphics::ITextMeasurer* measurer = m_context != nullptr ? m_context->GetTextMeasurer() : nullptr;
  return measurer != nullptr ? measurer->MeasureText("Ag", TextFont()).height : 0;
}

// Without a peer this is an empty rectangle, and LayoutFields then falls back to its minimum page
// group position.
IWindow::Rect StatusWindow::ClientRect() const {
  IWindowPeer* peer = GetPeer();
  return peer != nullptr ? peer->GetClientRect() : Rect{};
}

void StatusWindow::Invalidate(const Rect& rect) {
  if (IWindowPeer* peer = GetPeer()) {
    peer->Invalidate(rect);
  }
}

// Makes the edit control and the buttons, takes the starting states from the context, then
// subscribes to changes. The buttons have to exist before their states are set and before any
// handler can reach them by index.
void StatusWindow::Setup() {
  using namespace status_window;
  const int w = m_buttonWidth;
  IWindowFactory* factory = m_context != nullptr ? m_context->GetWindowFactory() : nullptr;
  // The left edge serves lyric entry, just after the three toggles; the top and bottom are reused
  // for page entry by PageBoxRect.
  m_editRect = {3 * w - 1, -1, 3 * w + 99, 23};
  if (factory != nullptr) {
    m_edit.reset(factory->CreateEditControl(*this, kEditId, m_editRect));
  }
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const ButtonSpec& spec = kButtons[i];
    // The page buttons start beside the toggles; OnSize moves them.
    const int x = i < 3 ? static_cast<int>(i) * w : static_cast<int>(i - 3) * w;
    m_buttons
        .Add(std::make_unique<IconButton>(spec.controlId, spec.upImage, spec.downImage, 0,
                                          [this](int id) { OnButtonClick(id); }),
             {x, 0, x + w, m_buttonHeight})
        .SetToolTip(spec.toolTip);
  }
  m_fieldsLeft = 3 * w + 8;
  if (m_context != nullptr) {
    if (auto config = m_context->GetConfig()) {
      // Held to a range: a box of no width hides the page number.
      m_pageNumberWidth = ReadIntSetting(*config, SettingRow("StatusLine.PageNumWidth"));
    }
  }
  if (m_edit) {
    m_edit->Hide();
  }
  if (m_context != nullptr) {
    // Only the starting format; a click on the pitch field cycles on from here.
    if (m_context->GetControlFlags().displayMidiMode) {
      m_pitchFormat = 1;
    }
    if (m_context->GetSnap() == Snap::On) {
      m_buttons.At(kSnapButton)->SetState(1);
    }
    if (m_context->GetDivisionsMatchNote()) {
      m_buttons.At(kDivisionsButton)->SetState(1);
    }
    // The play-sound button starts as the setting is, not only from its first
    // publication.
    if (m_context->GetPlayNoteWhenDragging()) {
      m_buttons.At(kPlaySoundButton)->SetState(1);
    }
  }
  if (m_notifier != nullptr) {
    m_connections.emplace_back(m_notifier->SubscribeCursorLocation(
        MessageType::Cursor, [this](const CursorLocation& location) { OnCursorLocation(location); }));
    // Ties a toggle's pressed state to a boolean property. The inner handler copies the button
    // index because it outlives this call.
    const auto follow = [this](PropertyId id, int button) {
      m_connections.emplace_back(m_notifier->SubscribeProperty(id, false, [this, button](const std::string& value) {
        m_buttons.At(button)->SetState(DecodeBool(value) ? 1 : 0);
      }));
    };
    follow(PropertyId::ContextSnap, kSnapButton);
    follow(PropertyId::ContextDivisionsMatchNote, kDivisionsButton);
    follow(PropertyId::ContextPlayNoteWhenDragging, kPlaySoundButton);
    m_connections.emplace_back(m_notifier->SubscribeProperty(
        PropertyId::LyricToolEditText, false, [this](const std::string& value) { OnEditText(value); }));
    m_connections.emplace_back(
        m_notifier->SubscribeProperty(PropertyId::CurrentTrack, false, [this](const std::string& value) {
          // An unchanged value is dropped, which spares a layout and a repaint.
          if (value != m_trackText) {
            m_trackText = value;
            Relayout();
          }
        }));
    m_connections.emplace_back(m_notifier->SubscribeProperty(
        PropertyId::StatusWindowMousePosition, false, [this](const std::string& value) { OnMousePosition(value); }));
    m_connections.emplace_back(
        m_notifier->SubscribeProperty(PropertyId::StatusWindowPick, false, [this](const std::string& value) {
          if (value != m_pickText) {
            m_pickText = value;
            Relayout();
          }
        }));
  }
  if (IWindowPeer* peer = GetPeer()) {
    peer->SetControlToolTip(kEditId, kEditToolTip);
  }
  // Only places the fields; tool tip areas and the final button positions come with OnSize.
  LayoutFields();
}

// Posts the button's command and leaves the toggle's state alone; the property subscriptions made
// in Setup set it once the change is published. An unknown id does nothing.
void StatusWindow::OnButtonClick(int controlId) {
  for (const auto& spec : status_window::kButtons) {
    if (spec.controlId != controlId) {
      continue;
    }
    IWindow* frame = m_context != nullptr ? m_context->GetFrameWindow() : nullptr;
    if (frame != nullptr && frame->GetPeer() != nullptr) {
      frame->GetPeer()->PostCommand(spec.command);
    }
    return;
  }
}

// An empty label together with an empty value makes LayoutFields skip the field, which is how the
// pick field disappears when nothing is picked.
std::string StatusWindow::FieldLabel(int field) const {
  switch (field) {
    case 0:
      return status_window::kPointerLabels.at(static_cast<std::size_t>(m_pointerFormat));
    case 1:
      return status_window::kPositionLabels.at(static_cast<std::size_t>(m_positionFormat));
    case 2:
      if (m_pitchFormat == 1) {
        return "MIDI:";
      }
      if (m_pitchFormat == 2) {
        return "Oct:Note:";
      }
      // Depends on a control flag that Setup does not subscribe to; Paint compares the flag and
      // lays out again when it changes.
      return m_context != nullptr && m_context->GetControlFlags().drumMode ? "Drum:" : "Pitch:";
    case 3:
      return "Stave:";
    default:
      return m_pickText.empty() ? std::string() : std::string("Pick:");
  }
}

// Field 0 shows the track name in format 0 and mouse coordinates in the others; the remaining
// fields return texts prepared by the handlers.
std::string StatusWindow::FieldValue(int field) const {
  switch (field) {
    case 0: {
      const std::string device = fmt::format("{0}, {1}", m_deviceX, m_deviceY);
      const std::string logical = fmt::format("{0}, {1}", m_logicalX, m_logicalY);
      switch (m_pointerFormat) {
        case 1:
          return device;
        case 2:
          return logical;
        case 3:
          return device + " | " + logical;
        default:
          return m_trackText;
      }
    }
    case 1:
      return m_positionText;
    case 2:
      return m_pitchText;
    case 3:
      return m_staveText;
    default:
      return m_pickText;
  }
}

// Computes the page group's left edge, then places fields from left to right until one does not
// fit. It neither invalidates nor updates tool tips; Relayout adds both.
void StatusWindow::LayoutFields() {
  const Rect client = ClientRect();
  int nextWidth = m_buttonWidth;
  if (const IconButton* next = m_buttons.At(status_window::kNextPageButton)) {
    nextWidth = next->GetRect().right - next->GetRect().left;
  }
  // Leaves room for two buttons and the number at the right end. A 1000-pixel bar with 24-pixel
  // buttons and a 40-pixel number gives 912; on a narrow bar the edge stops at 120.
  m_pageGroupLeft = std::max(client.right - 2 * nextWidth - m_pageNumberWidth, 120);
  // Measured until a positive height comes back, so a call made before a measurer is available
  // does not fix it at 0.
  if (m_textHeight < 1) {
    m_textHeight = MeasureTextHeight();
  }
  m_textTop = std::max((client.bottom - client.top - m_textHeight) / 2, 0);
  int x = m_fieldsLeft;
  const int limit = m_pageGroupLeft - 16;
  bool room = true;
  for (int i = 0; i < kFieldCount; ++i) {
    Field& field = m_fields[static_cast<std::size_t>(i)];
    const std::string label = FieldLabel(i);
    const std::string value = FieldValue(i);
    // A new label starts the value's width afresh. Under the same label the width only grows: a
    // value shrinking from 60 to 45 pixels keeps 60, so the fields after it do not shift with each
    // cursor move.
    if (label != field.label) {
      field.label = label;
      field.labelWidth = MeasureTextWidth(label);
      field.valueWidth = 0;
      field.value = value;
      field.valueWidth = MeasureTextWidth(value);
    } else if (value != field.value) {
      field.value = value;
      field.valueWidth = std::max(field.valueWidth, MeasureTextWidth(value));
    }
    // An empty field takes no space and does not stop the ones after it.
    if (label.empty() && value.empty()) {
      field.visible = false;
      continue;
    }
    // With x at 80, a label of 40 and a value of 60, the field needs a limit of at least 185. The
    // label takes 80 to 120, the value 125 to 185, and the next field starts at 201, leaving a gap
    // of 16.
    if (room && limit >= x + field.labelWidth + field.valueWidth + 5) {
      field.visible = true;
      field.labelRect = {x, m_textTop, x + field.labelWidth, m_textTop + m_textHeight};
      field.valueRect = {x + field.labelWidth + 5, m_textTop, x + field.labelWidth + field.valueWidth + 5,
                         m_textTop + m_textHeight};
      x += field.labelWidth + field.valueWidth + 21;
    } else {
      field.visible = false;
      field.labelRect = {};
      field.valueRect = {};
      // Once a field does not fit, the later non-empty ones are hidden too, even if they are
      // narrow enough, so no field appears out of its order.
      room = false;
    }
  }
}

// The usual way to show a changed text. It compares rectangles and visibility before and after,
// and renews the tool tip areas only if a field moved, appeared or vanished.
void StatusWindow::Relayout() {
  std::array<std::tuple<Rect, Rect, bool>, kFieldCount> before;
  for (std::size_t i = 0; i < before.size(); ++i) {
    before[i] = {m_fields[i].labelRect, m_fields[i].valueRect, m_fields[i].visible};
  }
  LayoutFields();
  bool changed = false;
  for (std::size_t i = 0; i < before.size(); ++i) {
    changed = changed || before[i] != std::tuple{m_fields[i].labelRect, m_fields[i].valueRect, m_fields[i].visible};
  }
  if (changed) {
    UpdateToolTips();
  }
  const int height = ClientRect().bottom;
  // Invalidated even when nothing moved, because a new value can have the old width. The second
  // area is the page number's box.
  Invalidate({0, 0, m_pageGroupLeft, height});
  const int box = m_pageGroupLeft + m_buttonWidth;
  Invalidate({box, 0, box + m_pageNumberWidth + 4, height});
}

// Tip areas are fixed rectangles held by the peer, so they have to be set again whenever the
// fields or the page box move.
void StatusWindow::UpdateToolTips() {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  const int box = m_pageGroupLeft + m_buttonWidth;
  peer->SetAreaToolTip(status_window::kPageBoxTool,
                       {box, m_textTop, box + m_pageNumberWidth, m_textTop + m_textHeight},
                       status_window::kPageBoxToolTip);
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    const Field& field = m_fields[i];
    if (field.visible) {
      peer->SetAreaToolTip(status_window::kFieldTools[i],
                           {field.labelRect.left, field.labelRect.top, field.valueRect.right, field.valueRect.bottom},
                           status_window::kFieldToolTips[i]);
    } else {
      // A hidden field passes an empty area with text 0, so its former place does not go on
      // showing the tip.
      peer->SetAreaToolTip(status_window::kFieldTools[i], {}, 0);
    }
  }
}

// Relayout has to come first: it computes m_pageGroupLeft, from which the page buttons and the box
// between them are placed.
void StatusWindow::OnSize(const Size& /*clientSize*/) {
  Relayout();
  const int w = m_buttonWidth;
  if (IconButton* previous = m_buttons.At(status_window::kPreviousPageButton)) {
    previous->SetRect({m_pageGroupLeft, 0, m_pageGroupLeft + w, m_buttonHeight});
  }
  if (IconButton* next = m_buttons.At(status_window::kNextPageButton)) {
    const int left = m_pageGroupLeft + w + m_pageNumberWidth;
    next->SetRect({left, 0, left + w, m_buttonHeight});
  }
  // Repeated because Relayout does this only when a field changed, while the page box moves with
  // the window's width in any case.
  UpdateToolTips();
  Invalidate({});
  if (m_positionEditing && m_edit) {
    m_edit->Move(PageBoxRect());
  }
}

// Builds the texts again from the last cursor location after a format change. Before the first
// location there is nothing to convert, but the labels still need a new layout.
void StatusWindow::RefreshTexts() {
  if (m_haveLocation) {
    m_positionText = PositionText(m_location);
    m_pitchText = PitchText(m_location);
  }
  Relayout();
}

void StatusWindow::CyclePositionFormat() {
  // The range 0 to 3 matches kPositionLabels and the cases of PositionText.
  m_positionFormat = (m_positionFormat + 1) % 4;
  RefreshTexts();
}

void StatusWindow::CyclePitchFormat() {
  m_pitchFormat = (m_pitchFormat + 1) % 3;
  RefreshTexts();
}

// Called for each cursor location; it lays out only when a shown text differs, and once at most.
void StatusWindow::OnCursorLocation(const CursorLocation& location) {
  m_location = location;
  m_haveLocation = true;
  const std::string page = std::to_string(location.page);
  const std::string position = PositionText(location);
  // Compared before the members are overwritten below, or no change would be found.
  const bool changed = page != m_pageText || location.staveName != m_staveText || position != m_positionText;
  m_pageText = page;
  m_staveText = location.staveName;
  m_positionText = position;
  const std::string pitch = PitchText(location);
  // An empty pitch, as given for an unknown stave or a missing clef, leaves the last pitch on
  // show.
  if (!pitch.empty() && pitch != m_pitchText) {
    m_pitchText = pitch;
    Relayout();
  } else if (changed) {
    Relayout();
  }
}

// Bar and beat count from 0 in the song and from 1 on screen, while the tick is shown as it is:
// bar 3, beat 1, tick 0 reads "4:2:0". Format 3 shows the song tick, not the tick within the beat.
// No song gives an empty text.
std::string StatusWindow::PositionText(const CursorLocation& location) const {
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return {};
  }
  const ControlFlags& flags = m_context->GetControlFlags();
  const BarBeatTick position =
      TickToBarPosition(song->GetGlobalsList(), location.tick, static_cast<int>(song->GetCrotchetDuration()),
                        flags.defaultNumerator, flags.defaultDenominator, 1);
  switch (m_positionFormat) {
    case 1:
      return fmt::format("{}:{}", position.bar + 1, position.beat + 1);
    case 2:
      return std::to_string(position.beat + 1);
    case 3:
      return std::to_string(location.tick);
    default:
      return fmt::format("{}:{}:{}", position.bar + 1, position.beat + 1, position.tick);
  }
}

// Finds the stave by name, then the key and clef in force at the tick. The clef turns the display
// position into a diatonic step, and the key turns that step into a MIDI number. Without a key
// signature the default key details are used; without a song, stave or clef the result is empty.
std::string StatusWindow::PitchText(const CursorLocation& location) const {
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return {};
  }
  const auto stave = StaveList::FindByName(song->GetStaves(), location.staveName);
  if (stave == nullptr) {
    return {};
  }
  KeySigDetails key;
  if (const auto keySig = bl::KeySigUtils::KeySigForTick(song->GetKeySigList(), location.tick, stave.get())) {
    key = keySig->GetKeySigDetails();
  }
  const auto clef = bl::KeySigUtils::ClefForTick(song->GetKeySigList(), location.tick, stave.get());
  if (!clef.has_value()) {
    QV_LOG_ERROR("{}", clef.error());
    return {};
  }
  const NotePitch step =
      PitchUtils::DisplayPitchToNotePitch(static_cast<int>(clef.value()->GetClef()), 0, location.displayPitch);
  // No accidental is given, so any alteration in the number comes from the key signature.
  const int midi = key.GetMidiPitch(SpelledPitch{step, Accidental::None});
  if (m_pitchFormat == 1) {
    return std::to_string(midi);
  }
  if (m_pitchFormat == 0 && location.drumMode) {
    // The drum list may be shorter than the MIDI range: a number it has no
    // name for is shown as the number.
    const std::vector<std::string> drums = m_context->GetDrumList();
    // Names are taken for 1 to 127 only, so a number of 0 or below does not become an index.
    if (midi >= 1 && midi <= 127 && static_cast<std::size_t>(midi) < drums.size()) {
      return drums[static_cast<std::size_t>(midi)];
    }
    return std::to_string(midi);
  }
  // Seven steps make an octave, and the floor division keeps the letter index within 0 to 6 below
  // zero too. Step 35 gives index 5, letter 0, octave 4; step -1 gives index -1, letter 6, octave
  // -2.
  const int octaveIndex = status_window::FloorDiv7(step);
  const std::string letter = fmt::format("{0}", NoteLetterNames.at(static_cast<std::size_t>(step - octaveIndex * 7)));
  const int octave = octaveIndex - 1;
  if (m_pitchFormat == 2) {
    return fmt::format("{}:{}", octave, letter);
  }
  return fmt::format("{}{}", letter, octave);
}

// Expects device and logical positions as "120,45;300,-10". A value of any other shape is ignored.
void StatusWindow::OnMousePosition(const std::string& value) {
  using status_window::ParseDecimal;
  const auto semicolon = value.find(';');
  if (semicolon == std::string::npos) {
    return;
  }
  const std::string_view device(value.data(), semicolon);
  const std::string_view logical(value.data() + semicolon + 1, value.size() - semicolon - 1);
  const auto deviceComma = device.find(',');
  const auto logicalComma = logical.find(',');
  if (deviceComma == std::string_view::npos || logicalComma == std::string_view::npos) {
    return;
  }
  const auto dx = ParseDecimal(device.substr(0, deviceComma));
  const auto dy = ParseDecimal(device.substr(deviceComma + 1));
  const auto lx = ParseDecimal(logical.substr(0, logicalComma));
  const auto ly = ParseDecimal(logical.substr(logicalComma + 1));
  // All four numbers have to parse before any is stored, so device and logical coordinates stay a
  // matching pair.
  if (!dx || !dy || !lx || !ly) {
    return;
  }
  m_deviceX = *dx;
  m_deviceY = *dy;
  m_logicalX = *lx;
  m_logicalY = *ly;
  // In format 0 the field shows the track name, so mouse movement needs no layout.
  if (m_pointerFormat != 0) {
    Relayout();
  }
}

// Takes in the label, the value and the gap between them, with the right and bottom edges
// excluded. A hidden field is not hit, whatever its old rectangles hold.
bool StatusWindow::InField(int field, const Point& point) const {
  const Field& f = m_fields.at(static_cast<std::size_t>(field));
  return f.visible && point.x >= f.labelRect.left && point.x < f.valueRect.right && point.y >= f.labelRect.top &&
         point.y < f.labelRect.bottom;
}

void StatusWindow::MouseUp(const Point& point, MouseModifier modifier) {
  // A button's click is all a release over it does, as when each button was
  // a window of its own.
  if (m_buttons.MouseUp(point, modifier)) {
    return;
  }
  // Any release outside the buttons first closes an open page entry without going anywhere; a
  // release on the page box then opens it afresh below.
  if (m_positionEditing) {
    EndPositionEdit();
    FocusPageWindow();
  }
  const int box = m_pageGroupLeft + m_buttonWidth;
  if (point.x > box && point.x < box + m_pageNumberWidth) {
    BeginPositionEdit();
    return;
  }
  // The pointer formats can be cycled only at a non-zero debug level; otherwise the field stays on
  // the track name.
  if (m_context != nullptr && m_context->GetDebugLevel() != 0 && InField(0, point)) {
    m_pointerFormat = (m_pointerFormat + 1) % 4;
    Relayout();
  }
  if (InField(1, point)) {
    CyclePositionFormat();
  }
  if (InField(2, point)) {
    CyclePitchFormat();
  }
}

IWindow::Rect StatusWindow::PageBoxRect() const {
  const int box = m_pageGroupLeft + m_buttonWidth;
  return {box, m_editRect.top, box + m_pageNumberWidth, m_editRect.bottom};
}

// Setting the text from code can raise OnEditChange, which would publish it as if the user had
// typed it; the flag holds that back. Callers check that m_edit exists.
void StatusWindow::SetEditTextQuietly(const std::string& text) {
  m_suppressNotify = true;
  m_edit->SetText(text);
  m_suppressNotify = false;
}

void StatusWindow::LoadAccelerators(int tableId) {
  IWindow* frame = m_context != nullptr ? m_context->GetFrameWindow() : nullptr;
  if (frame != nullptr && frame->GetPeer() != nullptr) {
    frame->GetPeer()->LoadAccelerators(tableId);
  }
}

// Opens the edit control over the page number, filled with the current page and selected, so that
// typing replaces it.
void StatusWindow::BeginPositionEdit() {
  if (!m_edit) {
    return;
  }
  if (m_promptWidth < 1) {
    // Sized for the wider of the two words, so the prompt can switch between them without moving.
    m_promptWidth = std::max(MeasureTextWidth("Bar:"), MeasureTextWidth("Page:"));
  }
  m_positionEditing = true;
  m_edit->Move(PageBoxRect());
  SetEditTextQuietly(m_pageText);
  m_edit->Show();
  m_edit->SetFocus();
  m_edit->SelectAll();
  LoadAccelerators(status_window::kTextEditTable);
  Invalidate({});
}

// Closes page entry and restores the normal accelerators. It does not move the focus; callers that
// want it back on the page call FocusPageWindow afterwards.
void StatusWindow::EndPositionEdit() {
  // Cleared before hiding, so that if hiding takes the focus away, OnEditKillFocus finds no edit
  // to end a second time.
  m_positionEditing = false;
  if (m_edit) {
    m_edit->Hide();
  }
  LoadAccelerators(status_window::kNormalTable);
  Invalidate({});
}

// Returns false when no page entry is open, so the caller can tell that nothing was handled.
// Otherwise the entry is closed and true returned, even if the text was no valid target.
bool StatusWindow::ApplyEditText() {
  if (!m_positionEditing) {
    return false;
  }
  // Parsed before the entry is closed and the focus moves.
  const std::optional<GotoTarget> target = m_edit ? ParseGotoTarget(m_edit->GetText()) : std::nullopt;
  EndPositionEdit();
  FocusPageWindow();
  if (target && !target->digits.empty()) {
    if (m_navigator != nullptr) {
      m_navigator->GotoPageOrBar(*target);
    }
  }
  return true;
}

bool StatusWindow::CancelEdit() {
  if (!m_positionEditing) {
    return false;
  }
  EndPositionEdit();
  FocusPageWindow();
  return true;
}

// Removes the last whole character of the text, not the last byte, and publishes the result unless
// a page is being typed. An already empty lyric box publishes LyricToolBackspace instead.
void StatusWindow::OnBackspace() {
  if (!m_edit || !m_edit->IsVisible()) {
    return;
  }
  std::string text = m_edit->GetText();
  if (!text.empty()) {
    std::size_t cut = 0;
    // Walks back over continuation bytes to the character's first byte: for "né", bytes 6E C3 A9,
    // it stops at C3 and leaves "n".
    for (std::size_t i = text.size(); i-- > 0;) {
      if (!status_window::IsContinuationByte(text[i])) {
        cut = i;
        break;
      }
    }
    text.resize(cut);
    // Set quietly because the new text is published explicitly below; otherwise it could go out
    // twice.
    SetEditTextQuietly(text);
    if (!m_positionEditing && m_notifier != nullptr) {
      m_notifier->Notify(PropertyId::StatusEditChar, text);
    }
  } else if (!m_positionEditing && m_notifier != nullptr) {
    m_notifier->Notify(PropertyId::LyricToolBackspace, std::string());
  }
}

// The same control serves two purposes: during page entry a change only repaints the prompt,
// otherwise the text is published.
void StatusWindow::OnEditChange(int controlId) {
  if (controlId != kEditId || m_suppressNotify || !m_edit) {
    return;
  }
  if (m_positionEditing) {
    // This area has to match where DrawPrompt draws, since typing a B switches the prompt from
    // "Page:" to "Bar:".
    const int left = m_pageGroupLeft - m_promptWidth - 18;
    Invalidate({left, 0, m_pageGroupLeft - 16, ClientRect().bottom});
    return;
  }
  if (m_notifier != nullptr) {
    m_notifier->Notify(PropertyId::StatusEditChar, m_edit->GetText());
  }
}

// Losing the focus abandons page entry without navigating. The focus is not sent to the page
// window, as it has already gone elsewhere.
void StatusWindow::OnEditKillFocus(int controlId) {
  if (controlId == kEditId && m_positionEditing) {
    EndPositionEdit();
  }
}

// Passes the command straight to the frame, unlike OnButtonClick, which posts it.
void StatusWindow::OnCommand(int commandId) {
  if (IWindow* frame = m_context != nullptr ? m_context->GetFrameWindow() : nullptr) {
    frame->OnCommand(commandId);
  }
}

void StatusWindow::FocusPageWindow() {
  PageWindow* page = m_context != nullptr ? m_context->GetPageWindow() : nullptr;
  if (page != nullptr && page->GetPeer() != nullptr) {
    page->GetPeer()->SetFocus();
  }
}

// When the page window edits text on the page itself, it gets the command and any open edit here
// is closed. The result is true even for a command it does not know, which keeps OnEditText from
// acting on it as well.
bool StatusWindow::ForwardToPageWindow(const std::string& value) {
  PageWindow* page = m_context != nullptr ? m_context->GetPageWindow() : nullptr;
  if (page == nullptr || !page->IsEditOnPage()) {
    return false;
  }
  m_positionEditing = false;
  if (m_edit && m_edit->IsVisible()) {
    m_edit->Hide();
    LoadAccelerators(status_window::kNormalTable);
    Invalidate({});
  }
  if (value == "begin") {
    page->BeginEditText();
  } else if (value == "next") {
    page->ContinueEditText();
  } else if (value.starts_with("edit:")) {
    page->SetEditText(value.substr(5));
  } else if (value == "end") {
    page->EndEditText();
  }
  return true;
}

// Handles the lyric commands "begin", "next", "edit:" with a text, and "end", unless the page
// window takes them.
void StatusWindow::OnEditText(const std::string& value) {
  if (ForwardToPageWindow(value)) {
    return;
  }
  if (!m_edit) {
    return;
  }
  if (value == "begin") {
    // Ends any page entry, so that OnEditChange publishes what is typed from now on.
    m_positionEditing = false;
    const Rect client = ClientRect();
    m_edit->Move({m_editRect.left, m_editRect.top, client.right - m_editRect.left - 90, m_editRect.bottom});
    // Clearing is not typing: the flag keeps an empty text from being published.
    m_suppressNotify = true;
    m_edit->Clear();
    m_suppressNotify = false;
    m_edit->Show();
    m_edit->SetFocus();
    LoadAccelerators(status_window::kTextEditTable);
  } else if (value == "next") {
    if (m_edit->IsVisible()) {
      m_suppressNotify = true;
      m_edit->Clear();
      m_suppressNotify = false;
    }
  } else if (value.starts_with("edit:")) {
    SetEditTextQuietly(value.substr(5));
    m_edit->Show();
    m_edit->SetFocus();
    m_edit->SelectAll();
  } else if (value == "end") {
    // Restores the normal accelerators only if the control was open.
    if (m_edit->IsVisible()) {
      m_edit->Hide();
      LoadAccelerators(status_window::kNormalTable);
      Invalidate({});
    }
  }
}

void StatusWindow::Paint(graphics::IRenderer& renderer, const Rect& /*updateRect*/) {
  const ThemePalette palette = m_context != nullptr ? m_context->GetThemeColours() : MakeBuiltInPalette(false);
  renderer.FillRect(ClientRect(), palette.Get(ThemeRole::SurfaceRaised));
  if (m_context != nullptr && m_context->GetControlFlags().drumMode != m_lastDrumMode) {
    // Stored before Relayout, so the repaint that it requests does not find a difference again.
    // The layout has to precede DrawFields, which uses the new rectangles.
    m_lastDrumMode = m_context->GetControlFlags().drumMode;
    Relayout();
  } else if (m_context == nullptr && m_lastDrumMode) {
    m_lastDrumMode = false;
    Relayout();
  }
  // The fields give way to the edit control: lyric entry lies over them, and the page prompt needs
  // the space at their right end.
  if (!(m_edit && m_edit->IsVisible())) {
    DrawFields(renderer);
  }
  if (m_positionEditing) {
    DrawPrompt(renderer);
  }
  DrawPageNumber(renderer);
  m_buttons.Paint(renderer);
}

// Draws the rectangles LayoutFields left behind, with the clip 2 pixels wider than the text on the
// right and 2 taller above and below.
void StatusWindow::DrawFields(graphics::IRenderer& renderer) {
  const ThemePalette palette = m_context != nullptr ? m_context->GetThemeColours() : MakeBuiltInPalette(false);
  const graphics::FontSpec font = TextFont();
  for (const Field& field : m_fields) {
    if (!field.visible) {
      continue;
    }
    const Rect& l = field.labelRect;
    const Rect& v = field.valueRect;
    renderer.DrawTextClipped(field.label, {l.left, l.top}, {l.left, l.top - 2, l.right + 2, l.bottom + 2}, font,
                             palette.Get(ThemeRole::TextMuted), graphics::TextAlign::TopLeft);
    renderer.DrawTextClipped(field.value, {v.left, v.top}, {v.left, v.top - 2, v.right + 2, v.bottom + 2}, font,
                             palette.Get(ThemeRole::Text), graphics::TextAlign::TopLeft);
  }
}

void StatusWindow::DrawPrompt(graphics::IRenderer& renderer) {
  const ThemePalette palette = m_context != nullptr ? m_context->GetThemeColours() : MakeBuiltInPalette(false);
  const auto target = m_edit ? ParseGotoTarget(m_edit->GetText()) : std::nullopt;
  // Evaluated from the typed text on each paint: "b" or "B7" shows "Bar:", while an empty or
  // invalid text such as "Bx" shows "Page:".
  const std::string prompt = target && !target->isPage ? "Bar:" : "Page:";
  const int left = m_pageGroupLeft - m_promptWidth - 18;
  renderer.DrawTextClipped(prompt, {left, m_textTop},
                           {left, m_textTop - 2, m_pageGroupLeft - 16, m_textTop + m_textHeight + 2}, TextFont(),
                           palette.Get(ThemeRole::TextMuted), graphics::TextAlign::TopLeft);
}

void StatusWindow::DrawPageNumber(graphics::IRenderer& renderer) {
  const ThemePalette palette = m_context != nullptr ? m_context->GetThemeColours() : MakeBuiltInPalette(false);
  const int box = m_pageGroupLeft + m_buttonWidth;
  // Centres the number: 14 pixels of text in a 40-pixel box start 13 in. A text wider than the box
  // starts at its left edge and is clipped on the right.
  const int x = box + std::max(0, (m_pageNumberWidth - MeasureTextWidth(m_pageText)) / 2);
  renderer.DrawTextClipped(m_pageText, {x, m_textTop},
                           {box, m_textTop - 2, box + m_pageNumberWidth + 2, m_textTop + m_textHeight + 2}, TextFont(),
                           palette.Get(ThemeRole::Text), graphics::TextAlign::TopLeft);
}

}  // namespace qv
