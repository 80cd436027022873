#include "qvwin32/resourcestring.h"

#include <windows.h>

#include <array>

#include "qvcleancore/resources/resource_platform.h"
#include "qvwin32/dialog/message_dialog.h"
#include "qvwin32/textconv.h"

namespace qv {

std::string LoadResourceString(int id) {
  std::array<char, 1024> buffer{};
  // Numbers outside 0..65535 would be truncated by the resource lookup and
  // find some other text; they have none.
  if (id < 0 || id > 0xFFFF) {
    return {};
  }
  ::LoadStringA(::GetModuleHandleA(nullptr), static_cast<UINT>(id), buffer.data(), static_cast<int>(buffer.size()));
  // The buffer was zeroed and LoadStringA writes at most 1023 characters, so
  // there is always a terminating zero.
  return AnsiToUtf8(std::string_view(buffer.data()));
}

void InstallPlatformResourceServices() {
  SetResourceStringLoader(&LoadResourceString);
  win::InstallMessageDialog();
}

}  // namespace qv
