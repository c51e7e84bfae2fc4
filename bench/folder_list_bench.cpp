// The folder list of a card dump: every image file of a folder of 10 000,
// sorted, and the window of 500 around the opened one, warm (the folder in
// the kernel's cache), beside `ls` sorting the same names as a process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/dispatch.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/message.h"

namespace {

const std::string& Folder() {
    static const std::string dir = [] {
        const std::string d = "/tmp/mirell_folder_list_bench";
        platform::MakeDirectories(d);
        for (int i = 0; i < 10000; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/IMG_%05d.JPG", d.c_str(), (i * 7919) % 10000);
            if (!platform::FileExists(name)) platform::WriteWholeFile(name, "x", 1);
        }
        return d;
    }();
    return dir;
}

void BM_FolderList10000(benchmark::State& state) {
    const std::string opened = Folder() + "/IMG_05000.JPG";
    for (auto _ : state) {
        CMirellDoc doc;
        formats::BuildFolderList(doc, opened);
        if (doc.folderAll.size() != 10000) state.SkipWithError("not every file listed");
        benchmark::DoNotOptimize(doc.folderList.data());
    }
}
BENCHMARK(BM_FolderList10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FolderList10000_ls(benchmark::State& state) {
    const std::string cmd = "LC_ALL=C ls " + Folder() + " >/dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("ls failed");
}
BENCHMARK(BM_FolderList10000_ls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    platform::StderrMessageSink sink;
    platform::SetMessageSink(&sink);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
