#pragma once

// The front of a native document: the signature field and revision byte,
// the six song texts, the header record (page layout, division setting,
// page setup and song properties) and the two font records.
//
// The reader never touches the context while it reads them: everything that
// belongs to the context is staged in DocumentSettings and handed over by
// ApplyDocumentSettings only once the whole file has been read, so a damaged
// file leaves the open document's texts, page setup and fonts as they were.
// The song properties go straight into the new song, which nobody sees
// before the load has succeeded.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "file/native/native_stream.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/fonts/font_description.h"

namespace qv {

struct SongProperties;

namespace native {

// Bytes of one song-text field; below revision 36 the title alone is 41.
inline constexpr std::size_t kTextFieldSize = 256;
inline constexpr std::size_t kOldTitleFieldSize = 41;
// The header record as written: its length word (296) and the 296 bytes.
inline constexpr std::uint16_t kHeaderLength = 296;
// A font record.
inline constexpr std::uint16_t kFontRecordSize = 90;

// Values read from the front of a document for the context.
struct DocumentSettings {
  // Title, composer, user strings 1 to 3, copyright; empty when the file
  // lacks them.
  std::array<std::string, 6> texts;
  std::optional<int> lineGap;
  std::optional<int> widthFactor;
  std::optional<Tick> ticksPerDivision;
  std::optional<int> titlePosition;
  std::optional<int> currentPage;
  std::optional<PageSetup> pageSetup;
  std::optional<FontDescription> mainFont;
  std::optional<FontDescription> tabFont;
};

// The signature field: "quillo tone" zero-padded to 20 bytes; with
// `markVersion` byte 14 is 1.
void WriteSignature(NativeOutput& out, bool markVersion);
// True when the text of the 20-byte field up to its first zero byte equals
// the signature, letters compared without regard to case.
bool SignatureMatches(const RecordBody& field);

// A 256-byte text field: at most 255 bytes of the text, cut at a character
// boundary with a warning naming `field` (FitText), zero-filled.
void WriteTextField(NativeOutput& out, std::string_view text, std::string_view field);

// The 298-byte header record from the context and the song's properties.
void WriteHeaderRecord(NativeOutput& out, const IQVContext& context, const SongProperties& properties);

// The 90-byte font record: five numbers, eight flag words (one byte each,
// widened), then 32 face-name cells, one character per word, zero after the
// name's end.
void WriteFontRecord(NativeOutput& out, const FontDescription& font);
// Decodes a font record from the first 90 bytes of `record`; bytes it lacks
// count as zero.
FontDescription ReadFontRecord(const RecordBody& record);

// Reads the song texts of the revision (a 41-byte title below 36; five
// fields from 36, six above 66). False when the file ends inside them.
bool ReadSongTexts(NativeInput& in, DocumentSettings& settings);

// Reads and decodes the header record of the revision (above 36; a length
// word above 65). Only the fields that the stored record covers are taken;
// a stored length that is odd or shorter than a field leaves that field out.
// A line gap outside 10 to 250 or a width factor outside 50 to 200 is
// replaced by 100, that of a new document, with a warning.
// `crotchetDuration` turns the stored division into ticks per division.
// False when the file ends inside the record.
bool ReadHeaderRecord(NativeInput& in, const IConfig& config, Tick crotchetDuration, DocumentSettings& settings,
                      SongProperties& properties);

// Reads the font records of the revision (main font above 46, tab font from
// 57): a length word, then that many bytes for each record; a length other
// than 90 is honoured (shorter: the rest reads as zero; longer: the excess is
// skipped). False when the file ends inside them.
bool ReadFontRecords(NativeInput& in, DocumentSettings& settings);

// Hands the staged values to the context. `texts`: the six song texts;
// `layout`: line gap, width factor, ticks per division, title position,
// current page, page setup and both fonts.
void ApplyDocumentSettings(IQVContext& context, const DocumentSettings& settings, bool texts, bool layout);

}  // namespace native
}  // namespace qv
