#include "services/screenshot/screenshot.h"

#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "screen/compose.h"
#include "services/output/atomic_output.h"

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

bool WritePng(std::string& bytes, const std::vector<std::uint8_t>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentPngError, SilentPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, WriteToString, FlushNothing);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y)
    png_write_row(png, rows.data() + static_cast<std::size_t>(y) * kScreenWidth * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodeScreenshot(const MachineState& state, std::string& png) {
  std::vector<std::uint32_t> rgb(kScreenWidth * kScreenHeight);
  ComposeScreen(state, rgb.data());
  std::vector<std::uint8_t> rows(rgb.size() * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    rows[3 * i] = static_cast<std::uint8_t>(rgb[i] >> 16);
    rows[3 * i + 1] = static_cast<std::uint8_t>(rgb[i] >> 8);
    rows[3 * i + 2] = static_cast<std::uint8_t>(rgb[i]);
  }
  png.clear();
  return WritePng(png, rows);
}

bool WriteScreenshot(const MachineState& state, const std::string& path, std::string& error) {
  AtomicOutput out;
  if (!BeginAtomicOutput(out, path, error)) return false;
  std::string png;
  if (!EncodeScreenshot(state, png)) {
    error = "the PNG could not be encoded";
    return false;
  }
  return WriteAtomicOutput(out, png.data(), png.size(), error) && CommitAtomicOutput(out, error);
}
