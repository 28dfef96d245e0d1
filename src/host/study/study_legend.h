#pragma once
#include <cairo.h>

// The fates' swatches and the colour bar at (x, y), wrapped within `width`,
// with the marks of the times to end for the windows' figure (`markers`);
// the height used.
double Legend(cairo_t* cr, double x, double y, double width, bool markers);
