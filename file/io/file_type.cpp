#include "file/io/file_type.h"

#include <cctype>
#include <map>
#include <string>

#include "common/os.h"

namespace qv {

FileType GetFileType(const std::filesystem::path& path) {
  // Keys compare byte by byte; the table is only ASCII, so an extension
  // holding anything else can never match, however it converts.
  const std::map<std::string, FileType> table{
      {".qvo", FileType::Qvo}, {".duz", FileType::Duz}, {".qv", FileType::Qv},
      {".mid", FileType::StandardMidi}, {".qvjson", FileType::QvJson}};

  // std::filesystem already gives "" for ".", "..", names without a dot and
  // names whose only dot leads.
  std::string extension = os::PathToNarrow(path.filename().extension());
  if (extension.empty()) return FileType::Qv;
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const auto found = table.find(extension);
  return found == table.end() ? FileType::Qv : found->second;
}

}  // namespace qv
