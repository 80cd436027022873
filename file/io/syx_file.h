#pragma once

// System-exclusive files (.syx) and the message text the System Exclusive
// dialog edits. A .syx file holds the raw bytes of one or more complete
// messages, each beginning with its status byte F0. A system-exclusive event
// of the score keeps the bytes after that status byte (the player sends F0
// before them), so reading drops one leading F0 and writing puts it back:
// a file read and written again keeps its bytes. Nothing else is added,
// removed or tested (F7 included).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace qv::io {

inline constexpr std::uint8_t kSysExStatus = 0xF0;
// The largest file read: far beyond any instrument's dump, small enough that
// its text fits an edit control.
inline constexpr std::size_t kMaxSyxFileBytes = std::size_t{1} << 20;

// The event's bytes of a file's content: the content without one leading F0.
std::vector<std::uint8_t> SysExDataOfFileBytes(std::span<const std::uint8_t> content);

// Reads the file's bytes (at most kMaxSyxFileBytes + 1 are ever read).
// Errors: "Failed to open file: " and the path; a file larger than
// kMaxSyxFileBytes; "Error reading file: " and the path.
Expected<std::vector<std::uint8_t>> ReadSyxFile(const std::filesystem::path& path);

// Writes F0 and the event's bytes, replacing the file; an empty message
// writes an empty file. Error: "Failed to write file: " and the path.
Expected<bool> WriteSyxFile(const std::filesystem::path& path, std::span<const std::uint8_t> data);

// The message text: each byte after a blank as two upper-case hexadecimal
// digits (" 41 10 42"); no bytes give an empty text.
std::string SysExText(std::span<const std::uint8_t> data);

// The bytes of a message text: pieces cut at commas, blanks, semicolons,
// colons and tabs (empty pieces dropped), each hexadecimal digits with an
// optional "0x" before or "h" after, of value 00 to FF. A piece of any other
// form is refused with a message naming it, never read as some other byte.
Expected<std::vector<std::uint8_t>> ParseSysExText(std::string_view text);

}  // namespace qv::io
