// Rows in bands on every core. An operation that reads only the backup and
// writes only its own rows gives the same bytes however its rows are split,
// so the frame may hand bands of them to worker threads. Operations that
// draw from the shared random generator never come here: their seeded
// results depend on the order of the draws.
#pragma once

#include <functional>

#include "processing/frame.h"

namespace processing {

// Threads a banded operation may use: 0 (the default) for every core, 1 to
// run everything on the calling thread (`mirell-cli apply --jobs 1`, the
// equality tests).
void SetBandThreads(int n);
int BandThreads();  // the number in effect, at least 1

// Splits rows top…bottom (inclusive) into bands whose heights, except the
// last, are multiples of `align`, and calls fn(bandTop, bandBottom) for each,
// on worker threads and the calling thread; returns when all have ended.
// Few rows stay on the calling thread in one band.
void ForBands(int top, int bottom, int align, const std::function<void(int, int)>& fn);

// The operation run over bands of the clipped rectangle's rows, each band
// given as a rectangle of its own. Only for operations whose rows are
// independent of where the rectangle begins and ends (or, with `align`,
// anchored at its top in tiles of that height).
Operation Banded(Operation op, int align = 1);

}  // namespace processing
