// The one PNG writer, on pictures of other sizes than the screen's: the
// screenshots that the e2e tests pin are all 640 x 400.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/screenshot/png_writer.h"
#include "support/png_reader.h"

namespace {

struct PictureCase {
  const char* name;
  Picture picture;
};

// Each channel and each pixel apart, and widths unlike the heights, so that
// swapped channels, a row read with the wrong stride or a picture turned
// on its side shows.
const PictureCase kPictures[] = {
    {"one pixel", {1, 1, {0xFEDCBA}}},
    {"wide", {3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x010203, 0x808080, 0xFFFFFF}}},
    {"tall", {2, 3, {0x000000, 0x123456, 0xABCDEF, 0x7F8081, 0x00FFFF, 0xFF00FF}}},
    {"one row", {5, 1, {0x100000, 0x001000, 0x000010, 0x101010, 0xEFEFEF}}},
};

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(bytes[at + i]);
  return n;
}

// The chunks' types in order, "IHDR IDAT IEND"; empty when the bytes do not
// divide into chunks after the signature.
std::string ChunkTypes(const std::string& bytes) {
  std::string types;
  for (std::size_t at = 8; at < bytes.size();) {
    if (bytes.size() - at < 12) return {};
    const std::uint32_t length = BigEndian(bytes, at);
    if (bytes.size() - at - 12 < length) return {};
    if (!types.empty()) types += ' ';
    types += bytes.substr(at + 4, 4);
    at += 12 + length;
  }
  return types;
}

TEST(PngWriter, ReadsBackAsThePictureAnd8BitRgbWithImageChunksOnly) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    ASSERT_TRUE(EncodePng(c.picture, bytes));
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // IHDR: width, height, then bit depth 8, colour type 2 (RGB), not
    // interlaced.
    EXPECT_EQ(BigEndian(bytes, 16), static_cast<std::uint32_t>(c.picture.width));
    EXPECT_EQ(BigEndian(bytes, 20), static_cast<std::uint32_t>(c.picture.height));
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], 2);
    EXPECT_EQ(bytes[28], 0);
    EXPECT_EQ(ChunkTypes(bytes), "IHDR IDAT IEND");

    const support::Image image = support::ReadPngBytes(bytes);
    ASSERT_TRUE(image.ok()) << image.error;
    ASSERT_EQ(image.width, c.picture.width);
    ASSERT_EQ(image.height, c.picture.height);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t rgb = c.picture.rgb[static_cast<std::size_t>(y * image.width + x)];
        EXPECT_EQ(image.at(x, y), (support::Rgb{static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8 & 0xFF),
                                                static_cast<int>(rgb & 0xFF)}))
            << "pixel (" << x << "," << y << ")";
      }

    // The same picture, the same bytes: appended after what was there.
    std::string again = "before";
    ASSERT_TRUE(EncodePng(c.picture, again));
    EXPECT_EQ(again, "before" + bytes);
  }
}

}  // namespace
