// The PNG writer deflating bands of rows on several cores: its picture data
// against libspng's own encode of the same rows (the same filter on every
// row, the same stream on one core, within a per cent of it on many), its
// chunks checked byte by byte, and the file read back by libpng (pngtopnm,
// ImageMagick) and Pillow.
#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/png.h"
#include "formats/sink.h"
#include "platform/files.h"
#include "tests/formats/format_test_util.h"
#include "tests/formats/reference_pnm.h"
#include "tests/support/test_env.h"

namespace {

using formats::FileResult;
using Bytes = std::vector<std::uint8_t>;

// One chunk as Chunks() cuts it out of the file: the four type letters and the payload. The length
// and CRC fields are checked on the way and not kept.
struct Chunk {
    std::string type;
    Bytes data;
};

// The casts come before the shifts because a byte promotes to int, and a top byte of 0x80 or more
// shifted by 24 would not fit a signed int.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The chunks of a PNG, each CRC checked; fails the test on a broken file.
std::vector<Chunk> Chunks(const Bytes& file) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> chunks;
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    std::size_t at = 8;
    // Twelve bytes is the smallest chunk: length, type and CRC at four bytes each, with no data.
    // An IHDR with its 13 data bytes moves `at` from 8 to 33.
    while (at + 12 <= file.size()) {
        const std::uint32_t len = BigEndian32(&file[at]);
        // A length that runs past the end stops the walk before anything is read there. `at` then
        // stays short of the file size, and the check after the loop reports it.
        if (at + 12 + len > file.size()) break;
        Chunk c{std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                Bytes(file.begin() + std::ptrdiff_t(at + 8),
                      file.begin() + std::ptrdiff_t(at + 8 + len))};
        // A PNG CRC covers the type and the data but not the length field, hence the start at +4
        // and the four extra bytes.
        const uLong crc = crc32(0, &file[at + 4], uInt(len + 4));
        EXPECT_EQ(crc, BigEndian32(&file[at + 8 + len])) << "CRC of chunk " << c.type;
        chunks.push_back(std::move(c));
        at += 12 + len;
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last whole chunk";
    return chunks;
}

// The zlib stream of the IDAT chunks, which must follow one another.
Bytes PictureStream(const std::vector<Chunk>& chunks) {
    Bytes z;
    bool seen = false, ended = false;
    for (const Chunk& c : chunks) {
        if (c.type == "IDAT") {
            // `ended` is set by the first other chunk after an IDAT, so IDAT, IDAT, IEND passes
            // and IDAT, tEXt, IDAT fails.
            EXPECT_FALSE(ended) << "IDAT chunks apart";
            z.insert(z.end(), c.data.begin(), c.data.end());
            seen = true;
        } else if (seen) {
            ended = true;
        }
    }
    return z;
}

// The filtered rows of the stream; zlib checks the Adler-32 sum.
Bytes Inflate(const Bytes& z) {
    Bytes out(1 << 16);
    z_stream s{};
    EXPECT_EQ(inflateInit(&s), Z_OK);
    s.next_in = const_cast<Bytef*>(z.data());
    s.avail_in = uInt(z.size());
    std::size_t used = 0;
    int r = Z_OK;
    while (r == Z_OK) {
        // inflate() needs room to write: with a full buffer it would return Z_BUF_ERROR and end
        // the loop early. Growing may move the buffer, so next_out is worked out afresh from
        // `used` on every pass.
        if (used == out.size()) out.resize(out.size() * 2);
        s.next_out = out.data() + used;
        s.avail_out = uInt(out.size() - used);
        // Z_OK means there is more to do. A stream cut short runs out of input and ends in
        // Z_BUF_ERROR, which leaves the loop and fails the Z_STREAM_END check instead of looping
        // forever.
        r = inflate(&s, Z_NO_FLUSH);
        used = out.size() - s.avail_out;
    }
    EXPECT_EQ(r, Z_STREAM_END) << "the picture data is no whole zlib stream";
    EXPECT_EQ(s.avail_in, 0u) << "bytes after the end of the stream";
    inflateEnd(&s);
    out.resize(used);
    return out;
}

// The record's rows as the file's red-green-blue, top first.
Bytes RgbRows(const image::ImageRecord& rec) {
    Bytes rgb;
    for (ColorRef c : testenv::Pixels(rec)) {
        rgb.push_back(std::uint8_t(GetR(c)));
        rgb.push_back(std::uint8_t(GetG(c)));
        rgb.push_back(std::uint8_t(GetB(c)));
    }
    return rgb;
}

// libspng's own encode of the rows in one call: what one core made before.
Bytes LibspngEncode(const image::ImageRecord& rec) {
    // No filter or compression option is set, so libspng's defaults are the yardstick that the
    // writer's one-core stream has to equal byte for byte.
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(rec.width);
    ihdr.height = std::uint32_t(rec.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    Bytes rgb = RgbRows(rec);
    // SPNG_FMT_PNG says the rows are already laid out as the header describes, here three bytes a
    // pixel without padding. SPNG_ENCODE_FINALIZE also writes the closing IEND, without which
    // Chunks() would see an incomplete picture.
    EXPECT_EQ(spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
              0);
    std::size_t n = 0;
    int err = 0;
    auto* p = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &n, &err));
    Bytes out(p, p + n);
    // spng_get_png_buffer hands the buffer over to the caller, so it is freed here after the copy;
    // freeing the context does not release it.
    std::free(p);
    spng_ctx_free(ctx);
    return out;
}

// Writes the record into memory with the given number of threads. An Ok result is not enough: the
// sink must also have been committed. `md` is passed on as a pointer, so it has to live until the
// call returns.
Bytes Encode(const image::ImageRecord& rec, int threads, const image::Metadata* md = nullptr) {
    formats::MemorySink sink;
    formats::WriteRequest request;
    request.name = "out.png";
    request.options.threads = threads;
    request.options.metadata = md;
    EXPECT_EQ(formats::WritePng(sink, request, rec), FileResult::Ok);
    EXPECT_TRUE(sink.committed);
    return sink.bytes;
}

// A fixed mix of the coordinates instead of a random generator: the same pixel gets the same value
// in every run and in any order, so encodes can be compared byte for byte.
std::uint32_t Hash(int x, int y) {
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

// A photo's smooth areas and edges with a little sensor noise on top.
ColorRef NoisyPhoto(int x, int y) {
    const ColorRef c = fmttest::PhotoPixel(x, y);
    // The low three bits give 0 to 7, so the shift is -3 to +4, the same for all three channels.
    // The clamp keeps 254 + 4 at 255, where a plain byte would wrap round to 2.
    const int n = int(Hash(x, y) & 7) - 3;
    auto at = [n](int v) { return std::clamp(v + n, 0, 255); };
    return MakeRgb(at(GetR(c)), at(GetG(c)), at(GetB(c)));
}

// `name` becomes part of the GoogleTest test name and of a file name, so it must be unique and
// made of letters, digits and underscores. `pixel` is a plain function pointer, so a lambda in the
// table cannot capture anything.
struct Case {
    const char* name;
    int width, height;
    ColorRef (*pixel)(int, int);
};

// Sizes around the bands: one pixel, one row, one column of the tallest
// picture (one band), two columns over two bands (a dictionary of
// thousands of rows), a flat picture (matches run across every band end),
// noise at odd sides, and a photo of many bands.
const Case kCases[] = {
    {"one_pixel", 1, 1, fmttest::PhotoPixel},
    {"one_row", 5000, 1, NoisyPhoto},
    {"one_column", 1, 65535, NoisyPhoto},
    {"two_columns", 2, 60000, NoisyPhoto},
    {"flat", 2000, 700, [](int, int) { return MakeRgb(90, 140, 200); }},
    {"noise", 333, 777, [](int x, int y) { return ColorRef(Hash(x, y) & 0xFFFFFF); }},
    {"photo", 1500, 1000, NoisyPhoto},
};

class PngEncodeBands : public testenv::MirellTest, public ::testing::WithParamInterface<Case> {
  protected:
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    image::ImageRecord rec_;
};

TEST_P(PngEncodeBands, KeepsLibspngsRowsAndStreamWithinAPerCent) {
    const Case& c = GetParam();
    testenv::MakeImage(rec_, c.width, c.height, c.pixel, false);
    const Bytes reference = LibspngEncode(rec_);
    const std::vector<Chunk> refChunks = Chunks(reference);
    const Bytes refStream = PictureStream(refChunks);
    const Bytes filtered = Inflate(refStream);
    // Each row is one filter byte and three bytes a pixel: the 333 × 777 noise gives 1000 × 777 =
    // 777000 bytes.
    ASSERT_EQ(filtered.size(), std::size_t(c.height) * (std::size_t(c.width) * 3 + 1));

    Bytes oneCore;
    // One thread has to come first: that pass fills `oneCore`, against which the sizes of the
    // later passes are measured.
    for (int threads : {1, 2, 7}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const Bytes file = Encode(rec_, threads);
        const std::vector<Chunk> chunks = Chunks(file);
        // Stops before front() and back() are called on a list that may be empty.
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front().type, "IHDR");
        EXPECT_EQ(chunks.front().data, refChunks.front().data);
        EXPECT_EQ(chunks.back().type, "IEND");
        const Bytes stream = PictureStream(chunks);
        // Every row with the filter libspng chose for it.
        EXPECT_TRUE(Inflate(stream) == filtered) << "filtered rows differ";
        // Only one thread has to reproduce libspng's compressed bytes. With more, the stream may
        // differ as long as it inflates to the same filtered rows.
        if (threads == 1) {
            EXPECT_TRUE(stream == refStream) << "one core made another stream than libspng";
            oneCore = file;
        } else {
            // A kilobyte besides for the band ends of the small and flat.
            EXPECT_LE(double(file.size()), double(oneCore.size()) * 1.01 + 1024)
                << file.size() << " bytes against " << oneCore.size() << " on one core";
        }
        if (threads == 7) {
            // Two and seven threads must give the same file, so the way the picture is split may
            // not depend on the thread count once there is more than one.
            EXPECT_TRUE(file == Encode(rec_, 2)) << "the bytes follow the cores";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threaded, PngEncodeBands, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A suite of its own for tests that run once and pick their own pictures. They are TEST_F on a
// parameterized fixture, so they must not call GetParam().
class PngParallelReaders : public PngEncodeBands {};

TEST_F(PngParallelReaders, LibpngAndPillowReadTheSamePixels) {
    const bool netpbm = testenv::HaveTool("pngtopnm"), magick = testenv::HaveTool("convert"),
               pillow = testenv::Run("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
    if (!netpbm || !magick || !pillow) GTEST_SKIP() << "pngtopnm, ImageMagick or Pillow missing";
    // Picked by position, the noise and the photo: reordering kCases changes what is tested here.
    for (const Case& c : {kCases[5], kCases[6]}) {
        SCOPED_TRACE(c.name);
        testenv::MakeImage(rec_, c.width, c.height, c.pixel, false);
        const Bytes bytes = Encode(rec_, 6);
        const std::string png = TempPath(std::string(c.name) + ".png");
        fmttest::WriteBytes(png, std::string(bytes.begin(), bytes.end()));
        // Only the path is quoted; the shell joins a suffix written after the closing quote, so
        // 'a.png'.1.ppm names a.png.1.ppm.
        const std::string q = "'" + png + "'";
        // Output n goes to the suffix .n.ppm, which the loop below relies on. Pillow opens the
        // file twice because an image cannot be loaded any more after verify().
        const std::string commands[] = {
            "pngtopnm " + q + " > " + q + ".1.ppm",
            "convert " + q + " ppm:" + q + ".2.ppm",
            "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
            "im.verify(); im = Image.open(sys.argv[1]); im.convert(\"RGB\").save(sys.argv[2])' " +
                q + " " + q + ".3.ppm",
        };
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(commands[i]);
            ASSERT_EQ(testenv::Run(commands[i] + " 2> " + q + ".err"), 0)
                << fmttest::Bytes(png + ".err");
            // A reader may exit with 0 and still print a warning, so anything on its error output
            // fails the test too.
            EXPECT_EQ(fmttest::Bytes(png + ".err"), "");
            fmttest::Picture back;
            ASSERT_TRUE(fmttest::LoadReference(png + "." + std::to_string(i + 1) + ".ppm", back));
            ASSERT_EQ(back.width, c.width);
            ASSERT_EQ(back.height, c.height);
            EXPECT_TRUE(back.pixels == testenv::Pixels(rec_));
        }
    }
}

TEST_F(PngParallelReaders, MetadataChunksComeBeforeThePictureAsOnOneCore) {
    testenv::MakeImage(rec_, 1200, 900, NoisyPhoto, false);
    image::Metadata md;
    // A little-endian TIFF header with no entries.
    md.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Filler, not a real profile: the test compares the chunks of two encodes and never interprets
    // the colours.
    md.icc.assign(600, 7);
    md.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    md.resolution = {300, 300, image::Resolution::Unit::Inch};
    const std::vector<Chunk> one = Chunks(Encode(rec_, 1, &md)),
                             many = Chunks(Encode(rec_, 5, &md));
    std::vector<std::string> types;
    // A run of IDAT chunks is entered once, so the expected list holds however many the picture
    // data is split into.
    for (const Chunk& c : many)
        if (c.type != "IDAT" || types.back() != "IDAT") types.push_back(c.type);
    EXPECT_EQ(types,
              (std::vector<std::string>{"IHDR", "iCCP", "pHYs", "iTXt", "eXIf", "IDAT", "IEND"}));
    // The five chunks ahead of the picture must match byte for byte. IDAT is left out, as its
    // stream may differ between one thread and several.
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(many[i].type, one[i].type);
        EXPECT_TRUE(many[i].data == one[i].data) << many[i].type;
    }
}

// Rows that end in a failure of their own source.
class FailingRows final : public formats::RowSource {
  public:
    FailingRows(const image::ImageRecord& rec, int failAt)
        : RowSource(rec.width, rec.height), rows_(rec), failAt_(failAt) {}
    bool Rows(int y, int n, const std::uint8_t** rows) override {
        // Refuses any request that reaches past row failAt. With 900, rows 892 to 899 are still
        // served, while eight rows from 896 are refused whole.
        if (y + n > failAt_) return false;
        return rows_.Rows(y, n, rows);
    }
    // The reason the writer is expected to pass on as its own result once Rows() has returned
    // false.
    FileResult failure() const override { return FileResult::Corrupt; }

  private:
    formats::RecordRows rows_;
    int failAt_;
};

TEST_F(PngParallelReaders, AStopOrAFailedSourceLeavesNothing) {
    testenv::MakeImage(rec_, 2000, 1200, NoisyPhoto, false);
    // A directory of its own, so that the listing at the end shows nothing but what the writes
    // left there.
    const std::string dir = TempPath("out");
    ASSERT_TRUE(platform::MakeDirectories(dir));
    const std::string target = platform::JoinPath(dir, "x.png");
    for (int threads : {1, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        formats::FileSink sink(target);
        formats::WriteRequest request = formats::WriteRequestFor(target);
        request.options.threads = threads;
        int asked = 0;
        request.progress = [&](std::int64_t done, std::int64_t total) {
            // True until half is done; the first call from there on returns false and makes
            // `asked` 1. A further call would return true and make it 2, so the check below also
            // proves that the writer does not ask again after a cancel.
            return done < total / 2 || ++asked > 1;
        };
        EXPECT_EQ(formats::WritePng(sink, request, rec_), FileResult::Cancelled);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(platform::FileExists(target));

        formats::FileSink sink2(target);
        // Without the callback no cancel can get in the way of the failure that the source is to
        // report.
        request.progress = {};
        // Row 900 of 1200, so that the source fails with part of the picture already delivered.
        FailingRows rows(rec_, 900);
        EXPECT_EQ(formats::WritePngRows(sink2, request, rows), FileResult::Corrupt);
        EXPECT_FALSE(platform::FileExists(target));
    }
    // Checked after the loop, when the sinks of both passes have been destroyed and had their
    // chance to clean up.
    EXPECT_TRUE(platform::ListDirectory(dir).empty()) << "temporary left behind";
    EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
