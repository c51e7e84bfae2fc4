// Colours on their way into a file: which formats keep a profile, whether
// a profile means sRGB, and the conversions a store makes for formats that
// keep none.
#include <array>
#include <cstdlib>
#include <cstring>

#include "formats/colour.h"
#include "formats/lcms_handles.h"

namespace formats {

bool ProfileIsSrgb(const std::vector<std::uint8_t>& icc) {
    if (icc.empty() || icc == SrgbProfile()) return true;
    lcms::Context ctx = lcms::NewContext();
    lcms::Profile in = lcms::Open(ctx.get(), icc);
    if (!in || lcms::ColourSpace(icc) != std::uint32_t(cmsSigRgbData)) return false;
    lcms::Profile out(cmsCreate_sRGBProfileTHR(ctx.get()));
    if (!out) return false;
    lcms::Transform t(cmsCreateTransformTHR(ctx.get(), in.get(), TYPE_RGB_16, out.get(),
                                            TYPE_RGB_16, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    if (!t) return false;
    // A 6 × 6 × 6 grid through the cube, corners included: sRGB profiles of
    // different makers move none of it by 1.5 levels (ImageMagick's and
    // colord's by 1.4, at pure green), any other space some of it by 15 and
    // more.
    constexpr int kSteps = 6;
    std::array<cmsUInt16Number, kSteps * kSteps * kSteps * 3> grid{}, moved{};
    std::size_t k = 0;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b)
                for (int v : {r, g, b}) grid[k++] = cmsUInt16Number(v * 65535 / (kSteps - 1));
    cmsDoTransform(t.get(), grid.data(), moved.data(), kSteps * kSteps * kSteps);
    constexpr int kTolerance = 2 * 65535 / 255;
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (std::abs(int(grid[i]) - int(moved[i])) > kTolerance) return false;
    return true;
}

bool FormatHoldsProfile(const std::string& format) {
    for (const char* name : {"JPEG", "PNG", "TIFF", "WEBP"})
        if (format == name) return true;
    return false;
}

void ColoursForStore(image::ImageRecord& rec, image::Metadata& md, const std::string& source,
                     const std::string& format, bool toSrgb) {
    if (!toSrgb && FormatHoldsProfile(format)) return;
    if (ProfileIsSrgb(md.icc)) return;
    ConvertToSrgb(rec, md, source);
}

StoreCopy SrgbCopyForStore(const image::ImageRecord& rec, const image::Metadata& md,
                           const std::string& format, const std::string& name,
                           image::ImageRecord& out) {
    image::ClearImage(out);
    if (FormatHoldsProfile(format) || rec.Empty() || ProfileIsSrgb(md.icc))
        return StoreCopy::AsItIs;
    if (image::AllocateImage(out, rec.width, rec.height, rec.bufHeight, false) !=
        image::AllocResult::Ok)
        return StoreCopy::NoMemory;
    {
        platform::MemLockGuard<> from(rec.pixels);
        platform::MemLockGuard<> to(out.pixels);
        std::memcpy(to.get(), from.get(), std::size_t(rec.bufSize));
    }
    image::Metadata copy;
    copy.icc = md.icc;
    if (ConvertToSrgb(out, copy, name) == ColourResult::Converted) return StoreCopy::Converted;
    image::ClearImage(out);
    return StoreCopy::AsItIs;
}

}  // namespace formats
