// Reference decodes of the independent tools as they write them: PBM,
// PGM or PPM of any maxval (pngtopnm keeps a PNG's own depth). Samples are
// brought to 8 bits by the readers' rule: a 16-bit sample keeps its high
// byte, a shallower one is scaled by 255 / maxval (bit replication).
#pragma once

#include <cctype>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "tests/formats/format_test_util.h"

namespace fmttest {

inline bool LoadReference(const std::string& path, Picture& pic) {
    std::string s;
    if (!platform::ReadWholeFile(path, s) || s.size() < 3 || s[0] != 'P') return false;
    const char kind = s[1];
    if (kind != '4' && kind != '5' && kind != '6') return false;
    std::size_t pos = 2;
    int fields[3] = {0, 0, 0};
    for (int i = 0; i < (kind == '4' ? 2 : 3); ++i) {
        while (pos < s.size() && (isspace(static_cast<unsigned char>(s[pos])) || s[pos] == '#')) {
            if (s[pos] == '#')
                while (pos < s.size() && s[pos] != '\n') ++pos;
            else
                ++pos;
        }
        while (pos < s.size() && isdigit(static_cast<unsigned char>(s[pos])))
            fields[i] = fields[i] * 10 + (s[pos++] - '0');
    }
    ++pos;
    pic.width = fields[0];
    pic.height = fields[1];
    const int maxval = kind == '4' ? 1 : fields[2];
    const std::size_t n = std::size_t(pic.width) * pic.height;
    pic.pixels.assign(n, 0);
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data()) + pos;
    const std::size_t left = s.size() - pos;
    if (kind == '4') {
        const std::size_t rowBytes = (std::size_t(pic.width) + 7) / 8;
        if (left < rowBytes * pic.height) return false;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const bool black = (p[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
                const int v = black ? 0 : 255;
                pic.pixels[std::size_t(y) * pic.width + x] = MakeRgb(v, v, v);
            }
        return true;
    }
    const int channels = kind == '6' ? 3 : 1;
    const int bytes = maxval > 255 ? 2 : 1;
    if (maxval < 1 || left < n * channels * bytes) return false;
    auto sample = [&](std::size_t i) -> int {
        const int v = bytes == 2 ? (p[2 * i] << 8 | p[2 * i + 1]) : p[i];
        return bytes == 2 ? v >> 8 : v * 255 / maxval;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (channels == 1) {
            const int g = sample(i);
            pic.pixels[i] = MakeRgb(g, g, g);
        } else {
            pic.pixels[i] = MakeRgb(sample(3 * i), sample(3 * i + 1), sample(3 * i + 2));
        }
    }
    return true;
}

inline std::string DataFile(const std::string& name) {
    return std::string(MIRELL_TEST_DATA_DIR) + "/" + name;
}

}  // namespace fmttest
