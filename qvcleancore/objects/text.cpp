#include "qvcleancore/objects/text.h"

#include <functional>
#include <string_view>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/symbols/unicode_text.h"

namespace qv {
namespace {

// Replaces every occurrence of code, resuming the scan after each inserted
// value so that a value is never scanned again for the same code.
void ReplaceCode(std::string& text, std::string_view code, const std::string& value) {
  std::size_t position = 0;
  while ((position = text.find(code, position)) != std::string::npos) {
    text.replace(position, code.size(), value);
    position += value.size();
  }
}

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
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) {
    --end;
  }
  text.resize(end);
}

}  // namespace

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
      return m_onPages > 0 && page == m_onPages;
  }
}

std::string Text::ExpandFieldCodes(const std::string& input) const {
  std::string text = input;
  const IQVContext* context = GetContext();
  if (context != nullptr) {
    const auto pageNumber = [this, context] {
      std::int64_t page = context->GetCurrentPage();
      if (const std::shared_ptr<ISong> song = GetSong().lock()) {
        if (const SongProperties* properties = song->GetSongProperties(); properties != nullptr) {
          page += static_cast<std::int64_t>(properties->startPageNumber) - 1;
        }
      }
      return std::to_string(page);
    };
    const auto fileName = [context] { return FileNameText(context->GetSongFileName()); };
    const auto title = [context] { return context->GetSongTitle(); };
    const auto composer = [context] { return context->GetComposer(); };
    const auto copyright = [context] { return context->GetCopyright(); };
    const std::pair<std::string_view, std::function<std::string()>> codes[] = {
        {"&1", [context] { return context->GetUserString1(); }},
        {"&2", [context] { return context->GetUserString2(); }},
        {"&3", [context] { return context->GetUserString3(); }},
        {"&t", title},
        {"&T", title},
        {"&c", composer},
        {"&C", composer},
        {"&f", fileName},
        {"&F", fileName},
        {"&p", pageNumber},
        {"&P", pageNumber},
        {"&y", copyright},
        {"&Y", copyright},
    };
    for (const auto& [code, value] : codes) {
      if (text.find(code) != std::string::npos) {
        ReplaceCode(text, code, value());
      }
    }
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
  const geom::Rect<int> box = GetExpandedTextRect();
  return {box.left - gap, box.top - gap, box.right + gap, box.bottom + gap};
}

PropertyMap Text::GetProperties() const {
  PropertyMap own;
  own["where"] = fmt::format("({}, {})", m_where.x, m_where.y);
  own["onPages"] = std::to_string(m_onPages);
  return MergeClassProperties(LyricImpl::GetProperties(), own);
}

void Text::BuildUndoObject() {
  if (!GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  RegisterUndoCopy();
}

std::shared_ptr<IUndoable> Text::Clone() const { return std::make_shared<Text>(*this); }

IPersistable& Text::CopyFrom(const IPersistable& other) {
  const auto& source = dynamic_cast<const Text&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  CopyTextFields(source, false);
  m_where = source.m_where;
  m_onPages = source.m_onPages;
  NotifyChanged();
  return *this;
}

void Text::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
