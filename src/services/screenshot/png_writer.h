#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An RGB picture, 0xRRGGBB row by row from the top left.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
};

// Every PNG that the program writes, the screenshot and the study's plot:
// `picture` as an 8-bit RGB PNG, not interlaced, with libpng's default
// compression and filters and no chunk besides the image's, so that one
// picture always gives the same bytes. Appends them to `bytes`; false when
// libpng fails, `bytes` then holding a part.
bool EncodePng(const Picture& picture, std::string& bytes);
