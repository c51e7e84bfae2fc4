/*
 * Builds the object that takes 8-bit blue-green-red pixels from one ICC profile to another, and
 * keeps the latest ones built. A request's profiles are opened in a fresh lcms2 context and
 * checked. A pair of plain matrix profiles then becomes lookup tables and a 3 × 3 matrix; other
 * pairs, and proofs, become two lcms2 transforms, one for 3-byte and one for 4-byte pixels. Unless
 * it is a proof, the result is tried on a grid of colours and dropped when it moves none of them
 * by more than a level.
 */
#include "formats/colour_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "formats/lcms_handles.h"

namespace formats {

namespace {

using lcms::Context;
using lcms::Curve;
using lcms::NewContext;
using lcms::Profile;
using LcmsHandle = lcms::Transform;

Profile OpenOrSrgb(cmsContext ctx, const std::vector<std::uint8_t>* icc) {
    if (!icc || icc->empty()) return Profile(cmsCreate_sRGBProfileTHR(ctx));
    // Checked before the size is narrowed to lcms2's 32-bit count, which would cut a size past 4
    // GiB down to a wrong small one. The null counts as a refused profile, unlike empty bytes,
    // which mean sRGB.
    if (icc->size() > (std::size_t(64) << 20)) return nullptr;
    return Profile(cmsOpenProfileFromMemTHR(ctx, icc->data(), cmsUInt32Number(icc->size())));
}

cmsUInt32Number LcmsIntent(RenderingIntent i) {
    return i == RenderingIntent::Perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
}

// Without lcms2's one-pixel cache a transform keeps no state between calls, which is what lets
// several threads run the same one, as ColourTransform promises.
cmsUInt32Number LcmsFlags(RenderingIntent i) {
    return cmsFLAGS_NOCACHE |
           (i == RenderingIntent::RelativeColorimetricBpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
}

// Converts through a stack buffer of 3-byte pixels when the caller's
// layouts are not the ones a transform was made for.
constexpr std::size_t kChunk = 1024;

void Widen(const std::uint8_t* in3, std::uint8_t* out, int outBytes, std::size_t n) {
    if (outBytes == 3) {
        std::memcpy(out, in3, 3 * n);
        return;
    }
    // Three of every four bytes are written, so the fourth keeps what the caller had there.
    for (std::size_t i = 0; i < n; ++i) std::memcpy(out + 4 * i, in3 + 3 * i, 3);
}

void Narrow(const std::uint8_t* in, int inBytes, std::uint8_t* out3, std::size_t n) {
    if (inBytes == 3) {
        std::memcpy(out3, in, 3 * n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) std::memcpy(out3 + 3 * i, in + 4 * i, 3);
}

// Through lcms2 itself: every kind of profile (LUT-based, grey, a proofing
// chain with its gamut alarm).
class LcmsTransform final : public ColourTransform {
  public:
    LcmsTransform(Context ctx, LcmsHandle three, LcmsHandle four)
        : ctx_(std::move(ctx)), three_(std::move(three)), four_(std::move(four)) {}
    // Both transforms were made in ctx_ and must be gone before it is.
    ~LcmsTransform() override {
        three_.reset();
        four_.reset();
    }

    // Equal layouts go straight to the lcms2 transform made for that pixel size. Unequal ones pass
    // through 3-byte buffers and the 3-byte transform, so two transforms serve all four pairings.
    void Apply(const std::uint8_t* in, int inBytes, std::uint8_t* out, int outBytes,
               std::size_t count) const override {
        if (inBytes == outBytes) {
            void* t = inBytes == 4 ? four_.get() : three_.get();
            while (count > 0) {
                // cmsDoTransform counts in a 32-bit number.
                const std::size_t n = std::min<std::size_t>(count, std::size_t(1) << 30);
                cmsDoTransform(t, in, out, cmsUInt32Number(n));
                in += n * std::size_t(inBytes);
                out += n * std::size_t(outBytes);
                count -= n;
            }
            return;
        }
        // The buffers are local to the call, so threads do not share them. 2500 pixels go in
        // chunks of 1024, 1024 and 452.
        std::array<std::uint8_t, 3 * kChunk> a{}, b{};
        for (std::size_t done = 0; done < count; done += kChunk) {
            const std::size_t n = std::min(kChunk, count - done);
            Narrow(in + done * std::size_t(inBytes), inBytes, a.data(), n);
            cmsDoTransform(three_.get(), a.data(), b.data(), cmsUInt32Number(n));
            Widen(b.data(), out + done * std::size_t(outBytes), outBytes, n);
        }
    }

  private:
    // Declared first and so destroyed last, after the transforms that live in it.
    Context ctx_;
    LcmsHandle three_, four_;
};

// Matrix-and-curves profiles on both sides (Adobe RGB, Display P3, ProPhoto,
// sRGB, most monitors): three input curves, one 3 × 3 matrix, three output
// curves, as lcms2 itself reduces such a pair, in tables made once.
class ShaperTransform final : public ColourTransform {
  public:
    std::array<std::array<float, 256>, 3> in{};            // red, green, blue code → linear
    std::array<float, 9> m{};                              // linear source → linear target
    std::array<std::array<std::uint8_t, 65536>, 3> out{};  // linear · 65535 → code

    void Apply(const std::uint8_t* src, int inBytes, std::uint8_t* dst, int outBytes,
               std::size_t count) const override {
        const auto index = [](float v) {
            // NaN and everything outside the gamut clip to its edge.
            v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
            // Adding a half rounds to the nearest entry: 0.5 gives 32767.5 + 0.5 = 32768. At 1.0
            // the sum 65535.5 is cut to 65535, the last entry, so the index stays inside the
            // table.
            return std::size_t(v * 65535.0f + 0.5f);
        };
        for (std::size_t i = 0; i < count; ++i, src += inBytes, dst += outBytes) {
            // The tables run red, green, blue while the bytes run blue, green, red, hence index 2
            // for byte 0. All three bytes are read before one is written, which lets a row be
            // converted onto itself.
            const float b = in[2][src[0]], g = in[1][src[1]], r = in[0][src[2]];
            const float R = m[0] * r + m[1] * g + m[2] * b;
            const float G = m[3] * r + m[4] * g + m[5] * b;
            const float B = m[6] * r + m[7] * g + m[8] * b;
            dst[0] = out[2][index(B)];
            dst[1] = out[1][index(G)];
            dst[2] = out[0][index(R)];
        }
    }
};

// Fills a row-major matrix that takes linear RGB to XYZ. The tag pointers belong to the profile
// and are not freed here. False for a missing tag or a value that is not finite.
bool ReadColorants(cmsHPROFILE p, std::array<double, 9>& c) {
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                     cmsSigBlueColorantTag};
    for (int k = 0; k < 3; ++k) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, tags[k]));
        if (!xyz) return false;
        // Columns: the XYZ of the red, green and blue primaries.
        c[0 + k] = xyz->X;
        c[3 + k] = xyz->Y;
        c[6 + k] = xyz->Z;
    }
    return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
}

// Cofactors divided by the determinant. A determinant below 1e-9 means colorants that lie
// practically in one plane, for which no usable inverse exists; sRGB's own is about 0.16.
bool Invert(const std::array<double, 9>& a, std::array<double, 9>& r) {
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
    r = {(a[4] * a[8] - a[5] * a[7]) / det, (a[2] * a[7] - a[1] * a[8]) / det,
         (a[1] * a[5] - a[2] * a[4]) / det, (a[5] * a[6] - a[3] * a[8]) / det,
         (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
         (a[3] * a[7] - a[4] * a[6]) / det, (a[1] * a[6] - a[0] * a[7]) / det,
         (a[0] * a[4] - a[1] * a[3]) / det};
    return std::all_of(r.begin(), r.end(), [](double v) { return std::isfinite(v); });
}

// A profile can carry a lookup table beside its matrix, and lcms2 then prefers the table for that
// intent and direction. Such a profile is turned down here, since the matrix alone would give
// other colours.
bool PlainShaper(cmsHPROFILE p, cmsUInt32Number intent, cmsUInt32Number direction) {
    return cmsGetColorSpace(p) == cmsSigRgbData && cmsIsMatrixShaper(p) &&
           !cmsIsCLUT(p, intent, direction);
}

const cmsTagSignature kTrc[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};

// Null means that the pair cannot be reduced to tables; the caller then goes to lcms2. Both
// colorant sets are relative to the D50 white of the ICC connection space, so no white adaptation
// is needed between them.
std::shared_ptr<const ColourTransform> MakeShaper(cmsHPROFILE src, cmsHPROFILE dst) {
    std::array<double, 9> s{}, d{}, dInv{};
    if (!ReadColorants(src, s) || !ReadColorants(dst, d) || !Invert(d, dInv)) return nullptr;
    auto t = std::make_shared<ShaperTransform>();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // The product of inverse target and source: source RGB to XYZ, then XYZ to target RGB.
            // Entry 2, blue's share in red, is dInv[0]·s[2] + dInv[1]·s[5] + dInv[2]·s[8].
            double v = 0;
            for (int k = 0; k < 3; ++k)
                v += dInv[std::size_t(3 * row + k)] * s[std::size_t(3 * k + col)];
            if (!std::isfinite(v) || std::fabs(v) > 1e6) return nullptr;
            t->m[std::size_t(3 * row + col)] = float(v);
        }
    for (int c = 0; c < 3; ++c) {
        const auto* forward = static_cast<const cmsToneCurve*>(cmsReadTag(src, kTrc[c]));
        const auto* target = static_cast<const cmsToneCurve*>(cmsReadTag(dst, kTrc[c]));
        if (!forward || !target) return nullptr;
        // The reversed curve is a new object that the handle frees at the end of each pass;
        // `forward` and `target` stay the property of their profiles.
        Curve back(cmsReverseToneCurve(target));
        if (!back) return nullptr;
        for (int i = 0; i < 256; ++i) {
            const float v = cmsEvalToneCurveFloat(forward, float(i) / 255.0f);
            if (!std::isfinite(v)) return nullptr;
            t->in[std::size_t(c)][std::size_t(i)] = v;
        }
        for (int j = 0; j < 65536; ++j) {
            const float v = cmsEvalToneCurveFloat(back.get(), float(j) / 65535.0f);
            // The value is clamped first because converting a float outside the byte's range is
            // undefined. 1.0 becomes 255.5 and is cut to 255; a value that is not finite becomes
            // 0.
            const float code = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f : 0.0f;
            t->out[std::size_t(c)][std::size_t(j)] = std::uint8_t(code);
        }
    }
    return t;
}

// For a grey source, 4-byte pixels are described as one channel and three extra bytes, 3-byte ones
// as one and two. Output formats are asked for with the RGB signature, so they come out as BGR or
// BGRA.
cmsUInt32Number Format(std::uint32_t space, int bytes) {
    // A grey record holds its level in all three channels; the first one
    // feeds lcms2 and the others ride along.
    if (space == std::uint32_t(cmsSigGrayData))
        return COLORSPACE_SH(PT_GRAY) | EXTRA_SH(bytes - 1) | CHANNELS_SH(1) | BYTES_SH(1);
    return bytes == 4 ? TYPE_BGRA_8 : TYPE_BGR_8;
}

// Each output channel within a level of its input over a grid of colours
// that reaches both ends: the pair is taken as one colour space.
bool KeepsColours(const ColourTransform& t) {
    // Steps of 17 give 16 values a channel, 0 to 255, and 4096 colours. A grey source reads one
    // byte of each pixel, so it cannot reproduce the grid's unequal channels and keeps its
    // transform.
    std::vector<std::uint8_t> in, out;
    for (int b = 0; b <= 255; b += 17)
        for (int g = 0; g <= 255; g += 17)
            for (int r = 0; r <= 255; r += 17)
                in.insert(in.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)});
    out.resize(in.size());
    t.Apply(in.data(), 3, out.data(), 3, in.size() / 3);
    for (std::size_t i = 0; i < in.size(); ++i)
        if (std::abs(int(in[i]) - int(out[i])) > 1) return false;
    return true;
}

// The spaces a printer and its paper are described in: RGB, CMY(K), grey
// and the two- to fifteen-colour inks.
bool PrinterSpace(std::uint32_t space) {
    if (space == std::uint32_t(cmsSigRgbData) || space == std::uint32_t(cmsSigCmykData) ||
        space == std::uint32_t(cmsSigCmyData) || space == std::uint32_t(cmsSigGrayData))
        return true;
    // "nCLR", n from 2 to 9 and A to F.
    const std::uint32_t n = space >> 24;
    // "6CLR" is 0x36434C52: the low 24 bits spell CLR and the top byte is the character 6.
    return (space & 0xFFFFFFu) == 0x434C52u && ((n >= '2' && n <= '9') || (n >= 'A' && n <= 'F'));
}

}  // namespace

// A null transform comes with each refusal of source or target and with Identity. BadProof can
// come with a transform or without one, because a refused proof does not stop the plain
// conversion.
TransformResult MakeColourTransform(const TransformRequest& q) {
    Context ctx = NewContext();
    if (!ctx) return {nullptr, TransformStatus::BadTarget};
    Profile src = OpenOrSrgb(ctx.get(), q.source);
    // A number, not lcms2's enum: a file may name a space the enum lacks.
    const std::uint32_t space =
        src ? std::uint32_t(cmsGetColorSpace(src.get())) : std::uint32_t(cmsSigRgbData);
    // The records hold blue, green and red bytes, or one grey level repeated, so a profile of
    // another space, CMYK for one, cannot describe them.
    if (!src || (space != std::uint32_t(cmsSigRgbData) && space != std::uint32_t(cmsSigGrayData)))
        return {nullptr, TransformStatus::BadSource};
    Profile dst = OpenOrSrgb(ctx.get(), q.target);
    if (!dst || cmsGetColorSpace(dst.get()) != cmsSigRgbData)
        return {nullptr, TransformStatus::BadTarget};
    Profile proof;
    TransformStatus refused = TransformStatus::Converts;
    if (q.proof) {
        proof = OpenOrSrgb(ctx.get(), q.proof);
        // lcms2 opens a profile of a space it does not list and builds a
        // proofing chain through it that crashes when run.
        if (proof && !q.proof->empty() && !PrinterSpace(lcms::ColourSpace(*q.proof))) proof.reset();
        if (!proof) refused = TransformStatus::BadProof;
    }

    std::shared_ptr<const ColourTransform> t;
    const cmsUInt32Number intent = LcmsIntent(q.intent);
    // MakeShaper computes neither black-point compensation nor a proofing step, so requests with
    // either go to lcms2, as do pairs for which it returns null.
    if (!proof && q.intent == RenderingIntent::Perceptual &&
        PlainShaper(src.get(), intent, LCMS_USED_AS_INPUT) &&
        PlainShaper(dst.get(), intent, LCMS_USED_AS_OUTPUT))
        t = MakeShaper(src.get(), dst.get());
    const auto make = [&](int bytes, bool proofing) {
        if (proofing) {
            // Alarm codes are 16-bit and in the order red, green, blue. Multiplying by 257 repeats
            // the byte, so 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF. Channels past the third
            // are zero.
            const cmsUInt16Number a[cmsMAXCHANNELS] = {
                cmsUInt16Number(((q.gamutAlarm >> 16) & 0xFF) * 257),
                cmsUInt16Number(((q.gamutAlarm >> 8) & 0xFF) * 257),
                cmsUInt16Number((q.gamutAlarm & 0xFF) * 257)};
            // The codes are kept in the context, and each call of MakeColourTransform has its own,
            // so one proof's alarm colour cannot change another's.
            cmsSetAlarmCodesTHR(ctx.get(), a);
            // The proof intent takes the picture to the printer; relative colorimetric then brings
            // the printer's colours to the target. `q.intent` plays no part here. lcms2 heeds the
            // proofing profile and the alarm because of the last two flags.
            return LcmsHandle(cmsCreateProofingTransformTHR(
                ctx.get(), src.get(), Format(space, bytes), dst.get(),
                Format(std::uint32_t(cmsSigRgbData), bytes), proof.get(), LcmsIntent(q.proofIntent),
                INTENT_RELATIVE_COLORIMETRIC,
                LcmsFlags(q.proofIntent) | cmsFLAGS_SOFTPROOFING | cmsFLAGS_GAMUTCHECK));
        }
        return LcmsHandle(cmsCreateTransformTHR(
            ctx.get(), src.get(), Format(space, bytes), dst.get(),
            Format(std::uint32_t(cmsSigRgbData), bytes), intent, LcmsFlags(q.intent)));
    };
    if (!t) {
        LcmsHandle three, four;
        if (proof) {
            three = make(3, true);
            four = three ? make(4, true) : nullptr;
            // A profile lcms2 opens but cannot proof through (an input-only
            // one): the picture is still shown in the monitor's colours.
            if (!four) {
                // A 3-byte transform without its 4-byte partner is given up too, so that both
                // layouts show the same colours.
                three.reset();
                refused = TransformStatus::BadProof;
            }
        }
        if (!three) {
            three = make(3, false);
            four = three ? make(4, false) : nullptr;
        }
        if (!three || !four) {
            // Which side lcms2 refused: the source alone against sRGB.
            Profile srgb(cmsCreate_sRGBProfileTHR(ctx.get()));
            // If the source converts to sRGB, the target must be what failed; if it does not, the
            // source is to blame.
            LcmsHandle probe(cmsCreateTransformTHR(ctx.get(), src.get(), Format(space, 3),
                                                   srgb.get(), TYPE_BGR_8, intent,
                                                   cmsFLAGS_NOCACHE));
            return {nullptr, probe ? TransformStatus::BadTarget : TransformStatus::BadSource};
        }
        // Worked out before `proof` is emptied below, since the test needs the handle.
        const bool proofed = refused != TransformStatus::BadProof && proof;
        // An lcms2 transform no longer needs its profiles once it is made. They were opened in
        // ctx, so they are closed before it moves into the new object.
        src.reset();
        dst.reset();
        proof.reset();
        t = std::make_shared<LcmsTransform>(std::move(ctx), std::move(three), std::move(four));
        // A proof skips the grid test and is handed out even where it changes little.
        if (proofed) return {std::move(t), TransformStatus::Converts};
    }
    if (KeepsColours(*t))
        return {nullptr,
                refused == TransformStatus::BadProof ? refused : TransformStatus::Identity};
    return {std::move(t), refused};
}

// A null and an empty source or target share an entry, since both mean sRGB. For the proof they
// differ, null asking for none and empty for sRGB, so `proofing` is compared as well as the bytes.
TransformResult TransformCache::Get(const TransformRequest& q) {
    static const std::vector<std::uint8_t> kNone;
    const auto& source = q.source ? *q.source : kNone;
    const auto& target = q.target ? *q.target : kNone;
    const auto& proof = q.proof ? *q.proof : kNone;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->proofing != (q.proof != nullptr) || it->intent != int(q.intent) ||
            it->proofIntent != int(q.proofIntent) || it->alarm != q.gamutAlarm ||
            it->source != source || it->target != target || it->proof != proof)
            continue;
        // The list node itself moves to the front, so no profile bytes are copied.
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().result;
    }
    Entry e;
    e.source = source;
    e.target = target;
    e.proof = proof;
    e.proofing = q.proof != nullptr;
    e.intent = int(q.intent);
    e.proofIntent = int(q.proofIntent);
    e.alarm = q.gamutAlarm;
    // Refusals and identities are stored like conversions, so a bad profile is not opened again
    // for each picture that carries it.
    e.result = MakeColourTransform(q);
    ++made_;
    entries_.push_front(std::move(e));
    while (entries_.size() > keep_) entries_.pop_back();
    // The entry pushed out was the one longest unused. A caller still holding its transform keeps
    // it alive through the shared pointer.
    return entries_.front().result;
}

}  // namespace formats
