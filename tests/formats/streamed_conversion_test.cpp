// Conversions that pass a decoder's rows straight to a writer (JPEG, PNG,
// TIFF strips and plain 24-bit BMP into BMP, JPEG, PNG, Targa and TIFF) must give byte for byte the
// file, the messages and the result of reading the picture whole and storing it; files that need
// the whole picture (turned by their camera, colours to convert, metadata behind the picture data,
// interlaced) are left to that road untouched; a picture cut short gives no file unless partial
// pictures are kept; a stop leaves nothing; and a picture past the memory limit still converts,
// since no more than a band of it is held.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/colour.h"
#include "formats/dispatch.h"
#include "formats/jpeg.h"
#include "formats/partial_reads.h"
#include "formats/png.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

using formats::FileResult;

// Where a source streams: into every target, only into those that keep its
// profile (a wide-gamut picture into BMP or Targa is converted whole), or
// into none.
enum class Streams { Always, WhereProfileKept, Never };

struct SourceCase {
    const char* name;
    const char* file;
    Streams streams;
};

// A store stamps the EXIF DateTime with the current second: conversions
// compared across a second's turn are made again (a real difference stays).
constexpr int kAttempts = 3;

const char* const kTargets[] = {".bmp", ".jpg", ".png", ".tga", ".tif"};

std::size_t BigEndian32(const std::string& s, std::size_t at) {
    std::size_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | std::uint8_t(s[at + i]);
    return v;
}

bool KeepsProfile(const std::string& ext) { return ext != ".bmp" && ext != ".tga"; }

struct Outcome {
    bool written = false;
    FileResult result = FileResult::Ok;
    std::vector<std::string> texts;
    std::string bytes;
};

class StreamedConversion : public testenv::MirellTest {
  protected:
    void TearDown() override {
        platform::SetMemLimit(platform::DefaultMemLimit());
        MirellTest::TearDown();
    }

    // The whole-picture road: the record, its colours for the format, the store.
    Outcome Whole(const std::string& in, const std::string& out, bool strip = false) {
        messages.Clear();
        platform::DeleteFile(out);
        Outcome o;
        image::ImageRecord rec;
        image::Metadata md;
        formats::MetadataPolicy policy;
        policy.strip = strip;
        bool ok = formats::LoadImage(in, rec, false, &o.result, &md);
        if (ok) formats::ColoursForStore(rec, md, in, formats::FormatOfPath(out), false);
        ok = ok && formats::SaveImage(out, rec, false, 85, nullptr, &o.result,
                                      strip ? nullptr : &md, policy);
        image::ClearImage(rec);
        o.written = ok;
        o.texts = messages.Texts();
        if (platform::FileExists(out)) o.bytes = fmttest::Bytes(out);
        messages.Clear();
        return o;
    }

    // The rows passed through; nullopt when the file was left to the whole road.
    std::optional<Outcome> Streamed(const std::string& in, const std::string& out,
                                    bool strip = false, const formats::Progress& progress = {}) {
        messages.Clear();
        platform::DeleteFile(out);
        formats::MetadataPolicy policy;
        policy.strip = strip;
        const std::optional<FileResult> r =
            formats::ConvertRows(in, out, false, 85, policy, false, progress);
        Outcome o;
        o.texts = messages.Texts();
        messages.Clear();
        if (platform::FileExists(out)) o.bytes = fmttest::Bytes(out);
        if (!r) {
            EXPECT_TRUE(o.texts.empty()) << "a file left to the whole road says nothing";
            EXPECT_TRUE(o.bytes.empty()) << "a file left to the whole road writes nothing";
            return std::nullopt;
        }
        o.result = *r;
        o.written = *r == FileResult::Ok;
        return o;
    }

    void ExpectSame(const Outcome& streamed, const Outcome& whole) {
        EXPECT_EQ(streamed.written, whole.written);
        EXPECT_EQ(streamed.result, whole.result);
        EXPECT_EQ(streamed.texts, whole.texts);
        EXPECT_EQ(streamed.bytes.size(), whole.bytes.size());
        EXPECT_TRUE(streamed.bytes == whole.bytes) << "the streamed file differs";
    }

    void ExpectNoTemporaries() {
        for (const auto& e : platform::ListDirectory(TempDir()))
            EXPECT_NE(e.name.rfind(".mirell-", 0), 0u) << "temporary left: " << e.name;
    }
};

class StreamedPairs : public StreamedConversion,
                      public ::testing::WithParamInterface<SourceCase> {};

TEST_P(StreamedPairs, GiveTheFilesOfTheWholePictureRoad) {
    const SourceCase& c = GetParam();
    const std::string in = DataPath(c.file);
    for (bool strip : {false, true}) {
        for (const std::string ext : kTargets) {
            SCOPED_TRACE(ext + (strip ? " stripped" : ""));
            // Stripping drops the profile from the file, not from the colours.
            const bool streams = c.streams == Streams::Always ||
                                 (c.streams == Streams::WhereProfileKept && KeepsProfile(ext));
            const std::string out = TempPath("out" + ext);
            formats::MetadataPolicy policy;
            policy.strip = strip;
            Outcome whole;
            std::optional<Outcome> streamed;
            std::string converted, written;
            bool ok = false;
            for (int attempt = 0; attempt < kAttempts; ++attempt) {
                whole = Whole(in, out, strip);
                ASSERT_TRUE(whole.written) << "the fixture must convert";
                streamed = Streamed(in, out, strip);
                // ConvertImage takes the same road, whichever it is.
                ok = formats::ConvertImage(in, out, false, 85, &written, nullptr, policy);
                converted = fmttest::Bytes(out);
                if ((!streamed || streamed->bytes == whole.bytes) && converted == whole.bytes)
                    break;
            }
            ASSERT_EQ(streamed.has_value(), streams);
            if (streamed) ExpectSame(*streamed, whole);
            EXPECT_TRUE(ok);
            EXPECT_EQ(written, out);
            EXPECT_TRUE(converted == whole.bytes);
        }
    }
    ExpectNoTemporaries();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, StreamedPairs,
    ::testing::Values(
        SourceCase{"CjpegBaseline", "formats/jpeg_cjpeg_101x50.jpg", Streams::Always},
        SourceCase{"CjpegGrey", "formats/jpeg_cjpeg_grey_101x50.jpg", Streams::Always},
        SourceCase{"CjpegProgressive", "formats/jpeg_cjpeg_progressive_101x50.jpg",
                   Streams::Always},
        SourceCase{"CjpegNonInterleaved", "formats/jpeg_cjpeg_noninterleaved_101x50.jpg",
                   Streams::Always},
        // EXIF, XMP, IPTC and an Adobe RGB profile: carried, or the colours
        // converted whole where the format cannot hold the profile.
        SourceCase{"ExiftoolTagsAdobeRgb", "metadata/photo_o1.jpg", Streams::WhereProfileKept},
        SourceCase{"NoWholeMcus", "metadata/odd_70x45.jpg", Streams::WhereProfileKept},
        SourceCase{"CameraTurned", "metadata/photo_o6.jpg", Streams::Never},
        SourceCase{"PngRgb8", "png/rgb8-im.png", Streams::Always},
        SourceCase{"PngRgb16", "png/rgb16-im.png", Streams::Always},
        SourceCase{"PngRgba16", "png/rgba16-im.png", Streams::Always},
        SourceCase{"PngGrey1", "png/grey1-im.png", Streams::Always},
        SourceCase{"PngGreyTrns", "png/grey8-trns-netpbm.png", Streams::Always},
        SourceCase{"PngPaletteTrns", "png/palette-trns-im.png", Streams::Always},
        SourceCase{"PngTagsBeforeData", "metadata/photo.png", Streams::WhereProfileKept},
        SourceCase{"PngP3Profile", "colour/p3-png.png", Streams::WhereProfileKept},
        SourceCase{"PngInterlaced", "png/rgba8-adam7-im.png", Streams::Never},
        // Rows read in place; the resolution is the one metadata a BMP holds.
        SourceCase{"BmpFillBytes", "bmp/rgb24_w7_fill_im.bmp", Streams::Always},
        SourceCase{"Bmp300Dpi", "bmp/rgb24_300dpi_im.bmp", Streams::Always},
        SourceCase{"BmpTopDown", "bmp/rgb24_topdown.bmp", Streams::Always},
        // Strips the own reader decodes, one row band at a time.
        SourceCase{"TiffLzwPredictorStrips", "tiff/rgb8-be-lzw-predictor-6strips.tif",
                   Streams::Always},
        SourceCase{"TiffPackBits", "tiff/rgb8-le-packbits.tif", Streams::Always},
        SourceCase{"TiffPalette", "tiff/palette4-lzw.tif", Streams::Always},
        SourceCase{"TiffCmyk", "tiff/cmyk8-lzw-predictor.tif", Streams::Always},
        SourceCase{"TiffBilevelG3", "tiff/bilevel-g3-1d-fill-5strips.tif", Streams::Always},
        // 16-bit samples: libtiff reads the file, whole.
        SourceCase{"Tiff16BitTags", "metadata/photo.tif", Streams::Never},
        SourceCase{"TiffTurned", "orientation/tiff-6.tif", Streams::Never},
        SourceCase{"TiffThroughLibtiff", "tiff/refused-deflate.tif", Streams::Never}),
    [](const auto& info) { return std::string(info.param.name); });

// EXIF and XMP after the picture data would have to go into a JPEG ahead of
// its rows: such a file is read whole.
TEST_F(StreamedConversion, PngMetadataAfterThePictureDataIsReadWhole) {
    std::string png = fmttest::Bytes(DataPath("metadata/photo.png"));
    // EXIF and XMP moved behind the picture data, as some encoders put them.
    const auto cutChunk = [&png](const char* type) {
        const std::size_t at = png.find(type) - 4;
        const std::size_t len = BigEndian32(png, at) + 12;
        std::string chunk = png.substr(at, len);
        png.erase(at, len);
        return chunk;
    };
    const std::string late = cutChunk("eXIf") + cutChunk("iTXt");
    const std::string moved = png.insert(png.size() - 12, late);
    const std::string in = TempPath("late.png");
    fmttest::WriteBytes(in, moved);
    for (const std::string ext : {".jpg", ".tif", ".png"}) {
        SCOPED_TRACE(ext);
        const std::string out = TempPath("out" + ext);
        const Outcome whole = Whole(in, out);
        ASSERT_TRUE(whole.written);
        EXPECT_FALSE(Streamed(in, out).has_value());
    }
}

// A file that ends inside its picture data (half way through it): with
// partial pictures refused (as scripts do) a failure and no file; kept, the
// file the whole road writes.
TEST_F(StreamedConversion, ACutPictureGivesNoFileUnlessPartsAreKept) {
    // A PNG of many picture data chunks (so that a cut one still gives its
    // first rows) with the tags of the EXIF fixture.
    image::ImageRecord rec;
    image::Metadata md;
    ASSERT_TRUE(formats::LoadImage(DataPath("metadata/photo_o1.jpg"), rec, false, nullptr, &md));
    image::ClearImage(rec);
    testenv::MakeImage(
        rec, 400, 300,
        [](int x, int y) {
            return MakeRgb(std::uint8_t(x * 7 ^ y), std::uint8_t(y * 13 + x), std::uint8_t(x * y));
        },
        false);
    const std::string tagged = TempPath("tagged.png");
    ASSERT_TRUE(formats::SaveImage(tagged, rec, false, 85, nullptr, nullptr, &md));
    image::ClearImage(rec);
    for (const std::string file :
         {DataPath("formats/jpeg_cjpeg_101x50.jpg"), DataPath("metadata/photo_o1.jpg"),
          DataPath("png/rgb8-120x80-cut-in-half.png"), tagged}) {
        const std::string bytes = fmttest::Bytes(file);
        const bool png = file.find(".png") != std::string::npos;
        const std::size_t data = png ? bytes.find("IDAT") : bytes.rfind("\xFF\xDA");
        ASSERT_NE(data, std::string::npos);
        const std::string in = TempPath(png ? "cut.png" : "cut.jpg");
        fmttest::WriteBytes(in, bytes.substr(0, data + (bytes.size() - data) / 2));
        for (const std::string ext : {".tif", ".jpg", ".bmp"}) {
            SCOPED_TRACE(file + " into " + ext);
            const std::string out = TempPath("out" + ext);
            {
                formats::RefusePartialPictures refuse;
                const Outcome whole = Whole(in, out);
                EXPECT_FALSE(whole.written);
                EXPECT_EQ(whole.result, FileResult::CutShort);
                const std::optional<Outcome> streamed = Streamed(in, out);
                if (streamed) {
                    ExpectSame(*streamed, whole);
                    EXPECT_FALSE(platform::FileExists(out));
                }
            }
            Outcome whole;
            std::optional<Outcome> streamed;
            std::vector<std::string> texts;
            std::string converted;
            bool ok = false;
            for (int attempt = 0; attempt < kAttempts; ++attempt) {
                whole = Whole(in, out);
                streamed = Streamed(in, out);
                messages.Clear();
                ok = formats::ConvertImage(in, out, false, 85);
                texts = messages.Texts();
                converted = fmttest::Bytes(out);
                if ((!streamed || streamed->bytes == whole.bytes) && converted == whole.bytes)
                    break;
            }
            EXPECT_TRUE(whole.written);
            if (streamed) ExpectSame(*streamed, whole);
            EXPECT_TRUE(ok);
            EXPECT_EQ(texts, whole.texts);
            EXPECT_TRUE(converted == whole.bytes);
        }
    }
    ExpectNoTemporaries();
}

// Stopped part way: Cancelled, nothing said, an earlier file as it was.
TEST_F(StreamedConversion, AStopPartWayLeavesTheTargetAsItWas) {
    image::ImageRecord rec;
    testenv::MakeImage(
        rec, 1000, 1200,
        [](int x, int y) { return MakeRgb(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)); },
        false);
    const std::string in = TempPath("big.jpg");
    ASSERT_EQ(formats::WriteJpeg(in, rec, 80), FileResult::Ok);
    image::ClearImage(rec);
    for (const std::string ext : kTargets) {
        SCOPED_TRACE(ext);
        const std::string out = TempPath("out" + ext);
        for (bool existed : {false, true}) {
            int asked = 0;
            const formats::Progress stop = [&asked](std::int64_t, std::int64_t) {
                return ++asked < 2;
            };
            platform::DeleteFile(out);
            if (existed) fmttest::WriteBytes(out, "old");
            messages.Clear();
            const std::optional<FileResult> r =
                formats::ConvertRows(in, out, false, 85, formats::MetadataPolicy{}, false, stop);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, FileResult::Cancelled);
            EXPECT_TRUE(messages.Texts().empty());
            if (existed)
                EXPECT_EQ(fmttest::Bytes(out), "old");
            else
                EXPECT_FALSE(platform::FileExists(out));
        }
    }
    ExpectNoTemporaries();
}

// Only a band of rows is held: a picture whose record the memory limit
// refuses converts all the same, to the file the whole road gives once the
// limit is lifted.
TEST_F(StreamedConversion, APicturePastTheMemoryLimitStillConverts) {
    image::ImageRecord rec;
    testenv::MakeImage(
        rec, 1500, 1100,
        [](int x, int y) {
            return MakeRgb(std::uint8_t(x * 3), std::uint8_t(y * 5), std::uint8_t(x + y));
        },
        false);
    const std::string jpg = TempPath("big.jpg");
    ASSERT_EQ(formats::WriteJpeg(jpg, rec, 80), FileResult::Ok);
    const std::string png = TempPath("big.png");
    ASSERT_EQ(formats::WritePng(png, rec), FileResult::Ok);
    image::ClearImage(rec);
    for (const std::string& in : {jpg, png}) {
        for (const std::string ext : kTargets) {
            SCOPED_TRACE(in + " into " + ext);
            const std::string out = TempPath("out" + ext);
            const Outcome whole = Whole(in, out);
            ASSERT_TRUE(whole.written);
            // The record would be 4.95 MB.
            platform::SetMemLimit(std::size_t(3) << 20);
            EXPECT_FALSE(Whole(in, out).written) << "the limit must refuse the whole picture";
            const std::optional<Outcome> streamed = Streamed(in, out);
            platform::SetMemLimit(platform::DefaultMemLimit());
            ASSERT_TRUE(streamed.has_value());
            EXPECT_TRUE(streamed->written);
            EXPECT_TRUE(streamed->bytes == whole.bytes);
        }
    }
}

}  // namespace
