#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that the program was
// started without, so that the first file or connection it opens cannot
// become its standard input, output or error. To be called first in main.
// False when one stays closed (no /dev/null); the program goes on regardless.
bool OpenClosedStandardDescriptors();

// Whether descriptor `fd` (0, 1 or 2) was closed when the program started,
// as OpenClosedStandardDescriptors found it: what was to be read from or
// written to it has nowhere to go, though /dev/null takes it now.
bool StartedWithout(int fd);
