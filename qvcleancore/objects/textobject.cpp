/*
 * Keeps the text, font, alignment and syllable state that lyrics and page texts share, and
 * measures the space they take. The setters use the frame's guarded assignment, so an edit takes
 * its undo copy before the value changes and sends its notice afterwards. All measuring starts in
 * PrepareMeasuring, which gathers measurer, font and line gap; when it has no result, boxes come
 * out empty and widths 0. GetTextRect adds the room for a hyphen or extender line to the plain box
 * of MeasureTextBox.
 */
#include "qvcleancore/objects/textobject.h"

#include <algorithm>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/fonts/font_utils.h"
#include "qvcleancore/graphics/font_conversion.h"
#include "qvcleancore/graphics/itextmeasurer.h"

namespace qv {
namespace {

int ClampExtendCount(int count) { return std::clamp(count, 0, LyricImpl::kMaxExtendCount); }

bool IsBeginOrMiddle(Syllabic syllabic) { return syllabic == Syllabic::Begin || syllabic == Syllabic::Middle; }

}  // namespace

std::string TextAlignmentName(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Left:
      return "Left";
    case TextAlignment::Centred:
      return "Centred";
    default:
      return "Right";
  }
}

// Left shares code 0 with any value not listed here.
int TextAlignmentToCode(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Centred:
      return 1;
    case TextAlignment::Right:
      return 2;
    default:
      return 0;
  }
}

std::string SyllabicName(Syllabic syllabic) {
  switch (syllabic) {
    case Syllabic::Begin:
      return "begin";
    case Syllabic::Middle:
      return "middle";
    case Syllabic::End:
      return "end";
    default:
      return "single";
  }
}

std::string LyricKindName(LyricKind kind) { return kind == LyricKind::Text ? "text" : "lyric"; }

LyricImpl::LyricImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                     IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                     const std::shared_ptr<IStave>& stave, Tick tick, NotePitch pitch, int xAdjust,
                     const std::string& text, const SharedFont& font, TextAlignment alignment, ObjectType objectType,
                     Syllabic syllabic, bool extend, LyricKind kind, int extendCount)
    : ScoreObjectFrame<LyricImpl>(context, song, notifier, undoManager, track, stave, tick, pitch, objectType,
                                  ObjectAttributes{}, 0, 0, 0, 0, xAdjust, false),
      m_text(text),
      m_font(font),
      m_alignment(alignment),
      m_syllabic(syllabic),
      m_extend(extend),
      m_extendCount(ClampExtendCount(extendCount)),
      m_kind(kind) {
  // An object made without a font takes the context's default one. Without a context the font
  // stays empty, so code that reads it must allow for null.
  if (m_font.Get() == nullptr && context != nullptr) {
    m_font = SharedFont(context->GetDefaultFont());
  }
}

void LyricImpl::SetText(const std::string& text) { SetField(m_text, text); }

void LyricImpl::SetFont(const SharedFont& font) { SetField(m_font, font); }

void LyricImpl::SetAlignment(TextAlignment alignment) { SetField(m_alignment, alignment); }

void LyricImpl::SetSyllabic(Syllabic syllabic) { SetField(m_syllabic, syllabic); }

void LyricImpl::SetExtend(bool extend) { SetField(m_extend, extend); }

// The count is clamped before it is compared, so a request beyond the maximum changes nothing, and
// takes no undo copy, when the maximum is already stored.
void LyricImpl::SetExtendCount(int count) { SetField(m_extendCount, ClampExtendCount(count)); }

// Switching to Text also resets the syllabic and the extend flag, which have no meaning for that
// kind; the extend count is kept. Switching back to a lyric does not bring the old values back,
// only undo can.
void LyricImpl::SetKind(LyricKind kind) {
  if (!AssignField(m_kind, kind)) {
    return;
  }
  if (kind == LyricKind::Text) {
    // Assigned directly and not through the setters: AssignField has already taken the undo copy
    // with the old values, and the single notice below covers all three fields.
    m_syllabic = Syllabic::Single;
    m_extend = false;
  }
  NotifyChanged();
}

// Deliberately empty: a pitch or accidental given to a text is ignored.
void LyricImpl::SetPitchAndAccidental(NotePitch /*pitch*/, Accidental /*accidental*/) {}

bool LyricImpl::HasHyphen() const { return m_kind != LyricKind::Text && IsBeginOrMiddle(m_syllabic); }

// Gathers what each measurement needs, or nothing when the context or its measurer is missing. The
// returned measurer pointer is borrowed from the context, so the result is meant for immediate
// use.
std::optional<LyricImpl::Measuring> LyricImpl::PrepareMeasuring() const {
  const IQVContext* context = GetContext();
  if (context == nullptr || context->GetTextMeasurer() == nullptr) {
    return std::nullopt;
  }
  FontDescription description;
  // Without a stored font a default description is measured instead.
  if (const FontDescription* stored = m_font.Get(); stored != nullptr) {
    description = *stored;
  }
  // The height is converted on the local copy; the stored font keeps its own height, so repeated
  // calls do not convert it twice.
  description.height = FontUtils::GetHeightConverter()(description.height);
  return Measuring{context->GetTextMeasurer(), graphics::ToFontSpec(description), context->GetLineGap()};
}

// The box is relative to the anchor, with y 0 on the baseline and the descent below it. Centred
// text of 101 by 40 with descent 10 and no adjustment gives (-50, -30, 51, 10); the same text
// aligned right starts at -101 and ends at 0.
geom::Rect<int> LyricImpl::MeasureTextBox(std::string_view text) const {
  const std::optional<Measuring> measuring = PrepareMeasuring();
  if (!measuring) {
    return {};
  }
  const geom::Size<int> size = measuring->measurer->MeasureText(text, measuring->font);
  const int descent = measuring->measurer->GetDescent(measuring->font);
  int x0 = 0;
  if (m_alignment == TextAlignment::Centred) {
    x0 = -(size.width / 2);
  } else if (m_alignment == TextAlignment::Right) {
    x0 = -size.width;
  }
  const int left = x0 + GetXAdjust();
  return {left, descent - size.height, left + size.width, descent};
}

int LyricImpl::MeasureWidth(std::string_view text) const {
  const std::optional<Measuring> measuring = PrepareMeasuring();
  return measuring ? measuring->measurer->MeasureText(text, measuring->font).width : 0;
}

geom::Rect<int> LyricImpl::GetTextRect() const {
  geom::Rect<int> box = MeasureTextBox(m_text);
  // Only the right edge moves, so the alignment is worked out from the text alone and a hyphen
  // does not shift a centred syllable.
  box.right += GetTrailingSpace();
  return box;
}

int LyricImpl::GetTextLeft() const { return GetTextRect().left; }

int LyricImpl::GetHyphenWidth() const { return MeasureWidth("-"); }

// Room to the right of the syllable for its hyphen, its extender line or both. With gap 20 and a
// hyphen 12 wide, a hyphen alone takes 10 + 12 = 22, an extender alone 10 + 40 = 50, and both
// together 12 + 20 + 40 = 72.
int LyricImpl::GetTrailingSpace() const {
  if (m_kind == LyricKind::Text) {
    return 0;
  }
  const bool hyphen = IsBeginOrMiddle(m_syllabic);
  if (!hyphen && !m_extend) {
    return 0;
  }
  const IQVContext* context = GetContext();
  const int gap = context == nullptr ? 0 : context->GetLineGap();
  if (!m_extend) {
    return gap / 2 + GetHyphenWidth();
  }
  if (hyphen) {
    // Each half gap is truncated before it is doubled, so gap 21 contributes 20 here and not 21.
    return GetHyphenWidth() + 2 * (gap / 2) + 2 * gap;
  }
  return gap / 2 + 2 * gap;
}

// The first verse gets no number and so no width. For later verses half a line gap separates the
// number from the text: a number 15 wide at gap 20 takes 25.
int LyricImpl::GetVerseNumberWidth(int verse) const {
  if (verse <= 1) {
    return 0;
  }
  const std::optional<Measuring> measuring = PrepareMeasuring();
  if (!measuring) {
    return 0;
  }
  return measuring->measurer->MeasureText(std::to_string(verse), measuring->font).width + measuring->lineGap / 2;
}

PropertyMap LyricImpl::GetProperties() const {
  PropertyMap own;
  own["text"] = m_text;
  const FontDescription* font = m_font.Get();
  // The font may be null when the object was made without a context; its entry is then an empty
  // string.
  own["font"] = font == nullptr ? std::string() : font->faceName;
  own["alignment"] = TextAlignmentName(m_alignment);
  own["syllabic"] = SyllabicName(m_syllabic);
  own["extend"] = FlagText(m_extend);
  own["kind"] = LyricKindName(m_kind);
  return MergeClassProperties(GetBaseProperties(), own);
}

// Sends no notice and takes no undo copy; the caller does that, as Text::CopyFrom does with its
// notice once its own fields are copied. With syllableFields false the target keeps its syllable
// state and kind.
void LyricImpl::CopyTextFields(const LyricImpl& other, bool syllableFields) {
  if (&other != this) {
    m_text = other.m_text;
  }
  m_font = other.m_font;
  m_alignment = other.m_alignment;
  if (syllableFields) {
    m_syllabic = other.m_syllabic;
    m_extend = other.m_extend;
    m_extendCount = other.m_extendCount;
    m_kind = other.m_kind;
  }
}

}  // namespace qv
