// A file that ends before its picture does: the viewer keeps what was read
// and says so, but a script converting photos must not take the part for
// the photo. Every reader that keeps a partial picture marks the read here,
// and a caller that wants none refuses such reads on its thread.
#pragma once

#include "formats/request.h"

namespace formats {

// Called by a reader that keeps a partial picture: the report (if any)
// learns it, and so does the thread's count below.
void NoteCutShort(ReadReport* report);
// Reads on the calling thread that kept a partial picture, so far.
unsigned long CutShortReads();

// While one lives (with `refuse`), LoadImage, ReadImage and the covering
// loads on its thread fail a read that was cut short with
// FileResult::CutShort and drop its picture; the reader's message stays the
// one message.
class RefusePartialPictures {
  public:
    explicit RefusePartialPictures(bool refuse = true);
    ~RefusePartialPictures();
    RefusePartialPictures(const RefusePartialPictures&) = delete;
    RefusePartialPictures& operator=(const RefusePartialPictures&) = delete;

  private:
    bool old_;
};

bool PartialPicturesRefused();

}  // namespace formats
