#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message.h"
#include "platform/workdir.h"

namespace fuzz {

namespace {
class Silent : public platform::MessageSink {
public:
    platform::MsgResult Show(const platform::Message&) override { return platform::MsgResult::No; }
};
}  // namespace

int LoadThroughDispatch(const std::uint8_t* data, std::size_t size, const char* extension) {
    static Silent silent;
    static std::string dir = [] {
        char tmpl[] = "/tmp/mirell-fuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    platform::SetMessageSink(&silent);
    platform::SetWorkDirectory(dir);
    // Big enough for real pictures, small enough that a lying header cannot
    // push the fuzzer past its memory limit.
    platform::SetMemLimit(std::size_t(64) << 20);
    std::string path = dir + "/input" + extension;
    {
        platform::File f = platform::File::Open(path, platform::File::Mode::Write);
        f.Write(data, size);
    }
    image::ImageRecord rec;
    formats::LoadImage(path, rec, true);
    image::ClearImage(rec);
    ::unlink(path.c_str());
    return 0;
}

}  // namespace fuzz
