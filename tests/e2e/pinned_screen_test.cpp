// Whole screens of fixed runs, pinned by a digest of their pixels: any change
// to a circle's shape, a fill, a glyph, the random sequence or the timing of
// the keys shows here, also where the finer tests allow a choice. A change
// that is meant must re-pin the digest, after looking at the new picture.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

// FNV-1a over the RGB bytes, row by row.
std::uint64_t Digest(const support::Image& image) {
  std::uint64_t h = 14695981039346656037ull;
  for (const std::uint8_t byte : image.rgb) {
    h ^= byte;
    h *= 1099511628211ull;
  }
  return h;
}

// A picture that no longer matches its digest, kept where a person can look
// at it: "pinned-radius-30.png" in the folder the test runs in.
std::string KeepForALook(const std::string& shot, const char* name) {
  std::string file = "pinned-";
  for (const char* c = name; *c; ++c) file += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
  const std::filesystem::path target = std::filesystem::absolute(file + ".png");
  const std::filesystem::path part = target.string() + ".part";
  std::error_code error;
  std::filesystem::copy_file(shot, part, std::filesystem::copy_options::overwrite_existing, error);
  if (!error) std::filesystem::rename(part, target, error);
  return error ? "(not kept: " + error.message() + ")" : target.string();
}

struct PinnedRun {
  const char* name;
  std::vector<std::string> arguments;
  std::uint64_t digest;
};

TEST(PinnedScreen, FixedRunsDrawTheSamePixels) {
  const PinnedRun runs[] = {
      {"title", {"--clock", "12:00:00", "--polls", "5"}, 0xbdc77fba75621d87ull},
      {"radius 30",
       {"--clock", "12:34:56.78", "--keys", "0,@20000,right,@40000,up", "--polls", "60000"},
       0xa755062fe9ed8fb9ull},
      {"radius 18", {"--clock", "07:05:03.01", "--keys", "1,@15000,right", "--polls", "30000"}, 0x145ddd353ab5547eull},
      {"eight colours, quit prompt",
       {"--eight-colour", "--clock", "23:59:59.99", "--keys", "0,@30000,right,right,right,@40000,esc", "--polls",
        "41000"},
       0x16c375da93dea11aull},
      {"break", {"--clock", "00:00:00.00", "--keys", "1,@8000,stop"}, 0xccb19f33329a3e0eull},
  };
  support::TempDir dir;
  for (const PinnedRun& run : runs) {
    SCOPED_TRACE(run.name);
    const std::string shot = dir.file("shot.png");
    std::vector<std::string> arguments{"--headless", "--screenshot", shot};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    const support::Finished finished = support::RunQuolbrin(arguments);
    ASSERT_TRUE(finished.exited && finished.status == 0) << support::Describe(finished);
    const support::Image image = support::ReadPng(shot);
    ASSERT_TRUE(image.ok()) << image.error;
    if (Digest(image) != run.digest)
      ADD_FAILURE() << "the digest is 0x" << std::hex << Digest(image) << ", pinned 0x" << run.digest
                    << "; the picture: " << KeepForALook(shot, run.name);
  }
}

}  // namespace
