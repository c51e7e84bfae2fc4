// Readers on worker threads: every message reaches the sink of the thread
// whose file raised it, and only that one. Files where the own TIFF reader
// gives way to libtiff hold their messages back meanwhile, which once meant
// swapping the process-wide sink from the worker (a crash with two jobs, and
// messages under the wrong file's name without one).
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "formats/dispatch.h"
#include "tests/support/test_env.h"

namespace {

std::string Tiff(const std::string& name) {
    return std::string(MIRELL_TEST_DATA_DIR) + "/tiff/" + name;
}

// A refusal, a cut-short warning, a file only libtiff reads (its refusal by
// the own reader must not be shown) and a clean file.
const char* const kFiles[] = {"refused-float32.tif", "refused-g4-data-cut.tif", "refused-jpeg.tif",
                              "rgb8-le-none.tif"};
constexpr int kThreads = 16;
constexpr int kRounds = 6;

using Said = std::vector<std::string>;  // "caption: text"

Said SaidOf(const std::vector<platform::Message>& messages) {
    Said out;
    for (const auto& m : messages) out.push_back(m.caption + ": " + m.text);
    return out;
}

// The command-line tool's way: one sink for the process, which names the
// file the calling thread works on.
thread_local const std::string* t_file = nullptr;
class NamingSink : public platform::MessageSink {
  public:
    platform::MsgResult Show(const platform::Message& m) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(t_file ? *t_file : "-", m.caption + ": " + m.text);
        return platform::MsgResult::Ok;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> lines;
};

class ThreadedMessages : public testenv::MirellTest {
  protected:
    // What one read of each file says with nothing else running.
    std::map<std::string, Said> Expected() {
        std::map<std::string, Said> expected;
        for (const char* f : kFiles) {
            messages.Clear();
            image::ImageRecord rec;
            formats::LoadImage(Tiff(f), rec, true);
            image::ClearImage(rec);
            expected[f] = SaidOf(messages.messages);
        }
        messages.Clear();
        // The table means something only if some files speak and some do not.
        EXPECT_FALSE(expected["refused-float32.tif"].empty());
        EXPECT_FALSE(expected["refused-g4-data-cut.tif"].empty());
        EXPECT_TRUE(expected["refused-jpeg.tif"].empty());
        return expected;
    }
};

TEST_F(ThreadedMessages, EachWorkersSinkGetsItsOwnFilesMessagesOnly) {
    const auto expected = Expected();
    std::vector<std::vector<Said>> got(kThreads);
    std::vector<std::thread> pool;
    for (int t = 0; t < kThreads; ++t)
        pool.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                const char* f = kFiles[(t + r) % std::size(kFiles)];
                platform::MessageCollector collect;
                const platform::ThreadMessageSink to(&collect);
                image::ImageRecord rec;
                formats::LoadImage(Tiff(f), rec, true);
                image::ClearImage(rec);
                got[std::size_t(t)].push_back(SaidOf(collect.messages));
            }
        });
    for (auto& th : pool) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int r = 0; r < kRounds; ++r) {
            const char* f = kFiles[(t + r) % std::size(kFiles)];
            EXPECT_EQ(got[std::size_t(t)][std::size_t(r)], expected.at(f))
                << "thread " << t << " round " << r << ": " << f;
        }
    EXPECT_TRUE(messages.messages.empty()) << "a worker's message reached the process's sink";
}

TEST_F(ThreadedMessages, OneProcessSinkNamesTheFileOfTheThreadThatSpoke) {
    const auto expected = Expected();
    NamingSink naming;
    platform::MessageSink* old = platform::SetMessageSink(&naming);
    std::vector<std::thread> pool;
    for (int t = 0; t < kThreads; ++t)
        pool.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                const std::string f = kFiles[(t + r) % std::size(kFiles)];
                t_file = &f;
                image::ImageRecord rec;
                formats::LoadImage(Tiff(f), rec, true);
                image::ClearImage(rec);
                t_file = nullptr;
            }
        });
    for (auto& th : pool) th.join();
    platform::SetMessageSink(old);

    std::map<std::string, std::size_t> count;
    for (const auto& [file, said] : naming.lines) {
        const Said& mine = expected.at(file);
        EXPECT_NE(std::find(mine.begin(), mine.end(), said), mine.end())
            << file << " was named in a message it does not raise: " << said;
        ++count[file];
    }
    // Every read spoke exactly as often as it does alone.
    for (const char* f : kFiles) {
        std::size_t reads = 0;
        for (int t = 0; t < kThreads; ++t)
            for (int r = 0; r < kRounds; ++r) reads += kFiles[(t + r) % std::size(kFiles)] == f;
        EXPECT_EQ(count[f], reads * expected.at(f).size()) << f;
    }
}

}  // namespace
