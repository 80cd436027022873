#pragma once

// Functions of system DLLs that the program loads when it first needs them
// rather than with the executable. Under Wine, Direct2D brings Direct3D,
// DXGI and OpenGL with it and DirectWrite its font system: loading them with
// the program delayed every start, the many that draw nothing yet included.

namespace qv::win {

// The function from the DLL in the system folder, loaded on the first call
// and kept for the rest of the process; null when either is missing.
void* FindSystemFunction(const wchar_t* library, const char* function);

// The same, typed: FindSystemFunctionAs<decltype(&::SomeFunction)>(...).
template <typename Function>
Function FindSystemFunctionAs(const wchar_t* library, const char* function) {
  return reinterpret_cast<Function>(FindSystemFunction(library, function));
}

}  // namespace qv::win
