// Files that declare far more than they hold: refused before the picture's
// buffer is allocated, or read with one word about what is missing. The
// files are the reproducers in tests/crashers/ (made by
// tests/crashers/make_reproducers.py), each named after its trap.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/source.h"
#include "image/image_record.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kTooShort = "ﾌｧｲﾙが画像の大きさに対して短すぎます\nﾌｧｲﾙを展開できません。";
constexpr const char* kCutShort =
    "ファイルが途中で終わっているか壊れています。\n読み込めた部分だけを表示します。";
constexpr const char* kTooLarge = "画像が大きすぎてﾒﾓﾘｰに入りません";

std::string Reproducer(const std::string& name) {
    return std::string(MIRELL_SOURCE_DIR) + "/tests/crashers/" + name;
}

struct Case {
    const char* file;  // under tests/crashers/
    bool reads;
    std::vector<std::string> messages;  // exactly these, in order
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file; }

class DeclaredMoreThanHeld : public testenv::MirellTest,
                             public ::testing::WithParamInterface<Case> {
  protected:
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    image::ImageRecord rec_;
};

TEST_P(DeclaredMoreThanHeld, RefusedOrToldOnce) {
    const Case& c = GetParam();
    const std::string path = Reproducer(c.file);
    ASSERT_TRUE(platform::FileExists(path)) << path;
    const long live = platform::MemLiveBlocks();
    EXPECT_EQ(formats::LoadImage(path, rec_, true), c.reads);
    EXPECT_EQ(messages.Texts(), c.messages);
    for (const auto& m : messages.messages) EXPECT_EQ(m.caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
    if (!c.reads) {
        EXPECT_TRUE(rec_.Empty());
        EXPECT_EQ(platform::MemLiveBlocks(), live);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reproducers, DeclaredMoreThanHeld,
    ::testing::Values(
        // Two gigabytes of buffer for a 54-byte file.
        Case{"bmp/bmp-26000sq-no-data.bmp", false, {kTooShort}},
        // 400 million pixels from one end-of-bitmap code.
        Case{"bmp/bmp-rle8-20000sq-end-code-only.bmp", false, {kTooShort}},
        Case{"gif/gif-34-bytes-65535sq-screen.gif", false, {kTooShort}},
        Case{"jpeg/jpeg-148-bytes-65500sq.jpg", false, {kTooShort}},
        Case{"targa/tga-65535sq-header-only.tga", false, {kTooShort}},
        Case{"targa/tga-rle-65535sq-one-packet.tga", false, {kTooShort}},
        Case{"tiff/tiff-20000sq-8-byte-strip.tif", false, {kTooShort}},
        Case{"tiff/tiff-packbits-20000sq-8-byte-strip.tif", false, {kTooShort}},
        // A small picture of a short file still shows what it holds.
        Case{"bmp/bmp-7x5-cut-in-third-row.bmp", true, {kCutShort}},
        // Each distinct fault of one read is told once, not once per image;
        // images that bring no data stop costing work after one picture's
        // worth of filling.
        Case{"gif/gif-10000-empty-frames.gif",
             true,
             {"Ran out of GIF bits", "Too many GIF images without data; the rest are skipped"}},
        Case{"gif/gif-3000-corrupt-frames.gif", true, {"Corrupt data in GIF file"}}),
    [](const auto& info) {
        std::string n = info.param.file;
        n = n.substr(n.find('/') + 1);
        n = n.substr(0, n.rfind('.'));
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A picture whose buffer stays under the trusted size is allocated whatever
// the file holds, so the memory limit still speaks for it.
struct MemoryCase {
    const char* name;
    std::string ext;
    std::string bytes;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

std::string U16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// 3000 × 3000 (27 MB of buffer) in files of a few bytes.
std::string Bmp3000() {
    return "BM" + U32(54) + U32(0) + U32(54) + U32(40) + U32(3000) + U32(3000) + U16(1) + U16(24) +
           std::string(24, '\0');
}
std::string Tga3000() {
    return std::string("\0\0\2", 3) + std::string(9, '\0') + U16(3000) + U16(3000) + "\x18\x20";
}
// An uncompressed grey TIFF of 3000 × 3000 whose one strip holds a byte.
std::string Tif3000() {
    auto entry = [](unsigned tag, unsigned type, std::uint32_t value) {
        return U16(tag) + U16(type) + U32(1) + U32(value);
    };
    return std::string("II*\0", 4) + U32(8) + U16(7) + entry(256, 4, 3000) + entry(257, 4, 3000) +
           entry(258, 3, 8) + entry(259, 3, 1) + entry(262, 3, 1) + entry(273, 4, 98) +
           entry(279, 4, 1) + U32(0) + std::string(1, '\0');
}
std::string Gif3000() {
    return "GIF89a" + U16(3000) + U16(3000) + std::string("\x80\0\0\0\0\0\xff\xff\xff", 9) + ";";
}

class SmallPictureOverMemoryLimit : public testenv::MirellTest,
                                    public ::testing::WithParamInterface<MemoryCase> {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        oldLimit_ = platform::MemLimit();
        platform::SetMemLimit(std::size_t(8) << 20);
    }
    void TearDown() override {
        platform::SetMemLimit(oldLimit_);
        MirellTest::TearDown();
    }
    std::size_t oldLimit_ = 0;
};

TEST_P(SmallPictureOverMemoryLimit, SaysMemory) {
    const std::string path = TempPath(std::string("small") + GetParam().ext);
    fmttest::WriteBytes(path, GetParam().bytes);
    image::ImageRecord rec;
    EXPECT_FALSE(formats::LoadImage(path, rec, true));
    EXPECT_TRUE(rec.Empty());
    // Said as what it is, with the file and the picture's size: nothing
    // else ran short.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{path + "--" + kTooLarge + "\n(3000 x 3000, 26 MB)"});
    EXPECT_EQ(messages.messages[0].caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
}

// The caller's limits decide what a file may claim, whatever memory the
// machine has: the same few bytes open under a larger limit.
TEST_P(SmallPictureOverMemoryLimit, CallersPixelLimitDecidesBeforeMemory) {
    platform::SetMemLimit(oldLimit_);
    const std::string path = TempPath(std::string("small") + GetParam().ext);
    fmttest::WriteBytes(path, GetParam().bytes);
    image::ImageRecord rec;
    formats::ReadRequest request;
    request.name = path;
    request.limits.maxPixels = 3000 * 3000 - 1;
    formats::FileSource in(path);
    EXPECT_EQ(formats::ReadImage(in, request, rec), formats::FileResult::OutOfMemory);
    EXPECT_TRUE(rec.Empty());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{path + "--" + kTooLarge + "\n(3000 x 3000, 26 MB)"});
    messages.Clear();
    request.limits.maxPixels = 3000 * 3000;
    formats::FileSource again(path);
    EXPECT_NE(formats::ReadImage(again, request, rec), formats::FileResult::OutOfMemory);
    image::ClearImage(rec);
}

INSTANTIATE_TEST_SUITE_P(Formats, SmallPictureOverMemoryLimit,
                         ::testing::Values(MemoryCase{"Bmp", ".bmp", Bmp3000()},
                                           MemoryCase{"Targa", ".tga", Tga3000()},
                                           MemoryCase{"Gif", ".gif", Gif3000()},
                                           MemoryCase{"Tiff", ".tif", Tif3000()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
