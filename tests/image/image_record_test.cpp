/*
 * Pins down how an image record lays out its pixels and accounts for its memory. AllocateImage
 * rounds both sides up to a multiple of four and keeps three bytes a pixel with the bottom row
 * first, and PixelOffset and RowPtr must agree with that. Records are filled by AllocateImage and
 * emptied by ClearImage, with the count of live blocks showing whether anything was left behind.
 * The memory limit and the injected faults live outside the records, so the tests that change them
 * put them back.
 */
#include "image/image_record.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

using namespace image;

TEST(ImageRecord, FiveByThreeLayout) {
    ImageRecord r;
    ASSERT_EQ(AllocateImage(r, 5, 3, true), AllocResult::Ok);
    EXPECT_EQ(r.bufWidth, 8);
    EXPECT_EQ(r.bufHeight, 4);
    // 5 × 3 becomes 8 × 4, and 8 × 3 × 4 = 96.
    EXPECT_EQ(r.bufSize, 96);
    // A buffer row takes 24 bytes and the top row is stored last, at 3 × 24 = 72. Picture row 2
    // lies at 24, because the bytes from 0 on are the padding row.
    EXPECT_EQ(PixelOffset(r, 0, 0), 72);  // top-left
    EXPECT_EQ(PixelOffset(r, 0, 2), 24);  // bottom-left
    auto* h = static_cast<BitmapInfoHeader*>(platform::MemLock(r.header));
    EXPECT_EQ(h->biSize, 40u);
    // The header describes the padded buffer, not the 5 × 3 picture.
    EXPECT_EQ(h->biWidth, 8);
    EXPECT_EQ(h->biHeight, 4);
    EXPECT_EQ(h->biBitCount, 24);
    EXPECT_EQ(h->biSizeImage, 96u);
    platform::MemUnlock(r.header);
    EXPECT_EQ(platform::MemSize(r.backup), 96u);
    ClearImage(r);
    EXPECT_TRUE(r.Empty());
}

TEST(ImageRecord, OneByOneGetsAFourByFourBuffer) {
    ImageRecord r;
    ASSERT_EQ(AllocateImage(r, 1, 1, false), AllocResult::Ok);
    EXPECT_EQ(r.bufSize, 48);
    EXPECT_EQ(r.backup, nullptr);
    ClearImage(r);
}

TEST(ImageRecord, RefusesSizesBeyondTheSidesOrTheMemoryLimitBeforeAllocating) {
    ImageRecord r;
    long live = platform::MemLiveBlocks();
    const std::size_t old = platform::MemLimit();
    platform::SetMemLimit(std::size_t(1) << 30);
    EXPECT_EQ(AllocateImage(r, 65535, 65535, true), AllocResult::TooLarge);
    // One byte past the limit is refused, the limit itself is not judged
    // too large (64 × 64 × 3 = 12288).
    platform::SetMemLimit(12287);
    EXPECT_EQ(AllocateImage(r, 64, 64, false), AllocResult::TooLarge);
    platform::SetMemLimit(12288);
    EXPECT_EQ(AllocateImage(r, 64, 64, false), AllocResult::Ok);
    ClearImage(r);
    platform::SetMemLimit(old);
    // The old limit is back, so these are refused for their sides alone: one is zero, the other
    // exceeds 65535.
    EXPECT_EQ(AllocateImage(r, 0, 10, true), AllocResult::TooLarge);
    EXPECT_EQ(AllocateImage(r, 70000, 1, true), AllocResult::TooLarge);
    EXPECT_EQ(platform::MemLiveBlocks(), live);
    EXPECT_TRUE(r.Empty());
}

// Pictures past 2^31 bytes (700 megapixels and more) are addressed in 64
// bits: no size, offset or header field wraps.
TEST(ImageRecord, SizesAndOffsetsOfPicturesPastTwoGigabytes) {
    const struct {
        std::int64_t w, h, bytes;
    } cases[] = {
        {5, 3, 96},
        {26755, 26755, std::int64_t(26756) * 3 * 26756},  // just past 2^31
        {30000, 30000, std::int64_t(30000) * 3 * 30000},
        {65535, 65535, std::int64_t(65536) * 3 * 65536},  // past 2^32 too
        {65536, 1, -1},
        {1, 0, -1},
        {-4, 4, -1},
        {std::int64_t(1) << 40, std::int64_t(1) << 40, -1},
    };
    // 26755 rounds up to 26756, giving 2147650608 bytes, just over 2^31 = 2147483648. The sides of
    // 2^40 would overflow even 64 bits if multiplied, so they have to be refused first.
    for (const auto& c : cases) EXPECT_EQ(BufferBytes(c.w, c.h), c.bytes) << c.w << " x " << c.h;
    EXPECT_EQ(kMaxBufferBytes, BufferBytes(kMaxDimension, kMaxDimension));

    // Only the buffer fields are filled in; the offsets are pure arithmetic and need no pixels.
    // Row 0 starts at 29999 × 90000 = 2699910000.
    ImageRecord r;
    r.bufWidth = 30000;
    r.bufHeight = 30000;
    r.bufSize = BufferBytes(30000, 30000);
    EXPECT_EQ(PixelOffset(r, 0, 0), std::int64_t(2699910000));
    EXPECT_EQ(PixelOffset(r, 29999, 29999), std::int64_t(29999) * 3);
    EXPECT_EQ(PixelOffset(r, 0, 29999), 0);

    EXPECT_EQ(SizeImageField(96), 96u);
    EXPECT_EQ(SizeImageField(std::int64_t(0xFFFFFFFF)), 0xFFFFFFFFu);
    // A size that no longer fits the 32-bit field is stored as 0 and not cut to its low bits.
    EXPECT_EQ(SizeImageField(std::int64_t(0xFFFFFFFF) + 1), 0u);
}

// A record past 2^31 bytes is made and written to at its far end; only the
// pages touched are ever given memory, so this costs next to nothing.
TEST(ImageRecord, RecordPastTwoGigabytesHoldsItsTopRow) {
    ImageRecord r;
    ASSERT_EQ(AllocateImage(r, 26755, 26755, false), AllocResult::Ok);
    EXPECT_GT(r.bufSize, std::int64_t(1) << 31);
    EXPECT_EQ(platform::MemSize(r.pixels), std::size_t(r.bufSize));
    {
        platform::MemLockGuard<> px(r.pixels);
        std::uint8_t* top = RowPtr(px.get(), r, 0);
        EXPECT_EQ(top + 3 * std::size_t(r.bufWidth), px.get() + r.bufSize);
        top[3 * 26754 + 2] = 0x5A;
        // The same byte counted from the end: bufWidth is 26756, so pixel 26754 starts two pixels,
        // 6 bytes, before the end.
        EXPECT_EQ(px.get()[r.bufSize - 3 * std::size_t(r.bufWidth - 26754) + 2], 0x5A);
    }
    {
        platform::MemLockGuard<BitmapInfoHeader> h(r.header);
        EXPECT_EQ(h.get()->biSizeImage, std::uint32_t(r.bufSize));
        EXPECT_EQ(h.get()->biWidth, 26756);
    }
    ClearImage(r);
}

TEST(ImageRecord, FailedAllocationsFreeEverything) {
    long live = platform::MemLiveBlocks();
    // With a backup the record needs three blocks, so n lets each one fail in turn; those already
    // made must be given back.
    for (int n = 1; n <= 3; ++n) {
        for (auto kind : {platform::MemFault::Fail, platform::MemFault::Short}) {
            ImageRecord r;
            platform::MemFailAt(n, kind);
            EXPECT_NE(AllocateImage(r, 7, 7, true), AllocResult::Ok) << n;
            EXPECT_TRUE(r.Empty());
            EXPECT_EQ(platform::MemLiveBlocks(), live);
        }
    }
    platform::MemFailAt(0);
}

TEST(ImageRecord, EmptyRecordOperationsDoNothing) {
    ImageRecord r;
    ReleaseImage(r);
    RefreshDisplay(r);
    EXPECT_FALSE(BuildDisplay(r));
    EXPECT_EQ(r.display, nullptr);
}
