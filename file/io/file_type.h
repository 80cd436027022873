#pragma once
// The kind of file a path names, chosen from its extension alone.

#include <cstdint>
#include <filesystem>

namespace qv {

// One and the same native format hides behind Qv, Duz and Qvo; the
// extension never changes what is read or written.
enum class FileType : std::int32_t {
  StandardMidi = 0,  // ".mid"
  Qv = 1,            // ".qv", and any extension not listed here
  Duz = 2,           // ".duz"
  Qvo = 3,           // ".qvo"
  QvJson = 4,        // ".qvjson" (written, never read)
};

// The type of `path` from its extension, ASCII letters folded to lower case.
// The file need not exist. No extension (a last component ".", "..", without
// a dot, or whose only dot is its first character, like ".duz") and unknown
// extensions give FileType::Qv; so do "a.duz.tmp" and "a.mid.bak".
FileType GetFileType(const std::filesystem::path& path);

}  // namespace qv
