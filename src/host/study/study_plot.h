#pragma once
#include <vector>

#include "host/study/study_csv.h"
#include "services/screenshot/png_writer.h"

// The study's picture of `rows`: for each board that has rows, the 21
// windows as a triangle (low across, high down), each coloured by the
// median of its runs' settle times on a log scale (a run that never settled
// counts as longer than any), hatched when that median is "never", crossed
// when the median run died out, with the median final density (live cells
// over the board's cells) written in it in the program's font; a legend
// below. Medians of an even count are the lower middle value. Depends only
// on the rows' content, not on their order.
Picture DrawStudyPlot(const std::vector<StudyRow>& rows);
