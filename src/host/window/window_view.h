#pragma once
#include <ctime>
#include <string>

// Where the 640 x 400 picture lies in the window, in output pixels.
struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Square pixels, or stretched to 4:3 for those who prefer that look; either
// way the largest whole multiple that fits, centred, the rest black. An
// output smaller than one multiple gets the picture shrunk to fit, keeping
// its shape.
PictureRect FitPicture(int outputWidth, int outputHeight, bool fourByThree);

// The window's size at scale 1.
inline constexpr int kWindowWidth = 640;
inline int WindowHeight(bool fourByThree) { return fourByThree ? 480 : 400; }

// The largest whole scale, at most 2, at which the window fits the display's
// usable area; 1 when not even that fits.
int DefaultScale(int usableWidth, int usableHeight, bool fourByThree);

// The largest whole scale at which the window fits the display's usable
// area, with no upper bound; 0 when not even scale 1 fits.
int LargestFittingScale(int usableWidth, int usableHeight, bool fourByThree);

// "quolbrin-YYYYMMDD-HHMMSS.png" for the local time given.
std::string ScreenshotName(const std::tm& local);

// The name of a file the window saves now in the current folder:
// "quolbrin-YYYYMMDD-HHMMSS" and `extension` (".png", ".gif", ".keys"),
// numbered "-2", "-3"... when that second has one already, so that a second
// save in the same second never replaces the first, nor `taken`: a file
// being written that is not there yet.
std::string FreeDatedName(const std::string& extension, const std::string& taken = "");
