// A picture of 30000 × 30000 (900 megapixels, 2.7 GB of pixels, past every
// 32-bit size): a JPEG of flat squares written by cjpeg is opened whole and
// converted to TIFF, the TIFF is read back whole, and rows at both ends and
// inside are compared with djpeg's and tifffile's decodes of the same files.
// Its own ctest label ("huge") keeps it out of the sanitizer run, where its
// 2.7 GB picture would be shadowed.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/tiff/tiff.h"
#include "image/image_record.h"
#include "platform/memory.h"
#include "tests/support/test_env.h"

namespace {

constexpr int kSide = 30000;

// MemAvailable of /proc/meminfo, in bytes (0 when unknown).
std::uint64_t AvailableMemory() {
    std::uint64_t kb = 0;
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "MemAvailable: %" SCNu64 " kB", &kb) == 1) break;
        std::fclose(f);
    }
    return kb * 1024;
}
const std::vector<int> kRows = {0, 1, 63, 64, 14999, 21345, kSide - 2, kSide - 1};

class HugePicture : public testenv::MirellTest {
  protected:
    // Row y of a binary PPM file (P6, 255), as r, g, b.
    static std::vector<std::uint8_t> PpmRow(const std::string& path, int width) {
        std::vector<std::uint8_t> row;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return row;
        int w = 0, h = 0, max = 0;
        if (std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && w == width && max == 255) {
            std::fgetc(f);
            row.resize(std::size_t(width) * 3);
            if (std::fread(row.data(), 1, row.size(), f) != row.size()) row.clear();
        }
        std::fclose(f);
        return row;
    }
    // The record's row y as r, g, b.
    static std::vector<std::uint8_t> RecordRow(const image::ImageRecord& rec, int y) {
        platform::MemLockGuard<> px(rec.pixels);
        const std::uint8_t* p = image::RowPtr(px.get(), rec, y);
        std::vector<std::uint8_t> row(std::size_t(rec.width) * 3);
        for (int x = 0; x < rec.width; ++x) {
            row[3 * std::size_t(x)] = p[3 * x + 2];
            row[3 * std::size_t(x) + 1] = p[3 * x + 1];
            row[3 * std::size_t(x) + 2] = p[3 * x];
        }
        return row;
    }
    static int Farthest(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        if (a.size() != b.size() || a.empty()) return 256;
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
        return worst;
    }
    // djpeg's decode of row y of the JPEG.
    std::vector<std::uint8_t> DjpegRow(const std::string& jpeg, int y) {
        const std::string ppm = TempPath("row.ppm");
        const std::string crop = std::to_string(kSide) + "x1+0+" + std::to_string(y);
        if (testenv::Run("djpeg -crop " + crop + " -outfile '" + ppm + "' '" + jpeg + "'") != 0)
            return {};
        return PpmRow(ppm, kSide);
    }
    // tifffile's reading of row y of the TIFF (mapped, not read whole).
    std::vector<std::uint8_t> TifffileRow(const std::string& tif, int y) {
        const std::string ppm = TempPath("row.ppm");
        const std::string script =
            "import sys, tifffile\n"
            "a = tifffile.memmap(sys.argv[1], mode='r')\n"
            "y = int(sys.argv[2])\n"
            "with open(sys.argv[3], 'wb') as f:\n"
            "    f.write(b'P6 %d 1 255\\n' % a.shape[1])\n"
            "    f.write(a[y].tobytes())\n";
        const std::string py = TempPath("row.py");
        if (FILE* f = std::fopen(py.c_str(), "w")) {
            std::fputs(script.c_str(), f);
            std::fclose(f);
        }
        if (testenv::Run("/usr/bin/python3 '" + py + "' '" + tif + "' " + std::to_string(y) + " '" +
                         ppm + "'") != 0)
            return {};
        return PpmRow(ppm, kSide);
    }
};

TEST_F(HugePicture, AJpegOfNineHundredMegapixelsOpensConvertsAndReadsBack) {
    if (!testenv::HaveTool("cjpeg") || !testenv::HaveTool("djpeg") ||
        testenv::Run("/usr/bin/python3 -c 'import tifffile' 2>/dev/null") != 0)
        GTEST_SKIP() << "needs cjpeg, djpeg and Python's tifffile";
    // The readers allow a quarter of physical memory in pixels, and the
    // picture must fit beside the rest of the machine's work: a small
    // machine refuses it, as it should, and has nothing to compare.
    const std::uint64_t bytes = std::uint64_t(kSide) * kSide * 3;
    if (platform::PhysicalMemory() / 4 < std::uint64_t(kSide) * kSide ||
        AvailableMemory() < bytes + (std::uint64_t(1) << 30))
        GTEST_SKIP() << "the machine cannot hold a picture of " << (bytes >> 20) << " MB";
    // Flat 64-pixel squares of four colours, made as a stream into cjpeg.
    const std::string jpeg = TempPath("huge.jpg"), tif = TempPath("huge.tif");
    const std::string make = TempPath("make.py");
    if (FILE* f = std::fopen(make.c_str(), "w")) {
        std::fputs(
            "import sys\n"
            "w = h = int(sys.argv[1])\n"
            "out = sys.stdout.buffer\n"
            "out.write(b'P6\\n%d %d\\n255\\n' % (w, h))\n"
            "c = [bytes(v) for v in ((200, 40, 40), (40, 160, 60), (30, 60, 200), (240, 230, "
            "210))]\n"
            "rows = [b''.join(c[(b + x // 64) % 4] * 64 for x in range(0, w, 64))[:3 * w] for b "
            "in range(4)]\n"
            "for y in range(h):\n"
            "    out.write(rows[(y // 64) % 4])\n",
            f);
        std::fclose(f);
    }
    ASSERT_EQ(testenv::Run("/usr/bin/python3 '" + make + "' " + std::to_string(kSide) +
                           " | cjpeg -quality 90 -outfile '" + jpeg + "'"),
              0);
    std::vector<std::vector<std::uint8_t>> want;
    for (int y : kRows) want.push_back(DjpegRow(jpeg, y));

    {
        image::ImageRecord rec;
        formats::FileResult result = formats::FileResult::Ok;
        ASSERT_TRUE(formats::LoadImage(jpeg, rec, false, &result)) << int(result);
        ASSERT_EQ(rec.width, kSide);
        ASSERT_EQ(rec.height, kSide);
        for (std::size_t i = 0; i < kRows.size(); ++i)
            EXPECT_LE(Farthest(RecordRow(rec, kRows[i]), want[i]), 1) << "row " << kRows[i];
        image::ClearImage(rec);
    }

    ASSERT_TRUE(formats::ConvertImage(jpeg, tif, false, 95));
    std::remove(jpeg.c_str());
    std::vector<std::vector<std::uint8_t>> stored;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        stored.push_back(TifffileRow(tif, kRows[i]));
        EXPECT_LE(Farthest(stored.back(), want[i]), 1) << "row " << kRows[i];
    }

    image::ImageRecord back;
    ASSERT_EQ(formats::ReadTiff(tif, back, false), formats::FileResult::Ok);
    std::remove(tif.c_str());
    ASSERT_EQ(back.width, kSide);
    ASSERT_EQ(back.height, kSide);
    for (std::size_t i = 0; i < kRows.size(); ++i)
        EXPECT_EQ(RecordRow(back, kRows[i]), stored[i]) << "row " << kRows[i];
    image::ClearImage(back);
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
