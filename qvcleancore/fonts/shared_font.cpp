/*
 * Copy-on-write font handles: reads go straight to the shared record, while a change first makes
 * sure that this handle has a record of its own.
 */
#include "qvcleancore/fonts/shared_font.h"

#include <optional>
#include <utility>

#include "common/bytes.h"

namespace qv {

SharedFont::SharedFont(const FontDescription& description)
    : m_record(std::make_shared<FontRecord>(FontRecord{description})) {}

bool SharedFont::Assign(ByteReader& cursor) {
  // Read before m_record is touched, so an incomplete block leaves the current font in place.
  std::optional<FontDescription> description = FontDescription::Read(cursor);
  if (!description) {
    return false;
  }
  m_record = std::make_shared<FontRecord>(FontRecord{std::move(*description)});
  return true;
}

void SharedFont::Assign(const FontDescription& description) {
  m_record = std::make_shared<FontRecord>(FontRecord{description});
}

bool SharedFont::operator==(const SharedFont& other) const {
  if (m_record == other.m_record) {
    return true;
  }
  if (!m_record || !other.m_record) {
    return false;
  }
  return m_record->description == other.m_record->description;
}

FontDescription* SharedFont::Detach() {
  if (!m_record) {
    return nullptr;
  }
  // A sole owner is written in place. Fetch the pointer anew after copying the handle, or writes
  // through it reach both.
  if (m_record.use_count() > 1) {
    m_record = std::make_shared<FontRecord>(*m_record);
  }
  return &m_record->description;
}

const FontDescription* SharedFont::Get() const { return m_record ? &m_record->description : nullptr; }

}  // namespace qv
