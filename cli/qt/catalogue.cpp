// mirell-cli catalogue: the list window's thumbnail catalogue for scripts
// and measurement, built by the same code (four cells to a row, each file
// read on a worker thread) and written as the window writes ListImage.BMP.
// A missing or unreadable file keeps its empty or crossed cell and a line on
// standard error; the exit status is then 1, as when the file cannot be
// written.
#include "lists/catalogue.h"

#include <cstdio>
#include <cstdlib>

#include "cli/command.h"
#include "lists/qt/catalogue_image.h"
#include "platform/message.h"
#include "processing/qt/gui_app.h"

namespace {

int Run(const cli::Args& args);
const cli::CliCommand kCatalogue("catalogue", Run);

const std::string* g_current = nullptr;

// The readers' messages name no file: each line says which one it is about.
class FileSink : public platform::MessageSink {
  public:
    platform::MsgResult Show(const platform::Message& m) override {
        std::fprintf(stderr, "mirell-cli catalogue: %s: %s: %s\n",
                     g_current ? g_current->c_str() : "-", m.caption.c_str(), m.text.c_str());
        return m.buttons == platform::MsgButtons::Ok ? platform::MsgResult::Ok
                                                     : platform::MsgResult::No;
    }
};

bool ParseInt(const std::string& s, int lo, int hi, int& v) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    v = std::atoi(s.c_str());
    return v >= lo && v <= hi;
}

int Run(const cli::Args& args) {
    std::vector<std::string> files;
    std::string out, v;
    int cell = 100, jobs = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& to) {
            if (++i == args.size()) return false;
            to = args[i];
            return true;
        };
        if (a == "--out") {
            if (!value(out)) return cli::UsageError(kCatalogue, "--out needs a file");
        } else if (a == "--cell") {
            if (!value(v) || !ParseInt(v, 8, 4096, cell))
                return cli::UsageError(kCatalogue, "cell must be 8 to 4096");
        } else if (a == "--jobs") {
            if (!value(v) || !ParseInt(v, 1, 1024, jobs))
                return cli::UsageError(kCatalogue, "jobs must be 1 to 1024");
        } else if (a == "--") {
            files.insert(files.end(), args.begin() + std::ptrdiff_t(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return cli::UsageError(kCatalogue, "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (out.empty()) return cli::UsageError(kCatalogue, "--out is required");
    if (files.empty()) return cli::UsageError(kCatalogue, "no files");
    // The labels are drawn with the desktop's fonts.
    if (!processing::qt::EnsureGuiApplication()) {
        std::fprintf(stderr, "mirell-cli catalogue: no font engine\n");
        return cli::kExitFailed;
    }

    FileSink sink;
    platform::MessageSink* old = platform::SetMessageSink(&sink);
    std::vector<bool> missing(files.size(), false);
    lists::qt::BuildHooks hooks;
    hooks.status = [&](int k, const std::string&, bool reading) {
        g_current = &files[std::size_t(k)];
        if (!reading)
            std::fprintf(stderr, "mirell-cli catalogue: %s: not found\n", g_current->c_str());
    };
    QImage cat;
    int unread = 0;
    const lists::qt::BuildResult r =
        lists::qt::BuildCatalogue(files, missing, cell, jobs, cat, hooks, &unread);
    g_current = &out;
    const bool written =
        r == lists::qt::BuildResult::Built && lists::WriteCatalogue(lists::qt::ViewOf(cat), out);
    g_current = nullptr;
    platform::SetMessageSink(old);
    if (!written) return cli::kExitFailed;
    int absent = 0;
    for (bool m : missing) absent += m ? 1 : 0;
    return unread + absent > 0 ? cli::kExitFailed : cli::kExitOk;
}

}  // namespace
