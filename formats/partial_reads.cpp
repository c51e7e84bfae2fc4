/*
 * Tracks, per thread, how many reads were cut short and whether a live scope refuses them.
 */
#include "formats/partial_reads.h"

namespace formats {

namespace {
thread_local unsigned long t_cutShort = 0;
thread_local bool t_refused = false;
}  // namespace

void NoteCutShort(ReadReport* report) {
    if (report) report->cutShort = true;
    ++t_cutShort;
}

unsigned long CutShortReads() { return t_cutShort; }

// An inner scope given false lifts an outer refusal until it ends.
RefusePartialPictures::RefusePartialPictures(bool refuse) : old_(t_refused) { t_refused = refuse; }

RefusePartialPictures::~RefusePartialPictures() { t_refused = old_; }

bool PartialPicturesRefused() { return t_refused; }

}  // namespace formats
