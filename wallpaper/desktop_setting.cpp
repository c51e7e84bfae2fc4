/*
 * Reads and changes the desktop's wallpaper by running the desktop's own command-line tools, each
 * to its end, through RunProgram. The session's desktop name becomes a Desktop value, which picks
 * the branch in ReadDesktopTile and SetDesktopWallpaper; the GSettings desktops share one branch
 * and differ only in the keys from KeysOf. Nothing is remembered between calls. A change may take
 * several commands, and those already done are not undone when a later one fails.
 */
#include "wallpaper/desktop_setting.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// POSIX leaves this declaration to the program. Passing it on lets the tools see the session's
// variables, including any set at run time.
extern char** environ;

namespace wallpaper {

namespace {

// Tools end their output with a newline, which would defeat the exact comparisons in
// ReadDesktopTile. Leading blanks are kept.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// A file URI: every byte but the unreserved ones and '/' percent-encoded.
std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    // The bytes must be unsigned: a negative char is not allowed in isalnum and would index before
    // the start of hex.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            // The high half of the byte comes first: a space, 0x20, gives hex[2] and hex[0], so "a
            // b" becomes "a%20b".
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// A JavaScript string literal of the bytes (UTF-8 passes through).
std::string JsString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        // Left as they are, a quote would end the literal and a backslash would start an escape.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

struct GSettingsKeys {
    const char* schema;
    const char* pictureKey;
    bool uri;  // the key takes a file URI, not a path
};

// Any value without a case of its own gets GNOME's keys, so callers check IsGSettings first.
GSettingsKeys KeysOf(Desktop d) {
    switch (d) {
        case Desktop::Cinnamon:
            return {"org.cinnamon.desktop.background", "picture-uri", true};
        case Desktop::Mate:
            return {"org.mate.background", "picture-filename", false};
        default:
            return {"org.gnome.desktop.background", "picture-uri", true};
    }
}

bool IsGSettings(Desktop d) {
    return d == Desktop::Gnome || d == Desktop::Cinnamon || d == Desktop::Mate;
}

}  // namespace

// Blocks until the program closes its output and exits. `out` is set whatever the exit status, but
// is left untouched when the program could not be started.
int RunProgram(const std::vector<std::string>& argv, std::string* out) {
    if (argv.empty()) return -1;
    int pipefd[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy made by dup2 as
    // descriptor 1 does not carry the flag, so output still works.
    if (pipe2(pipefd, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    // With an empty standard input a tool cannot sit waiting for the user. Error text is dropped
    // and never mixes with `out`.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn. The list must end in a null
    // pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the read loop, or read would never report the end of
    // the output.
    close(pipefd[1]);
    // posix_spawnp returns the error itself, and there is no child to wait for.
    if (rc != 0) {
        close(pipefd[0]);
        return -1;
    }
    std::string text;
    char buf[4096];
    // The pipe is emptied before waitpid: a child with more output than the pipe holds would
    // block, and both sides would wait for ever.
    for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Past 1 MiB the output is still read but no longer kept, so the child can finish. The
        // test comes before the append, so the text may exceed the limit by less than one buffer.
        if (text.size() < (1 << 20)) text.append(buf, std::size_t(n));
    }
    close(pipefd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out) *out = text;
    // A program ended by a signal also gives -1, so callers cannot tell it from one that never
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Desktop DesktopFromName(const std::string& names) {
    std::size_t start = 0;
    // For "ubuntu:GNOME" the first piece is 0 to 6 and matches nothing, then start is 7 and
    // "GNOME" matches. After the last piece start is size + 1, which ends the loop.
    while (start <= names.size()) {
        std::size_t end = names.find(':', start);
        if (end == std::string::npos) end = names.size();
        std::string n = names.substr(start, end - start);
        for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (n == "GNOME" || n == "UNITY" || n == "BUDGIE" || n == "BUDGIE-DESKTOP" ||
            n == "GNOME-CLASSIC" || n == "GNOME-FLASHBACK" || n == "PANTHEON")
            return Desktop::Gnome;
        if (n == "X-CINNAMON" || n == "CINNAMON") return Desktop::Cinnamon;
        if (n == "MATE") return Desktop::Mate;
        if (n == "KDE") return Desktop::Kde;
        if (n == "XFCE") return Desktop::Xfce;
        start = end + 1;
    }
    return Desktop::None;
}

Desktop CurrentDesktop() {
    const char* v = std::getenv("XDG_CURRENT_DESKTOP");
    // A std::string must not be built from a null pointer, so an unset variable is answered here.
    return v ? DesktopFromName(v) : Desktop::None;
}

const char* DesktopName(Desktop d) {
    switch (d) {
        case Desktop::Gnome:
            return "GNOME";
        case Desktop::Cinnamon:
            return "Cinnamon";
        case Desktop::Mate:
            return "MATE";
        case Desktop::Kde:
            return "KDE Plasma";
        case Desktop::Xfce:
            return "Xfce";
        case Desktop::None:
            break;
    }
    return "";
}

int ReadDesktopTile(Desktop d) {
    std::string out;
    if (IsGSettings(d)) {
        if (RunProgram({"gsettings", "get", KeysOf(d).schema, "picture-options"}, &out) != 0)
            return -1;
        out = Trim(out);
        // The quotes are part of what gsettings prints. Another arrangement, such as 'zoom', falls
        // through to -1.
        if (out == "'wallpaper'") return 1;
        if (out == "'centered'") return 0;
        return -1;
    }
    if (d == Desktop::Xfce) {
        std::string props;
        if (RunProgram({"xfconf-query", "-c", "xfce4-desktop", "-l"}, &props) != 0) return -1;
        std::size_t at = props.find("/image-style");
        if (at == std::string::npos) return -1;
        // Widens the match to its whole line, as the property's full path is needed. In
        // "/x\n/b/image-style" the match is at 5 and the newline at 2, so 14 characters from 3 are
        // taken. Only the first such property is read.
        const std::size_t begin = props.rfind('\n', at);
        const std::string prop = props.substr(
            begin == std::string::npos ? 0 : begin + 1,
            at + std::strlen("/image-style") - (begin == std::string::npos ? 0 : begin + 1));
        if (RunProgram({"xfconf-query", "-c", "xfce4-desktop", "-p", prop}, &out) != 0) return -1;
        out = Trim(out);
        return out == "2" ? 1 : out == "1" ? 0 : -1;
    }
    return -1;
}

bool SetDesktopWallpaper(Desktop d, const std::string& path, bool tile) {
    if (IsGSettings(d)) {
        const GSettingsKeys k = KeysOf(d);
        const std::string value = k.uri ? FileUri(path) : path;
        if (RunProgram({"gsettings", "set", k.schema, k.pictureKey, value}) != 0) return false;
        // Newer GNOME keeps a second picture for its dark style; older
        // schemas lack the key, which is no failure.
        if (d == Desktop::Gnome)
            RunProgram({"gsettings", "set", k.schema, "picture-uri-dark", value});
        // Comes last, so a failure here leaves the new picture in place with the old arrangement.
        return RunProgram({"gsettings", "set", k.schema, "picture-options",
                           tile ? "wallpaper" : "centered"}) == 0;
    }
    if (d == Desktop::Kde) {
        // The path becomes part of a script, so it is encoded as a URI and then quoted as a
        // literal; it cannot end the string early.
        const std::string script =
            "var all = desktops(); for (var i = 0; i < all.length; i++) { var d = all[i]; "
            "d.wallpaperPlugin = 'org.kde.image'; d.currentConfigGroup = "
            "['Wallpaper', 'org.kde.image', 'General']; d.writeConfig('Image', " +
            JsString(FileUri(path)) + "); d.writeConfig('FillMode', " + (tile ? "3" : "6") + "); }";
        for (const char* tool : {"qdbus6", "qdbus", "qdbus-qt5"}) {
            const int rc = RunProgram({tool, "org.kde.plasmashell", "/PlasmaShell",
                                       "org.kde.PlasmaShell.evaluateScript", script});
            // A negative result means this tool did not run to an exit, so the next name is tried.
            // A positive one means it ran and failed, and the search stops.
            if (rc == 0) return true;
            if (rc > 0) return false;
        }
        return false;
    }
    if (d == Desktop::Xfce) {
        std::string props;
        if (RunProgram({"xfconf-query", "-c", "xfce4-desktop", "-l"}, &props) != 0) return false;
        // `any` records that a picture property was found: with none, no picture was set and the
        // answer is false even if every command succeeded.
        bool any = false, ok = true;
        std::size_t start = 0;
        while (start < props.size()) {
            std::size_t end = props.find('\n', start);
            if (end == std::string::npos) end = props.size();
            const std::string prop = props.substr(start, end - start);
            start = end + 1;
            auto endsWith = [&](const char* tail) {
                const std::size_t n = std::strlen(tail);
                // The size test comes first because the subtraction is unsigned and would wrap for
                // a short line.
                return prop.size() >= n && prop.compare(prop.size() - n, n, tail) == 0;
            };
            if (endsWith("/last-image")) {
                any = true;
                // &= does not short-circuit, so the remaining properties are still set after one
                // fails, and the failure is kept.
                ok &= RunProgram({"xfconf-query", "-c", "xfce4-desktop", "-p", prop, "-s", path}) ==
                      0;
            } else if (endsWith("/image-style")) {
                ok &= RunProgram({"xfconf-query", "-c", "xfce4-desktop", "-p", prop, "-s",
                                  tile ? "2" : "1"}) == 0;
            }
        }
        return any && ok;
    }
    return false;
}

}  // namespace wallpaper
