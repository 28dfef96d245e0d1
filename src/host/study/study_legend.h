#pragma once
#include <cairo.h>

// The colour bar and the fates' swatches at (x, y), with the median's
// marker for the windows' figure (`markers`); the height used.
double Legend(cairo_t* cr, double x, double y, bool markers);
