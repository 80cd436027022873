/*
 * Passes each request for a text or a message dialog to the service installed at that moment. The
 * overloads that take string-table numbers fetch their texts through GetString and end in the
 * overload with two strings, which alone calls the dialog. A missing service is logged and
 * answered with a fallback value.
 */
#include "qvcleancore/resources/resourceinterface.h"

#include "common/log.h"
#include "common/utf8.h"
#include "qvcleancore/resources/resource_platform.h"

namespace qv {
namespace {

// The string-table reader fills a 1024-byte buffer with a terminating zero.
constexpr std::size_t kMaxTextCharacters = 1023;

// The length of the well-formed UTF-8 character at `at`; 1 for a byte that
// does not start one.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  char32_t ignored = 0;
  const std::size_t length = utf8::Decode(text, at, ignored);
  // A length of 0 would leave CutToCharacters on the same byte, so a stray byte counts as 1.
  return length != 0 ? length : 1;
}

}  // namespace

std::string CutToCharacters(std::string_view text, std::size_t maxCharacters) {
  std::size_t position = 0;
  // The limit counts characters, not bytes: with a limit of 2, "aéb" stops at position 3, because
  // é takes two bytes.
  for (std::size_t count = 0; count < maxCharacters && position < text.size(); ++count) {
    position += CharacterLength(text, position);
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
  // A local copy keeps the function alive during the call, even if the dialog's message loop leads
  // to another being installed.
  const MessageDialogFunction dialog = CurrentMessageDialog();
  if (!dialog) {
    QV_LOG_ERROR("no message dialog is installed; not shown: '{}' ('{}')", text, caption);
    return 3;
  }
  return dialog(owner, std::string(text), std::string(caption), buttons, icon);
}

int ResourceInterface::ShowMessage(IWindow* owner, std::string_view text, int captionId, int buttons, int icon) {
  const std::string caption = GetString(captionId);
  // The string_view argument selects the two-string overload; the call is virtual, so an override
  // of that one sees this request too.
  return ShowMessage(owner, text, std::string_view(caption), buttons, icon);
}

int ResourceInterface::ShowMessage(IWindow* owner, int textId, int captionId, int buttons, int icon) {
  const std::string caption = GetString(captionId);
  const std::string text = GetString(textId);
  return ShowMessage(owner, std::string_view(text), std::string_view(caption), buttons, icon);
}

}  // namespace qv
