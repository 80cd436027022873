#pragma once

// A free text on the pages of the score (titles, headers, footers): it has
// no stave, no tick (-1) and no pitch (-1), a position on the page and a
// page selection. Field codes in its text ("&t" the title, "&p" the page
// number, ...) are replaced when it is measured and drawn. It lives in the
// song's text list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/geom.h"
#include "qvcleancore/objects/textobject.h"

namespace qv {

class Text final : public LyricImpl {
 public:
  static constexpr int kClassId = 336;
  // The longest expansion of a text, in bytes.
  static constexpr std::size_t kMaxExpandedBytes = 256;

  // onPages: 0 every page, n > 0 page n only, -1 odd pages, -2 even pages,
  // -3 every page but the first, any other negative value no page.
  Text(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
       const std::shared_ptr<ITrack>& track, const geom::Point<int>& where, std::int32_t onPages,
       const std::string& text, const SharedFont& font, TextAlignment alignment);
  Text(const Text& other) = default;

  // The anchor on the page: x where the alignment refers to, y the baseline;
  // a negative coordinate keeps the text off the page.
  geom::Point<int> GetWhere() const { return m_where; }
  // Always hold a value.
  std::optional<std::int32_t> GetWhereX() const { return m_where.x; }
  std::optional<std::int32_t> GetWhereY() const { return m_where.y; }
  std::int32_t GetOnPages() const { return m_onPages; }
  // Guarded setters; no range checks.
  void SetWhere(const geom::Point<int>& where);
  void SetOnPages(std::int32_t onPages);

  // Whether the text is shown on a page (counted from 1): its page selection
  // takes the page and both coordinates of where are 0 or more.
  bool IsShownOnPage(int page) const;

  // The text with its field codes replaced: "&1", "&2", "&3" the user strings, "&t" and "&T"
  // the song title, "&c" and "&C" the composer, "&f" and "&F" the song's
  // file name (UTF-8), "&p" and "&P" the page number (the song's start page
  // number plus the current page minus 1; the current page alone when the
  // song has gone), "&y" and "&Y" the copyright. Any other "&" stays. The
  // input is expanded in one pass: codes inside an inserted value stay as
  // they are. The result is cut to at most 256 bytes, at a character
  // boundary. Without a context nothing is replaced.
  std::string ExpandFieldCodes(const std::string& input) const;
  // The box of the expanded text around where's anchor, as GetTextRect but
  // without trailing space.
  geom::Rect<int> GetExpandedTextRect() const;

  ListType GetListType() const override { return ListType::TextList; }
  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Text"; }
  std::string GetDisplayName() const override { return "Text"; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Text; }
  bool IsText() const override { return true; }
  // The expanded text rectangle grown by one line gap on every side; the
  // empty box without a context.
  geom::Rect<int> GetExtents() const override;
  // The entries of LyricImpl, "where" ("(x, y)") and "onPages".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the base fields, the text, font and alignment, where and onPages;
  // std::bad_cast, with nothing changed, for an object of another class.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Logs "unable to lock song." and restores nothing when the song has gone.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  geom::Point<int> m_where;
  std::int32_t m_onPages;
};

}  // namespace qv
