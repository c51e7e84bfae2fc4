// The HEIF reader against heif-convert on heif-enc's files (HEVC with and
// without alpha, AV1).
#include "formats/heif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/heif_grid.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/formats/reference_pnm.h"
#include "tests/support/test_env.h"

namespace {

// Tests HEIF and AVIF reading at two levels: whole files go through formats::LoadImage and are
// compared with reference pictures, while formats::FindHeifPrimaryGrid is given raw bytes and
// asked for the primary item's grid size. This fixture owns the record that the loading tests
// fill, and empties it before the base class tears down. The bmff helpers build small files from
// the inside out, inner boxes first, and GridCases pairs each such file with the finding it must
// give. The last test joins both levels on one file whose grid is far larger than its declared
// image.
class HeifTest : public testenv::MirellTest {
  protected:
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    image::ImageRecord rec_;
};

struct HeifCase {
    const char* file;
    const char* ref;
};

class HeifFixture : public HeifTest, public ::testing::WithParamInterface<HeifCase> {};

TEST_P(HeifFixture, MatchesHeifConvert) {
    fmttest::Picture ref;
    ASSERT_TRUE(fmttest::LoadReference(DataPath(std::string("heif/") + GetParam().ref), ref));
    ASSERT_TRUE(formats::LoadImage(DataPath(std::string("heif/") + GetParam().file), rec_, true))
        << testing::PrintToString(messages.Texts());
    // A successful load must also be a silent one: a warning shown beside a good picture fails the
    // test.
    EXPECT_TRUE(messages.messages.empty());
    fmttest::ExpectMatches(rec_, ref);
}

INSTANTIATE_TEST_SUITE_P(
    HeifEnc, HeifFixture,
    ::testing::Values(HeifCase{"photo-heifenc.heic", "photo-heifenc-heic.ref.pnm"},
                      HeifCase{"alpha-heifenc.heic", "alpha-heifenc-heic.ref.pnm"},
                      HeifCase{"photo-heifenc.avif", "photo-heifenc-avif.ref.pnm"}),
    [](const auto& info) {
        std::string n = info.param.file;
        // GoogleTest accepts only letters, digits and underscores here. The extension stays in the
        // name, so photo-heifenc.heic becomes photo_heifenc_heic and cannot collide with the AVIF
        // of the same photo.
        for (char& c : n)
            if (c == '-' || c == '.') c = '_';
        return n;
    });

TEST_F(HeifTest, TheInstalledLibraryDecodesBothCodecs) {
    // The fixtures above were decodable on the build machine; a library
    // without one of them must say so through the unsupported message.
    EXPECT_TRUE(formats::HeifCanDecodeHevc());
    EXPECT_TRUE(formats::HeifCanDecodeAv1());
}

TEST_F(HeifTest, HugeDeclaredSizeIsRefusedBeforeDecoding) {
    // Counted before the load, so an equal count afterwards proves that the refused read kept no
    // block, without ClearImage being called first.
    const long live = platform::MemLiveBlocks();
    EXPECT_FALSE(formats::LoadImage(DataPath("heif/bomb-ispe-100000x100000.heic"), rec_, true));
    EXPECT_TRUE(rec_.Empty());
    EXPECT_EQ(platform::MemLiveBlocks(), live);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"メモリが確保できません。"});
}

}  // namespace

namespace {

// ISO base media boxes, written out here so that each case shows the field
// it is about.
namespace bmff {

using Bytes = std::vector<std::uint8_t>;

// Appends the low `bytes` bytes of v, highest first, as ISO boxes store numbers: Put(b, 4032, 2)
// adds 0F C0. Higher bits are dropped silently, so the caller picks a width that fits.
void Put(Bytes& b, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// The size field counts the header too: 8 bytes, plus 4 when a version is given. An infe body of 9
// bytes thus becomes a box of 21. The default version is a marker for a plain box without the
// version and flags word. The type must have four characters.
Bytes Box(const char* type, const Bytes& body, std::uint32_t version = 0xFFFFFFFF) {
    Bytes b;
    const bool full = version != 0xFFFFFFFF;
    Put(b, 8 + (full ? 4 : 0) + body.size(), 4);
    b.insert(b.end(), type, type + 4);
    if (full) Put(b, std::uint64_t(version) << 24, 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}
Bytes Infe(std::uint16_t id, const char* type) {
    Bytes b;
    Put(b, id, 2);
    Put(b, 0, 2);
    b.insert(b.end(), type, type + 4);
    b.push_back(0);
    return Box("infe", b, 2);
}
// The grid's record: version 0, flags (1: 32-bit sizes), 1 × 1 tiles.
Bytes GridRecord(std::uint32_t w, std::uint32_t h, bool wide) {
    // The last two bytes are the tile rows and columns, each stored minus one, so zeros mean 1 ×
    // 1. The record is 8 bytes long with 16-bit sizes and 12 with 32-bit ones, the lengths the
    // cases pass to Iloc.
    Bytes b = {0, std::uint8_t(wide ? 1 : 0), 0, 0};
    Put(b, w, wide ? 4 : 2);
    Put(b, h, wide ? 4 : 2);
    return b;
}
// iloc version 1 (construction method) with one extent per item: item 1
// the tile in the file, item 2 the grid at `gridOffset` by `method`.
Bytes Iloc(int method, std::uint64_t gridOffset, std::uint64_t gridLength) {
    // The nibbles give the widths of the fields below: 4-byte offsets, 4-byte lengths, no base
    // offset and no extent index. Changing them means changing the Put calls in the loop.
    Bytes b = {0x44, 0x00};
    Put(b, 2, 2);
    for (int item = 1; item <= 2; ++item) {
        Put(b, std::uint64_t(item), 2);
        Put(b, item == 2 ? std::uint64_t(method) : 0, 2);
        Put(b, 0, 2);
        Put(b, 1, 2);
        Put(b, item == 2 ? gridOffset : 0, 4);
        Put(b, item == 2 ? gridLength : 0, 4);
    }
    return Box("iloc", b, 1);
}
struct FileParts {
    std::uint16_t primary = 2;
    Bytes iloc;
    Bytes idat;
    Bytes tail;  // after the meta box
};
// Lays out ftyp, meta and then the tail. Item 1 is always listed as the HEVC tile and item 2 as
// the grid; p.primary picks between them. An empty idat leaves the whole box out instead of
// writing an empty one.
Bytes File(const FileParts& p) {
    Bytes pitm;
    Put(pitm, p.primary, 2);
    Bytes iinfBody;
    Put(iinfBody, 2, 2);
    iinfBody = Cat({iinfBody, Infe(1, "hvc1"), Infe(2, "grid")});
    const Bytes meta =
        Box("meta",
            Cat({Box("hdlr", Bytes(21, 0), 0), Box("pitm", pitm, 0), Box("iinf", iinfBody, 0),
                 p.iloc, p.idat.empty() ? Bytes{} : Box("idat", p.idat)}),
            0);
    return Cat({Box("ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0}), meta, p.tail});
}

}  // namespace bmff

struct GridCase {
    const char* name;
    bmff::Bytes file;
    formats::HeifGridKind kind;
    // Compared only when kind is Grid; the other cases carry zeros.
    std::int64_t width, height;
};

std::vector<GridCase> GridCases() {
    using namespace bmff;
    std::vector<GridCase> cases;
    const Bytes small = GridRecord(4032, 3024, false);
    const Bytes wide = GridRecord(70000, 3, true);
    cases.push_back({"GridInItemData", File({2, Iloc(1, 0, 8), small, {}}),
                     formats::HeifGridKind::Grid, 4032, 3024});
    // Five filler bytes precede the record, so its extent is bytes 5 to 12 of the item data; a
    // search that ignored the offset would read 0xEE.
    cases.push_back({"GridAfterOtherItemData",
                     File({2, Iloc(1, 5, 8), Cat({Bytes(5, 0xEE), small}), {}}),
                     formats::HeifGridKind::Grid, 4032, 3024});
    cases.push_back({"ThirtyTwoBitSizes", File({2, Iloc(1, 0, 12), wide, {}}),
                     formats::HeifGridKind::Grid, 70000, 3});
    // Method 0: a file offset, here the record placed after the meta box.
    {
        // Built once with offset 0 just to learn its length. The offset field has a fixed width,
        // so the second build is equally long: 179 bytes here, plus 8 for the mdat header, puts
        // the record at 187.
        Bytes f = File({2, Iloc(0, 0, 8), {}, {}});
        const std::uint64_t at = f.size() + 8;
        f = File({2, Iloc(0, at, 8), {}, Box("mdat", small)});
        cases.push_back({"GridInTheFile", f, formats::HeifGridKind::Grid, 4032, 3024});
    }
    cases.push_back({"PrimaryIsATile", File({1, Iloc(1, 0, 8), small, {}}),
                     formats::HeifGridKind::NotAGrid, 0, 0});
    // The location still promises 8 bytes while the item data holds 6.
    cases.push_back({"RecordCutShort",
                     File({2, Iloc(1, 0, 8), Bytes(small.begin(), small.begin() + 6), {}}),
                     formats::HeifGridKind::Unreadable, 0, 0});
    // A location box with an item count of zero: the grid item exists but nothing says where its
    // record lies.
    cases.push_back({"NoLocation", File({2, Box("iloc", {0x44, 0, 0, 0}, 1), small, {}}),
                     formats::HeifGridKind::Unreadable, 0, 0});
    {
        Bytes f = File({2, Iloc(1, 0, 8), small, {}});
        // Takes the 16-byte idat box and the last 4 bytes of iloc, while the size written in meta
        // stays as it was.
        f.resize(f.size() - 20);  // the meta box overruns the file
        cases.push_back({"MetaCutShort", f, formats::HeifGridKind::Unreadable, 0, 0});
    }
    return cases;
}

TEST(HeifGrid, FindsThePrimaryGridsOwnSize) {
    for (const GridCase& c : GridCases()) {
        SCOPED_TRACE(c.name);
        const formats::HeifGrid g = formats::FindHeifPrimaryGrid(c.file.data(), c.file.size());
        EXPECT_EQ(g.kind, c.kind);
        if (c.kind == formats::HeifGridKind::Grid) {
            EXPECT_EQ(g.width, c.width);
            EXPECT_EQ(g.height, c.height);
        }
    }
}

// heif-enc wraps a HEVC picture in a one-tile grid; the grid's size is the
// picture's. AV1 needs none.
TEST(HeifGrid, FilesOfTheEncoderGiveTheirPicturesSize) {
    const struct {
        const char* file;
        formats::HeifGridKind kind;
        int width, height;
    } files[] = {{"photo-heifenc.heic", formats::HeifGridKind::Grid, 37, 23},
                 {"alpha-heifenc.heic", formats::HeifGridKind::Grid, 37, 23},
                 {"photo-heifenc.avif", formats::HeifGridKind::NotAGrid, 0, 0}};
    for (const auto& f : files) {
        // A plain TEST has no fixture object, so the path is put together from the build's data
        // directory.
        const std::string bytes =
            fmttest::Bytes(std::string(MIRELL_TEST_DATA_DIR) + "/heif/" + f.file);
        ASSERT_FALSE(bytes.empty());
        const formats::HeifGrid g = formats::FindHeifPrimaryGrid(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(g.kind, f.kind) << f.file;
        if (f.kind == formats::HeifGridKind::Grid) {
            EXPECT_EQ(g.width, f.width) << f.file;
            EXPECT_EQ(g.height, f.height) << f.file;
        }
    }
}

// 3 KB: the item declares 37 × 23, its one-tile grid 25974 × 26982, which
// libheif would decode into 2 GB of its own before the record was asked for.
TEST_F(HeifTest, AGridLargerThanItsImageIsRefusedBeforeDecoding) {
    const std::string bomb =
        std::string(MIRELL_SOURCE_DIR) + "/tests/crashers/heif/heif-grid-declares-26k.heic";
    const std::string bytes = fmttest::Bytes(bomb);
    const formats::HeifGrid g = formats::FindHeifPrimaryGrid(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(g.kind, formats::HeifGridKind::Grid);
    EXPECT_EQ(g.width, 25974);
    EXPECT_EQ(g.height, 26982);

    // Starts as Ok so that a load which failed without setting the result would be caught below.
    formats::FileResult result = formats::FileResult::Ok;
    EXPECT_FALSE(formats::LoadImage(bomb, rec_, true, &result));
    EXPECT_EQ(result, formats::FileResult::Corrupt);
    EXPECT_TRUE(rec_.Empty());
    // Must stop the test when it fails, because the next line indexes the first message.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("25974x26982"), std::string::npos);
}

}  // namespace
