#pragma once

// The program's access to the system clipboard: its own document data as a
// byte string under a clipboard format of its own, and pictures as metafiles
// for other programs. Every operation opens and closes the clipboard itself;
// failures come back as false or an empty text, never as exceptions.
// User-interface thread only.

#include <functional>
#include <string>

#include "common/geom.h"

namespace qv {

namespace graphics {
class IRenderer;
}

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  // Empties the clipboard.
  virtual bool Clear() = 0;
  // Whether the clipboard holds data in the program's format.
  virtual bool HasData() = 0;
  // The program's data, byte for byte as it was set (zero bytes included);
  // empty when there is none.
  virtual std::string GetData() = 0;
  // Puts the bytes on the clipboard in the program's format, beside what is
  // there: a caller that replaces the whole contents calls Clear first.
  virtual bool SetData(const std::string& data) = 0;
  // Records what the function draws as a metafile picture and puts it on the
  // clipboard; the size is in millimetres. False for a negative size or one
  // too large to state in hundredths of a millimetre.
  virtual bool SetMetafile(const std::function<void(graphics::IRenderer&)>& draw, const geom::Size<int>& size) = 0;
};

}  // namespace qv
