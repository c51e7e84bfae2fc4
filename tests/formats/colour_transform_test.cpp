// Conversions between two profiles made once and run on rows: the quick
// matrix-and-curves path against lcms2's own transform of the same pair,
// pairs that agree taking no conversion, refused profiles, the soft proof's
// gamut alarm, and the cache that keeps what was made.
#include "formats/colour_transform.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <string>

#include "formats/colour.h"
#include "formats/lcms_handles.h"
#include "tests/formats/format_test_util.h"

namespace {

using formats::RenderingIntent;
using formats::TransformRequest;
using formats::TransformStatus;

std::vector<std::uint8_t> Profile(const std::string& path) {
    const std::string b = fmttest::Bytes(path);
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

const std::string kIcc = "/usr/share/color/icc/";

// Every 5th level of each channel, blue-green-red.
std::vector<std::uint8_t> Grid() {
    std::vector<std::uint8_t> v;
    for (int b = 0; b <= 255; b += 5)
        for (int g = 0; g <= 255; g += 5)
            for (int r = 0; r <= 255; r += 5)
                v.insert(v.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)});
    return v;
}

// lcms2's own transform of the pair through its exact floating-point
// pipeline (its quicker 8-bit ones stray by up to 3 levels near black).
std::vector<std::uint8_t> Lcms(const std::vector<std::uint8_t>& from,
                               const std::vector<std::uint8_t>& to,
                               const std::vector<std::uint8_t>& in) {
    cmsHPROFILE a = from.empty() ? cmsCreate_sRGBProfile()
                                 : cmsOpenProfileFromMem(from.data(), cmsUInt32Number(from.size()));
    cmsHPROFILE b = to.empty() ? cmsCreate_sRGBProfile()
                               : cmsOpenProfileFromMem(to.data(), cmsUInt32Number(to.size()));
    cmsHTRANSFORM t =
        cmsCreateTransform(a, TYPE_BGR_8, b, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    std::vector<std::uint8_t> out(in.size());
    if (t) cmsDoTransform(t, in.data(), out.data(), cmsUInt32Number(in.size() / 3));
    if (t) cmsDeleteTransform(t);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    return out;
}

int Worst(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int w = 0;
    for (std::size_t i = 0; i < a.size(); ++i) w = std::max(w, std::abs(int(a[i]) - int(b[i])));
    return w;
}

struct PairCase {
    const char* name;
    const char* source;  // under /usr/share/color/icc; empty: sRGB
    const char* target;
};

class Pairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(Pairs, ConvertAsLcmsDoesWithinALevelInEveryPixelLayout) {
    const auto source =
        *GetParam().source ? Profile(kIcc + GetParam().source) : std::vector<std::uint8_t>{};
    const auto target =
        *GetParam().target ? Profile(kIcc + GetParam().target) : std::vector<std::uint8_t>{};
    const formats::TransformResult r = formats::MakeColourTransform({&source, &target});
    ASSERT_EQ(r.status, TransformStatus::Converts);
    ASSERT_TRUE(r.transform);
    const std::vector<std::uint8_t> in = Grid();
    const std::vector<std::uint8_t> want = Lcms(source, target, in);
    std::vector<std::uint8_t> out(in.size());
    r.transform->Apply(in.data(), 3, out.data(), 3, in.size() / 3);
    EXPECT_LE(Worst(out, want), 1);

    // Four bytes a pixel (the screen's), the fourth untouched, in place.
    const std::size_t n = in.size() / 3;
    std::vector<std::uint8_t> wide(4 * n);
    for (std::size_t i = 0; i < n; ++i) {
        std::copy_n(&in[3 * i], 3, &wide[4 * i]);
        wide[4 * i + 3] = std::uint8_t(i);
    }
    r.transform->Apply(wide.data(), 4, wide.data(), 4, n);
    std::vector<std::uint8_t> narrow(3 * n);
    bool fourthKept = true;
    for (std::size_t i = 0; i < n; ++i) {
        std::copy_n(&wide[4 * i], 3, &narrow[3 * i]);
        fourthKept = fourthKept && wide[4 * i + 3] == std::uint8_t(i);
    }
    EXPECT_EQ(narrow, out);
    EXPECT_TRUE(fourthKept);
    // Three bytes in, four out, and back.
    std::vector<std::uint8_t> mixed(4 * n, 0xEE);
    r.transform->Apply(in.data(), 3, mixed.data(), 4, n);
    EXPECT_EQ(mixed[3], 0xEE);
    EXPECT_EQ(mixed[4 * n - 1], 0xEE);
    std::vector<std::uint8_t> back(3 * n);
    std::vector<std::uint8_t> inWide(4 * n);
    for (std::size_t i = 0; i < n; ++i) std::copy_n(&in[3 * i], 3, &inWide[4 * i]);
    r.transform->Apply(inWide.data(), 4, back.data(), 3, n);
    EXPECT_EQ(back, out);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, Pairs,
    ::testing::Values(PairCase{"AdobeToSrgb", "compatibleWithAdobeRGB1998.icc", ""},
                      PairCase{"ProPhotoToSrgb", "colord/ProPhotoRGB.icc", ""},
                      PairCase{"SrgbToAdobeMonitor", "", "colord/AdobeRGB1998.icc"},
                      PairCase{"WideGamutToBluishMonitor", "colord/WideGamutRGB.icc",
                               "colord/Bluish.icc"},
                      PairCase{"LStarToAdobeMonitor", "LStar-RGB.icc", "colord/AdobeRGB1998.icc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColourTransform, PairsThatAgreeTakeNoConversion) {
    const std::vector<std::uint8_t> none;
    for (const char* file : {"sRGB.icc", "colord/sRGB.icc", "ghostscript/srgb.icc"}) {
        const auto srgb = Profile(kIcc + file);
        for (const auto& [source, target] :
             {std::pair{&srgb, &none}, std::pair{&none, &srgb}, std::pair{&srgb, &srgb}}) {
            const formats::TransformResult r = formats::MakeColourTransform({source, target});
            EXPECT_EQ(r.status, TransformStatus::Identity) << file;
            EXPECT_FALSE(r.transform) << file;
        }
    }
    const formats::TransformResult plain = formats::MakeColourTransform({});
    EXPECT_EQ(plain.status, TransformStatus::Identity);
    const auto adobe = Profile(kIcc + "colord/AdobeRGB1998.icc");
    EXPECT_EQ(formats::MakeColourTransform({&adobe, &adobe}).status, TransformStatus::Identity);
}

TEST(ColourTransform, RefusedProfilesSayWhichSide) {
    const auto srgb = formats::SrgbProfile();
    const auto adobe = Profile(kIcc + "colord/AdobeRGB1998.icc");
    const std::vector<std::uint8_t> junk(300, 0x41);
    const std::vector<std::uint8_t> cut(adobe.begin(), adobe.begin() + 200);
    const auto cmyk = Profile(kIcc + "ghostscript/default_cmyk.icc");
    struct Case {
        const std::vector<std::uint8_t>* source;
        const std::vector<std::uint8_t>* target;
        TransformStatus want;
    };
    for (const Case& c : {Case{&junk, &srgb, TransformStatus::BadSource},
                          Case{&cut, &srgb, TransformStatus::BadSource},
                          Case{&cmyk, &srgb, TransformStatus::BadSource},  // not a picture's
                          Case{&adobe, &junk, TransformStatus::BadTarget},
                          Case{&adobe, &cmyk, TransformStatus::BadTarget}}) {
        const formats::TransformResult r = formats::MakeColourTransform({c.source, c.target});
        EXPECT_EQ(r.status, c.want);
        EXPECT_FALSE(r.transform);
    }
}

TEST(ColourTransform, SoftProofMarksWhatThePrinterCannotPrint) {
    const auto cmyk = Profile(kIcc + "ghostscript/default_cmyk.icc");
    TransformRequest q;
    q.proof = &cmyk;
    q.gamutAlarm = 0x00FF00;
    const formats::TransformResult r = formats::MakeColourTransform(q);
    ASSERT_EQ(r.status, TransformStatus::Converts);
    // Blue, green, red: sRGB's pure blue lies outside any press's gamut; a
    // middle grey inside it.
    const std::uint8_t in[6] = {255, 0, 0, 128, 128, 128};
    std::uint8_t out[6] = {};
    r.transform->Apply(in, 3, out, 3, 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 0);
    for (int c = 3; c < 6; ++c) EXPECT_NEAR(out[c], 128, 16);
    EXPECT_FALSE(out[3] == 0 && out[4] == 255 && out[5] == 0);

    // A proof profile lcms2 refuses: as without proof, said by the status.
    const std::vector<std::uint8_t> junk(300, 0x41);
    const auto adobe = Profile(kIcc + "colord/AdobeRGB1998.icc");
    q.source = &adobe;
    q.proof = &junk;
    const formats::TransformResult without = formats::MakeColourTransform(q);
    EXPECT_EQ(without.status, TransformStatus::BadProof);
    EXPECT_TRUE(without.transform);
}

// lcms2 allocates (and zeroes) a lookup table before reading it: a profile
// of a few hundred bytes that declares half a gigabyte of table
// (tests/crashers/icc_profile/clut-255-points-15-outputs.icc) must not get
// it, while the largest real tables do.
TEST(LcmsContext, GivesNoBlockNoRealProfileNeeds) {
    const formats::lcms::Context ctx = formats::lcms::NewContext();
    ASSERT_TRUE(ctx);
    void* real = _cmsMallocZero(ctx.get(), 33 * 33 * 33 * 33 * 4 * 2);
    EXPECT_TRUE(real);
    _cmsFree(ctx.get(), real);
    EXPECT_FALSE(_cmsMallocZero(ctx.get(), 255u * 255 * 255 * 15 * 2));
    EXPECT_FALSE(_cmsCalloc(ctx.get(), 255u * 255 * 255 * 15, 2));
    void* grown = _cmsMalloc(ctx.get(), 16);
    ASSERT_TRUE(grown);
    EXPECT_FALSE(_cmsRealloc(ctx.get(), grown, 1u << 30));
    _cmsFree(ctx.get(), grown);
}

TEST(TransformCache, MakesEachPairOnceAndKeepsTheLastFew) {
    formats::TransformCache cache(2);
    const auto adobe = Profile(kIcc + "colord/AdobeRGB1998.icc");
    auto adobeCopy = adobe;
    const auto first = cache.Get({&adobe});
    ASSERT_TRUE(first.transform);
    // The same bytes from another buffer are the same pair.
    EXPECT_EQ(cache.Get({&adobeCopy}).transform, first.transform);
    EXPECT_EQ(cache.Made(), 1u);
    // Another intent, another target, another byte: new conversions.
    TransformRequest relative{&adobe};
    relative.intent = RenderingIntent::RelativeColorimetricBpc;
    EXPECT_NE(cache.Get(relative).transform, first.transform);
    EXPECT_EQ(cache.Made(), 2u);
    adobeCopy[adobeCopy.size() - 1] ^= 1;
    cache.Get({&adobeCopy});
    EXPECT_EQ(cache.Made(), 3u);
    // Only two are kept: the first was pushed out, the last two stay.
    cache.Get({&adobeCopy});
    cache.Get(relative);
    EXPECT_EQ(cache.Made(), 3u);
    cache.Get({&adobe});
    EXPECT_EQ(cache.Made(), 4u);
    // What agrees is remembered as such.
    const std::vector<std::uint8_t> none;
    EXPECT_FALSE(cache.Get({&none}).transform);
    EXPECT_FALSE(cache.Get({&none}).transform);
    EXPECT_EQ(cache.Made(), 5u);
}

}  // namespace
