#include "platform/profile.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/xdg.h"

namespace platform {

namespace {

// What is compared to decide that the file is unchanged. The inode counts because an atomic
// rewrite puts a new file in place, which may have the same size and time as the old one. A
// default Stamp means no file, so absence is cached too.
struct Stamp {
    bool exists = false;
    long long size = 0;
    long long mtimeNs = 0;
    unsigned long long ino = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path) {
    struct stat st;
    Stamp s;
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.size = st.st_size;
    // Whole seconds would miss a second edit of equal length within the same second.
    s.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    s.ino = st.st_ino;
    return s;
}

// The file's lines, kept between calls while the file on disk is unchanged:
// a list window reads up to a thousand keys one after the other.
struct Cache {
    std::string path;
    Stamp stamp;
    bool valid = false;
    std::vector<std::string> lines;
} g_cache;
// Readers on worker threads (the JPEG reader asks for its orientation key)
// share the cache with the user-interface thread's writes.
std::mutex g_cacheLock;
// The settings file whose last write failed (and was told), under the lock.
std::string g_unwritable;

// Strips blanks at both ends but CR only at the end; a string of blanks comes back empty.
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// The caller must hold g_cacheLock; the reference is good until the next reload. The path is
// compared as well, since the environment variables behind it may change between calls.
const std::vector<std::string>& Lines() {
    std::string path = ProfilePath();
    // Taken before the read: if the file changes while being read, the cache keeps the older stamp
    // and the next call loads it again.
    Stamp st = StampOf(path);
    if (g_cache.valid && g_cache.path == path && g_cache.stamp == st) return g_cache.lines;
    g_cache.lines.clear();
    std::string text;
    if (st.exists && ReadWholeFile(path, text)) {
        // Lines end in LF, CR LF or a lone CR (files edited elsewhere); all
        // read the same. Rewrites use LF.
        std::size_t pos = 0;
        // Blank lines are kept as empty strings so that a rewrite preserves them: "a\r\n\r\nb"
        // gives "a", "", "b". A line end at the very end of the file adds no extra line.
        while (pos < text.size()) {
            std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string::npos) end = text.size();
            g_cache.lines.push_back(text.substr(pos, end - pos));
            pos = end;
            if (pos < text.size() && text[pos] == '\r') ++pos;
            if (pos < text.size() && text[pos] == '\n') ++pos;
        }
    }
    g_cache.path = path;
    g_cache.stamp = st;
    g_cache.valid = true;
    return g_cache.lines;
}

// Section name of a "[name]" line, or false.
bool SectionOf(const std::string& line, std::string& name) {
    // Text after the bracket is ignored: " [ View ] x" names the section "View".
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// Key and value of a "key=value" line, or false.
bool KeyOf(const std::string& line, std::string& key, std::string& value) {
    // The first '=' splits, so the value may hold more of them: "a = b=c" gives key "a" and value
    // "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return !key.empty();
}

// The first match wins, and `value` is untouched when there is none. Sections repeated under one
// name are all searched; lines ahead of the first header never match.
bool Find(const std::string& section, const std::string& key, std::string& value) {
    const std::lock_guard<std::mutex> lock(g_cacheLock);
    const auto& lines = Lines();
    bool in = false;
    for (const auto& l : lines) {
        std::string name, k, v;
        if (SectionOf(l, name)) {
            in = strcasecmp(name.c_str(), section.c_str()) == 0;
            continue;
        }
        if (in && KeyOf(l, k, v) && strcasecmp(k.c_str(), key.c_str()) == 0) {
            value = v;
            return true;
        }
    }
    return false;
}

// bufferSize counts a terminating zero, as a C buffer would. With 4, "aあb" (5 bytes) starts at n =
// 3, inside the three-byte character, backs off to its lead byte at 1 and yields "a".
std::string Truncate(const std::string& s, std::size_t bufferSize) {
    if (bufferSize == 0) return std::string();
    if (s.size() < bufferSize) return s;
    std::size_t n = bufferSize - 1;
    // Back off to a character boundary.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

}  // namespace

// A key with an empty value counts as present.
bool ProfileHasKey(const std::string& section, const std::string& key) {
    std::string v;
    return Find(section, key, v);
}

std::string ConfigDirectory() {
    if (const char* d = std::getenv("MIRELL_CONFIG_DIR"); d && *d) return d;
    const std::string base = XdgHome(XdgBase::Config);
    return JoinPath(base.empty() ? "./.config" : base, "Mirell");
}

std::string ProfilePath() { return JoinPath(ConfigDirectory(), "Mirell.INI"); }

std::string ProfileGetString(const std::string& section, const std::string& key,
                             const std::string& def, std::size_t bufferSize) {
    std::string v;
    if (!Find(section, key, v)) v = def;
    return Truncate(v, bufferSize);
}

int ProfileGetInt(const std::string& section, const std::string& key, int def) {
    std::string v;
    if (!Find(section, key, v)) return def;
    std::size_t i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) neg = v[i++] == '-';
    long long n = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        n = n * 10 + (v[i++] - '0');
        // The cap is one above the largest int so that "-2147483648" still comes out exactly; a
        // positive value is clipped below. "9999999999" gives 2147483647.
        if (n > 0x7FFFFFFFLL + 1) n = 0x7FFFFFFFLL + 1;  // saturate, never overflow
    }
    if (neg) n = -n;
    if (n > 0x7FFFFFFFLL) n = 0x7FFFFFFFLL;
    return static_cast<int>(n);
}

bool ProfileWriteString(const std::string& section, const std::string& key,
                        const std::string& value) {
    std::unique_lock<std::mutex> lock(g_cacheLock);
    std::vector<std::string> lines = Lines();
    // A value never spans lines.
    std::string v;
    for (char c : value) v += (c == '\n' || c == '\r') ? ' ' : c;
    bool in = false, seen = false, done = false;
    std::size_t insertAt = lines.size();
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, k, old;
        if (SectionOf(lines[i], name)) {
            if (in) break;
            in = strcasecmp(name.c_str(), section.c_str()) == 0;
            if (in) {
                seen = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!in) continue;
        if (KeyOf(lines[i], k, old) && strcasecmp(k.c_str(), key.c_str()) == 0) {
            lines[i] = k + "=" + v;
            done = true;
        } else if (!Trim(lines[i]).empty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (seen) {
            lines.insert(lines.begin() + static_cast<long>(insertAt), key + "=" + v);
        } else {
            lines.push_back("[" + section + "]");
            lines.push_back(key + "=" + v);
        }
    }
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += '\n';
    }
    std::string path = ProfilePath();
    MakeDirectories(ConfigDirectory());
    AtomicFile f;
    if (!f.Open(path) || f.file().Write(text.data(), text.size()) != text.size() ||
        !f.Commit(false)) {
        f.Abort();
        // Said once while the file stays unwritable, not at every key; the
        // box waits for the user, so not under the lock other reads take.
        if (g_unwritable != path) {
            g_unwritable = path;
            lock.unlock();
            AppMessage(path + "\n" + kProfileUnwritableText, MsgIcon::Warning);
        }
        return false;
    }
    g_unwritable.clear();
    g_cache.lines = std::move(lines);
    g_cache.path = path;
    g_cache.stamp = StampOf(path);
    g_cache.valid = true;
    return true;
}

bool ProfileWriteInt(const std::string& section, const std::string& key, int value) {
    return ProfileWriteString(section, key, std::to_string(value));
}

void ProfileForgetCache() {
    const std::lock_guard<std::mutex> lock(g_cacheLock);
    g_cache.valid = false;
}

}  // namespace platform
