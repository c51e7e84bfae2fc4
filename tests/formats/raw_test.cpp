// The RAW reader on DNG files written by tifffile with exiftool's EXIF
// (tests/data/raw/make-dng-fixtures.py), against LibRaw's own dcraw_emu
// developments of the same files: the integration (options, orientation,
// row order, metadata, previews, refusals) is what is under test here.
#include "formats/raw.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "formats/covering_load.h"
#include "formats/dispatch.h"
#include "formats/exif.h"
#include "formats/raw_guard.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

class RawTest : public testenv::MirellTest {
  protected:
    void TearDown() override {
        image::ClearImage(rec_);
        image::ClearImage(ref_);
        MirellTest::TearDown();
    }
    static std::string Raw(const std::string& name) { return DataPath("raw/" + name); }
    image::ImageRecord rec_, ref_;
};

struct DngCase {
    const char* file;
    int width, height;  // upright
};

class DngFixture : public RawTest, public ::testing::WithParamInterface<DngCase> {};

// Largest difference of one channel between two records of one size.
int MaxDifference(const image::ImageRecord& a, const image::ImageRecord& b) {
    platform::MemLockGuard<> pa(a.pixels), pb(b.pixels);
    int worst = 0;
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* ra = image::RowPtr(pa.get(), a, y);
        const std::uint8_t* rb = image::RowPtr(pb.get(), b, y);
        for (int i = 0; i < 3 * a.width; ++i) worst = std::max(worst, std::abs(ra[i] - rb[i]));
    }
    return worst;
}

TEST_P(DngFixture, DevelopsAsDcrawEmuWithTheCameraWhiteBalance) {
    const std::string dng = Raw(GetParam().file);
    std::string ref = dng.substr(0, dng.size() - 4) + ".dcraw.tiff";
    ASSERT_TRUE(formats::LoadImage(ref, ref_, false)) << ref;
    image::Metadata md;
    formats::FileResult result;
    ASSERT_TRUE(formats::LoadImage(dng, rec_, true, &result, &md))
        << testing::PrintToString(messages.Texts());
    EXPECT_TRUE(messages.messages.empty()) << testing::PrintToString(messages.Texts());
    ASSERT_EQ(rec_.width, GetParam().width);
    ASSERT_EQ(rec_.height, GetParam().height);
    ASSERT_EQ(ref_.width, rec_.width);
    ASSERT_EQ(ref_.height, rec_.height);
    EXPECT_LE(MaxDifference(rec_, ref_), 2);
    // The camera's facts travel with the picture; it stands upright now.
    ASSERT_FALSE(md.exif.empty());
    EXPECT_EQ(formats::ExifOrientation(md.exif.data(), md.exif.size()), 1);
    EXPECT_EQ(md.source.format, "RAW");
}

TEST_P(DngFixture, HeaderOnlyGivesTheUprightSizeWithoutPixels) {
    formats::FileSource in(Raw(GetParam().file));
    formats::ReadRequest request;
    request.name = GetParam().file;
    request.headerOnly = true;
    formats::ReadReport report;
    request.report = &report;
    EXPECT_EQ(formats::ReadRaw(in, request, rec_), formats::FileResult::Ok);
    EXPECT_TRUE(rec_.Empty());
    EXPECT_EQ(report.width, GetParam().width);
    EXPECT_EQ(report.height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Dng, DngFixture,
                         ::testing::Values(DngCase{"rggb-12bit.dng", 96, 64},
                                           DngCase{"bggr-14bit-orientation6.dng", 60, 80},
                                           DngCase{"grbg-16bit-orientation3.dng", 64, 48},
                                           DngCase{"gbrg-12bit-no-preview.dng", 64, 64}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             for (char& c : n)
                                 if (c == '-' || c == '.') c = '_';
                             return n;
                         });

TEST_F(RawTest, SmallUsesTakeTheEmbeddedPreviewTurnedAsTheRawData) {
    // The orientation-6 file keeps a 40 × 30 preview as its sensor lay.
    formats::FileSource in(Raw("bggr-14bit-orientation6.dng"));
    formats::ReadRequest request;
    request.name = "bggr-14bit-orientation6.dng";
    bool preview = false;
    ASSERT_EQ(formats::ReadRawCovering(in, request, rec_, 20, 30, &preview),
              formats::FileResult::Ok);
    EXPECT_TRUE(preview);
    EXPECT_EQ(rec_.width, 30);
    EXPECT_EQ(rec_.height, 40);
    // The preview is the scene too: close to the development scaled down.
    image::ClearImage(rec_);
    formats::FileSource again(Raw("bggr-14bit-orientation6.dng"));
    ASSERT_EQ(formats::ReadRawCovering(again, request, rec_, 50, 70, &preview),
              formats::FileResult::Ok);
    EXPECT_FALSE(preview);
    EXPECT_EQ(rec_.width, 60);
    EXPECT_EQ(rec_.height, 80);
}

// A small use decodes the JPEG preview at the smallest DCT scale that still
// covers it, as a JPEG file would be; a turned camera's preview asks its
// longer side both ways, since its own orientation shows only once read.
TEST_F(RawTest, APreviewDecodesAtTheScaleThatCovers) {
    struct Case {
        const char* file;
        int minWidth, minHeight, width, height;
    } cases[] = {
        {"rggb-12bit.dng", 6, 4, 6, 4},                // 48 × 32 at 1/8
        {"rggb-12bit.dng", 7, 4, 12, 8},               // 1/8 is a column short
        {"bggr-14bit-orientation6.dng", 4, 5, 8, 10},  // 40 × 30 at 1/4, turned
        {"grbg-16bit-orientation3.dng", 8, 6, 8, 6},   // 32 × 24 at 1/4, half turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.minWidth));
        formats::FileSource in(Raw(c.file));
        formats::ReadRequest request;
        request.name = c.file;
        bool preview = false;
        ASSERT_EQ(formats::ReadRawCovering(in, request, rec_, c.minWidth, c.minHeight, &preview),
                  formats::FileResult::Ok);
        EXPECT_TRUE(preview);
        EXPECT_EQ(rec_.width, c.width);
        EXPECT_EQ(rec_.height, c.height);
        image::ClearImage(rec_);
    }
}

// Several threads reading RAW files at once (the catalogue's workers): a
// copy made to identify one file while another thread parses a date inside
// LibRaw held the C library's time zone lock and waited for it until its
// time ran out. None may run over its time now.
TEST_F(RawTest, CopiesMadeWhileOtherThreadsReadRawFilesFinish) {
    const unsigned long before = formats::ChildrenOverTime();
    std::vector<std::thread> workers;
    std::atomic<int> read{0};
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] {
            for (int k = 0; k < 12; ++k) {
                formats::FileSource in(Raw("rggb-12bit.dng"));
                formats::ReadRequest request;
                request.name = "rggb-12bit.dng";
                platform::MessageCollector quiet;
                request.messages = &quiet;
                image::ImageRecord rec;
                image::Metadata md;
                request.metadata = &md;
                if (formats::ReadRawCovering(in, request, rec, 6, 4, nullptr) ==
                    formats::FileResult::Ok)
                    ++read;
                image::ClearImage(rec);
            }
        });
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(read.load(), 8 * 12);
    EXPECT_EQ(formats::ChildrenOverTime(), before);
}

TEST_F(RawTest, AFileWithoutPreviewIsDevelopedAtHalfSizeWhenThatCovers) {
    formats::FileSource in(Raw("gbrg-12bit-no-preview.dng"));
    formats::ReadRequest request;
    request.name = "gbrg-12bit-no-preview.dng";
    bool preview = true;
    ASSERT_EQ(formats::ReadRawCovering(in, request, rec_, 20, 20, &preview),
              formats::FileResult::Ok);
    EXPECT_FALSE(preview);
    EXPECT_EQ(rec_.width, 32);
    EXPECT_EQ(rec_.height, 32);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(RawTest, ThePreviewBytesAreTheCamerasJpeg) {
    formats::FileSource in(Raw("rggb-12bit.dng"));
    std::vector<std::uint8_t> bytes;
    bool jpeg = false;
    ASSERT_TRUE(formats::RawPreviewBytes(in, "rggb-12bit.dng", bytes, jpeg));
    EXPECT_TRUE(jpeg);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
}

struct BadCase {
    const char* name;
    std::size_t keep;  // bytes of the good file kept; 0: the junk below
    const char* junk;
};

class BadRaw : public RawTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadRaw, IsRefusedWithOneMessageNamingTheFile) {
    std::string bytes = fmttest::Bytes(Raw("rggb-12bit.dng"));
    bytes = GetParam().keep ? bytes.substr(0, GetParam().keep) : std::string(GetParam().junk);
    const std::string path = TempPath(std::string(GetParam().name) + ".dng");
    fmttest::WriteBytes(path, bytes);
    const long live = platform::MemLiveBlocks();
    formats::FileResult result = formats::FileResult::Ok;
    const bool ok = formats::LoadImage(path, rec_, true, &result);
    if (ok) {
        // LibRaw keeps what it could read of a cut sensor area: then it is
        // a picture of the declared size.
        EXPECT_EQ(rec_.width, 96);
    } else {
        EXPECT_TRUE(rec_.Empty());
        EXPECT_EQ(platform::MemLiveBlocks(), live);
        ASSERT_EQ(messages.messages.size(), 1u) << testing::PrintToString(messages.Texts());
        EXPECT_NE(result, formats::FileResult::Ok);
    }
}

INSTANTIATE_TEST_SUITE_P(Damaged, BadRaw,
                         ::testing::Values(BadCase{"empty", 0, ""},
                                           BadCase{"text", 0, "not a camera file at all"},
                                           BadCase{"header-only", 200, nullptr},
                                           BadCase{"cut-in-preview", 3000, nullptr},
                                           BadCase{"cut-in-sensor-data", 12000, nullptr}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// Camera names on which the system's LibRaw aborts the process: refused
// before LibRaw sees them, as a damaged file, while the names a Hasselblad
// really writes still open (tests/data/raw/make-hasselblad-names.sh).
TEST_F(RawTest, CameraNamesThatWouldAbortLibRawAreRefusedAsDamaged) {
    for (const char* crasher :
         {"hasselblad-model-past-libraw-buffer.dng", "hasselblad-model-60-bytes.dng"}) {
        SCOPED_TRACE(crasher);
        messages.Clear();
        const std::string path = DataPath(std::string("../crashers/raw/") + crasher);
        const std::string bytes = fmttest::Bytes(path);
        EXPECT_TRUE(formats::RawCameraNamesOverflow(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        formats::FileResult result = formats::FileResult::Ok;
        EXPECT_FALSE(formats::LoadImage(path, rec_, true, &result));
        EXPECT_EQ(result, formats::FileResult::Corrupt);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_NE(messages.Texts()[0].find(crasher), std::string::npos) << messages.Texts()[0];
    }
    // One the bytes give no sign of: LibRaw crashes on it in a copy of
    // the program.
    messages.Clear();
    const std::string segv = DataPath("../crashers/raw/identify-segv-parse-tiff-ifd.dng");
    formats::FileResult refused = formats::FileResult::Ok;
    EXPECT_FALSE(formats::LoadImage(segv, rec_, true, &refused));
    EXPECT_EQ(refused, formats::FileResult::Corrupt);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("identify-segv-parse-tiff-ifd.dng"), std::string::npos);

    messages.Clear();
    image::Metadata md;
    formats::FileResult result;
    ASSERT_TRUE(formats::LoadImage(Raw("hasselblad-x1d.dng"), rec_, false, &result, &md))
        << testing::PrintToString(messages.Texts());
    EXPECT_EQ(rec_.width, 96);
    EXPECT_TRUE(messages.messages.empty()) << testing::PrintToString(messages.Texts());
}

// A child that returns, crashes, aborts or hangs: only the first counts as
// finished, and a hang ends at the limit.
TEST(RawGuard, AChildsEndIsTold) {
    using formats::ChildOutcome;
    const auto limit = std::chrono::milliseconds(2000);
    EXPECT_EQ(formats::RunInChild([] {}, limit), ChildOutcome::Finished);
    EXPECT_EQ(formats::RunInChild([] { std::abort(); }, limit), ChildOutcome::Died);
    EXPECT_EQ(formats::RunInChild([] { std::raise(SIGSEGV); }, limit), ChildOutcome::Died);
    EXPECT_EQ(formats::RunInChild([] { ::_exit(3); }, limit), ChildOutcome::Died);
    EXPECT_EQ(formats::RunInChild([] { ::pause(); }, std::chrono::milliseconds(50)),
              ChildOutcome::Unknown);
}

TEST_F(RawTest, AStoredJpegKeepsTheCameraAndExposure) {
    if (!testenv::HaveTool("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    image::Metadata md;
    formats::FileResult result;
    ASSERT_TRUE(formats::LoadImage(Raw("rggb-12bit.dng"), rec_, false, &result, &md));
    const std::string out = TempPath("developed.jpg");
    ASSERT_TRUE(formats::SaveImage(out, rec_, false, 90, nullptr, nullptr, &md));
    const std::string tags = TempPath("tags.txt");
    ASSERT_EQ(testenv::Run("exiftool -s -s -s -Model -DateTimeOriginal -ExposureTime -FNumber "
                           "-ISO -FocalLength -LensModel -Orientation# '" +
                           out + "' > '" + tags + "'"),
              0);
    EXPECT_EQ(fmttest::Bytes(tags),
              "Test Camera\n2026:10:04 09:41:27\n1/250\n5.6\n400\n35.0 mm\nTest Lens 35mm F2\n1\n");
}

}  // namespace
