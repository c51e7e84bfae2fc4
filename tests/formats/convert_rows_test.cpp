// ConvertImage sends the rows of a plain 24-bit BMP straight to the BMP,
// JPEG and Targa writers: its files must be byte for byte what reading the
// picture whole and saving it with its metadata (the header's resolution)
// gives, and a JPEG what cjpeg makes of the file, for every row length
// (with and without fill bytes), both row orders and the longer headers
// other encoders write;
// every other file takes the whole-picture road with its usual messages;
// and a source that cannot be read part way leaves no file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

using formats::FileResult;

// BottomUp files have a positive height and TopDown files a negative one with the rows reversed.
// ImageMagickV5 files are rewritten by the convert tool.
enum class Source { BottomUp, TopDown, ImageMagickV5 };

struct RowsCase {
    const char* name;
    int width, height;
    Source source;
};

std::uint32_t U32At(const std::string& s, std::size_t at) {
    // Each char goes through uint8_t first. Where char is signed, a byte such as 0x80 would
    // otherwise be sign-extended and fill the higher bits with ones.
    return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}

class ConvertRows : public testenv::MirellTest, public ::testing::WithParamInterface<RowsCase> {
  protected:
    void TearDown() override {
        // Puts the normal file calls back even when an assertion left the test early, and does so
        // before the base class tears down.
        platform::SetFileCalls(nullptr, nullptr);
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    // A picture of the case's size with every byte different from its
    // neighbours, as a BMP of the case's kind.
    bool MakeSource(const RowsCase& c, std::string& path) {
        // rec_ is only a scratch record here. It is cleared once the plain file is written, so the
        // tests can load into it afterwards.
        testenv::MakeImage(
            rec_, c.width, c.height,
            [](int x, int y) {
                return MakeRgb(std::uint8_t(x * 7 + y), std::uint8_t(x * 3 + y * 5),
                               std::uint8_t(x ^ (y * 11)));
            },
            false);
        path = TempPath("src.bmp");
        const std::string plain = TempPath("plain.bmp");
        // Every kind of source starts from this bottom-up file and is then copied, converted or
        // flipped.
        if (formats::WriteBmp(plain, rec_) != FileResult::Ok) return false;
        image::ClearImage(rec_);
        if (c.source == Source::BottomUp) return platform::CopyFile(plain, path, false);
        if (c.source == Source::ImageMagickV5) {
            if (!testenv::HaveTool("convert")) return false;
            // The option -type truecolor asks for direct colour, since a palette file would not be
            // streamed.
            return testenv::Run("convert '" + plain + "' -type truecolor '" + path + "'") == 0;
        }
        // The same rows top row first, the height negative.
        std::string s = fmttest::Bytes(plain);
        const std::size_t off = U32At(s, 10);
        // Rounds the row up to a multiple of four: 6 pixels take 18 bytes and become 20, 7 take 21
        // and become 24.
        const std::size_t row = (std::size_t(c.width) * 3 + 3) & ~std::size_t(3);
        std::string flipped = s.substr(0, off);
        // The last row in the plain file is the top of the picture, so it is copied first. Only
        // whole rows are taken, which leaves out the two zeros WriteBmp puts after a picture with
        // fill.
        for (int y = c.height - 1; y >= 0; --y)
            flipped += s.substr(off + std::size_t(y) * row, row);
        // The height field starts at byte 14 + 8 = 22, low byte first. A height of 17 becomes
        // 0xFFFFFFEF and is stored as EF FF FF FF.
        const std::uint32_t h = std::uint32_t(-c.height);
        for (int i = 0; i < 4; ++i) flipped[22 + i] = char((h >> (8 * i)) & 0xFF);
        fmttest::WriteBytes(path, flipped);
        return true;
    }
    image::ImageRecord rec_;
};

TEST_P(ConvertRows, StreamedFilesEqualWholePictureSaves) {
    const RowsCase& c = GetParam();
    if (c.source == Source::ImageMagickV5 && !testenv::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    std::string src;
    ASSERT_TRUE(MakeSource(c, src));
    ASSERT_NE(formats::OpenBmpRows(src), nullptr) << "the file should be streamed";
    for (const char* ext : {".bmp", ".jpg", ".tga", ""}) {
        SCOPED_TRACE(ext);
        const std::string streamed = TempPath(std::string("streamed") + ext);
        const std::string whole = TempPath(std::string("whole") + ext);
        std::string written;
        ASSERT_TRUE(formats::ConvertImage(src, streamed, false, 80, &written));
        EXPECT_EQ(written, *ext ? streamed : streamed + ".bmp");
        image::Metadata md;
        ASSERT_TRUE(formats::LoadImage(src, rec_, false, nullptr, &md));
        ASSERT_TRUE(formats::SaveImage(whole, rec_, false, 80, &written, nullptr, &md));
        image::ClearImage(rec_);
        const std::string a = fmttest::Bytes(*ext ? streamed : streamed + ".bmp");
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == fmttest::Bytes(written)) << "streamed file differs";
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// The widths cover each possible fill: none for 4000 and 640, one byte for 1 and 5, two for 6,
// three for 7 and 103.
INSTANTIATE_TEST_SUITE_P(Sources, ConvertRows,
                         ::testing::Values(RowsCase{"Width4k", 4000, 3, Source::BottomUp},
                                           RowsCase{"Width1Fill", 1, 37, Source::BottomUp},
                                           RowsCase{"Width5Fill", 5, 300, Source::BottomUp},
                                           RowsCase{"Width6Fill", 6, 17, Source::TopDown},
                                           RowsCase{"Width7Tall", 7, 2500, Source::TopDown},
                                           RowsCase{"Width640", 640, 481, Source::BottomUp},
                                           RowsCase{"ImageMagickV5Header", 103, 67,
                                                    Source::ImageMagickV5}),
                         [](const auto& info) { return std::string(info.param.name); });

// cjpeg takes a BMP's pixels per metre for the JFIF density, as the
// conversion does: with them (rows with fill) and without.
TEST_F(ConvertRows, JpegOfABmpIsCjpegsFile) {
    if (!testenv::HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg missing";
    for (const RowsCase& c : {RowsCase{"fill", 37, 23, Source::BottomUp},
                              RowsCase{"nofill", 64, 16, Source::BottomUp}}) {
        SCOPED_TRACE(c.name);
        std::string src;
        ASSERT_TRUE(MakeSource(c, src));
        for (int q : {75, 90}) {
            const std::string ours = TempPath("ours.jpg"), theirs = TempPath("cjpeg.jpg");
            ASSERT_TRUE(formats::ConvertImage(src, ours, false, q));
            ASSERT_EQ(testenv::Run("cjpeg -quality " + std::to_string(q) + " -sample 2x2 '" + src +
                                   "' > '" + theirs + "' 2>/dev/null"),
                      0);
            EXPECT_TRUE(fmttest::Bytes(ours) == fmttest::Bytes(theirs)) << q;
        }
    }
}

// Files the rows cannot come from as they are take the whole-picture road,
// which gives the reader's own answer.
TEST_F(ConvertRows, OtherFilesAreReadWhole) {
    const std::string cut = TempPath("cut.bmp");
    const std::string pal = DataPath("bmp/rle8_im.bmp");
    testenv::MakeImage(
        rec_, 9, 9, [](int x, int y) { return MakeRgb(x * 20, y * 20, 99); }, false);
    ASSERT_EQ(formats::WriteBmp(cut, rec_), FileResult::Ok);
    image::ClearImage(rec_);
    std::string bytes = fmttest::Bytes(cut);
    // The 9 × 9 file has 54 + 9 · 28 + 2 = 308 bytes. Cutting 40 removes the closing zeros, one
    // whole row and 10 bytes of another, while the header still promises nine rows.
    fmttest::WriteBytes(cut, bytes.substr(0, bytes.size() - 40));
    EXPECT_EQ(formats::OpenBmpRows(cut), nullptr);
    EXPECT_EQ(formats::OpenBmpRows(pal), nullptr);
    EXPECT_EQ(formats::OpenBmpRows(TempPath("absent.bmp")), nullptr);

    for (const std::string& in : {cut, pal}) {
        SCOPED_TRACE(in);
        messages.Clear();
        const std::string out = TempPath("out.jpg");
        FileResult r = FileResult::Corrupt;
        const bool ok = formats::ConvertImage(in, out, false, 90, nullptr, &r);
        // Saved and cleared so that the messages of LoadImage below can be compared on their own.
        const auto texts = messages.Texts();
        messages.Clear();
        FileResult loaded = FileResult::Corrupt;
        // The reader's own answer is the yardstick: ConvertImage must agree with it in success,
        // result code and messages, whatever the reader decides about the file.
        EXPECT_EQ(ok, formats::LoadImage(in, rec_, false, &loaded));
        image::ClearImage(rec_);
        EXPECT_EQ(r, loaded);
        EXPECT_EQ(texts, messages.Texts());
    }
    messages.Clear();
    // Starts at Ok so that CannotOpen can only have come from the call.
    FileResult r = FileResult::Ok;
    EXPECT_FALSE(
        formats::ConvertImage(TempPath("absent.bmp"), TempPath("x.jpg"), false, 90, nullptr, &r));
    EXPECT_EQ(r, FileResult::CannotOpen);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ファイルが開けません。"});
    EXPECT_FALSE(platform::FileExists(TempPath("x.jpg")));
}

// g_readable is how many bytes may be read before the failure and g_done how many have been. They
// are globals because FailingRead is a plain function and has no other place for state.
std::size_t g_readable = 0;
std::size_t g_done = 0;
long FailingRead(int fd, void* buf, std::size_t n) {
    if (g_done >= g_readable) {
        // Fails the way read does, with −1 and errno set.
        errno = EIO;
        return -1;
    }
    // Shortens the last request so that the failure comes after exactly g_readable bytes, whatever
    // block size the caller uses.
    const long r = ::read(fd, buf, std::min(n, g_readable - g_done));
    if (r > 0) g_done += std::size_t(r);
    return r;
}

// A source that fails part way: the unreadable-file message, no new file,
// and an earlier file of that name as it was.
TEST_F(ConvertRows, AReadErrorPartWayLeavesTheTargetAsItWas) {
    std::string src;
    // 700 rows of 1800 bytes make about 1.26 MB. The 614400 readable bytes cover the headers and
    // 341 whole rows, so the error comes well after rows have started to flow.
    ASSERT_TRUE(MakeSource({"", 600, 700, Source::BottomUp}, src));
    for (const char* ext : {".bmp", ".jpg", ".tga"}) {
        for (bool existed : {false, true}) {
            SCOPED_TRACE(std::string(ext) + (existed ? " over an old file" : ""));
            const std::string out = TempPath(std::string("out") + ext);
            // Clears what an earlier run of the test body may have left, so the first round really
            // starts without a target.
            platform::DeleteFile(out);
            if (existed) fmttest::WriteBytes(out, "old");
            messages.Clear();
            g_readable = 600 * 1024;
            // The count must go back to 0 before each conversion; otherwise the first read of the
            // next round would fail at once.
            g_done = 0;
            platform::SetFileCalls(FailingRead, nullptr);
            FileResult r = FileResult::Ok;
            EXPECT_FALSE(formats::ConvertImage(src, out, false, 90, nullptr, &r));
            // The checks below read the output back, so the normal calls have to be in place
            // first.
            platform::SetFileCalls(nullptr, nullptr);
            // A read error part way is reported with the same code and message as a file that
            // cannot be opened.
            EXPECT_EQ(r, FileResult::CannotOpen);
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ファイルが開けません。"});
            if (existed)
                EXPECT_EQ(fmttest::Bytes(out), "old");
            else
                EXPECT_FALSE(platform::FileExists(out));
            // rfind with position 0 looks only at the start of the name, so a result of 0 means
            // the name begins with the temporary prefix.
            for (const auto& e : platform::ListDirectory(TempDir()))
                EXPECT_NE(e.name.rfind(".mirell-", 0), 0u) << "temporary left: " << e.name;
        }
    }
}

}  // namespace
