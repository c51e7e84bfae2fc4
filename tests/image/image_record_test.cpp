/*
 * Checks how AllocateImage lays out a record's pixel buffer and what remains when it refuses or
 * fails. A record starts empty, is filled by AllocateImage and is emptied again by ClearImage. The
 * failure tests compare MemLiveBlocks before and after, so a block left behind shows.
 */
#include "image/image_record.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

using namespace image;

TEST(ImageRecord, FiveByThreeLayout) {
    ImageRecord r;
    ASSERT_EQ(AllocateImage(r, 5, 3, true), AllocResult::Ok);
    // Both sides round up to a multiple of four, 5 to 8 and 3 to 4; 8 x 4 x 3 bytes make 96.
    EXPECT_EQ(r.bufWidth, 8);
    EXPECT_EQ(r.bufHeight, 4);
    EXPECT_EQ(r.bufSize, 96);
    // Rows are stored bottom-up, 24 bytes each: the top row is buffer row 3, at 72, and the
    // padding row lies at offset 0.
    EXPECT_EQ(PixelOffset(r, 0, 0), 72);  // top-left
    EXPECT_EQ(PixelOffset(r, 0, 2), 24);  // bottom-left
    auto* h = static_cast<BitmapInfoHeader*>(platform::MemLock(r.header));
    EXPECT_EQ(h->biSize, 40u);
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

TEST(ImageRecord, RefusesSizesBeyondTheBufferFieldBeforeAllocating) {
    ImageRecord r;
    long live = platform::MemLiveBlocks();
    EXPECT_EQ(AllocateImage(r, 65535, 65535, true), AllocResult::TooLarge);
    EXPECT_EQ(AllocateImage(r, 0, 10, true), AllocResult::TooLarge);
    // Just 840,000 bytes after rounding, so the side length alone must cause the refusal.
    EXPECT_EQ(AllocateImage(r, 70000, 1, true), AllocResult::TooLarge);
    EXPECT_EQ(platform::MemLiveBlocks(), live);
    EXPECT_TRUE(r.Empty());
}

TEST(ImageRecord, FailedAllocationsFreeEverything) {
    long live = platform::MemLiveBlocks();
    for (int n = 1; n <= 3; ++n) {
        for (auto kind : {platform::MemFault::Fail, platform::MemFault::Short}) {
            ImageRecord r;
            platform::MemFailAt(n, kind);
            EXPECT_NE(AllocateImage(r, 7, 7, true), AllocResult::Ok) << n;
            EXPECT_TRUE(r.Empty());
            EXPECT_EQ(platform::MemLiveBlocks(), live);
        }
    }
    // Disarms the fault for later tests.
    platform::MemFailAt(0);
}

TEST(ImageRecord, EmptyRecordOperationsDoNothing) {
    ImageRecord r;
    ReleaseImage(r);
    RefreshDisplay(r);
    EXPECT_FALSE(BuildDisplay(r));
    EXPECT_EQ(r.display, nullptr);
}
