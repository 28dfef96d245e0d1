/*
 * Turns a machine's state into a PNG: the whole screen is composed, cropped into a second picture
 * and encoded. WriteScreenshot puts those bytes in a file through AtomicOutput.
 */
#include "services/screenshot/screenshot.h"

#include <string>

#include "screen/compose.h"
#include "services/output/atomic_output.h"
#include "services/screenshot/png_writer.h"

bool EncodeScreenshot(const MachineState& state, std::string& png, ScreenCrop crop) {
  Picture screen{kScreenWidth, kScreenHeight, std::vector<std::uint32_t>(kScreenWidth * kScreenHeight)};
  ComposeScreen(state, screen.rgb.data());
  const int width = CropWidth(crop);
  Picture shown{width, kScreenHeight, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * kScreenHeight)};
  CropScreen(screen.rgb.data(), crop, shown.rgb.data());
  // EncodePng appends, so what the caller's string held before has to go first.
  png.clear();
  return EncodePng(shown, png);
}

bool WriteScreenshot(const MachineState& state, const std::string& path, std::string& error, ScreenCrop crop) {
  AtomicOutput out;
  if (!BeginAtomicOutput(out, path, error)) return false;
  std::string png;
  if (!EncodeScreenshot(state, png, crop)) {
    error = "the PNG could not be encoded";
    return false;
  }
  // The commit is reached only after a complete write, so a partial PNG never takes the place of
  // `path`.
  return WriteAtomicOutput(out, png.data(), png.size(), error) && CommitAtomicOutput(out, error);
}
