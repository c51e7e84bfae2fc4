/*
 * Gives each test a private environment and simple access to pixels. SetUp creates a temporary
 * directory, points the configuration, data and work locations into it and installs a sink that
 * records messages; TearDown puts the sink and current directory back and removes the files. The
 * image helpers write and read through the same offset calculation, so tests can work with colours
 * by column and row.
 */
#include "tests/support/test_env.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/workdir.h"

namespace testenv {

platform::MsgResult RecordingMessageSink::Show(const platform::Message& m) {
    messages.push_back(m);
    // Queued answers are used up in order; once they run out, the fallback is returned.
    if (!answers.empty()) {
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    return fallback;
}

std::vector<std::string> RecordingMessageSink::Texts() const {
    std::vector<std::string> t;
    for (const auto& m : messages) t.push_back(m.text);
    return t;
}

void MirellTest::SetUp() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mirell-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    temp_ = buf.data();
    std::filesystem::create_directories(temp_ + "/config");
    std::filesystem::create_directories(temp_ + "/work");
    setenv("MIRELL_CONFIG_DIR", (temp_ + "/config").c_str(), 1);
    // Deleted files go to a trash of the test's own, never the user's.
    setenv("XDG_DATA_HOME", (temp_ + "/data").c_str(), 1);
    // Settings cached under an earlier configuration directory would otherwise leak into this
    // test.
    platform::ProfileForgetCache();
    platform::SetWorkDirectory(temp_ + "/work");
    oldCwd_ = platform::CurrentDirectory();
    oldSink_ = platform::SetMessageSink(&messages);
}

void MirellTest::TearDown() {
    platform::SetMessageSink(oldSink_);
    platform::SetCurrentDirectory(oldCwd_);
    // Ends an allocation failure that a test may have left armed.
    platform::MemFailAt(0);
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing.
    if (!temp_.empty() && !std::getenv("MIRELL_KEEP_TEMP")) std::filesystem::remove_all(temp_, ec);
}

std::string MirellTest::TempPath(const std::string& name) const { return temp_ + "/" + name; }

std::string MirellTest::DataPath(const std::string& name) {
    return std::string(MIRELL_TEST_DATA_DIR) + "/" + name;
}

void MakeImage(image::ImageRecord& rec, int w, int h, const std::function<ColorRef(int, int)>& fn,
               bool withBackup) {
    ASSERT_EQ(image::AllocateImage(rec, w, h, withBackup), image::AllocResult::Ok);
    platform::MemLockGuard<> p(rec.pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ColorRef c = fn(x, y);
            std::uint8_t* q = p.get() + image::PixelOffset(rec, x, y);
            // Pixels are stored as blue, green, red.
            q[0] = std::uint8_t(GetB(c));
            q[1] = std::uint8_t(GetG(c));
            q[2] = std::uint8_t(GetR(c));
        }
}

ColorRef PixelAt(const image::ImageRecord& rec, int x, int y) {
    platform::MemLockGuard<> p(rec.pixels);
    const std::uint8_t* q = p.get() + image::PixelOffset(rec, x, y);
    return MakeRgb(q[2], q[1], q[0]);
}

std::vector<ColorRef> Pixels(const image::ImageRecord& rec) {
    std::vector<ColorRef> v;
    for (int y = 0; y < rec.height; ++y)
        for (int x = 0; x < rec.width; ++x) v.push_back(PixelAt(rec, x, y));
    return v;
}

int Run(const std::string& command) {
    int st = std::system(command.c_str());
    // A command that did not exit normally, for example one ended by a signal, gives -1.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool HaveTool(const std::string& tool) {
    return Run("command -v " + tool + " >/dev/null 2>&1") == 0;
}

}  // namespace testenv
