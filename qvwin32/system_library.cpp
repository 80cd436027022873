#include "qvwin32/system_library.h"

#include <windows.h>

namespace qv::win {

void* FindSystemFunction(const wchar_t* library, const char* function) {
  // The loader counts the references: a second load of the same DLL hands
  // back the module already loaded.
  const HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<void*>(::GetProcAddress(module, function));
}

}  // namespace qv::win
