/*
 * Places free text on the score's pages, decides which pages show it and replaces its field codes.
 * The stored text keeps its codes: ExpandFieldCodes works them out anew on each call from the
 * context and the song, and GetExpandedTextRect measures that result, which GetExtents then
 * widens. Because of this the box can change with the page number or title although the object
 * itself has not changed.
 */
#include "qvcleancore/objects/text.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/symbols/unicode_text.h"

namespace qv {
namespace {

// The song's file name as UTF-8 (the text of a page is UTF-8 whatever the
// system's code page).
std::string FileNameText(const std::filesystem::path& path) {
#ifdef _WIN32
  // Windows paths are UTF-16; an unpaired surrogate becomes U+FFFD.
  const std::wstring& wide = path.native();
  std::string utf8;
  Utf16ToUtf8(std::u16string(wide.begin(), wide.end()), utf8);
  return utf8;
#else
  return path.native();
#endif
}

// Cuts the text to at most maxBytes without splitting a UTF-8 sequence.
void CutAtCharacter(std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) {
    return;
  }
  std::size_t end = maxBytes;
  // The byte at end is the first one to be dropped. If it is a continuation byte, its character
  // began earlier, so the cut moves back to that character's lead byte. With a limit of 256 and a
  // three-byte character starting at 255, the text is cut to 255 bytes.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) {
    --end;
  }
  text.resize(end);
}

}  // namespace

// A single syllable without an extender gets no trailing space, although the kind is Lyric.
Text::Text(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
           const std::shared_ptr<ITrack>& track, const geom::Point<int>& where, std::int32_t onPages,
           const std::string& text, const SharedFont& font, TextAlignment alignment)
    : LyricImpl(context, song, notifier, undoManager, track, nullptr, -1, -1, 0, text, font, alignment,
                ObjectType::Text, Syllabic::Single, false, LyricKind::Lyric, 0),
      m_where(where),
      m_onPages(onPages) {}

void Text::SetWhere(const geom::Point<int>& where) { SetField(m_where, where); }

void Text::SetOnPages(std::int32_t onPages) { SetField(m_onPages, onPages); }

bool Text::IsShownOnPage(int page) const {
  // This test comes before the page selection, so a negative coordinate hides the text even when
  // every page is selected.
  if (m_where.x < 0 || m_where.y < 0) {
    return false;
  }
  switch (m_onPages) {
    case 0:
      return true;
    case -1:
      return page % 2 != 0;
    case -2:
      return page % 2 == 0;
    case -3:
      return page != 1;
    default:
      // The test for a positive selection keeps an unlisted negative value, such as -4, from
      // matching an equal negative page number.
      return m_onPages > 0 && page == m_onPages;
  }
}

std::string Text::ExpandFieldCodes(const std::string& input) const {
  const IQVContext* context = GetContext();
  if (context == nullptr) {
    std::string text = input;
    CutAtCharacter(text, kMaxExpandedBytes);
    return text;
  }
  const auto pageNumber = [this, context] {
    // The sum is held in 64 bits so that a large start number cannot overflow it. Current page 3
    // with start number 5 prints 7; if the song has no properties, the current page is printed
    // alone.
    std::int64_t page = context->GetCurrentPage();
    if (const std::shared_ptr<ISong> song = GetSong().lock()) {
      if (const SongProperties* properties = song->GetSongProperties(); properties != nullptr) {
        page += static_cast<std::int64_t>(properties->startPageNumber) - 1;
      }
    }
    return std::to_string(page);
  };
  // No value means an unknown code, whose "&" is kept; an empty string is a real value and makes
  // the code vanish from the text.
  const auto valueOf = [&](char code) -> std::optional<std::string> {
    switch (code) {
      case '1':
        return context->GetUserString1();
      case '2':
        return context->GetUserString2();
      case '3':
        return context->GetUserString3();
      case 't':
      case 'T':
        return context->GetSongTitle();
      case 'c':
      case 'C':
        return context->GetComposer();
      case 'f':
      case 'F':
        return FileNameText(context->GetSongFileName());
      case 'p':
      case 'P':
        return pageNumber();
      case 'y':
      case 'Y':
        return context->GetCopyright();
      default:
        return std::nullopt;
    }
  };
  // One pass over the input into a new string: an inserted value is never
  // scanned again, so values that name each other cannot multiply, and the
  // work stops once the kept length is reached (with room for the last
  // character, which the cut below may not split).
  constexpr std::size_t kWorkingLimit = kMaxExpandedBytes + 4;
  std::string text;
  text.reserve(std::min(input.size(), kWorkingLimit));
  for (std::size_t at = 0; at < input.size() && text.size() < kWorkingLimit; ++at) {
    // An "&" that is the last byte has no code after it and is copied as it is. In "&&t" the first
    // "&" is followed by no known code and is kept, then "&t" becomes the title.
    if (input[at] == '&' && at + 1 < input.size()) {
      if (const std::optional<std::string> value = valueOf(input[at + 1])) {
        // The loop condition keeps the length below the limit, so the subtraction cannot wrap. A
        // title of 1000 bytes in an empty text is clipped to 260 here and cut to 256 or slightly
        // less at the end.
        text.append(*value, 0, kWorkingLimit - text.size());
        // Skips the code letter; the loop's own step has skipped only the "&".
        ++at;
        continue;
      }
    }
    text.push_back(input[at]);
  }
  CutAtCharacter(text, kMaxExpandedBytes);
  return text;
}

geom::Rect<int> Text::GetExpandedTextRect() const { return MeasureTextBox(ExpandFieldCodes(GetText())); }

geom::Rect<int> Text::GetExtents() const {
  const IQVContext* context = GetContext();
  if (context == nullptr) {
    return {};
  }
  const int gap = context->GetLineGap();
  // With a context but no measurer this box is empty, so the extents are still one line gap around
  // the anchor: (-20, -20, 20, 20) for gap 20.
  const geom::Rect<int> box = GetExpandedTextRect();
  return {box.left - gap, box.top - gap, box.right + gap, box.bottom + gap};
}

PropertyMap Text::GetProperties() const {
  PropertyMap own;
  own["where"] = fmt::format("({}, {})", m_where.x, m_where.y);
  own["onPages"] = std::to_string(m_onPages);
  return MergeClassProperties(LyricImpl::GetProperties(), own);
}

void Text::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> Text::Clone() const { return std::make_shared<Text>(*this); }

// The cast throws for another class before anything is written, and the notice waits until
// position and page selection are copied too.
IPersistable& Text::CopyFrom(const IPersistable& other) {
  const auto& source = dynamic_cast<const Text&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  // False leaves this object's syllabic, extend flag, extend count and kind as they are.
  CopyTextFields(source, false);
  m_where = source.m_where;
  m_onPages = source.m_onPages;
  NotifyChanged();
  return *this;
}

void Text::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
