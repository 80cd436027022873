/*
 * Turns a failed load or save into one message, logs it and, when a setting asks for it, shows it
 * in a dialog. The wording comes from the string table through ResourceText, and a fixed English
 * pattern stands in when that gives nothing usable. A null context is accepted: the text then
 * comes from a local resource object and no dialog opens.
 */
#include "file/native/native_error.h"

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/iconfig.h"

namespace qv::native {

namespace {

constexpr int kErrorTextId = 437;

}  // namespace

std::string ResourceText(IQVContext* context, int id) {
  ResourceInterface* resources = context != nullptr ? context->GetResourceInterface() : nullptr;
  if (resources != nullptr) {
    return resources->GetString(id);
  }
  // Before the context hands out its resources, a local one reads the same table.
  const ResourceInterface local;
  return local.GetString(id);
}

int ReportFileError(IQVContext* context, ErrorKind kind, const std::string& first, const std::string& second) {
  const char* word = kind == ErrorKind::Loading ? "loading" : "saving";
  const std::string pattern = ResourceText(context, kErrorTextId);
  std::string message;
  // The pattern is known only at run time, so a placeholder that does not fit the arguments throws
  // here and takes the same fallback as an empty entry.
  try {
    message = fmt::format(fmt::runtime(pattern), word, first, second);
  } catch (const fmt::format_error&) {
    message.clear();
  }
  if (message.empty()) {
    // A missing or broken string table must not hide what went wrong.
    message = fmt::format("Error {} {} {}", word, first, second);
  }
  QV_LOG_ERROR("{}", message);

  bool show = false;
  if (context != nullptr) {
    try {
      show = context->GetConfig()->GetBool("Debug.ShowError", false);
    } catch (const std::exception&) {
      show = false;
    }
  }
  if (!show) {
    return 0;
  }
  // A true show implies a context, so the pointer needs no second test.
  ResourceInterface* resources = context->GetResourceInterface();
  if (resources != nullptr) {
    return resources->ShowMessage(nullptr, message, kProgramTitleStringId, message_box::kButtonsOk,
                                  message_box::kIconInformation);
  }
  ResourceInterface local;
  return local.ShowMessage(nullptr, message, kProgramTitleStringId, message_box::kButtonsOk,
                           message_box::kIconInformation);
}

}  // namespace qv::native
