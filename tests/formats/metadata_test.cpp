// What a photo carries besides its pixels: kept by the readers, written back
// by the writers in each format's own place, judged by exiftool, ImageMagick
// and jpegtran (the fixtures are made by exiftool and cjpeg, see
// tests/data/metadata/make-fixtures.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/heif.h"
#include "formats/jpeg.h"
#include "formats/metadata/exif_check.h"
#include "formats/metadata/jpeg_markers.h"
#include "formats/metadata/jpeg_quality.h"
#include "formats/metadata/lossless_jpeg.h"
#include "formats/metadata/metadata_store.h"
#include "formats/metadata/tiff_metadata.h"
#include "formats/metadata/turn.h"
#include "formats/source.h"
#include "platform/files.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

using formats::FileResult;
using formats::Turn;

// Names a file in the metadata folder of the test data.
std::string Meta(const std::string& name) {
    return std::string(MIRELL_TEST_DATA_DIR) + "/metadata/" + name;
}

class Metadata : public testenv::MirellTest {
  protected:
    // The library is set up before each test, since the loads and stores below, and the log test,
    // depend on it.
    void SetUp() override {
        MirellTest::SetUp();
        formats::InitMetadataLibrary();
    }
    // Covers the picture that the last Load left in rec_; records that a test declares itself are
    // cleared by that test.
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    // exiftool's listing of every group, values as numbers.
    std::string Exiftool(const std::string& path) {
        // The same listing file is overwritten on each call and its text returned. The tool's exit
        // status is not looked at: a failed run gives a listing without the expected items, so a
        // test for something absent needs a test for something present beside it.
        const std::string out = TempPath("exiftool.json");
        testenv::Run("exiftool -j -a -G1 -n '" + path + "' > '" + out + "' 2>/dev/null");
        return fmttest::Bytes(out);
    }
    // Readers fill an empty record: a second load must not lose the first.
    bool Load(const std::string& path) {
        image::ClearImage(rec_);
        return formats::LoadImage(path, rec_, false, nullptr, &md_);
    }

    // Load clears rec_ but passes md_ on as the previous load left it. Tests that load several
    // files in a row expect the metadata of the latest one, for example no resolution after a file
    // that had one.
    image::ImageRecord rec_;
    image::Metadata md_;
};

// A plain substring search in the JSON text. An item that ends in a number is therefore a prefix:
// 35.68 also matches 35.6812. The quotes and the group name in the item keep it from matching
// another tag.
bool Has(const std::string& listing, const std::string& item) {
    return listing.find(item) != std::string::npos;
}

TEST_F(Metadata, JpegReaderKeepsEveryBlockAndTheSourceFacts) {
    ASSERT_TRUE(Load(Meta("photo_o6.jpg")));
    // The file is stored with orientation 6, a quarter turn, and the reader hands over the upright
    // picture; the orientation the file had is kept apart in md_.source.
    EXPECT_EQ(rec_.width, 48);
    EXPECT_EQ(rec_.height, 64);
    std::string icc;
    // The reference profile is read from the system's colour profiles, so the test needs it
    // installed at this path.
    ASSERT_TRUE(
        platform::ReadWholeFile("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc", icc));
    EXPECT_EQ(std::string(md_.icc.begin(), md_.icc.end()), icc);
    // The block begins with the byte order letters of its TIFF header, II or MM, so the "Exif"
    // prefix of the JPEG marker is not part of what is kept. Eight bytes are the size of that
    // header.
    ASSERT_GE(md_.exif.size(), 8u);
    EXPECT_TRUE(md_.exif[0] == 'M' || md_.exif[0] == 'I');
    EXPECT_TRUE(Has(md_.xmp, "Rating")) << md_.xmp;
    EXPECT_TRUE(md_.iptcIsResources);
    EXPECT_TRUE(Has(std::string(md_.iptc.begin(), md_.iptc.end()), "Tokyo station"));
    EXPECT_EQ(md_.resolution.x, 300);
    EXPECT_EQ(md_.resolution.unit, image::Resolution::Unit::Inch);
    EXPECT_EQ(md_.source.format, "JPEG");
    // JPEG stores no quality; this number is an estimate from the quantization tables.
    EXPECT_EQ(md_.source.jpegQuality, 90);
    EXPECT_EQ(md_.source.storedOrientation, 6);
    EXPECT_TRUE(md_.source.turnedUpright);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Metadata, QualityEstimateAgreesWithImageMagick) {
    if (!testenv::HaveTool("identify")) GTEST_SKIP() << "ImageMagick identify missing";
    for (int q : {30, 50, 75, 90, 95}) {
        const std::string path = Meta("quality_" + std::to_string(q) + ".jpg");
        ASSERT_TRUE(Load(path));
        const std::string out = TempPath("q.txt");
        testenv::Run("identify -format %Q '" + path + "' > '" + out + "'");
        // identify prints the number without a line end here, so the texts compare directly.
        EXPECT_EQ(std::to_string(md_.source.jpegQuality), fmttest::Bytes(out)) << path;
        image::ClearImage(rec_);
    }
}

TEST_F(Metadata, QualityOfUnusualTables) {
    std::vector<std::uint16_t> ones(64, 1), zero(64, 0);
    // The finest tables possible, all ones, are quality 100. Zeros, or no table at all, give 0,
    // and the second table may be absent. The coarsest 8-bit table must still give at least 1, so
    // that it stays distinct from that 0.
    EXPECT_EQ(formats::EstimateJpegQuality(ones.data(), ones.data()), 100);
    EXPECT_EQ(formats::EstimateJpegQuality(zero.data(), nullptr), 0);
    EXPECT_EQ(formats::EstimateJpegQuality(nullptr, nullptr), 0);
    std::vector<std::uint16_t> coarse(64, 255);
    EXPECT_GE(formats::EstimateJpegQuality(coarse.data(), coarse.data()), 1);
}

// Each reader's fixture × each writer that can carry the lot.
struct Pair {
    // The source is a fixture's file name, the target just an extension: it ends the output's name
    // and so picks the writer.
    const char* source;
    const char* target;
    bool iptc;  // the writer has a place for IPTC
};

class MetadataPairs : public Metadata, public ::testing::WithParamInterface<Pair> {};

// Loads one fixture, stores it with its metadata in the target format and lets exiftool say what
// arrived. Facts about the scene must come through unchanged, while facts about the pixels (size,
// orientation, software, thumbnail) must fit the picture that was written.
TEST_P(MetadataPairs, ExiftoolFindsWhatTheSourceCarried) {
    if (!testenv::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
    const Pair p = GetParam();
    // Reading these sources depends on the decoders that libheif finds at run time, so their
    // absence skips the pair and does not fail it.
    if (std::string(p.source).find(".heic") != std::string::npos && !formats::HeifCanDecodeHevc())
        GTEST_SKIP() << "no HEVC decoder for libheif";
    if (std::string(p.source).find(".avif") != std::string::npos && !formats::HeifCanDecodeAv1())
        GTEST_SKIP() << "no AV1 decoder for libheif";
    ASSERT_TRUE(Load(Meta(p.source)));
    const std::string out = TempPath(std::string("result.") + p.target);
    ASSERT_TRUE(formats::SaveImage(out, rec_, false, 90, nullptr, nullptr, &md_));
    const std::string x = Exiftool(out);
    SCOPED_TRACE(std::string(p.source) + " -> " + p.target + "\n" + x);
    EXPECT_TRUE(Has(x, "\"ExifIFD:DateTimeOriginal\": \"2024:05:06 07:08:09\""));
    EXPECT_TRUE(Has(x, "\"IFD0:Make\": \"Canon\""));
    EXPECT_TRUE(Has(x, "\"IFD0:Model\": \"Canon EOS R6\""));
    EXPECT_TRUE(Has(x, "\"GPS:GPSLatitude\": 35.68"));
    EXPECT_TRUE(Has(x, "\"XMP-xmp:Rating\": 4"));
    if (p.iptc) EXPECT_TRUE(Has(x, "\"IPTC:Caption-Abstract\": \"Tokyo station\""));
    EXPECT_TRUE(Has(x, "\"ICC_Profile:ProfileDescription\": \"Compatible with Adobe RGB (1998)\""));
    // The pixels are already upright. A writer may say so with 1 or leave the tag out, but a
    // leftover 6 would make a viewer turn the picture a second time.
    EXPECT_TRUE(Has(x, "\"IFD0:Orientation\": 1") || !Has(x, "Orientation"));
    // The sizes are those of the upright record, so for a source stored on its side they are the
    // swapped ones.
    EXPECT_TRUE(Has(x, "\"ExifIFD:ExifImageWidth\": " + std::to_string(rec_.width)));
    EXPECT_TRUE(Has(x, "\"ExifIFD:ExifImageHeight\": " + std::to_string(rec_.height)));
    EXPECT_TRUE(Has(x, "\"IFD0:Software\": \"Mirell\""));
    EXPECT_FALSE(Has(x, "ThumbnailImage")) << "the old pixels' thumbnail stayed";
}

// IPTC is asked for just where both sides are JPEG or TIFF. A pair such as photo.png to jpg has
// false although the JPEG writer has a place for it, because the check needs a source with IPTC as
// well.
INSTANTIATE_TEST_SUITE_P(
    EveryPair, MetadataPairs,
    ::testing::Values(Pair{"photo_o6.jpg", "jpg", true}, Pair{"photo_o1.jpg", "jpg", true},
                      Pair{"odd_70x45.jpg", "jpg", true}, Pair{"photo_o6.jpg", "png", false},
                      Pair{"photo_o6.jpg", "webp", false}, Pair{"photo.png", "jpg", false},
                      Pair{"photo.png", "png", false}, Pair{"photo.png", "webp", false},
                      Pair{"photo.webp", "jpg", false}, Pair{"photo.webp", "png", false},
                      Pair{"photo.webp", "webp", false}, Pair{"photo.heic", "jpg", false},
                      Pair{"photo.heic", "png", false}, Pair{"photo.heic", "webp", false},
                      Pair{"photo_o6.jpg", "tif", true}, Pair{"photo.png", "tif", false},
                      Pair{"photo.tif", "jpg", true}, Pair{"photo.tif", "tif", true},
                      Pair{"photo.tif", "png", false}, Pair{"photo.tif", "webp", false},
                      Pair{"photo.heic", "tif", false}, Pair{"photo.webp", "tif", false},
                      Pair{"photo.avif", "jpg", false}, Pair{"photo.avif", "png", false},
                      Pair{"photo.avif", "webp", false}, Pair{"photo.avif", "tif", false}));

// A camera maker's note reaches every writer that keeps EXIF with its
// fields readable: Canon's counts its offsets from the start of the block
// (they must move with it), Nikon's from a header of its own.
struct MakerNotePair {
    // As in Pair, a fixture's name and the extension that picks the writer.
    const char* source;
    const char* target;
};

class MakerNotes : public Metadata, public ::testing::WithParamInterface<MakerNotePair> {};

// A note whose offsets were not adjusted would still be present but point at the wrong bytes, so
// the test looks for the decoded fields inside it, not for the note itself.
TEST_P(MakerNotes, ExiftoolReadsTheNotesFields) {
    if (!testenv::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
    const MakerNotePair p = GetParam();
    ASSERT_TRUE(Load(Meta(p.source)));
    const std::string out = TempPath(std::string("result.") + p.target);
    ASSERT_TRUE(formats::SaveImage(out, rec_, false, 90, nullptr, nullptr, &md_));
    const std::string x = Exiftool(out);
    SCOPED_TRACE(std::string(p.source) + " -> " + p.target + "\n" + x);
    // A note that can be carried over must also raise no message on the way.
    EXPECT_TRUE(messages.messages.empty()) << testing::PrintToString(messages.Texts());
    EXPECT_TRUE(Has(x, "\"ExifIFD:DateTimeOriginal\": \"2024:05:06 07:08:09\""));
    // The fixture's name decides which maker's fields to expect; whatever lacks "canon" in it is
    // taken as Nikon.
    if (std::string(p.source).find("canon") != std::string::npos) {
        EXPECT_TRUE(Has(x, "\"Canon:CanonImageType\": \"Canon EOS R6 test picture\""));
        EXPECT_TRUE(Has(x, "\"Canon:CanonFirmwareVersion\": \"Firmware Version 1.2.3\""));
        EXPECT_TRUE(Has(x, "\"Canon:OwnerName\": \"Taro Yamada\""));
        EXPECT_TRUE(Has(x, "\"Canon:SerialNumber\": 123456"));
    } else {
        EXPECT_TRUE(Has(x, "\"Nikon:MakerNoteVersion\": \"0210\""));
        // The two blanks belong to the stored value and must survive as they are.
        EXPECT_TRUE(Has(x, "\"Nikon:Quality\": \"FINE  \""));
        EXPECT_TRUE(Has(x, "\"Nikon:SerialNumber\": 1234567"));
    }
    // exiftool lists what it finds wrong in a file as a Warning item, which also catches faults in
    // fields not named above.
    EXPECT_FALSE(Has(x, "Warning")) << "exiftool found a fault";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriter, MakerNotes,
    ::testing::Values(
        MakerNotePair{"maker_canon.jpg", "tif"}, MakerNotePair{"maker_canon.tif", "tif"},
        MakerNotePair{"maker_canon.tif", "jpg"}, MakerNotePair{"maker_canon.tif", "png"},
        MakerNotePair{"maker_canon.tif", "webp"}, MakerNotePair{"maker_canon.jpg", "jpg"},
        MakerNotePair{"maker_nikon.jpg", "tif"}, MakerNotePair{"maker_nikon.tif", "tif"},
        MakerNotePair{"maker_nikon.tif", "jpg"}, MakerNotePair{"maker_nikon.tif", "png"},
        MakerNotePair{"maker_nikon.tif", "webp"}, MakerNotePair{"maker_canon_mm.jpg", "tif"},
        MakerNotePair{"maker_canon_mm.jpg", "jpg"}));

// Exactly the words of Canon's note that are offsets move by where the
// note lands; Nikon's note, with a header of its own, moves as it is.
TEST_F(Metadata, MakerNoteOffsetsMoveWithTheNote) {
    ASSERT_TRUE(Load(Meta("maker_canon.jpg")));
    const formats::TiffMetadataTags tags = formats::TiffTagsFor(md_, "shot.tif");
    // 0x927C is the Exif tag of the maker's note; a tag of 0 here would mean that no offsets need
    // moving.
    ASSERT_EQ(tags.exifOffsets.tag, 0x927C);
    EXPECT_FALSE(tags.exifOffsets.bigEndian);
    // Three text values lie outside the note's four entries.
    EXPECT_EQ(tags.exifOffsets.words.size(), 3u);
    const formats::TiffTagValue* note = nullptr;
    for (const formats::TiffTagValue& t : tags.exif)
        if (t.tag == 0x927C) note = &t;
    ASSERT_NE(note, nullptr);
    // Moved in a copy, so that the note as delivered remains for the comparison.
    std::vector<std::uint8_t> moved = note->bytes;
    // The second argument is the new place of the note, and laidAt the place its offsets count on
    // now. Each listed word grows by the difference: one that held 500 has to hold 1500 after a
    // move by 1000.
    formats::MoveOffsets(tags.exifOffsets, tags.exifOffsets.laidAt + 1000, moved.data(),
                         moved.size());
    for (const std::uint32_t w : tags.exifOffsets.words) {
        // The entries of words are byte positions within the note. Four bytes are read there low
        // byte first, which fits because bigEndian was found false above.
        auto word = [w](const std::vector<std::uint8_t>& b) {
            return std::uint32_t(b[w]) | std::uint32_t(b[w + 1]) << 8 |
                   std::uint32_t(b[w + 2]) << 16 | std::uint32_t(b[w + 3]) << 24;
        };
        EXPECT_EQ(word(moved), word(note->bytes) + 1000);
    }
    image::ClearImage(rec_);
    ASSERT_TRUE(Load(Meta("maker_nikon.jpg")));
    const formats::TiffMetadataTags nikon = formats::TiffTagsFor(md_, "shot.tif");
    EXPECT_EQ(nikon.exifOffsets.tag, 0) << "a note with its own header moves as it is";
    EXPECT_TRUE(messages.messages.empty());
}

// A BMP's pixels per metre are its print resolution both ways: a whole
// number of dpi reads as such, any other number as pixels per centimetre,
// and either goes back into the header as the same number, from a store
// and from a conversion that passes the rows through. A file without them
// reads as none and stores the header a picture without metadata gets.
TEST_F(Metadata, BmpPixelsPerMetreAreTheResolution) {
    using Unit = image::Resolution::Unit;
    struct Case {
        std::int32_t perMetre;
        image::Resolution want;
    };
    const std::string src = fmttest::Bytes(Meta("dpi300.bmp"));
    // Reads a signed 32-bit number, low byte first. Each byte goes through uint8_t so that one of
    // 0x80 or more does not spread its sign over the others.
    auto perMetre = [](const std::string& bmp, int at) {
        return std::int32_t(std::uint32_t(std::uint8_t(bmp[at])) |
                            std::uint32_t(std::uint8_t(bmp[at + 1])) << 8 |
                            std::uint32_t(std::uint8_t(bmp[at + 2])) << 16 |
                            std::uint32_t(std::uint8_t(bmp[at + 3])) << 24);
    };
    // 300 dpi is 300 / 0.0254 = 11811.02, stored as 11811, and in the same way 72 gives 2835 and
    // 96 gives 3780. 2834 is the number for no whole dpi, so it stays 28.34 per centimetre. Zero
    // and negative values count as no resolution.
    for (const Case& c :
         {Case{11811, {300, 300, Unit::Inch}}, Case{2835, {72, 72, Unit::Inch}},
          Case{3780, {96, 96, Unit::Inch}}, Case{2834, {28.34, 28.34, Unit::Centimetre}},
          Case{0, {}}, Case{-11811, {}}}) {
        SCOPED_TRACE(c.perMetre);
        std::string bmp = src;
        // The 14-byte file header and the first 24 bytes of the info header put the horizontal
        // value at 38, with the vertical one behind it at 42. Shifting the unsigned form writes
        // the negative case byte by byte as well.
        for (int at : {38, 42})
            for (int i = 0; i < 4; ++i) bmp[at + i] = char(std::uint32_t(c.perMetre) >> (8 * i));
        const std::string in = TempPath("in.bmp");
        fmttest::WriteBytes(in, bmp);
        ASSERT_TRUE(Load(in));
        EXPECT_EQ(md_.resolution, c.want);
        const std::string stored = TempPath("stored.bmp"), plain = TempPath("plain.bmp");
        const std::string passed = TempPath("passed.bmp");
        // Two ways to the same result: a store from the loaded record with its metadata, and a
        // conversion straight from file to file.
        ASSERT_TRUE(formats::SaveImage(stored, rec_, false, 90, nullptr, nullptr, &md_));
        ASSERT_TRUE(formats::ConvertImage(in, passed, false, 90));
        if (c.want.Known()) {
            for (const std::string& out : {stored, passed}) {
                const std::string b = fmttest::Bytes(out);
                EXPECT_EQ(perMetre(b, 38), c.perMetre) << out;
                EXPECT_EQ(perMetre(b, 42), c.perMetre) << out;
            }
        } else {
            ASSERT_TRUE(formats::SaveImage(plain, rec_, false, 90));
            // Whole files are compared: an unusable resolution must not leave a trace in the
            // output, not even the negative number it came from.
            EXPECT_EQ(fmttest::Bytes(stored), fmttest::Bytes(plain));
            EXPECT_EQ(fmttest::Bytes(passed), fmttest::Bytes(plain));
        }
        image::ClearImage(rec_);
    }
    EXPECT_TRUE(messages.messages.empty());
}

// 300 dpi goes from a JPEG into a BMP (11811 pixels per metre) and from a
// BMP into a JPEG, as ImageMagick and exiftool read them.
TEST_F(Metadata, ThreeHundredDpiCrossesBetweenJpegAndBmp) {
    if (!testenv::HaveTool("identify")) GTEST_SKIP() << "ImageMagick identify missing";
    ASSERT_TRUE(Load(Meta("photo_o1.jpg")));
    const std::string bmp = TempPath("photo.bmp"), jpg = TempPath("back.jpg");
    ASSERT_TRUE(formats::SaveImage(bmp, rec_, false, 90, nullptr, nullptr, &md_));
    // The opposite direction runs as a file conversion, so both the store and the conversion are
    // covered.
    ASSERT_TRUE(formats::ConvertImage(Meta("dpi300.bmp"), jpg, false, 90));
    for (const std::string& out : {bmp, jpg}) {
        const std::string got = TempPath("dpi.txt");
        testenv::Run("identify -units PixelsPerInch -format '%x %y' '" + out + "' > '" + got + "'");
        // The format has no line end in it, so the output is exactly the two numbers.
        EXPECT_EQ(fmttest::Bytes(got), "300 300") << out;
    }
}

TEST_F(Metadata, UprightResultIsNotTurnedAgainByOtherViewers) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
    ASSERT_TRUE(Load(Meta("photo_o6.jpg")));
    const std::string out = TempPath("upright.jpg");
    ASSERT_TRUE(formats::SaveImage(out, rec_, false, 90, nullptr, nullptr, &md_));
    const std::string size = TempPath("size.txt");
    // -auto-orient applies whatever orientation the file still claims. A leftover 6 would turn the
    // 48 × 64 picture into 64 × 48.
    testenv::Run("convert '" + out + "' -auto-orient -format '%wx%h' info: > '" + size + "'");
    EXPECT_EQ(fmttest::Bytes(size), "48x64");
}

// Sources of every orientation 2–8, through the own EXIF parser (JPEG), the
// own TIFF reader and libtiff (deflate), stored to every writer that keeps
// EXIF: neither ImageMagick nor Pillow turns the result again.
TEST_F(Metadata, OrientedSourcesStoreUprightForEveryViewer) {
    if (!testenv::HaveTool("identify")) GTEST_SKIP() << "ImageMagick identify missing";
    // Seven orientations in two formats and three deflate files make 17 sources, and with four
    // writers 68 outputs.
    std::vector<std::string> sources;
    for (int o = 2; o <= 8; ++o) {
        sources.push_back("exif-" + std::to_string(o) + ".jpg");
        sources.push_back("tiff-" + std::to_string(o) + ".tif");
    }
    for (int o : {5, 6, 7}) sources.push_back("tiff-" + std::to_string(o) + "-deflate.tif");
    std::string outputs;
    for (const std::string& src : sources)
        for (const char* to : {"jpg", "png", "webp", "tif"}) {
            SCOPED_TRACE(src + " -> " + to);
            ASSERT_TRUE(Load(DataPath("orientation/" + src)));
            // Each fixture shows the same upright 40 × 24 picture however it is stored, so one
            // size fits them all.
            ASSERT_EQ(rec_.width, 40);
            ASSERT_EQ(rec_.height, 24);
            // The source's extension moves into the name, so exif-5.jpg stored as PNG becomes
            // exif-5-jpg.png. The names must differ because the outputs are kept until all of them
            // are judged in one run of each tool.
            const std::string out = TempPath(src.substr(0, src.find('.')) + "-" +
                                             src.substr(src.find('.') + 1) + "." + to);
            ASSERT_TRUE(formats::SaveImage(out, rec_, false, 90, nullptr, nullptr, &md_));
            image::ClearImage(rec_);
            outputs += " '" + out + "'";
        }
    const std::string im = TempPath("im.txt");
    testenv::Run("identify -format '%f %[orientation] %w %h\\n'" + outputs + " > '" + im + "'");
    const std::string seen = fmttest::Bytes(im);
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = seen.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = seen.substr(at, end - at);
        ++lines;
        // TopLeft is orientation 1 and Undefined a file that states none; either leaves the
        // picture as it lies.
        EXPECT_TRUE(line.find(" TopLeft 40 24") != std::string::npos ||
                    line.find(" Undefined 40 24") != std::string::npos)
            << line;
    }
    // A file that identify cannot read prints no line, and the count is what shows it.
    EXPECT_EQ(lines, sources.size() * 4) << seen;
    // ImageMagick has already judged the files, so without Pillow the test ends here as passed and
    // is not marked as skipped.
    if (testenv::Run("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) return;
    const std::string pil = TempPath("pil.txt");
    // exif_transpose turns a picture by its orientation tag. The result is compared by size and by
    // pixels, since a mirror or a half turn leaves the size alone.
    testenv::Run(
        "/usr/bin/python3 -c 'import sys\nfrom PIL import Image, ImageOps\n"
        "for f in sys.argv[1:]:\n"
        "    im = Image.open(f)\n"
        "    t = ImageOps.exif_transpose(im)\n"
        "    print(f, \"kept\" if t.size == im.size and t.tobytes() == im.tobytes() "
        "else \"turned\")'" +
        outputs + " > '" + pil + "'");
    const std::string turned = fmttest::Bytes(pil);
    EXPECT_EQ(turned.find("turned"), std::string::npos) << turned;
    // Without this, a script that failed and printed nothing would count as a success.
    EXPECT_NE(turned.find("kept"), std::string::npos) << turned;
}

TEST_F(Metadata, DamagedExifIsDroppedWithOneMessageAndThePictureOpens) {
    // Broken Exif must not cost the user the picture: the load succeeds, that one block is
    // dropped, and the message names the file.
    ASSERT_TRUE(Load(Meta("exif_loop.jpg")));
    EXPECT_TRUE(md_.exif.empty());
    EXPECT_FALSE(md_.icc.empty()) << "the rest is kept";
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              Meta("exif_loop.jpg") + "--EXIF情報が壊れているため、読み込みませんでした。");
    const std::string out = TempPath("kept.jpg");
    ASSERT_TRUE(formats::SaveImage(out, rec_, false, 90, nullptr, nullptr, &md_));
    image::ImageRecord back;
    image::Metadata backMd;
    ASSERT_TRUE(formats::LoadImage(out, back, false, nullptr, &backMd));
    image::ClearImage(back);
    // The store neither brings the broken block back nor makes up a new one in its place.
    EXPECT_TRUE(backMd.exif.empty());
    EXPECT_EQ(backMd.icc, md_.icc);
}

// PNG chunks one after another, each with its length, type, data and CRC.
std::vector<std::string> PngChunks(const std::string& png) {
    // Starts behind the 8-byte signature. A chunk is its data plus 12 bytes for length, type and
    // CRC, so the empty IEND chunk is exactly 12 long. Fewer bytes than that at the end stop the
    // loop, and a length past the end gives a shortened last chunk.
    std::vector<std::string> chunks;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t len = std::size_t(std::uint8_t(png[at])) << 24 |
                                std::size_t(std::uint8_t(png[at + 1])) << 16 |
                                std::size_t(std::uint8_t(png[at + 2])) << 8 |
                                std::uint8_t(png[at + 3]);
        chunks.push_back(png.substr(at, len + 12));
        at += len + 12;
    }
    return chunks;
}

// A header-only read (mirell-cli info) gives the metadata a whole read
// gives, without the pixels; a PNG whose EXIF and XMP follow the picture
// data is read whole for them.
TEST_F(Metadata, HeaderOnlyReadsGiveTheWholeReadsMetadata) {
    std::string png = fmttest::Bytes(Meta("photo.png"));
    std::vector<std::string> chunks = PngChunks(png);
    // Builds the same PNG with its eXIf and iTXt chunks held back until just before IEND, which
    // places them behind the picture data. The chunks are moved whole, so their checksums still
    // hold.
    std::string late = png.substr(0, 8), moved;
    for (const std::string& c : chunks) {
        const std::string type = c.substr(4, 4);
        if (type == "eXIf" || type == "iTXt")
            moved += c;
        else if (type == "IEND")
            late += moved + c;
        else
            late += c;
    }
    // Makes sure the fixture had something to move; otherwise the late file would equal the
    // ordinary one and test nothing.
    ASSERT_FALSE(moved.empty());
    const std::string latePath = TempPath("late-metadata.png");
    fmttest::WriteBytes(latePath, late);
    std::vector<std::string> files = {
        Meta("photo_o6.jpg"), Meta("photo.png"), Meta("photo.webp"),
        Meta("photo.tif"),    latePath,          DataPath("raw/rggb-12bit.dng")};
    // HEIC and AVIF join the list when their decoder is present, because the comparison needs a
    // whole read too.
    if (formats::HeifCanDecodeHevc()) files.push_back(Meta("photo.heic"));
    if (formats::HeifCanDecodeAv1()) files.push_back(Meta("photo.avif"));
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        image::Metadata whole, header;
        ASSERT_TRUE(formats::LoadImage(f, rec_, false, nullptr, &whole));
        image::ClearImage(rec_);
        formats::FileSource in(f);
        // The request goes to ReadImage directly, since headerOnly is a field of it; the name is
        // given separately from the source.
        formats::ReadRequest request;
        request.name = f;
        request.headerOnly = true;
        request.metadata = &header;
        ASSERT_EQ(formats::ReadImage(in, request, rec_), FileResult::Ok);
        // Two empty blocks would compare equal, so the whole read must have found Exif first.
        EXPECT_FALSE(whole.exif.empty());
        EXPECT_EQ(header.exif, whole.exif);
        EXPECT_EQ(header.xmp, whole.xmp);
        EXPECT_EQ(header.icc, whole.icc);
        EXPECT_EQ(header.resolution, whole.resolution);
        // A header-only read is cleared like any other, which leaves rec_ empty for the next file.
        image::ClearImage(rec_);
    }
}

// The library logs on its own, once for the whole process: its warnings say
// nothing the program does not handle, its errors become remarks naming the
// file the thread works on, and nothing of it reaches standard error.
TEST_F(Metadata, TheLibrarysLogBecomesNotesNamingTheFile) {
    {
        const std::string name = "shot.jpg";
        const formats::MetadataLogName named(name);
        // A LogMsg hands its text over when it is destroyed, here at the end of the statement,
        // while the name is still in force. The warning must leave no message.
        Exiv2::LogMsg(Exiv2::LogMsg::warn).os() << "Directory Photo has an unexpected next pointer";
        Exiv2::LogMsg(Exiv2::LogMsg::error).os() << "Failed to read Photo IFD\n";
    }
    // The named scope has ended, so this text arrives without a file before it. Of the three log
    // calls two become messages, and the line end of the second is gone.
    Exiv2::LogMsg(Exiv2::LogMsg::error).os() << "without a file";
    ASSERT_EQ(messages.messages.size(), 2u) << testing::PrintToString(messages.Texts());
    EXPECT_EQ(messages.messages[0].text, "shot.jpg--Failed to read Photo IFD");
    EXPECT_TRUE(messages.messages[0].note);
    EXPECT_EQ(messages.messages[1].text, "without a file");
}

// Each breaks one rule of one marker (tests/crashers/metadata/make.py): the
// picture opens, the broken part is dropped, the rest stores to every
// writer and reads back.
TEST_F(Metadata, HostileMarkersOpenAndStoreWithoutTheBrokenPart) {
    struct Case {
        const char* file;
        // Says which block must survive the load; the XMP fault costs neither of the two.
        bool exifKept, iccKept;
    };
    const Case cases[] = {{"exif-ifd0-outside.jpg", false, true},
                          {"exif-subifd-points-at-ifd0.jpg", false, true},
                          {"exif-value-count-past-end.jpg", false, true},
                          {"icc-chunk-of-missing-three.jpg", true, false},
                          {"xmp-extension-4gb-and-8bim-past-end.jpg", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.Clear();
        const std::string path =
            std::string(MIRELL_SOURCE_DIR) + "/tests/crashers/metadata/" + c.file;
        ASSERT_TRUE(Load(path));
        EXPECT_EQ(!md_.exif.empty(), c.exifKept);
        EXPECT_EQ(!md_.icc.empty(), c.iccKept);
        // Dropped Exif is reported once. A dropped profile and a bad XMP extension pass without a
        // message.
        EXPECT_EQ(messages.messages.size(), c.exifKept ? 0u : 1u);
        // Storing would fail, or give a file that cannot be read back, if half of a broken block
        // had stayed in the metadata.
        for (const char* ext : {"jpg", "png", "tif", "webp"}) {
            const std::string out = TempPath(std::string("hostile.") + ext);
            ASSERT_TRUE(formats::SaveImage(out, rec_, false, 80, nullptr, nullptr, &md_)) << ext;
            image::ImageRecord back;
            image::Metadata backMd;
            ASSERT_TRUE(formats::LoadImage(out, back, false, nullptr, &backMd)) << ext;
            EXPECT_EQ(back.width, rec_.width);
            image::ClearImage(back);
        }
        image::ClearImage(rec_);
    }
}

TEST_F(Metadata, ExifWalkRefusesBlocksThatPointOutsideOrLoop) {
    // II, 42, IFD0 at 8 with one entry.
    std::vector<std::uint8_t> ok = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 1, 3,
                                    0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0, 0};
    EXPECT_TRUE(formats::ExifBlockSound(ok.data(), ok.size()));
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    // Each case changes one byte by its position. A directory at 200 lies outside the 26 bytes, a
    // next link of 8 leads back to the first directory, and nine entries would need 9 × 12 = 108
    // bytes.
    const Case cases[] = {
        {"IFD0 outside", 4, 200},
        {"next IFD is IFD0", 22, 8},
        {"value outside (ASCII of 200 bytes)", 10, 0x0E},
        {"entry count past the end", 8, 9},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b = ok;
        b[c.at] = c.value;
        // The tag alone breaks nothing, so type and count change with it: type 2 with 200
        // characters does not fit into the entry, which makes its value an offset, and 100 is past
        // the end.
        if (c.at == 10) {  // a count that needs an offset, pointing past the end
            b[12] = 2;
            b[14] = 200;
            b[18] = 100;
        }
        EXPECT_FALSE(formats::ExifBlockSound(b.data(), b.size())) << c.name;
    }
    // One byte short of the 8-byte header: the length has to be checked before anything is read
    // from it.
    EXPECT_FALSE(formats::ExifBlockSound(ok.data(), 7));
}

TEST_F(Metadata, StripWritesWhatAPictureWithoutMetadataWrites) {
    ASSERT_TRUE(Load(Meta("photo_o1.jpg")));
    const std::string stripped = TempPath("stripped.jpg"), plain = TempPath("plain.jpg");
    formats::MetadataPolicy strip;
    strip.strip = true;
    // The metadata is passed in full and the policy alone drops it. Three ways must give the same
    // bytes: stripped, no metadata at all, and an empty metadata object.
    ASSERT_TRUE(formats::SaveImage(stripped, rec_, false, 80, nullptr, nullptr, &md_, strip));
    ASSERT_TRUE(formats::SaveImage(plain, rec_, false, 80));
    EXPECT_EQ(fmttest::Bytes(stripped), fmttest::Bytes(plain));
    const image::Metadata none;
    ASSERT_TRUE(formats::SaveImage(plain, rec_, false, 80, nullptr, nullptr, &none));
    EXPECT_EQ(fmttest::Bytes(stripped), fmttest::Bytes(plain));
}

TEST_F(Metadata, WithoutGpsKeepsDateAndCamera) {
    if (!testenv::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
    ASSERT_TRUE(Load(Meta("photo_o1.jpg")));
    const std::string out = TempPath("nogps.jpg");
    formats::MetadataPolicy policy;
    // The other settings keep their defaults, so just the position is to go.
    policy.keepGps = false;
    ASSERT_TRUE(formats::SaveImage(out, rec_, false, 80, nullptr, nullptr, &md_, policy));
    const std::string x = Exiftool(out);
    // Looks for the bare letters, so a GPS item in any group fails the test. The same fixture is
    // shown to carry a latitude by the format pair test, and the two checks after this one prove
    // that the listing is not empty.
    EXPECT_FALSE(Has(x, "GPS")) << x;
    EXPECT_TRUE(Has(x, "\"ExifIFD:DateTimeOriginal\": \"2024:05:06 07:08:09\"")) << x;
    EXPECT_TRUE(Has(x, "\"IFD0:Model\": \"Canon EOS R6\"")) << x;
}

TEST_F(Metadata, LargeProfileAndXmpAreSplitAndJoinedAgain) {
    if (!testenv::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
    testenv::MakeImage(rec_, 32, 16, fmttest::PhotoPixel, false);
    image::Metadata md;
    // A JPEG marker holds at most 65533 bytes of data, and an ICC piece loses 14 of them to its
    // own header. 150000 bytes therefore need at least three markers.
    md.icc.resize(150000);
    // i * 7 alone would repeat every 256 bytes; the slowly growing second term shifts the pattern,
    // so pieces joined in the wrong order show up.
    for (std::size_t i = 0; i < md.icc.size(); ++i) md.icc[i] = std::uint8_t(i * 7 + i / 251);
    // This text alone is too long for one marker, so the packet has to be split into a main and an
    // extended part.
    const std::string longText(100000, 'x');
    md.xmp =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmp:Rating=\"3\"><dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
        longText +
        "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>"
        "<?xpacket end=\"w\"?>";
    const std::string out = TempPath("large.jpg");
    ASSERT_TRUE(formats::WriteJpeg(out, rec_, 90, &md) == FileResult::Ok);
    EXPECT_TRUE(messages.messages.empty());
    const std::string icc = TempPath("icc.bin");
    testenv::Run("exiftool -b -ICC_Profile '" + out + "' > '" + icc + "'");
    // exiftool joins the pieces on its own, which checks the numbering in the file independently
    // of our reader.
    EXPECT_EQ(fmttest::Bytes(icc), std::string(md.icc.begin(), md.icc.end()));
    const std::string x = Exiftool(out);
    // The listing holds the long text, so a failure prints just its beginning.
    EXPECT_TRUE(Has(x, "\"XMP-xmp:Rating\": 3")) << x.substr(0, 2000);
    EXPECT_TRUE(Has(x, longText));
    image::ImageRecord back;
    image::Metadata backMd;
    ASSERT_TRUE(formats::LoadImage(out, back, false, nullptr, &backMd));
    image::ClearImage(back);
    EXPECT_EQ(backMd.icc, md.icc);
    EXPECT_TRUE(Has(backMd.xmp, longText));
    EXPECT_TRUE(Has(backMd.xmp, "Rating"));
    // The property that ties the extended part to the main one belongs to the split in the file,
    // so it must be gone once the reader has joined them.
    EXPECT_FALSE(Has(backMd.xmp, "HasExtendedXMP"));
}

TEST(MetadataPieces, Md5OfKnownTexts) {
    const std::string abc = "abc";
    // An empty input may come as a null pointer. The digits are expected in capitals.
    EXPECT_EQ(formats::Md5Hex(nullptr, 0), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(formats::Md5Hex(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()),
              "900150983CD24FB0D6963F7D28E17F72");
    // 64 bytes fill one MD5 block exactly, so the padding and the length need a second block.
    const std::string long64(64, 'a');
    EXPECT_EQ(formats::Md5Hex(reinterpret_cast<const std::uint8_t*>(long64.data()), 64),
              "014842D480B571495A4A0363793F7367");
}

TEST(MetadataPieces, TurnsComposeAsTheGroupOfTheSquare) {
    // The first argument is the turn done first. The order matters as soon as a quarter turn meets
    // a mirror, as the transpose and transverse cases show.
    EXPECT_EQ(formats::Compose(Turn::Rotate90, Turn::Rotate90), Turn::Rotate180);
    EXPECT_EQ(formats::Compose(Turn::Rotate90, Turn::Rotate270), Turn::None);
    EXPECT_EQ(formats::Compose(Turn::MirrorH, Turn::MirrorV), Turn::Rotate180);
    // Orientation 5 is a transpose: a quarter turn clockwise, then a mirror.
    EXPECT_EQ(formats::Compose(Turn::Rotate90, Turn::MirrorH), Turn::Transpose);
    EXPECT_EQ(formats::Compose(Turn::Rotate270, Turn::MirrorH), Turn::Transverse);
    for (int a = 0; a < 8; ++a) {
        Turn t = Turn(a);
        // t starts as the turn itself and is joined with it three more times. A quarter turn needs
        // all four to come back to the start, and the other elements are back after one or two.
        for (int i = 0; i < 3; ++i) t = formats::Compose(t, Turn(a));
        EXPECT_EQ(t, Turn::None) << a;  // every element's fourth power is the identity
    }
}

// Lossless turns against jpegtran: the same DCT coefficients, so the same
// pixels after any decoder.
class LosslessTurn : public Metadata {
  protected:
    // Turns a JPEG into the raw pixels that djpeg sees. The text is returned by value, so the next
    // call may overwrite the file.
    std::string Decoded(const std::string& jpeg) {
        const std::string out = TempPath("decoded.ppm");
        testenv::Run("djpeg -ppm '" + jpeg + "' > '" + out + "'");
        return fmttest::Bytes(out);
    }
    // Gives the decoded pixels, not jpegtran's file: its markers and entropy coding may differ
    // from ours while the coefficients are the same. -perfect makes jpegtran give up when the edge
    // blocks cannot be turned.
    std::string Jpegtran(const std::string& source, const std::string& args) {
        const std::string out = TempPath("jpegtran.jpg");
        testenv::Run("jpegtran " + args + " -perfect -copy all '" + source + "' > '" + out + "'");
        return Decoded(out);
    }
};

TEST_F(LosslessTurn, StoredTurnsMatchJpegtran) {
    if (!testenv::HaveTool("jpegtran") || !testenv::HaveTool("djpeg"))
        GTEST_SKIP() << "libjpeg-turbo tools missing";
    struct Case {
        Turn turn;
        const char* args;
    };
    const Case cases[] = {{Turn::Rotate90, "-rotate 90"},
                          {Turn::Rotate180, "-rotate 180"},
                          {Turn::Rotate270, "-rotate 270"},
                          {Turn::MirrorH, "-flip horizontal"},
                          {Turn::MirrorV, "-flip vertical"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(Meta("photo_o1.jpg")));
        // Stands in for a user's turn after loading: the store is to find it in the metadata and
        // apply it to the coefficients of the source file.
        md_.source.turnSinceRead = std::uint8_t(c.turn);
        // Quarter turns swap the sides, so the record handed to the store must have them swapped
        // too.
        const bool swap = !formats::KeepsSize(c.turn);
        image::ImageRecord turned;
        // All black on purpose: had the pixels of this record been encoded, the result could not
        // match jpegtran's picture.
        testenv::MakeImage(
            turned, swap ? rec_.height : rec_.width, swap ? rec_.width : rec_.height,
            [](int, int) { return ColorRef(0); }, false);
        const std::string out = TempPath("turned.jpg");
        // Quality 20 shows a re-encode that should not have happened.
        ASSERT_TRUE(formats::SaveImage(out, turned, false, 20, nullptr, nullptr, &md_));
        image::ClearImage(turned);
        EXPECT_EQ(Decoded(out), Jpegtran(Meta("photo_o1.jpg"), c.args)) << c.args;
        image::ImageRecord back;
        image::Metadata backMd;
        ASSERT_TRUE(formats::LoadImage(out, back, false, nullptr, &backMd));
        image::ClearImage(back);
        // The quality still reads as the source's 90 and not as the 20 asked for, because the
        // quantization tables went along with the coefficients.
        EXPECT_EQ(backMd.source.jpegQuality, 90);
        EXPECT_FALSE(backMd.icc.empty());
        image::ClearImage(rec_);
    }
}

TEST_F(LosslessTurn, OrientedSourceIsStoredUprightByItsCoefficients) {
    if (!testenv::HaveTool("jpegtran") || !testenv::HaveTool("djpeg"))
        GTEST_SKIP() << "libjpeg-turbo tools missing";
    ASSERT_TRUE(Load(Meta("photo_o6.jpg")));
    const std::string out = TempPath("upright.jpg");
    // No turn was made after loading; the quarter turn comes from the stored orientation 6 alone,
    // and it too must go through the coefficients despite the low quality asked.
    ASSERT_TRUE(formats::SaveImage(out, rec_, false, 20, nullptr, nullptr, &md_));
    EXPECT_EQ(Decoded(out), Jpegtran(Meta("photo_o6.jpg"), "-rotate 90"));
}

TEST_F(LosslessTurn, SizesWithoutWholeBlocksAndChangedSourcesAreEncoded) {
    // 70 × 45 cannot be turned a quarter perfectly: the pixels are encoded
    // at the quality asked, nothing trimmed.
    ASSERT_TRUE(Load(Meta("odd_70x45.jpg")));
    md_.source.turnSinceRead = std::uint8_t(Turn::Rotate90);
    image::ImageRecord turned;
    // The record holds the picture as turned, 45 × 70, since this time its pixels are what gets
    // encoded.
    testenv::MakeImage(turned, 45, 70, fmttest::PhotoPixel, false);
    const std::string out = TempPath("odd.jpg");
    ASSERT_TRUE(formats::SaveImage(out, turned, false, 50, nullptr, nullptr, &md_));
    image::ImageRecord back;
    image::Metadata backMd;
    ASSERT_TRUE(formats::LoadImage(out, back, false, nullptr, &backMd));
    EXPECT_EQ(back.width, 45);
    EXPECT_EQ(back.height, 70);
    // Reads as the 50 asked for, which shows a fresh encode. The full 45 × 70 above shows that no
    // edge was cut to whole blocks, although neither 70 nor 45 is a multiple of 8.
    EXPECT_EQ(backMd.source.jpegQuality, 50);
    image::ClearImage(back);

    // A source replaced since it was read is not gone back to.
    const std::string copy = TempPath("copy.jpg");
    ASSERT_TRUE(platform::CopyFile(Meta("photo_o1.jpg"), copy, false));
    image::ClearImage(rec_);
    ASSERT_TRUE(Load(copy));
    // The path stays the same while the content changes after the read, so the file no longer
    // belongs to the picture in rec_.
    ASSERT_TRUE(platform::CopyFile(Meta("quality_30.jpg"), copy, false));
    // A half turn keeps the size, so rec_ can be stored as it is without building a turned record.
    md_.source.turnSinceRead = std::uint8_t(Turn::Rotate180);
    ASSERT_TRUE(formats::SaveImage(out, rec_, false, 50, nullptr, nullptr, &md_));
    ASSERT_TRUE(formats::LoadImage(out, back, false, nullptr, &backMd));
    image::ClearImage(back);
    image::ClearImage(turned);
    // 50 means that the pixels in memory were encoded; going back to the file would have kept the
    // tables of quality_30.jpg.
    EXPECT_EQ(backMd.source.jpegQuality, 50);
}

}  // namespace
