#pragma once

// A font shared by the lyrics and texts that use it: copying a handle shares
// one record, and a handle about to change its font takes a private copy
// first (copy on write). Handles live on the user-interface thread.

#include <memory>

#include "qvcleancore/fonts/font_description.h"

namespace qv {

class ByteReader;

// What handles share. The number of handles holding a record is the owning
// pointer's use count; the record goes with the last of them.
struct FontRecord {
  FontDescription description;
};

class SharedFont {
 public:
  // An empty handle.
  SharedFont() = default;
  // A new record holding a copy of the description.
  explicit SharedFont(const FontDescription& description);
  // Shares the other handle's record (an empty handle stays empty).
  SharedFont(const SharedFont& other) = default;
  SharedFont& operator=(const SharedFont& other) = default;
  virtual ~SharedFont() = default;

  // Gives up the current record and takes a new one of its own, read from a
  // font block (FontDescription::Read). Returns false, leaving the handle and
  // the cursor as they were, when the block is incomplete.
  bool Assign(ByteReader& cursor);
  // Gives up the current record and takes a new one holding a copy.
  void Assign(const FontDescription& description);

  // Equal when both are empty, share one record, or hold equal descriptions;
  // never equal when only one is empty.
  bool operator==(const SharedFont& other) const;

  // The description for writing: when the record is shared, the handle first
  // moves to a private copy, so the other handles keep their font.
  // Null for an empty handle.
  FontDescription* Detach();
  // The description for reading; null for an empty handle.
  const FontDescription* Get() const;

 private:
  std::shared_ptr<FontRecord> m_record;
};

}  // namespace qv
