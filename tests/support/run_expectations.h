#pragma once
// What the end-to-end tests say about a finished run of the program.
#include <gtest/gtest.h>

#include <string>

#include "support/png_reader.h"
#include "support/process.h"

namespace support {

// All a failed expectation needs to tell how the run went.
inline std::string Describe(const Finished& run) {
  std::string text = "exited " + std::to_string(run.exited);
  text += " status " + std::to_string(run.status);
  text += " signal " + std::to_string(run.signal);
  if (run.timedOut) text += " (timed out)";
  text += "\nstdout: " + run.out;
  text += "\nstderr: " + run.err;
  return text;
}

// A screenshot that is there whole: a PNG of the full screen.
inline void ExpectWholeScreenshot(const std::string& path) {
  const Image image = ReadPng(path);
  ASSERT_TRUE(image.ok()) << path << ": " << image.error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 400);
}

}  // namespace support
