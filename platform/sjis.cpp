/*
 * Turns UTF-8 into CP932 and back through one iconv loop, Convert, which puts a replacement where
 * iconv rejects input and then carries on. The field functions build on it: writing converts first
 * and cuts afterwards, because the field's size counts CP932 bytes.
 */
#include "platform/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Converts with iconv, substituting `bad` for anything the target cannot
// take and skipping the offending input byte(s).
std::string Convert(const char* to, const char* from, const std::string& in, const char* bad,
                    std::size_t badInputSkip) {
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return std::string();
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char* inp = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char buf[512];
    while (inLeft > 0) {
        char* outp = buf;
        std::size_t outLeft = sizeof buf;
        std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf, outp - buf);
        if (r == (std::size_t)-1) {
            // The 512-byte buffer is full, not the input bad: iconv has already advanced inp and
            // inLeft, so the next round resumes there.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace and step over one input unit.
            out += bad;
            std::size_t skip = badInputSkip;
            if (badInputSkip == 0) {
                // UTF-8 input: skip one whole code point.
                unsigned char c = static_cast<unsigned char>(*inp);
                skip = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            }
            // A character cut off at the end can claim more bytes than remain; unclamped, the
            // unsigned inLeft would wrap around.
            if (skip > inLeft) skip = inLeft;
            inp += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Utf8ToSjis(const std::string& utf8) { return Convert("CP932", "UTF-8", utf8, "?", 0); }

std::string SjisToUtf8(const std::string& sjis) {
    std::string s(sjis.c_str());  // up to the first NUL
    return Convert("UTF-8", "CP932", s, "\xEF\xBF\xBD", 1);
}

void PutSjisField(char* field, std::size_t size, const std::string& utf8) {
    if (size == 0) return;
    std::memset(field, 0, size);
    std::string s = Utf8ToSjis(utf8);
    std::size_t n = 0;
    while (n < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[n]);
        // Lead bytes take their trail byte along. With size 4, two double-byte characters stop
        // after the first (2 + 2 > 3), leaving two zero bytes.
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        std::size_t len = lead ? 2 : 1;
        if (n + len > size - 1) break;
        n += len;
    }
    std::memcpy(field, s.data(), n);
}

std::string GetSjisField(const char* field, std::size_t size) {
    std::size_t n = strnlen(field, size);
    return SjisToUtf8(std::string(field, n));
}

}  // namespace platform
