/*
 * Encodes a picture into memory with libpng, handing it over row by row and collecting the output
 * in a string. A failure inside libpng leaves by a longjmp back into EncodePng, which frees
 * libpng's structs and returns false.
 */
#include "services/screenshot/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace {

// libpng would print its own line on stderr; the caller reports the failure
// once, in its own words.
extern "C" void SilentPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
extern "C" void SilentPngWarning(png_structp, png_const_charp) {}

// Appends the PNG's bytes to the string.
extern "C" void WriteToString(png_structp png, png_bytep bytes, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), size);
}
extern "C" void FlushNothing(png_structp) {}

}  // namespace

bool EncodePng(const Picture& picture, std::string& bytes) {
  const auto width = static_cast<std::size_t>(picture.width);
  // Built before setjmp: a longjmp past the destructor of a vector made later would be undefined
  // behaviour.
  std::vector<std::uint8_t> row(width * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentPngError, SilentPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng's error handler must not return, so it jumps here and setjmp then gives a nonzero
  // value. Neither `png` nor `info` is assigned between the two, so both still hold what has to be
  // freed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, WriteToString, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
    const std::uint32_t* pixels = picture.rgb.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      // 0x123456 becomes the bytes 0x12, 0x34, 0x56: each cast keeps the low eight bits.
      row[3 * x] = static_cast<std::uint8_t>(pixels[x] >> 16);
      row[3 * x + 1] = static_cast<std::uint8_t>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(pixels[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
