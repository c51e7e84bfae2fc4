/*
 * Opens ICC bytes as lcms2 profiles to name them, test them or convert pixels with them. Each call
 * builds its own context, then the profiles, then a transform that is run row by row. An empty
 * profile stands for sRGB throughout, so the functions settle that case before they open anything.
 * ConvertToSrgb works on a record and replaces its profile, while ConvertBgrxRows works on the
 * caller's memory between two profiles. The only state kept between calls is the byte vector in
 * SrgbProfile.
 */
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
    // Declared before the profile, so that it is destroyed after it: the profile belongs to this
    // context.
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

bool ProfileReadable(const std::vector<std::uint8_t>& icc) {
    if (icc.empty()) return true;
    Context ctx = NewContext();
    return ctx && Open(ctx.get(), icc) != nullptr;
}

const std::vector<std::uint8_t>& SrgbProfile() {
    // Built on the first call and kept for the life of the program. A failure is kept too, as an
    // empty vector.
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
    // The input layout has to match the profile's colour space: one channel for grey, three for
    // RGB. Another space, such as CMYK, gets no transform and ends as BadProfile below, even if
    // its profile opened well.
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
        // Grey input is one byte a pixel and output three, so the grey row needs a buffer of its
        // own; RGB rows have the same layout on both sides and are converted in place.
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
    // Should SrgbProfile have failed, this leaves the profile empty, which still means sRGB and so
    // still fits the converted pixels.
    md.icc = SrgbProfile();
    return ColourResult::Converted;
}

bool ConvertBgrxRows(std::uint8_t* base, std::ptrdiff_t stride, int width, int height,
                     const std::vector<std::uint8_t>& from, const std::vector<std::uint8_t>& to,
                     ColourIntent intent) {
    // Comes before the check of base, so two empty profiles succeed even with no rows at all.
    if (from.empty() && to.empty()) return true;
    if (!base || width <= 0 || height <= 0) return false;
    Context ctx = NewContext();
    if (!ctx) return false;
    Profile in =
        from.empty() ? Profile(cmsCreate_sRGBProfileTHR(ctx.get())) : Open(ctx.get(), from);
    Profile out = to.empty() ? Profile(cmsCreate_sRGBProfileTHR(ctx.get())) : Open(ctx.get(), to);
    // Every refusal from here to the transform comes before the first row is written, so a caller
    // can go on with its rows after false.
    if (!in || !out || cmsGetColorSpace(out.get()) != cmsSigRgbData) return false;
    // Held as a number: a file may name a space outside lcms2's enum, and
    // such a value read back from an enum variable is undefined behaviour.
    const std::uint32_t space = std::uint32_t(cmsGetColorSpace(in.get()));
    const bool grey = space == std::uint32_t(cmsSigGrayData);
    if (!grey && space != std::uint32_t(cmsSigRgbData)) return false;
    const bool relative = intent == ColourIntent::RelativeColorimetric;
    // The fourth byte is carried through untouched (EXTRA channel copied).
    Transform t(cmsCreateTransformTHR(
        ctx.get(), in.get(), grey ? TYPE_GRAY_8 : TYPE_BGRA_8, out.get(), TYPE_BGRA_8,
        relative ? INTENT_RELATIVE_COLORIMETRIC : INTENT_PERCEPTUAL,
        (relative ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0) | (grey ? 0 : cmsFLAGS_COPY_ALPHA)));
    if (!t) return false;
    std::vector<std::uint8_t> g(grey ? std::size_t(width) : 0);
    for (int y = 0; y < height; ++y) {
        // The stride is signed: with a negative one, base is the first row handled and the later
        // rows lie at lower addresses.
        std::uint8_t* row = base + std::ptrdiff_t(y) * stride;
        if (grey) {
            for (int x = 0; x < width; ++x) g[std::size_t(x)] = row[4 * x + 1];
            cmsDoTransform(t.get(), g.data(), row, cmsUInt32Number(width));
            // The one-channel input has no extra byte for lcms2 to copy, so the fourth byte is set
            // to 0xFF here.
            for (int x = 0; x < width; ++x) row[4 * x + 3] = 0xFF;
        } else {
            cmsDoTransform(t.get(), row, row, cmsUInt32Number(width));
        }
    }
    return true;
}

}  // namespace formats
