/*
 * Converts paths to UTF-8 setting text and back, choosing the decoder by whether the text is valid
 * UTF-8.
 */
#include "qvcore/settings_path_text.h"

#include "common/os.h"
#include "qvcleancore/symbols/unicode_text.h"

namespace qv {

std::string PathToSettingText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path SettingTextToPath(const std::string& text) {
  // The conversion serves only as a validity test; its result is dropped.
  if (Utf8ToUtf16(text).has_value()) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
  }
  return os::NarrowToPath(text);
}

}  // namespace qv
