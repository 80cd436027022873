#pragma once

// LyricImpl, the family base of the two text-bearing score objects: the
// lyric syllable (Lyric, under the notes of a stave) and the free page text
// (Text). It holds the text (UTF-8), its font and alignment and what a sung
// syllable needs (its place in the word, an extender line over the following
// notes and its length, and whether it is a syllable at all), and it
// measures the text with the context's text measurer.
//
// Measuring prepares the font the same way every time: the stored height is
// passed through the global font-height converter and the description turned
// into a font request (ToFontSpec). An object without a context or without a
// text measurer measures everything as 0 (the empty box).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qvcleancore/fonts/shared_font.h"
#include "qvcleancore/graphics/text_font.h"
#include "qvcleancore/objects/scoreobjectframe.h"
#include "qvcleancore/values/text_alignment.h"

namespace qv {

class Lyric;

namespace graphics {
class ITextMeasurer;
}

// A syllable's place in its word; any other value (0 included) is a single
// syllable.
enum class Syllabic : std::int32_t { Single = 0, Begin = 1, Middle = 2, End = 3 };

// Text (1) is a staff text entered with the lyric tool: no hyphen, extender
// or verse line. Any other value (0 included) is a sung syllable.
enum class LyricKind : std::int32_t { Lyric = 0, Text = 1 };

// "Left" for 0, "Centred" for 1, "Right" for any other value.
std::string TextAlignmentName(TextAlignment alignment);
// 1 for centred, 2 for right, 0 for any other value.
int TextAlignmentToCode(TextAlignment alignment);
// "begin", "middle", "end" for 1 to 3, "single" for any other value.
std::string SyllabicName(Syllabic syllabic);
// "text" for 1, "lyric" for any other value.
std::string LyricKindName(LyricKind kind);

class LyricImpl : public ScoreObjectFrame<LyricImpl> {
 public:
  // Extender lines run over at most this many following note starts.
  static constexpr int kMaxExtendCount = 15;

  ~LyricImpl() override = default;

  std::string GetText() const { return m_text; }
  virtual SharedFont GetFont() const { return m_font; }
  TextAlignment GetAlignment() const { return m_alignment; }
  Syllabic GetSyllabic() const { return m_syllabic; }
  bool GetExtend() const { return m_extend; }
  int GetExtendCount() const { return m_extendCount; }
  LyricKind GetKind() const { return m_kind; }

  // Guarded setters with one undo copy per operation and one change notice.
  void SetText(const std::string& text);
  // Unchanged when the handles are equal (the same record, or equal
  // descriptions); otherwise the object shares the given record.
  void SetFont(const SharedFont& font);
  void SetAlignment(TextAlignment alignment);
  void SetSyllabic(Syllabic syllabic);
  void SetExtend(bool extend);
  // Clamped to 0 to 15 before it is compared and stored.
  void SetExtendCount(int count);
  // A staff text (1) also loses its syllabic and extender, in the same
  // change.
  void SetKind(LyricKind kind);

  // A lyric's pitch is its verse line, not a sounding pitch: transposing a
  // selection leaves the object on its line (nothing is changed, no undo copy
  // and no notice). The verse line changes through SetPitch.
  void SetPitchAndAccidental(NotePitch pitch, Accidental accidental) override;

  // A hyphen follows the syllable: not a staff text, and a beginning or
  // middle syllable.
  bool HasHyphen() const;
  // The box of the text around the anchor (x at the position, y on the
  // baseline, growing downward): width from the measurer, shifted left by
  // half (centred) or all (right) of it and by xAdjust, from the font's
  // descent minus the text height to the descent, with the trailing space
  // added on the right.
  geom::Rect<int> GetTextRect() const;
  int GetTextLeft() const;
  // The width of "-".
  int GetHyphenWidth() const;
  // Room after the text for a hyphen or an extender line (0 for a staff text
  // or a single or end syllable without extender).
  int GetTrailingSpace() const;
  // 0 for verse 1 or less; otherwise the width of the number plus half a
  // line gap.
  int GetVerseNumberWidth(int verse) const;

  // Queries over the song's note list (defined with Lyric). The candidates
  // are the other lyrics of the same stave that are not staff texts; those
  // with the same pitch are on this object's line. A staff text, or an object
  // whose song or stave has gone, has no line: IsFirstSince false, line 1,
  // no neighbours, no extender end.
  //
  // No syllable of the line lies at a tick from `from` (inclusive) up to
  // this object's (exclusive).
  bool IsFirstSince(Tick from) const;
  bool IsFirstOnLine() const;
  // 1 plus the number of distinct lines above this one (greater pitches) on
  // the stave.
  int GetLineNumber() const;
  // The nearest syllable of the line before (after) this one; of several at
  // that tick, the first in list order. Empty when there is none.
  std::shared_ptr<Lyric> GetPreviousSyllable() const;
  std::shared_ptr<Lyric> GetNextSyllable() const;
  // With extend set and an extend count n above 0: the start of the n-th
  // following note start (ticks where only tie ends start do not count) of
  // the object's track and stave (any, where the object has none). Empty
  // when there are fewer.
  std::optional<Tick> GetExtenderEnd() const;

  int GetCategory() const override { return 0; }
  // The common entries, "text" (unexpanded), "font" (the face name),
  // "alignment", "syllabic", "extend" and "kind".
  PropertyMap GetProperties() const override;

 protected:
  // A font handle without a record is replaced by the context's default
  // font; extendCount is clamped to 0 to 15; the rest is stored unchecked.
  LyricImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
            const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, Tick tick, NotePitch pitch,
            int xAdjust, const std::string& text, const SharedFont& font, TextAlignment alignment,
            ObjectType objectType, Syllabic syllabic, bool extend, LyricKind kind, int extendCount);
  LyricImpl(const LyricImpl& other) = default;

  // The measurer, the prepared font and the line gap; empty without a
  // context or a measurer.
  struct Measuring {
    const graphics::ITextMeasurer* measurer;
    graphics::FontSpec font;
    int lineGap;
  };
  std::optional<Measuring> PrepareMeasuring() const;
  // The text's box as GetTextRect computes it, before any trailing space.
  geom::Rect<int> MeasureTextBox(std::string_view text) const;

  // For CopyFrom: the text (unless other is this object), the font handle
  // and the alignment; the syllable fields only when asked.
  void CopyTextFields(const LyricImpl& other, bool syllableFields);

 private:
  int MeasureWidth(std::string_view text) const;

  std::string m_text;
  SharedFont m_font;
  TextAlignment m_alignment;
  Syllabic m_syllabic;
  bool m_extend;
  int m_extendCount;
  LyricKind m_kind;
};

}  // namespace qv
