#pragma once
// Faults of the file system that a test cannot make with real files: the
// test executable that links file_faults.cpp takes open(2) and rename(3)
// from the C library and passes every call through, unless one of these is
// set.

// open(2) refuses O_TMPFILE as a file system without unnamed files does.
extern bool refuseUnnamedFiles;
// The next rename(3) fails with EIO (and clears this).
extern bool failNextRename;
