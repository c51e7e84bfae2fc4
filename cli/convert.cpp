// mirell-cli convert IN OUT [--quality N] [--interlace]: reads IN and writes
// OUT through the dispatch, each chosen by extension (OUT without one is
// written as OUT.bmp). A failed conversion leaves no partial OUT behind and
// an earlier OUT as it was.
#include <csignal>
#include <cstdlib>
#include <string>

#include "cli/command.h"
#include "formats/dispatch.h"
#include "platform/files.h"

namespace {

int RunConvert(const cli::Args& args);
const cli::CliCommand kConvert("convert", RunConvert);

bool ParseQuality(const std::string& s, int& q) {
    if (s.empty() || s.size() > 3) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    q = std::atoi(s.c_str());
    // 100 asks a WebP for lossless; JPEG takes it as 95.
    return q >= 5 && q <= 100;
}

int RunConvert(const cli::Args& args) {
    std::vector<std::string> files;
    int quality = 95;
    bool interlace = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--interlace") {
            interlace = true;
        } else if (a == "--quality" || a.rfind("--quality=", 0) == 0) {
            std::string v;
            if (a == "--quality") {
                if (++i == args.size()) return cli::UsageError(kConvert, "--quality needs a value");
                v = args[i];
            } else {
                v = a.substr(10);
            }
            if (!ParseQuality(v, quality))
                return cli::UsageError(kConvert, "quality must be 5 to 100");
        } else if (a.size() > 1 && a[0] == '-') {
            return cli::UsageError(kConvert, "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return cli::UsageError(kConvert);

    // A full disk must come back as a short write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::string& out = files[1];
    const platform::PathParts pp = platform::SplitPath(out);
    const std::string target = (pp.ext.empty() || pp.ext[0] != '.') ? out + ".bmp" : out;
    const bool existed = platform::FileExists(target) || platform::IsDirectory(target);
    formats::FileResult result = formats::FileResult::Ok;
    std::string written;
    if (!formats::ConvertImage(files[0], out, interlace, quality, &written, &result)) {
        // Writers replace the target only when complete; this catches one
        // that did not.
        if (!existed && !written.empty()) platform::DeleteFile(target);
        return cli::ExitStatus(result);
    }
    return cli::kExitOk;
}

}  // namespace
