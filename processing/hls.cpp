// Why this gives HlsPixel's bytes exactly: the conversion of a colour
// depends on its largest and smallest channel (the pair) and on one
// quotient, (max − mid) / (max − min). Everything that depends on the pair
// alone (lightness, saturation, m1, m2 and their bytes) is computed once per
// call by the very expressions of HlsPixel and kept in a table; per colour
// only the quotient and the hue steps remain, again as HlsPixel writes them,
// in the same order and precision (this file is built without contraction
// into fused multiply-adds, which would round differently). The quotients of
// the largest and smallest channels are exactly 0 and 1, as in HlsPixel,
// where (max − max) / d and (max − min) / d with d = max − min give them.
// Colours already converted nearby are looked up in a small cache.
#include "processing/hls.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "processing/frame.h"
#include "processing/tone.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MIRELL_HLS_WIDE 1
#endif

namespace processing::hls {

namespace {

inline int ToByte(double v) {
    int i = int(v * 255);
    return i < 0 ? 0 : i > 255 ? 255 : i;
}

// Flag in Pair::bytes: the adjusted saturation is 0, every channel becomes
// the byte in bits 24…31.
constexpr std::uint32_t kFlat = 1u << 16;

// One (max, min) pair, 32 bytes so the wide kernel gathers from one line.
struct Pair {
    double d;             // max − min
    double m1;            // the m1 of HlsPixel
    double dm;            // m2 − m1
    std::uint32_t bytes;  // ToByte(m1) | ToByte(m2) << 8, or kFlat | grey << 24
    std::uint32_t unused;
};
static_assert(sizeof(Pair) == 32);

struct Tables {
    double settings[3];  // hue shift, saturation, lightness
    double hueShift;
    double unit[256];          // v / 255.0
    std::uint32_t greys[256];  // the result for red = green = blue = v
    std::vector<Pair> pairs;   // index max << 8 | min, max > min

    Tables(double hue, double saturation, double lightness)
        : settings{hue, saturation, lightness}, hueShift(hue), pairs(65536) {
        for (int v = 0; v < 256; ++v) unit[v] = v / 255.0;
        for (int v = 0; v < 256; ++v) {
            int r = v, g = v, b = v;
            HlsPixel(r, g, b, hue, saturation, lightness);
            greys[v] = std::uint32_t(b | g << 8 | r << 16);
        }
        for (int M = 1; M < 256; ++M)
            for (int m = 0; m < M; ++m) {
                const double mx = unit[M], mn = unit[m];
                double L = (mx + mn) / 2;
                const double d = mx - mn;
                double S = (L <= 0.5) ? d / (mx + mn) : d / (2 - mx - mn);
                S = S + (saturation - 0.5);
                L = L + (lightness - 0.5);
                Pair& p = pairs[std::size_t(M << 8 | m)];
                p.d = d;
                if (S == 0) {
                    p.bytes = kFlat | std::uint32_t(ToByte(L)) << 24;
                    continue;
                }
                const double m2 = (L <= 0.5) ? L * (1 + S) : L + S - L * S;
                const double m1 = 2 * L - m2;
                p.m1 = m1;
                p.dm = m2 - m1;
                p.bytes = std::uint32_t(ToByte(m1) | ToByte(m2) << 8);
            }
    }
};

// HlsValue of HlsPixel as a byte, with the flat parts from the pair table.
inline int ChannelByte(const Pair& p, double h) {
    if (h > 360) h -= 360;
    if (h < 0) h += 360;
    if (h < 60) return ToByte(p.m1 + p.dm * h / 60);
    if (h < 180) return (p.bytes >> 8) & 255;
    if (h < 240) return ToByte(p.m1 + p.dm * (240 - h) / 60);
    return p.bytes & 255;
}

void ConvertPortable(const Tables& t, const std::uint32_t* in, std::uint32_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = in[i];
        const int B = int(c & 255), G = int((c >> 8) & 255), R = int((c >> 16) & 255);
        const int M = std::max({R, G, B}), m = std::min({R, G, B});
        if (M == m) {
            out[i] = t.greys[M];
            continue;
        }
        const Pair& p = t.pairs[std::size_t(M << 8 | m)];
        if (p.bytes & kFlat) {
            const std::uint32_t g = p.bytes >> 24;
            out[i] = g | g << 8 | g << 16;
            continue;
        }
        const double q = (t.unit[M] - t.unit[R + G + B - M - m]) / p.d;
        const double rc = R == M ? 0.0 : R == m ? 1.0 : q;
        const double gc = G == M ? 0.0 : G == m ? 1.0 : q;
        const double bc = B == M ? 0.0 : B == m ? 1.0 : q;
        double H;
        if (B == M)
            H = 4 + gc - rc;
        else if (G == M)
            H = 2 + rc - bc;
        else
            H = bc - gc;
        H = 60 * H;
        if (H < 0) H += 360;
        H = H + t.hueShift;
        if (H < 0) H += 360;
        if (H > 360) H -= 360;
        out[i] = std::uint32_t(ChannelByte(p, H - 120) | ChannelByte(p, H) << 8 |
                               ChannelByte(p, H + 120) << 16);
    }
}

#ifdef MIRELL_HLS_WIDE

#define MIRELL_HLS_TARGET __attribute__((target("avx512f,avx512vl,avx512bw,avx512dq")))

// GCC 12 warns of the undefined start value of the plain gather.
MIRELL_HLS_TARGET inline __m512d Gather(__m256i at, const double* base, int) {
    return _mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xFF, at, base, 8);
}

// One channel of eight colours: h as HlsValue receives it.
MIRELL_HLS_TARGET inline __m256i ChannelBytes8(__m512d h, __m512d m1, __m512d dm, __m256i f1,
                                               __m256i f2) {
    const __m512d zero = _mm512_setzero_pd(), c60 = _mm512_set1_pd(60);
    const __m512d c360 = _mm512_set1_pd(360), c240 = _mm512_set1_pd(240);
    h = _mm512_mask_sub_pd(h, _mm512_cmp_pd_mask(h, c360, _CMP_GT_OQ), h, c360);
    h = _mm512_mask_add_pd(h, _mm512_cmp_pd_mask(h, zero, _CMP_LT_OQ), h, c360);
    const __mmask8 up = _mm512_cmp_pd_mask(h, c60, _CMP_LT_OQ);
    const __mmask8 below180 = _mm512_cmp_pd_mask(h, _mm512_set1_pd(180), _CMP_LT_OQ);
    const __mmask8 below240 = _mm512_cmp_pd_mask(h, c240, _CMP_LT_OQ);
    const __m512d t = _mm512_mask_mov_pd(_mm512_sub_pd(c240, h), up, h);
    const __m512d v = _mm512_add_pd(m1, _mm512_div_pd(_mm512_mul_pd(dm, t), c60));
    __m256i ramp = _mm512_maskz_cvttpd_epi32(0xFF, _mm512_mul_pd(v, _mm512_set1_pd(255)));
    ramp = _mm256_min_epi32(_mm256_max_epi32(ramp, _mm256_setzero_si256()), _mm256_set1_epi32(255));
    const __m256i flat = _mm256_mask_mov_epi32(f1, __mmask8(below180 & ~up), f2);
    return _mm256_mask_mov_epi32(flat, __mmask8(up | (below240 & ~below180)), ramp);
}

// The portable conversion, eight colours to a vector.
MIRELL_HLS_TARGET void ConvertWide(const Tables& t, const std::uint32_t* in, std::uint32_t* out,
                                   std::size_t n) {
    const __m512d zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1);
    const __m512d c360 = _mm512_set1_pd(360), c120 = _mm512_set1_pd(120);
    const __m512d shift = _mm512_set1_pd(t.hueShift);
    const __m256i byte = _mm256_set1_epi32(255);
    const double* pairBase = reinterpret_cast<const double*>(t.pairs.data());
    const int* pairInts = reinterpret_cast<const int*>(t.pairs.data());
    for (std::size_t i = 0; i < n; i += 8) {
        const __mmask8 lanes = n - i >= 8 ? __mmask8(0xFF) : __mmask8((1u << (n - i)) - 1);
        const __m256i c = _mm256_maskz_loadu_epi32(lanes, in + i);
        const __m256i B = _mm256_and_si256(c, byte);
        const __m256i G = _mm256_and_si256(_mm256_srli_epi32(c, 8), byte);
        const __m256i R = _mm256_and_si256(_mm256_srli_epi32(c, 16), byte);
        const __m256i M = _mm256_max_epi32(R, _mm256_max_epi32(G, B));
        const __m256i m = _mm256_min_epi32(R, _mm256_min_epi32(G, B));
        const __m256i mid =
            _mm256_sub_epi32(_mm256_add_epi32(R, _mm256_add_epi32(G, B)), _mm256_add_epi32(M, m));
        const __m256i pair = _mm256_or_si256(_mm256_slli_epi32(M, 8), m);
        const __m256i at = _mm256_slli_epi32(pair, 2);  // in doubles
        const __m512d d = Gather(at, pairBase, 8);
        const __m512d m1 = Gather(at, pairBase + 1, 8);
        const __m512d dm = Gather(at, pairBase + 2, 8);
        const __m256i bytes = _mm256_i32gather_epi32(pairInts + 6, _mm256_slli_epi32(pair, 3), 4);
        const __m512d mx = Gather(M, t.unit, 8);
        const __m512d q = _mm512_div_pd(_mm512_sub_pd(mx, Gather(mid, t.unit, 8)), d);

        const __mmask8 rMax = _mm256_cmpeq_epi32_mask(R, M), gMax = _mm256_cmpeq_epi32_mask(G, M),
                       bMax = _mm256_cmpeq_epi32_mask(B, M);
        const __m512d rc = _mm512_mask_mov_pd(
            _mm512_mask_mov_pd(q, _mm256_cmpeq_epi32_mask(R, m), one), rMax, zero);
        const __m512d gc = _mm512_mask_mov_pd(
            _mm512_mask_mov_pd(q, _mm256_cmpeq_epi32_mask(G, m), one), gMax, zero);
        const __m512d bc = _mm512_mask_mov_pd(
            _mm512_mask_mov_pd(q, _mm256_cmpeq_epi32_mask(B, m), one), bMax, zero);
        // H = (base + x) − y: bc − gc is (0 + bc) − gc exactly.
        const __m512d base = _mm512_mask_mov_pd(_mm512_mask_mov_pd(zero, gMax, _mm512_set1_pd(2)),
                                                bMax, _mm512_set1_pd(4));
        const __m512d x = _mm512_mask_mov_pd(_mm512_mask_mov_pd(bc, gMax, rc), bMax, gc);
        const __m512d y = _mm512_mask_mov_pd(_mm512_mask_mov_pd(gc, gMax, bc), bMax, rc);
        __m512d H = _mm512_mul_pd(_mm512_set1_pd(60), _mm512_sub_pd(_mm512_add_pd(base, x), y));
        H = _mm512_mask_add_pd(H, _mm512_cmp_pd_mask(H, zero, _CMP_LT_OQ), H, c360);
        H = _mm512_add_pd(H, shift);
        H = _mm512_mask_add_pd(H, _mm512_cmp_pd_mask(H, zero, _CMP_LT_OQ), H, c360);
        H = _mm512_mask_sub_pd(H, _mm512_cmp_pd_mask(H, c360, _CMP_GT_OQ), H, c360);

        const __m256i f1 = _mm256_and_si256(bytes, byte);
        const __m256i f2 = _mm256_and_si256(_mm256_srli_epi32(bytes, 8), byte);
        const __m256i blue = ChannelBytes8(_mm512_sub_pd(H, c120), m1, dm, f1, f2);
        const __m256i green = ChannelBytes8(H, m1, dm, f1, f2);
        const __m256i red = ChannelBytes8(_mm512_add_pd(H, c120), m1, dm, f1, f2);
        __m256i px = _mm256_or_si256(
            blue, _mm256_or_si256(_mm256_slli_epi32(green, 8), _mm256_slli_epi32(red, 16)));
        const __mmask8 flat = _mm256_test_epi32_mask(bytes, _mm256_set1_epi32(kFlat));
        if (flat) {
            const __m256i g = _mm256_srli_epi32(bytes, 24);
            px = _mm256_mask_mov_epi32(
                px, flat,
                _mm256_or_si256(
                    g, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(g, 16))));
        }
        const __mmask8 grey = _mm256_cmpeq_epi32_mask(M, m);
        if (grey)
            px =
                _mm256_mmask_i32gather_epi32(px, grey, M, reinterpret_cast<const int*>(t.greys), 4);
        _mm256_mask_storeu_epi32(out + i, lanes, px);
    }
}

bool Wide() {
    static const bool wide =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    return wide;
}

#else
bool Wide() { return false; }
#endif

// The bands of one call share their tables: the first builds them, the
// others wait for it rather than build their own.
std::shared_ptr<const Tables> SharedTables(double hue, double saturation, double lightness) {
    static std::mutex m;
    static std::shared_ptr<const Tables> last;
    const double key[3] = {hue, saturation, lightness};
    std::lock_guard<std::mutex> lock(m);
    if (!last || std::memcmp(key, last->settings, sizeof key) != 0)
        last = std::make_shared<const Tables>(hue, saturation, lightness);
    return last;
}

void Convert(const Tables& t, const std::uint32_t* in, std::uint32_t* out, std::size_t n,
             Kernel kernel) {
#ifdef MIRELL_HLS_WIDE
    if (kernel == Kernel::Best && Wide()) return ConvertWide(t, in, out, n);
#endif
    ConvertPortable(t, in, out, n);
}

}  // namespace

bool HasWideKernel() { return Wide(); }

void ConvertColours(const std::uint32_t* colours, std::uint32_t* out, std::size_t n,
                    double hueShift, double saturation, double lightness, Kernel kernel) {
    const Tables t(hueShift, saturation, lightness);
    Convert(t, colours, out, n, kernel);
}

}  // namespace processing::hls

namespace processing::hls {

namespace {

std::atomic<Kernel> g_kernel{Kernel::Best};

// Misses of a run of pixels are converted together, so the wide kernel sees
// full vectors; runs are short so that a colour's later pixels in the same
// row find it in the cache.
constexpr int kRun = 256;

// Wide rectangles are walked in strips of columns, top to bottom in each:
// the colours of the rows just above are then still in the cache (on a
// 6000-pixel-wide photograph a quarter less time than whole rows).
constexpr int kStrip = 2048;

struct Misses {
    int count = 0;
    std::uint32_t key[kRun + 16], at[kRun + 16], result[kRun];
};

// The misses converted, stored into the row and handed to `keep` for the
// cache.
template <typename Keep>
void PutMisses(const Tables& t, Misses& m, std::uint8_t* d, Kernel kernel, Keep&& keep) {
    Convert(t, m.key, m.result, std::size_t(m.count), kernel);
    for (int k = 0; k < m.count; ++k) {
        const std::uint32_t r = m.result[k];
        std::uint8_t* o = d + 3 * m.at[k];
        o[0] = std::uint8_t(r);
        o[1] = std::uint8_t(r >> 8);
        o[2] = std::uint8_t(r >> 16);
        keep(m.key[k], r);
    }
    m.count = 0;
}

// Rows of the portable path. Direct-mapped cache: key | kValid in the low
// half, the result in the high half; sized to the rectangle, at most 2 MB.
void RowsPortable(const Tables& t, const image::ImageRecord& im, std::uint8_t* bk, std::uint8_t* px,
                  int left, int top, int right, int bottom, Kernel kernel) {
    const int width = right - left + 1;
    const std::int64_t pixels = std::int64_t(width) * (bottom - top + 1);
    constexpr std::uint32_t kValid = 0x80000000u;
    int bits = 10;
    while (bits < 18 && (std::int64_t(1) << bits) < pixels / 8) ++bits;
    std::vector<std::uint64_t> cache(std::size_t(1) << bits);
    const auto slot = [bits](std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - bits); };
    Misses m;
    for (int strip = 0; strip < width; strip += kStrip)
        for (int y = top; y <= bottom; ++y) {
            const std::uint8_t* s = image::RowPtr(bk, im, y) + 3 * left;
            std::uint8_t* d = image::RowPtr(px, im, y) + 3 * left;
            for (int x0 = strip; x0 < std::min(width, strip + kStrip); x0 += kRun) {
                const int x1 = std::min({width, strip + kStrip, x0 + kRun});
                for (int x = x0; x < x1; ++x) {
                    const std::uint8_t* p = s + 3 * x;
                    const std::uint32_t key =
                        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
                    const std::uint64_t e = cache[slot(key)];
                    if (std::uint32_t(e) == (key | kValid)) {
                        const std::uint32_t r = std::uint32_t(e >> 32);
                        d[3 * x] = std::uint8_t(r);
                        d[3 * x + 1] = std::uint8_t(r >> 8);
                        d[3 * x + 2] = std::uint8_t(r >> 16);
                    } else {
                        m.key[m.count] = key;
                        m.at[m.count++] = std::uint32_t(x);
                    }
                }
                PutMisses(t, m, d, kernel, [&](std::uint32_t key, std::uint32_t r) {
                    cache[slot(key)] = std::uint64_t(r) << 32 | key | kValid;
                });
            }
        }
}

#ifdef MIRELL_HLS_WIDE

// GCC 12 takes the undefined start values inside its own 512-bit shift
// intrinsics for uninitialised reads.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define MIRELL_HLS_LOOKUP_TARGET \
    __attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx512vbmi")))

bool WideLookups() {
    static const bool wide = Wide() && __builtin_cpu_supports("avx512vbmi");
    return wide;
}

// Rows of the wide path: sixteen pixels to a vector, looked up with one
// gather. Four-byte slots: the result in the low 24 bits, above it a valid
// bit and the key's top 6 bits; the slot number is the key's low 18 bits
// mixed with a hash of those top bits, so slot and tag give the key back.
MIRELL_HLS_LOOKUP_TARGET void RowsWide(const Tables& t, const image::ImageRecord& im,
                                       std::uint8_t* bk, std::uint8_t* px, int left, int top,
                                       int right, int bottom) {
    constexpr int kBits = 18;
    std::vector<std::uint32_t> cache(std::size_t(1) << kBits);
    const auto slot = [](std::uint32_t key) {
        return (key & ((1u << kBits) - 1)) ^ (((key >> kBits) * 0x9E3779B1u) >> (32 - kBits));
    };
    const auto tag = [](std::uint32_t key) { return ((key >> kBits) | 1u << (24 - kBits)) << 24; };
    alignas(64) std::uint8_t unpack[64], pack[64];
    for (int i = 0; i < 16; ++i)
        for (int b = 0; b < 4; ++b) {
            unpack[4 * i + b] = std::uint8_t(b < 3 ? 3 * i + b : 0);
            if (b < 3) pack[3 * i + b] = std::uint8_t(4 * i + b);
        }
    for (int k = 48; k < 64; ++k) pack[k] = 0;
    const __m512i unpackIdx = _mm512_load_si512(unpack), packIdx = _mm512_load_si512(pack);
    const __m512i lowMask = _mm512_set1_epi32((1 << kBits) - 1);
    const __m512i mult = _mm512_set1_epi32(int(0x9E3779B1u));
    const __m512i valid = _mm512_set1_epi32(1 << (24 - kBits)),
                  tagMask = _mm512_set1_epi32(int(0xFF000000u));
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const int width = right - left + 1;
    Misses m;
    for (int strip = 0; strip < width; strip += kStrip)
        for (int y = top; y <= bottom; ++y) {
            const std::uint8_t* s = image::RowPtr(bk, im, y) + 3 * left;
            std::uint8_t* d = image::RowPtr(px, im, y) + 3 * left;
            for (int x0 = strip; x0 < std::min(width, strip + kStrip); x0 += kRun) {
                const int x1 = std::min({width, strip + kStrip, x0 + kRun});
                for (int x = x0; x < x1; x += 16) {
                    const int n = std::min(16, x1 - x);
                    const __mmask16 lanes = __mmask16((1u << n) - 1);
                    const __mmask64 bytes = n == 16 ? 0xFFFFFFFFFFFFull : (1ull << (3 * n)) - 1;
                    const __m512i raw = _mm512_maskz_loadu_epi8(bytes, s + 3 * x);
                    const __m512i key =
                        _mm512_maskz_permutexvar_epi8(0x7777777777777777ull, unpackIdx, raw);
                    const __m512i hi = _mm512_srli_epi32(key, kBits);
                    const __m512i at = _mm512_xor_si512(
                        _mm512_and_si512(key, lowMask),
                        _mm512_srli_epi32(_mm512_mullo_epi32(hi, mult), 32 - kBits));
                    const __m512i e = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, at,
                                                                  cache.data(), 4);
                    const __m512i want = _mm512_slli_epi32(_mm512_or_si512(hi, valid), 24);
                    _mm512_mask_storeu_epi8(d + 3 * x, bytes, _mm512_permutexvar_epi8(packIdx, e));
                    const __mmask16 miss =
                        _mm512_mask_cmpneq_epi32_mask(lanes, _mm512_and_si512(e, tagMask), want);
                    if (miss) {
                        _mm512_storeu_si512(m.key + m.count,
                                            _mm512_maskz_compress_epi32(miss, key));
                        _mm512_storeu_si512(
                            m.at + m.count,
                            _mm512_maskz_compress_epi32(
                                miss, _mm512_add_epi32(lane, _mm512_set1_epi32(x))));
                        m.count += __builtin_popcount(miss);
                    }
                }
                PutMisses(t, m, d, Kernel::Best, [&](std::uint32_t key, std::uint32_t r) {
                    cache[slot(key)] = r | tag(key);
                });
            }
        }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#else
bool WideLookups() { return false; }
#endif

}  // namespace

void UseKernel(Kernel kernel) { g_kernel = kernel; }

}  // namespace processing::hls

namespace processing {

void Hls(CMirellDoc& doc, int left, int top, int right, int bottom, double hueShift,
         double saturation, double lightness) {
    auto& im = doc.image;
    if (!im.backup || !ClipToPicture(im, left, top, right, bottom)) return;
    const auto shared = hls::SharedTables(hueShift, saturation, lightness);
    platform::MemLockGuard<> px(im.pixels);
    platform::MemLockGuard<> bk(im.backup);
    const hls::Kernel kernel = hls::g_kernel;
#ifdef MIRELL_HLS_WIDE
    if (kernel == hls::Kernel::Best && hls::WideLookups()) {
        hls::RowsWide(*shared, im, bk.get(), px.get(), left, top, right, bottom);
        return;
    }
#endif
    hls::RowsPortable(*shared, im, bk.get(), px.get(), left, top, right, bottom, kernel);
}

}  // namespace processing
