#include "formats/colour.h"

#include "formats/io.h"
#include "formats/lcms_handles.h"
#include "platform/memory.h"

namespace formats {

using lcms::Context;
using lcms::NewContext;
using lcms::Open;
using lcms::Profile;
using lcms::Transform;

std::string ProfileDescription(const std::vector<std::uint8_t>& icc) {
    if (icc.empty()) return "sRGB";
    Context ctx = NewContext();
    if (!ctx) return {};
    Profile p = Open(ctx.get(), icc);
    if (!p) return {};
    char buf[256] = {};
    const cmsUInt32Number n =
        cmsGetProfileInfoASCII(p.get(), cmsInfoDescription, "en", "US", buf, sizeof buf);
    if (n == 0) return {};
    return std::string(buf);
}

const std::vector<std::uint8_t>& SrgbProfile() {
    static const std::vector<std::uint8_t> bytes = [] {
        Context ctx = NewContext();
        if (!ctx) return std::vector<std::uint8_t>();
        Profile p(cmsCreate_sRGBProfileTHR(ctx.get()));
        return lcms::Save(p.get());
    }();
    return bytes;
}

ColourResult ConvertToSrgb(image::ImageRecord& rec, image::Metadata& md, const std::string& name) {
    if (md.icc.empty()) return ColourResult::AlreadySrgb;
    Context ctx = NewContext();
    Profile in = ctx ? Open(ctx.get(), md.icc) : nullptr;
    Profile out = ctx ? Profile(cmsCreate_sRGBProfileTHR(ctx.get())) : nullptr;
    const std::uint32_t space = in ? lcms::ColourSpace(md.icc) : std::uint32_t(cmsSigRgbData);
    const bool grey = space == std::uint32_t(cmsSigGrayData);
    Transform t;
    if (in && out && (grey || space == std::uint32_t(cmsSigRgbData)))
        t.reset(cmsCreateTransformTHR(ctx.get(), in.get(), grey ? TYPE_GRAY_8 : TYPE_BGR_8,
                                      out.get(), TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
    if (!t) {
        md.icc.clear();
        ShowIOError(name + "--色ﾌﾟﾛﾌｧｲﾙが読めません。sRGBとして扱います。");
        return ColourResult::BadProfile;
    }
    if (!rec.Empty()) {
        platform::MemLockGuard<> px(rec.pixels);
        std::vector<std::uint8_t> g(grey ? std::size_t(rec.width) : 0);
        for (int y = 0; y < rec.height; ++y) {
            std::uint8_t* row = image::RowPtr(px.get(), rec, y);
            if (grey) {
                // The record is grey in all three channels; one feeds lcms2.
                for (int x = 0; x < rec.width; ++x) g[std::size_t(x)] = row[3 * x + 1];
                cmsDoTransform(t.get(), g.data(), row, cmsUInt32Number(rec.width));
            } else {
                cmsDoTransform(t.get(), row, row, cmsUInt32Number(rec.width));
            }
        }
        image::RefreshDisplay(rec);
    }
    md.icc = SrgbProfile();
    return ColourResult::Converted;
}

}  // namespace formats
