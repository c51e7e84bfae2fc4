/*
 * Reads a picture on a worker thread while the calling thread shows what is already there. Start
 * resets all state, then either decodes small pictures at once or launches the worker; Finish
 * joins it, replays its messages and hands the record over, while Cancel joins it and discards
 * everything. JPEG rows are decoded straight into scratch_, whereas for RAW scratch_ holds a
 * stretched preview and the real picture grows in developed_. The atomics carry progress and the
 * stop request between the threads; the other members are left to the worker until Join.
 */
#include "formats/background_read.h"

#include <functional>
#include <utility>
#include <vector>

#include "formats/format_table.h"
#include "formats/raw.h"
#include "formats/source.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats {

BackgroundRead::~BackgroundRead() { Cancel(); }

bool BackgroundRead::Handles(const std::string& path) {
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    return row && (std::string(row->name) == "JPEG" || std::string(row->name) == "RAW");
}

namespace {

// The preview stretched over the development's size (nearest pixel): it
// stands in for the seconds until the real rows come.
bool StretchInto(const image::ImageRecord& small, image::ImageRecord& big, int width, int height) {
    // On failure StartRaw leaves previewShown_ false and develops on the calling thread instead.
    if (image::AllocateImage(big, width, height, false) != image::AllocResult::Ok) return false;
    platform::MemLockGuard<> s(small.pixels), d(big.pixels);
    // Byte offset of the source pixel for each target column, worked out once instead of for every
    // row. Stretching 160 pixels to 4000, column 25 maps to pixel 1, offset 3. The 64-bit product
    // keeps wide pictures from overflowing.
    std::vector<int> column(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        column[std::size_t(x)] = 3 * int(std::int64_t(x) * small.width / width);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from =
            image::RowPtr(s.get(), small, int(std::int64_t(y) * small.height / height));
        std::uint8_t* to = image::RowPtr(d.get(), big, y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = from + column[std::size_t(x)];
            to[3 * x] = p[0];
            to[3 * x + 1] = p[1];
            to[3 * x + 2] = p[2];
        }
    }
    return true;
}

}  // namespace

bool BackgroundRead::StartRaw(const std::string& path, bool withBackup, long long workerPixels,
                              std::function<void(int)> pause) {
    raw_ = true;
    int fw = 0, fh = 0;
    {
        FileSource in(path);
        ReadRequest request;
        request.name = path;
        image::ImageRecord preview;
        if (ReadRawPreview(in, request, preview, fw, fh) && preview.width > 0 &&
            StretchInto(preview, scratch_, fw, fh)) {
            previewShown_ = true;
            picture_.rows = static_cast<const std::uint8_t*>(platform::MemLock(scratch_.pixels));
            platform::MemUnlock(scratch_.pixels);
            picture_.width = scratch_.width;
            picture_.height = scratch_.height;
            picture_.bufWidth = scratch_.bufWidth;
            picture_.bufHeight = scratch_.bufHeight;
            // All preview rows are valid at once, so the full height is published, after picture_
            // has been filled in.
            rows_.store(scratch_.height, std::memory_order_release);
        }
        image::ClearImage(preview);
    }
    // Captures path and pause by value because the worker may run this after StartRaw has
    // returned. It opens its own source, as the one used for the preview is closed by then.
    auto develop = [this, path, withBackup, pause] {
        FileSource in(path);
        ReadRequest request;
        request.name = path;
        request.withBackup = withBackup;
        request.progress = [this, &pause](std::int64_t done, std::int64_t) {
            if (pause) pause(int(done));
            // Returning false is how a Cancel reaches the RAW reader, so it takes effect at the
            // next progress call.
            return !cancel_.load();
        };
        result_ = ReadRaw(in, request, developed_);
    };
    // With workerPixels at 0 the size test never holds, so a shown preview then always leads to
    // the worker.
    if (!previewShown_ || static_cast<long long>(fw) * fh < workerPixels) {
        // Nothing to show meanwhile, or too small to be worth a thread.
        develop();
        said_.Replay();
        said_.messages.clear();
        if (result_ != FileResult::Ok) {
            image::ClearImage(scratch_);
            image::ClearImage(developed_);
            picture_ = {};
            return false;
        }
        finished_.store(true);
        return true;
    }
    thread_ = std::thread([this, develop] {
        platform::ThreadMessageSink toCollector(&said_);
        develop();
        // The release store pairs with the acquire in Finished(): a caller that sees true also
        // sees result_ and the developed picture.
        finished_.store(true, std::memory_order_release);
    });
    return true;
}

bool BackgroundRead::Start(const std::string& path, bool withBackup, long long workerPixels,
                           std::function<void(int)> pause) {
    // Has to come first, since a worker still running would be writing to the members reset below.
    Cancel();
    rows_.store(0);
    cancel_.store(false);
    finished_.store(false);
    said_.messages.clear();
    picture_ = {};
    image::ResetImage(scratch_);
    image::ResetImage(developed_);
    raw_ = previewShown_ = false;
    {
        const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
        if (row && std::string(row->name) == "RAW")
            return StartRaw(path, withBackup, workerPixels, std::move(pause));
    }
    if (read_.Begin(path, scratch_, withBackup) != FileResult::Ok) {
        image::ClearImage(scratch_);
        return false;
    }
    // The product is taken in 64 bits, as width times height may exceed an int.
    if (static_cast<long long>(scratch_.width) * scratch_.height < workerPixels) {
        result_ = read_.Decode(nullptr, nullptr);
        rows_.store(result_ == FileResult::Ok ? scratch_.height : 0);
        finished_.store(true);
        return true;
    }
    // Otherwise picture_ stays empty and there are no rows to show before Finish.
    if (read_.RowsInPlace()) {
        // The block stays where it is until Finish or Cancel frees it.
        picture_.rows = static_cast<const std::uint8_t*>(platform::MemLock(scratch_.pixels));
        platform::MemUnlock(scratch_.pixels);
        picture_.width = scratch_.width;
        picture_.height = scratch_.height;
        picture_.bufWidth = scratch_.bufWidth;
        picture_.bufHeight = scratch_.bufHeight;
    }
    // Started last, so that picture_ is complete before the worker exists and does not change
    // while it runs.
    thread_ = std::thread([this, pause = std::move(pause)] {
        platform::ThreadMessageSink toCollector(&said_);
        result_ = read_.Decode(&rows_, &cancel_, pause);
        finished_.store(true, std::memory_order_release);
    });
    return true;
}

// Does nothing without a worker. Afterwards result_, said_ and the records belong to the calling
// thread alone and need no lock.
void BackgroundRead::Join() {
    if (thread_.joinable()) thread_.join();
}

FileResult BackgroundRead::Finish(image::ImageRecord& into) {
    Join();
    said_.Replay();
    said_.messages.clear();
    if (raw_) {
        // Callers never see Cancelled from here; a stopped read is reported as Corrupt.
        const FileResult r = result_ == FileResult::Cancelled ? FileResult::Corrupt : result_;
        image::ClearImage(scratch_);
        if (r == FileResult::Ok) {
            into = developed_;
            // The assignment copied the handles, so this record must forget them without freeing,
            // or two records would own the same blocks.
            image::ResetImage(developed_);
            developed_.display = nullptr;
        } else {
            image::ClearImage(developed_);
        }
        picture_ = {};
        rows_.store(0);
        return r;
    }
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
    if (!thread_.joinable()) {
        // A RAW read that finished at once may still hold its rows.
        if (raw_) {
            image::ClearImage(scratch_);
            image::ClearImage(developed_);
            picture_ = {};
            rows_.store(0);
        }
        return;
    }
    // The flag must be set before joining, otherwise Join would wait for the whole decode.
    cancel_.store(true);
    Join();
    // Dropped unshown, unlike in Finish, because the caller no longer wants this read.
    said_.messages.clear();
    image::ClearImage(developed_);
    image::ClearImage(scratch_);
    picture_ = {};
    rows_.store(0);
}

}  // namespace formats
