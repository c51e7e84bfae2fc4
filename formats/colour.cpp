#include "formats/colour.h"

#include <lcms2.h>

#include <memory>
#include <type_traits>

#include "formats/io.h"
#include "platform/memory.h"

namespace formats {

namespace {

// A context of its own per call: lcms2 reports through the context, and
// conversions may run on several batch threads at once.
struct ContextFree {
    void operator()(cmsContext c) const { cmsDeleteContext(c); }
};
struct ProfileFree {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformFree {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextFree>;
using Profile = std::unique_ptr<void, ProfileFree>;
using Transform = std::unique_ptr<void, TransformFree>;

// lcms2 complains about hostile profiles through this; the caller says
// what it means for the picture, once.
void Quiet(cmsContext, cmsUInt32Number, const char*) {}

Context NewContext() {
    Context ctx(cmsCreateContext(nullptr, nullptr));
    if (ctx) cmsSetLogErrorHandlerTHR(ctx.get(), Quiet);
    return ctx;
}

Profile Open(cmsContext ctx, const std::vector<std::uint8_t>& icc) {
    if (icc.empty() || icc.size() > (std::size_t(64) << 20)) return nullptr;
    return Profile(cmsOpenProfileFromMemTHR(ctx, icc.data(), cmsUInt32Number(icc.size())));
}

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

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
        std::vector<std::uint8_t> out;
        Context ctx = NewContext();
        if (!ctx) return out;
        Profile p(cmsCreate_sRGBProfileTHR(ctx.get()));
        cmsUInt32Number n = 0;
        if (!p || !cmsSaveProfileToMem(p.get(), nullptr, &n) || n == 0) return out;
        out.resize(n);
        if (!cmsSaveProfileToMem(p.get(), out.data(), &n)) out.clear();
        return out;
    }();
    return bytes;
}

ColourResult ConvertToSrgb(image::ImageRecord& rec, image::Metadata& md, const std::string& name) {
    if (md.icc.empty()) return ColourResult::AlreadySrgb;
    Context ctx = NewContext();
    Profile in = ctx ? Open(ctx.get(), md.icc) : nullptr;
    Profile out = ctx ? Profile(cmsCreate_sRGBProfileTHR(ctx.get())) : nullptr;
    // The header's own four bytes, not lcms2's enum: a file may name a space the
    // enum does not list, and such an enum value is undefined behaviour in C++.
    const std::uint32_t space =
        in && md.icc.size() >= 20 ? Be32(md.icc.data() + 16) : std::uint32_t(cmsSigRgbData);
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
