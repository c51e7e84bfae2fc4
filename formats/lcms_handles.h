// Little CMS 2 objects that free themselves, and a context of their own per
// call: lcms2 reports through the context, and conversions may run on
// several batch threads at once.
#pragma once

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

namespace formats::lcms {

struct ContextFree {
    void operator()(cmsContext c) const { cmsDeleteContext(c); }
};
struct ProfileFree {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformFree {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
struct CurveFree {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
struct MluFree {
    void operator()(cmsMLU* m) const { cmsMLUfree(m); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextFree>;
using Profile = std::unique_ptr<void, ProfileFree>;
using Transform = std::unique_ptr<void, TransformFree>;
using Curve = std::unique_ptr<cmsToneCurve, CurveFree>;
using Mlu = std::unique_ptr<cmsMLU, MluFree>;

// lcms2 complains about hostile profiles through this; the caller says
// what it means for the picture, once.
inline void Quiet(cmsContext, cmsUInt32Number, const char*) {}

// The largest block lcms2 may allocate at once. It allocates a lookup
// table (and zeroes it) before reading it, so a profile of a few hundred
// bytes can declare one of half a gigabyte and cost seconds and that much
// memory on every read before it is refused. No real profile comes near
// (33 points a side of four inputs in 16 bits is 7 MB), nor does any table
// lcms2 computes for a conversion.
constexpr cmsUInt32Number kLargestBlock = cmsUInt32Number(64) << 20;

inline void* CappedMalloc(cmsContext, cmsUInt32Number size) {
    return size > kLargestBlock ? nullptr : std::malloc(size);
}
inline void CappedFree(cmsContext, void* p) { std::free(p); }
inline void* CappedRealloc(cmsContext, void* p, cmsUInt32Number size) {
    return size > kLargestBlock ? nullptr : std::realloc(p, size);
}

inline cmsPluginBase* CappedMemory() {
    // lcms2 makes zeroed, counted and copied blocks from these three.
    static cmsPluginMemHandler handler = {
        {cmsPluginMagicNumber, LCMS_VERSION, cmsPluginMemHandlerSig, nullptr},
        CappedMalloc,
        CappedFree,
        CappedRealloc,
        nullptr,
        nullptr,
        nullptr};
    return &handler.base;
}

inline Context NewContext() {
    Context ctx(cmsCreateContext(CappedMemory(), nullptr));
    if (ctx) cmsSetLogErrorHandlerTHR(ctx.get(), Quiet);
    return ctx;
}

// The profile of `icc`; null for none, one past 64 MB, or one lcms2
// refuses.
inline Profile Open(cmsContext ctx, const std::vector<std::uint8_t>& icc) {
    if (!ctx || icc.empty() || icc.size() > (std::size_t(64) << 20)) return nullptr;
    return Profile(cmsOpenProfileFromMemTHR(ctx, icc.data(), cmsUInt32Number(icc.size())));
}

// The colour space the header names, from its own four bytes: lcms2's enum
// does not list every value a file may hold, and such an enum value is
// undefined behaviour in C++. 0 for bytes too short to hold a header.
inline std::uint32_t ColourSpace(const std::vector<std::uint8_t>& icc) {
    if (icc.size() < 20) return 0;
    const std::uint8_t* p = icc.data() + 16;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The profile's bytes as a file carries them; empty when lcms2 cannot
// write it.
inline std::vector<std::uint8_t> Save(cmsHPROFILE p) {
    std::vector<std::uint8_t> out;
    cmsUInt32Number n = 0;
    if (!p || !cmsSaveProfileToMem(p, nullptr, &n) || n == 0) return out;
    out.resize(n);
    if (!cmsSaveProfileToMem(p, out.data(), &n)) out.clear();
    return out;
}

}  // namespace formats::lcms
