// Picture rows for the writers that stream them out (BMP, JPEG, PNG, Targa,
// TIFF): from an image record, straight from a file whose rows are already
// the record's, or from a decoder row band by row band, so that converting
// such a file never holds the whole picture.
#pragma once

#include <cstdint>

#include "formats/file_result.h"
#include "image/image_record.h"
#include "platform/memory.h"

namespace formats {

class RowSource {
  public:
    RowSource(int width, int height) : width_(width), height_(height) {}
    virtual ~RowSource() = default;
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Puts in rows[0 … n−1] picture rows y … y+n−1 (row 0 at the top), each
    // `width` pixels of blue, green, red; they stay valid until the next
    // call. n is at most kMaxRows. False when they cannot be had: the
    // source has said why, and the writer returns failure().
    virtual bool Rows(int y, int n, const std::uint8_t** rows) = 0;
    virtual FileResult failure() const { return FileResult::CannotOpen; }
    // A decoder's rows come once each, top first: a writer asks for them in
    // that order, with no band asked twice.
    virtual bool InOrderOnly() const { return false; }
    // After a failure: the rows cannot give what a read of the whole picture
    // would, and said nothing; the caller converts from that read instead.
    virtual bool WantsWholeRead() const { return false; }

    static constexpr int kMaxRows = 1024;

  private:
    int width_, height_;
};

// The picture of an image record, read in place.
class RecordRows final : public RowSource {
  public:
    explicit RecordRows(const image::ImageRecord& rec)
        : RowSource(rec.width, rec.height), rec_(rec), px_(rec.pixels) {}
    bool Rows(int y, int n, const std::uint8_t** rows) override {
        for (int i = 0; i < n; ++i) rows[i] = image::RowPtr(px_.get(), rec_, y + i);
        return true;
    }

  private:
    const image::ImageRecord& rec_;
    platform::MemLockGuard<> px_;
};

}  // namespace formats
