/*
 * Checks the program's clipboard on the real system clipboard: document data, data stored without
 * the program's own writer, and metafile pictures. Each test clears the clipboard first, since its
 * content is shared by the whole desktop and outlives a test. Where a test goes past the clipboard
 * object to the Windows calls, it opens the clipboard itself and closes it again before using the
 * object.
 */
#include "qvwin32/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qvcleancore/graphics/irenderer.h"
#include "qvwin32/gdihandles.h"

namespace {

using namespace std::string_literals;

TEST(ClipboardTest, DocumentDataRoundTripsByteForByte) {
  const auto clipboard = qv::CreateClipboard();
  // The s suffix keeps zeros inside and at the end of a literal; a plain C string would stop at
  // the first one.
  const std::string cases[] = {
      "plain text"s,
      ""s,
      // Binary document data that ends in zero bytes comes back whole.
      "\x01\x02\x00\x00"s,
      "\x00"s,
      "\x00\x00\x00"s,
      std::string(100000, '\0') + "end"s,
      "QVCB"s,  // the block marker as data
  };
  for (const std::string& data : cases) {
    ASSERT_TRUE(clipboard->Clear());
    ASSERT_TRUE(clipboard->SetData(data)) << data.size();
    EXPECT_TRUE(clipboard->HasData());
    EXPECT_EQ(clipboard->GetData(), data) << data.size() << " bytes";
  }
  ASSERT_TRUE(clipboard->Clear());
  EXPECT_FALSE(clipboard->HasData());
  EXPECT_EQ(clipboard->GetData(), "");
}

TEST(ClipboardTest, DataOfAnotherWriterIsReadUpToItsTrailingZeros) {
  const auto clipboard = qv::CreateClipboard();
  ASSERT_TRUE(clipboard->Clear());
  ASSERT_TRUE(::OpenClipboard(nullptr));
  // Eight bytes go in: five letters, the two written zeros and the literal's own closing zero.
  const char raw[] = "older\0\0";
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(raw));
  std::memcpy(::GlobalLock(block), raw, sizeof(raw));
  ::GlobalUnlock(block);
  // Once this succeeds the system owns the block, so the test must not free it.
  ASSERT_NE(::SetClipboardData(qv::GetClipboardFormat(), block), nullptr);
  ::CloseClipboard();
  EXPECT_EQ(clipboard->GetData(), "older");
}

TEST(ClipboardTest, MetafilePicturesCarryTheirSizeInHundredthsOfAMillimetre) {
  const auto clipboard = qv::CreateClipboard();
  ASSERT_TRUE(clipboard->Clear());
  bool drawn = false;
  const auto draw = [&drawn](qv::graphics::IRenderer& renderer) {
    drawn = true;
    EXPECT_EQ(renderer.GetOutputDeviceType(), qv::graphics::OutputDeviceType::Metafile);
    renderer.FillRect({0, 0, 10, 10}, qv::Colour(0xFF000000u));
  };
  ASSERT_TRUE(clipboard->SetMetafile(draw, {50, 20}));
  EXPECT_TRUE(drawn);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  // The handle still belongs to the clipboard: it is read before the clipboard is closed and is
  // not deleted here.
  auto* metafile = static_cast<HENHMETAFILE>(::GetClipboardData(CF_ENHMETAFILE));
  ASSERT_NE(metafile, nullptr);
  ENHMETAHEADER header{};
  ASSERT_NE(::GetEnhMetaFileHeader(metafile, sizeof(header), &header), 0u);
  EXPECT_EQ(header.rclFrame.left, 0);
  EXPECT_EQ(header.rclFrame.top, 0);
  // 50 * 100 = 5000 and 20 * 100 = 2000.
  EXPECT_EQ(header.rclFrame.right, 5000);
  EXPECT_EQ(header.rclFrame.bottom, 2000);
  ::CloseClipboard();

  // Sizes that cannot be stated are refused before anything is recorded.
  drawn = false;
  EXPECT_FALSE(clipboard->SetMetafile(draw, {-1, 20}));
  // 2^30 * 100 does not fit in a 32-bit integer.
  EXPECT_FALSE(clipboard->SetMetafile(draw, {50, 1 << 30}));
  EXPECT_FALSE(drawn);
}

}  // namespace
