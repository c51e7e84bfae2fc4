// What every row of the format table must do, run over the table itself so
// that a new row is tested the day it is added: its writer writes a file its
// reader reads back, and each kind of failure comes back as its own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

namespace {

using formats::FileResult;
using formats::FormatRow;

// How far a channel may move through a write and a read: at worst, and on
// average over the picture. A row missing here fails
// WrittenFileReadsBackEqual until its exactness is stated.
struct Tolerance {
    int worst;
    double mean;
};
const std::map<std::string, Tolerance> kChannelTolerance = {
    {"BMP", {0, 0}},
    {"TIFF", {0, 0}},
    // Chroma is stored at half resolution and upsampled smoothly, so the
    // colour edges blur.
    {"JPEG", {96, 5}},
    // The adaptive grid quantiser diffuses its error from pixel to pixel.
    {"GIF", {32, 8}},
    {"TGA", {0, 0}},
    {"PNG", {0, 0}},
    // Lossy at the default quality 95: 4:2:0 chroma blurs the colour edges.
    {"WEBP", {96, 6}},
};

// Rows that are read but never written: a file of an independent encoder
// stands in for the round trip's file.
const std::map<std::string, std::string> kReadOnlySample = {
    {"HEIF", "heif/photo-heifenc.heic"},
    {"AVIF", "heif/photo-heifenc.avif"},
    {"RAW", "raw/rggb-12bit.dng"},
};

std::vector<const FormatRow*> Rows() {
    std::vector<const FormatRow*> out;
    for (const FormatRow& row : formats::FormatTable())
        if (row.reader || row.writer) out.push_back(&row);
    return out;
}

// The extension the dispatch knows the row by.
std::string DispatchedExtension(const FormatRow& row) {
    for (const auto& e : row.extensions)
        if (e.uses & formats::kDispatched) return e.text;
    return "";
}

// Flat blocks of a few colours in a picture whose width is no multiple of 4:
// exact for every lossless writer, nearly so for JPEG.
ColorRef Blocks(int x, int y) {
    static const ColorRef kColours[] = {MakeRgb(200, 30, 40), MakeRgb(20, 180, 60),
                                        MakeRgb(40, 50, 220), MakeRgb(250, 250, 240)};
    return kColours[(x / 16 + 2 * (y / 16)) % 4];
}

class FormatRowTest : public testenv::MirellTest,
                      public ::testing::WithParamInterface<const FormatRow*> {
  protected:
    void TearDown() override {
        platform::MemFailAt(0);
        image::ClearImage(src_);
        image::ClearImage(back_);
        MirellTest::TearDown();
    }
    const FormatRow& Row() const { return *GetParam(); }
    std::string Path(const std::string& stem) const {
        return TempPath(stem + DispatchedExtension(Row()));
    }

    image::ImageRecord src_, back_;
};

TEST_P(FormatRowTest, WrittenFileReadsBackEqual) {
    if (Row().reader && !Row().writer) {
        // Read only: checked against an independent decoder in its own test.
        ASSERT_NE(kReadOnlySample.find(Row().name), kReadOnlySample.end()) << "no sample file";
        return;
    }
    ASSERT_TRUE(Row().reader && Row().writer) << "no round trip for a row without both";
    const auto tolerance = kChannelTolerance.find(Row().name);
    ASSERT_NE(tolerance, kChannelTolerance.end()) << "state how exactly the format keeps pixels";
    testenv::MakeImage(src_, 37, 32, Blocks);
    const std::string path = Path("round");
    ASSERT_EQ(Row().writer(path, src_, formats::WriteOptions{}), FileResult::Ok);
    ASSERT_EQ(Row().reader(path, back_, false), FileResult::Ok);
    ASSERT_EQ(back_.width, src_.width);
    ASSERT_EQ(back_.height, src_.height);
    int worst = 0;
    double total = 0;
    for (int y = 0; y < src_.height; ++y)
        for (int x = 0; x < src_.width; ++x) {
            const ColorRef a = testenv::PixelAt(src_, x, y), b = testenv::PixelAt(back_, x, y);
            worst = std::max({worst, std::abs(GetR(a) - GetR(b)), std::abs(GetG(a) - GetG(b)),
                              std::abs(GetB(a) - GetB(b))});
            total += std::abs(GetR(a) - GetR(b)) + std::abs(GetG(a) - GetG(b)) +
                     std::abs(GetB(a) - GetB(b));
        }
    const double mean = total / (3.0 * src_.width * src_.height);
    EXPECT_LE(worst, tolerance->second.worst);
    EXPECT_LE(mean, tolerance->second.mean);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_P(FormatRowTest, MissingFileCannotBeOpened) {
    if (!Row().reader) return;
    EXPECT_EQ(Row().reader(Path("absent"), back_, true), FileResult::CannotOpen);
    EXPECT_TRUE(back_.Empty());
    EXPECT_FALSE(messages.messages.empty());
}

TEST_P(FormatRowTest, UnwritableFolderCannotBeOpened) {
    if (!Row().writer) return;
    testenv::MakeImage(src_, 5, 3, Blocks);
    EXPECT_EQ(Row().writer(TempPath("no/such/folder/x" + DispatchedExtension(Row())), src_, {}),
              FileResult::CannotOpen);
    EXPECT_FALSE(messages.messages.empty());
}

TEST_P(FormatRowTest, FullDiskIsDiskFull) {
    if (!Row().writer) return;
    testenv::MakeImage(src_, 300, 200, [](int x, int y) { return MakeRgb(x, y, x ^ y); });
    FileResult r;
    {
        testenv::FileSizeLimit limit(100);
        r = Row().writer(Path("full"), src_, {});
    }
    EXPECT_EQ(r, FileResult::DiskFull);
    EXPECT_FALSE(messages.messages.empty());
}

TEST_P(FormatRowTest, NoMemoryForThePictureIsOutOfMemory) {
    if (!Row().reader) return;
    std::string path = Path("memory");
    if (Row().writer) {
        testenv::MakeImage(src_, 37, 32, Blocks);
        ASSERT_EQ(Row().writer(path, src_, {}), FileResult::Ok);
    } else {
        const auto sample = kReadOnlySample.find(Row().name);
        ASSERT_NE(sample, kReadOnlySample.end()) << "a read-only row needs a sample file here";
        path = DataPath(sample->second);
    }
    platform::MemFailAt(1);
    const FileResult r = Row().reader(path, back_, true);
    platform::MemFailAt(0);
    EXPECT_EQ(r, FileResult::OutOfMemory);
    EXPECT_TRUE(back_.Empty());
}

// The dispatch hands the code on, and names an unknown extension Unsupported.
TEST_P(FormatRowTest, DispatchReportsTheCode) {
    FileResult r = FileResult::Ok;
    if (Row().reader) {
        EXPECT_FALSE(formats::LoadImage(Path("absent"), back_, true, &r));
        EXPECT_EQ(r, FileResult::CannotOpen);
    }
    if (Row().writer) {
        testenv::MakeImage(src_, 5, 3, Blocks);
        std::string written;
        EXPECT_TRUE(formats::SaveImage(Path("saved"), src_, false, 90, &written, &r));
        EXPECT_EQ(r, FileResult::Ok);
        EXPECT_EQ(written, Path("saved"));
        if (Row().reader) {
            ASSERT_TRUE(formats::LoadImage(written, back_, false, &r)) << r;
            EXPECT_EQ(back_.width, 5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FormatRowTest, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param->name); });

class UnknownExtension : public testenv::MirellTest {};

TEST_F(UnknownExtension, IsUnsupportedBothWays) {
    image::ImageRecord rec;
    FileResult r = FileResult::Ok;
    EXPECT_FALSE(formats::LoadImage(TempPath("x.pvf"), rec, true, &r));
    EXPECT_EQ(r, FileResult::Unsupported);
    testenv::MakeImage(rec, 4, 4, Blocks);
    r = FileResult::Ok;
    EXPECT_FALSE(formats::SaveImage(TempPath("x.pvf"), rec, false, 90, nullptr, &r));
    EXPECT_EQ(r, FileResult::Unsupported);
    image::ClearImage(rec);
}

}  // namespace
