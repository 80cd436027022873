#pragma once

// The Win32 clipboard behind IClipboard. The program's data travels under
// the registered format "duz" in a block of its own layout: the marker
// "QVCB", the data's length as 8 bytes (least significant first), the data
// and one NUL byte. The length keeps data that ends in zero bytes whole; a
// block without the marker is read as the bytes up to its trailing NULs.
// Pictures go on the clipboard as enhanced metafiles whose frame is the size
// given in millimetres.

#include <windows.h>

#include <memory>

#include "qvcleancore/context/iclipboard.h"

namespace qv {

namespace win {

class Win32Clipboard : public IClipboard {
 public:
  bool Clear() override;
  bool HasData() override;
  std::string GetData() override;
  bool SetData(const std::string& data) override;
  bool SetMetafile(const std::function<void(graphics::IRenderer&)>& draw, const geom::Size<int>& size) override;
};

}  // namespace win

std::unique_ptr<IClipboard> CreateClipboard();
// The number RegisterClipboardFormatA gives "duz", registered once.
UINT GetClipboardFormat();

}  // namespace qv
