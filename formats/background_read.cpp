#include "formats/background_read.h"

#include <functional>
#include <utility>

#include "formats/format_table.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats {

BackgroundRead::~BackgroundRead() { Cancel(); }

bool BackgroundRead::Handles(const std::string& path) {
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    return row && std::string(row->name) == "JPEG";
}

bool BackgroundRead::Start(const std::string& path, bool withBackup, long long workerPixels,
                           std::function<void(int)> pause) {
    Cancel();
    rows_.store(0);
    cancel_.store(false);
    finished_.store(false);
    said_.messages.clear();
    picture_ = {};
    image::ResetImage(scratch_);
    if (read_.Begin(path, scratch_, withBackup) != FileResult::Ok) {
        image::ClearImage(scratch_);
        return false;
    }
    if (static_cast<long long>(scratch_.width) * scratch_.height < workerPixels) {
        result_ = read_.Decode(nullptr, nullptr);
        rows_.store(result_ == FileResult::Ok ? scratch_.height : 0);
        finished_.store(true);
        return true;
    }
    if (read_.RowsInPlace()) {
        // The block stays where it is until Finish or Cancel frees it.
        picture_.rows = static_cast<const std::uint8_t*>(platform::MemLock(scratch_.pixels));
        platform::MemUnlock(scratch_.pixels);
        picture_.width = scratch_.width;
        picture_.height = scratch_.height;
        picture_.bufWidth = scratch_.bufWidth;
        picture_.bufHeight = scratch_.bufHeight;
    }
    thread_ = std::thread([this, pause = std::move(pause)] {
        platform::ThreadMessageSink toCollector(&said_);
        result_ = read_.Decode(&rows_, &cancel_, pause);
        finished_.store(true, std::memory_order_release);
    });
    return true;
}

void BackgroundRead::Join() {
    if (thread_.joinable()) thread_.join();
}

FileResult BackgroundRead::Finish(image::ImageRecord& into) {
    Join();
    said_.Replay();
    said_.messages.clear();
    const FileResult r = read_.Cancelled() ? FileResult::Corrupt : result_;
    if (r == FileResult::Ok) {
        into = scratch_;  // the handles move over
        image::ResetImage(scratch_);
        scratch_.display = nullptr;
    } else {
        image::ClearImage(scratch_);
    }
    picture_ = {};
    rows_.store(0);
    return r;
}

void BackgroundRead::Cancel() {
    if (!thread_.joinable()) return;
    cancel_.store(true);
    Join();
    said_.messages.clear();
    image::ClearImage(scratch_);
    picture_ = {};
    rows_.store(0);
}

}  // namespace formats
