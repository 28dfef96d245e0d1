/*
 * Works out where the picture lies in an output, which whole scales fit a display, and what saved
 * files are called. The sizing is integer arithmetic, so fractions of a pixel or of a scale are
 * dropped. A dated name is built from the local time and then checked against the files on disk.
 */
#include "host/window/window_view.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

PictureRect FitPicture(int outputWidth, int outputHeight, bool fourByThree) {
  const int w = kWindowWidth, h = WindowHeight(fourByThree);
  PictureRect r;
  // A 1920 x 1080 output at 16:10 gives min(3, 2) = 2, so 1280 x 800 at (320, 140).
  const int scale = std::min(outputWidth / w, outputHeight / h);
  if (scale >= 1) {
    r.width = w * scale;
    r.height = h * scale;
  } else if (outputWidth * h <= outputHeight * w) {
    // Width is the tighter side here: 500 x 400 at 16:10 gives 500 x 312, starting at y = 44.
    r.width = outputWidth;
    r.height = outputWidth * h / w;
  } else {
    r.height = outputHeight;
    r.width = outputHeight * w / h;
  }
  r.x = (outputWidth - r.width) / 2;
  r.y = (outputHeight - r.height) / 2;
  return r;
}

int DefaultScale(int usableWidth, int usableHeight, bool fourByThree) {
  for (int scale = 2; scale > 1; --scale)
    if (kWindowWidth * scale <= usableWidth && WindowHeight(fourByThree) * scale <= usableHeight) return scale;
  return 1;
}

int LargestFittingScale(int usableWidth, int usableHeight, bool fourByThree) {
  // A negative usable size ends as 0 too.
  return std::max(0, std::min(usableWidth / kWindowWidth, usableHeight / WindowHeight(fourByThree)));
}

std::string ScreenshotName(const std::tm& local) {
  char name[128];
  // tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(name, sizeof name, "quolbrin-%04d%02d%02d-%02d%02d%02d.png", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return name;
}

std::string FreeDatedName(const std::string& extension, const std::string& taken) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  const std::string png = ScreenshotName(local);
  const std::string base = png.substr(0, png.size() - 4);
  std::string name = base + extension;
  struct stat existing {};
  // The plain name is tried first; later ones keep the same time and put the number before the
  // extension.
  for (int n = 2; stat(name.c_str(), &existing) == 0 || name == taken; ++n)
    name = base + "-" + std::to_string(n) + extension;
  return name;
}
