// The catalogue's pictures made on worker threads: reduced decoding against
// the whole picture (the tolerance written below), the place of each
// picture in its cell, and the readers' messages in list order whatever the
// number of threads.
#include "lists/catalogue_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

// Reduced-decode cells against cells scaled from the whole decoded picture,
// both area sampled into the same place. The tolerance, per picture below:
// the largest difference of any channel of any pixel (photographs only: at
// a hard edge the 8-pixel blocks of the reduced decode meet the cell's
// pixels at another phase), the 99th percentile of the channel differences,
// and the mean absolute difference. Measured on this machine: smooth photos
// max 9–13, p99 5–8, mean 1.2–2.2; hard edges max 112, p99 34, mean 2.5;
// BMP and Targa kept every n-th pixel, photos max 8–10, p99 5–6, mean
// 1.4–1.9, edges max 69, p99 26, mean 1.8.
struct Photo {
    const char* name;
    const char* make;   // ImageMagick arguments before the output name
    int d;              // cell size
    int maxDifference;  // 255: not bounded
    int p99;
    double mean;
};

class CellPictureTolerance : public testenv::MirellTest,
                             public ::testing::WithParamInterface<Photo> {};

TEST_P(CellPictureTolerance, ReducedDecodeLooksLikeTheWholePicture) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert is not installed";
    const Photo& p = GetParam();
    const std::string path = TempPath(p.name);
    ASSERT_EQ(testenv::Run(std::string("convert ") + p.make + " -quality 90 '" + path + "'"), 0);

    lists::CellPicture reduced, whole;
    ASSERT_TRUE(lists::MakeCellPicture(path, p.d, reduced, true));
    ASSERT_TRUE(lists::MakeCellPicture(path, p.d, whole, false));
    EXPECT_TRUE(messages.messages.empty());
    // The stored size, the place and the labels' numbers do not change.
    EXPECT_EQ(reduced.width, whole.width);
    EXPECT_EQ(reduced.height, whole.height);
    ASSERT_EQ(reduced.place, whole.place);
    ASSERT_EQ(reduced.place, lists::ThumbnailRect(whole.width, whole.height, p.d));
    ASSERT_EQ(reduced.rgb.size(), std::size_t(whole.place.w) * whole.place.h * 3);
    ASSERT_EQ(reduced.rgb.size(), whole.rgb.size());

    int worst = 0;
    double sum = 0;
    for (std::size_t i = 0; i < whole.rgb.size(); ++i) {
        const int diff = std::abs(int(reduced.rgb[i]) - int(whole.rgb[i]));
        worst = std::max(worst, diff);
        sum += diff;
    }
    const double mean = sum / double(whole.rgb.size());
    std::vector<int> diffs;
    for (std::size_t i = 0; i < whole.rgb.size(); ++i)
        diffs.push_back(std::abs(int(reduced.rgb[i]) - int(whole.rgb[i])));
    std::sort(diffs.begin(), diffs.end());
    const int p99 = diffs[diffs.size() * 99 / 100];
    EXPECT_LE(worst, p.maxDifference) << p.name;
    EXPECT_LE(p99, p.p99) << p.name;
    EXPECT_LE(mean, p.mean) << p.name;
    // Not a blank or shifted picture that happens to be close on average, and
    // not the whole read either: some difference shows the reduced read ran.
    EXPECT_GT(diffs.front() + diffs.back(), 0) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Photos, CellPictureTolerance,
    ::testing::Values(
        Photo{"landscape.jpg", "-size 1600x1200 -seed 11 plasma:fractal -blur 0x1.5", 100, 16, 10,
              2.5},
        Photo{"portrait.jpg", "-size 900x1400 -seed 12 plasma:fractal -blur 0x1", 160, 16, 10, 2.5},
        Photo{"large_cell.jpg", "-size 2000x1500 -seed 13 plasma:fractal -blur 0x2", 320, 16, 10,
              2.5},
        // Sharp edges and fine lines as well as the smooth plasma.
        Photo{"edges.jpg",
              "-size 1800x1000 -seed 14 plasma:fractal -blur 0x1 -fill black -draw "
              "'rectangle 300,200 900,260' -fill white -draw 'circle 1200,500 1400,700'",
              128, 255, 40, 3.0},
        // Plain 24-bit BMP files keep every n-th row and column.
        Photo{"photo_bmp.bmp",
              "-size 1600x1200 -seed 21 plasma:fractal -blur 0x1.5 -type TrueColor", 100, 16, 10,
              2.5},
        Photo{"edges_bmp.bmp",
              "-size 1800x1000 -seed 14 plasma:fractal -blur 0x1 -fill black -draw "
              "'rectangle 300,200 900,260' -fill white -draw 'circle 1200,500 1400,700' -type "
              "TrueColor",
              128, 255, 40, 3.0},
        // Uncompressed Targa files too.
        Photo{"photo_tga.tga",
              "-size 1200x1600 -seed 22 plasma:fractal -blur 0x1.5 -type TrueColor -compress None",
              100, 16, 10, 2.5},
        // Grey files decode through their own path.
        Photo{"grey.jpg", "-size 1200x1200 -seed 15 plasma:fractal -blur 0x1 -colorspace Gray", 100,
              16, 10, 2.5}),
    [](const auto& info) {
        std::string n = info.param.name;
        return n.substr(0, n.find('.'));
    });

// A picture the camera stored on its side comes upright, and its place is
// the upright picture's.
class CellPictureTest : public testenv::MirellTest {};

TEST_F(CellPictureTest, TurnedJpegIsPlacedUpright) {
    if (!testenv::HaveTool("convert") || !testenv::HaveTool("exiftool"))
        GTEST_SKIP() << "ImageMagick convert or exiftool is not installed";
    const std::string path = TempPath("turned.jpg");
    ASSERT_EQ(testenv::Run("convert -size 1600x800 -seed 3 plasma:fractal -quality 90 '" + path +
                           "' && exiftool -q -overwrite_original -n -Orientation=6 '" + path + "'"),
              0);
    lists::CellPicture reduced, whole;
    ASSERT_TRUE(lists::MakeCellPicture(path, 100, reduced, true));
    ASSERT_TRUE(lists::MakeCellPicture(path, 100, whole, false));
    EXPECT_EQ(reduced.width, 800);
    EXPECT_EQ(reduced.height, 1600);
    EXPECT_EQ(reduced.place, whole.place);
    EXPECT_EQ(reduced.place, (lists::Rect{35, 10, 30, 80}));
}

TEST(ThumbnailSize, LongerSideGetsTheSizeAndNothingGrows) {
    struct Case {
        int W, H, size;
        lists::Rect want;
    } cases[] = {
        {4000, 3000, 128, {0, 0, 128, 96}},
        {3000, 4000, 128, {0, 0, 96, 128}},
        {500, 500, 128, {0, 0, 128, 128}},
        {100, 50, 128, {0, 0, 100, 50}},
        {5000, 3, 128, {0, 0, 128, 1}},
        {0, 10, 128, {}},
        {10, 10, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lists::ThumbnailSize(c.W, c.H, c.size), c.want) << c.W << "x" << c.H;
}

class CellWorkersTest : public testenv::MirellTest {
  protected:
    // Good BMP and JPEG files among a missing one, a cut-short JPEG and a
    // name the dispatch does not know.
    void MakeFiles() {
        for (int i = 0; i < 6; ++i) {
            image::ImageRecord r;
            testenv::MakeImage(
                r, 90 + 10 * i, 60 + 7 * i,
                [i](int x, int y) { return MakeRgb(x * 3 + i * 20, y * 2, 100 + i * 10); }, false);
            const std::string p = TempPath("p" + std::to_string(i) + (i % 2 ? ".jpg" : ".bmp"));
            ASSERT_TRUE(formats::SaveImage(p, r, false, 90));
            image::ClearImage(r);
            paths.push_back(p);
        }
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(paths[1], bytes));
        const std::string cut = TempPath("cut.jpg");
        ASSERT_TRUE(platform::WriteWholeFile(cut, bytes.data(), bytes.size() / 3));
        const std::string odd = TempPath("odd.pcx");
        ASSERT_TRUE(platform::WriteWholeFile(odd, "not a picture", 13));
        paths.insert(paths.begin() + 2, cut);
        paths.insert(paths.begin() + 4, TempPath("gone.bmp"));
        paths.push_back(odd);
        skip.assign(paths.size(), false);
        skip[4] = true;
    }
    struct Result {
        std::vector<lists::CellPicture> pictures;
        std::vector<std::string> said;
    };
    Result Build(int threads) {
        messages.Clear();
        Result r;
        lists::CellWorkers w(paths, skip, 100, threads);
        for (int k = 0; k < int(paths.size()); ++k) {
            while (!w.WaitFor(k, std::chrono::milliseconds(50))) {
            }
            r.pictures.push_back(w.Take(k));
        }
        for (const auto& m : messages.messages) r.said.push_back(m.text);
        return r;
    }
    std::vector<std::string> paths;
    std::vector<bool> skip;
};

TEST_F(CellWorkersTest, SameCellsAndMessagesInListOrderOnAnyNumberOfThreads) {
    MakeFiles();
    const Result one = Build(1);
    ASSERT_EQ(one.pictures.size(), paths.size());
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const bool bad = k == 2 || k == 4 || k == paths.size() - 1;
        EXPECT_EQ(one.pictures[k].loaded, !bad) << paths[k];
    }
    EXPECT_EQ(one.pictures[0].width, 90);
    EXPECT_EQ(one.pictures[0].place, lists::ThumbnailRect(90, 60, 100));
    // The cut-short file speaks first, the unknown name last; the missing
    // entry is not read at all.
    ASSERT_EQ(one.said.size(), 3u);
    EXPECT_EQ(one.said[0], TempPath("cut.jpg") + "\nPremature end of JPEG file");
    EXPECT_NE(one.said[2].find("odd.pcx"), std::string::npos) << one.said[2];
    for (int threads : {2, 3, 16}) {
        const Result many = Build(threads);
        EXPECT_EQ(many.said, one.said) << threads;
        ASSERT_EQ(many.pictures.size(), one.pictures.size());
        for (std::size_t k = 0; k < paths.size(); ++k) {
            EXPECT_EQ(many.pictures[k].loaded, one.pictures[k].loaded);
            EXPECT_EQ(many.pictures[k].place, one.pictures[k].place);
            EXPECT_EQ(many.pictures[k].rgb, one.pictures[k].rgb) << k << " on " << threads;
        }
    }
}

// Only a few files are read ahead of the last picture taken (the window may
// sit in a message box meanwhile); stopped, the pool begins no further file
// however many are taken.
TEST_F(CellWorkersTest, ReadsAFewAheadAndStopBeginsNoFurtherFile) {
    MakeFiles();
    std::vector<std::string> many;
    for (int i = 0; i < 200; ++i) many.push_back(paths[i % 2]);
    lists::CellWorkers w(many, {}, 100, 2);
    // Long enough for two threads to read every one of these small files.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int ahead = 0;
    for (int k = 0; k < 200; ++k) ahead += w.WaitFor(k, std::chrono::milliseconds(0)) ? 1 : 0;
    EXPECT_GE(ahead, 1);
    EXPECT_LE(ahead, 8);
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(w.WaitFor(k, std::chrono::seconds(10)));
        w.Take(k);
    }
    w.Stop();
    int taken = 5;
    while (taken < 200 && w.WaitFor(taken, std::chrono::milliseconds(200))) w.Take(taken++);
    EXPECT_LE(taken, 5 + 8 + 2);
}

}  // namespace
