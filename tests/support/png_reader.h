#pragma once
#include <png.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace support {

struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb& a, const Rgb& c) { return a.r == c.r && a.g == c.g && a.b == c.b; }
};

// gtest prints the colour in a failed comparison.
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// An image decoded to 8-bit RGB, whatever the file's own format.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::string error;  // empty when the file was read

  bool ok() const { return error.empty(); }
  Rgb at(int x, int y) const {
    const auto row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const std::size_t i = (row + static_cast<std::size_t>(x)) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The image of a png_image begun reading: its pixels, or the error.
inline Image FinishReadingPng(png_image& png) {
  Image image;
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    image.error = png.message;
    image.rgb.clear();
  }
  png_image_free(&png);
  return image;
}

inline Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return Image{0, 0, {}, png.message};
  return FinishReadingPng(png);
}

// The PNG held in `bytes`.
inline Image ReadPngBytes(const std::string& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return Image{0, 0, {}, png.message};
  return FinishReadingPng(png);
}

}  // namespace support
