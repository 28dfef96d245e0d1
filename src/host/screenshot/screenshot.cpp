#include "host/screenshot/screenshot.h"

#include <png.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screen/compose.h"

namespace {

// libpng would print its own line on stderr; the caller reports the failure
// once, in its own words.
extern "C" void SilentPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
extern "C" void SilentPngWarning(png_structp, png_const_charp) {}

bool WritePng(std::FILE* file, const std::vector<std::uint8_t>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentPngError, SilentPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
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

bool WriteScreenshot(const MachineState& state, const std::string& path, std::string& error) {
  std::vector<std::uint32_t> rgb(kScreenWidth * kScreenHeight);
  ComposeScreen(state, rgb.data());
  std::vector<std::uint8_t> rows(rgb.size() * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    rows[3 * i] = static_cast<std::uint8_t>(rgb[i] >> 16);
    rows[3 * i + 1] = static_cast<std::uint8_t>(rgb[i] >> 8);
    rows[3 * i + 2] = static_cast<std::uint8_t>(rgb[i]);
  }
  // The rename would put a PNG in place of a device or a folder's link: only
  // a regular file, or nothing yet, may be replaced.
  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    error = "not a regular file";
    return false;
  }
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    error = std::strerror(errno);
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  errno = 0;
  bool ok = WritePng(file, rows) && std::fflush(file) == 0 && fsync(fd) == 0;
  if (!ok) error = errno ? std::strerror(errno) : "the PNG could not be encoded";
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  // mkstemp makes the file private; a screenshot is as readable as any file.
  const mode_t mask = umask(0);
  umask(mask);
  if (ok && chmod(temporary.c_str(), 0666 & ~mask) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}
