#include "qvcleancore/resources/resourceinterface.h"

#include "common/log.h"
#include "qvcleancore/resources/resource_platform.h"

namespace qv {
namespace {

// The string-table reader fills a 1024-byte buffer with a terminating zero.
constexpr std::size_t kMaxTextCharacters = 1023;

// The length of the well-formed UTF-8 character at the start of text; 1 for
// a byte that does not start one.
std::size_t CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return 1;
  }
  if (text.size() < length) {
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) {
      return 1;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 1;
  }
  return length;
}

}  // namespace

std::string CutToCharacters(std::string_view text, std::size_t maxCharacters) {
  std::size_t position = 0;
  for (std::size_t count = 0; count < maxCharacters && position < text.size(); ++count) {
    position += CharacterLength(text.substr(position));
  }
  return std::string(text.substr(0, position));
}

ResourceInterface::ResourceInterface(std::string_view /*languageModule*/) {}

std::string ResourceInterface::GetString(int id) const {
  const ResourceStringLoader loader = CurrentResourceStringLoader();
  if (!loader) {
    QV_LOG_ERROR("no string-table reader is installed; text {} is empty", id);
    return {};
  }
  return CutToCharacters(loader(id), kMaxTextCharacters);
}

int ResourceInterface::ShowMessage(IWindow* owner, std::string_view text, std::string_view caption, int buttons,
                                   int icon) {
  const MessageDialogFunction dialog = CurrentMessageDialog();
  if (!dialog) {
    QV_LOG_ERROR("no message dialog is installed; not shown: '{}' ('{}')", text, caption);
    return 3;
  }
  return dialog(owner, std::string(text), std::string(caption), buttons, icon);
}

int ResourceInterface::ShowMessage(IWindow* owner, std::string_view text, int captionId, int buttons, int icon) {
  const std::string caption = GetString(captionId);
  return ShowMessage(owner, text, std::string_view(caption), buttons, icon);
}

int ResourceInterface::ShowMessage(IWindow* owner, int textId, int captionId, int buttons, int icon) {
  const std::string caption = GetString(captionId);
  const std::string text = GetString(textId);
  return ShowMessage(owner, std::string_view(text), std::string_view(caption), buttons, icon);
}

}  // namespace qv
