/*
 * Checks stepping through a folder's pictures and reloading the current one, on three small BMP
 * files that differ in their red value. The fixture puts the document on the middle file without
 * loading it, so a test has to step or reload before it looks at pixels. Red() then tells which
 * file is in the document: 10, 20 or 30. Files are removed from disk while the folder list still
 * names them, to show how a walk passes over or gives up on them.
 */
#include "app/tools/navigation.h"

#include <gtest/gtest.h>

#include <fstream>

#include "formats/dispatch.h"
#include "tests/support/test_env.h"

namespace {

// A 2 × 1 24-bit BMP of one colour, written byte by byte.
void WriteBmp(const std::string& path, int r, int g, int b) {
    // Two pixels take 6 bytes, and BMP rows are padded to a multiple of 4, so a row is 8 bytes and
    // the file 62.
    const int rowBytes = 8, size = 54 + rowBytes;
    unsigned char h[54] = {'B', 'M'};
    // Stores the low n bytes of v, lowest first, as BMP requires: 62 in four bytes becomes 3E 00
    // 00 00.
    auto put = [&](int at, int v, int n) {
        for (int i = 0; i < n; ++i) h[at + i] = (v >> (8 * i)) & 0xFF;
    };
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 2, 4);
    put(22, 1, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, rowBytes, 4);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<char*>(h), 54);
    // BMP stores a pixel as blue, green, red; the last two bytes are the padding.
    unsigned char row[8] = {(unsigned char)b,
                            (unsigned char)g,
                            (unsigned char)r,
                            (unsigned char)b,
                            (unsigned char)g,
                            (unsigned char)r,
                            0,
                            0};
    out.write(reinterpret_cast<char*>(row), 8);
}

class NavigationTest : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        for (auto [name, r] : {std::pair{"a.bmp", 10}, {"b.bmp", 20}, {"c.bmp", 30}}) {
            paths.push_back(TempPath(name));
            WriteBmp(paths.back(), r, 0, 0);
        }
        doc.folderList = paths;
        doc.folderIndex = 1;
        doc.lastLoadedPath = doc.pathName = paths[1];
    }
    void TearDown() override {
        image::ClearImage(doc.image);
        MirellTest::TearDown();
    }
    // Lets a test tell a failing BMP reader from failing navigation. It loads into a record of its
    // own, leaving the document alone, and clears the messages so later counts start at zero.
    bool CanReadBmp() {
        image::ImageRecord r;
        bool ok = formats::LoadImage(paths[0], r, false);
        image::ClearImage(r);
        messages.Clear();
        return ok;
    }
    int Red() const { return GetR(testenv::PixelAt(doc.image, 0, 0)); }
    std::vector<std::string> paths;
    CMirellDoc doc;
};

TEST_F(NavigationTest, NextAndPreviousWrapAround) {
    ASSERT_TRUE(CanReadBmp()) << "the BMP reader refuses the pictures written for the test";
    ASSERT_TRUE(tools::StepPicture(doc, +1));
    EXPECT_EQ(doc.folderIndex, 2);
    EXPECT_EQ(Red(), 30);
    EXPECT_EQ(doc.pathName, paths[2]);
    EXPECT_EQ(doc.image.display, nullptr);
    // From index 2 a step forward wraps to 0, and the step back below wraps from 0 to 2 again.
    ASSERT_TRUE(tools::StepPicture(doc, +1));
    EXPECT_EQ(doc.folderIndex, 0);
    EXPECT_EQ(Red(), 10);
    ASSERT_TRUE(tools::StepPicture(doc, -1));
    EXPECT_EQ(doc.folderIndex, 2);
    EXPECT_EQ(doc.lastLoadedPath, paths[2]);
}

TEST_F(NavigationTest, DeletedEntryIsPassedOverWithItsMessage) {
    ASSERT_TRUE(CanReadBmp()) << "the BMP reader refuses the pictures written for the test";
    std::remove(paths[2].c_str());
    ASSERT_TRUE(tools::StepPicture(doc, +1));
    // From index 1 the walk tries 2, reports the missing file and goes on to 0.
    EXPECT_EQ(doc.folderIndex, 0);
    EXPECT_EQ(Red(), 10);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(NavigationTest, ReloadDiscardsChangesAndKeepsTheIndex) {
    ASSERT_TRUE(CanReadBmp()) << "the BMP reader refuses the pictures written for the test";
    // The first reload brings in the pixels that SetUp() left unloaded, so there is something to
    // change.
    ASSERT_TRUE(tools::ReloadPicture(doc));
    doc.WritePixel(0, 0, 99, 99, 99);
    ASSERT_TRUE(tools::ReloadPicture(doc));
    EXPECT_EQ(Red(), 20);
    EXPECT_EQ(doc.folderIndex, 1);
    ASSERT_TRUE(tools::StepPicture(doc, +1));
    EXPECT_EQ(Red(), 30);
}

TEST_F(NavigationTest, WalkStopsWhenNothingLoadsAndKeepsThePicture) {
    ASSERT_TRUE(tools::ReloadPicture(doc));
    // The edit is at x = 1, so pixel 0 still shows the file's red of 20 and both can be checked.
    doc.WritePixel(1, 0, 99, 98, 97);  // an unsaved edit
    for (const auto& p : paths) std::remove(p.c_str());
    int waits = 0;
    // Taken with the picture loaded, so the failed loads may neither leak a block nor free the
    // current picture.
    const long live = platform::MemLiveBlocks();
    // The callback adds 1 when the wait is switched on and 0 when it is switched off, so waits
    // counts the attempts, including the one on the current entry.
    EXPECT_FALSE(tools::StepPicture(doc, +1, [&](bool on) { waits += on; }));
    EXPECT_EQ(platform::MemLiveBlocks(), live);
    EXPECT_EQ(Red(), 20);
    EXPECT_EQ(doc.ReadPixel(1, 0), MakeRgb(99, 98, 97));
    EXPECT_EQ(doc.folderIndex, 1);
    EXPECT_EQ(doc.pathName, paths[1]);
    EXPECT_EQ(waits, 3);  // each entry tried once
    EXPECT_EQ(messages.Texts().size(), 3u);
    messages.Clear();
    EXPECT_FALSE(tools::ReloadPicture(doc));
    // Unlike a failed step, a failed reload leaves the document without a picture.
    EXPECT_TRUE(doc.image.Empty());
    EXPECT_EQ(messages.Texts().size(), 1u);
}

}  // namespace
