// Opening a large JPEG without making the user wait for its last row: the
// header is read and the record allocated on the calling (user-interface)
// thread, the rows are decoded on a worker thread into that scratch record,
// and the calling thread may show the rows that have arrived meanwhile. The
// worker touches nothing but the record and its own reader; its messages
// are kept and shown on the calling thread when the read is finished.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "formats/file_result.h"
#include "formats/jpeg.h"
#include "image/image_record.h"
#include "platform/message.h"

namespace formats {

// The part of the scratch record that the showing thread may read while the
// worker decodes: fixed by Start, the rows behind `rows` bottom-up as in the
// record.
struct ArrivingPicture {
    const std::uint8_t* rows = nullptr;  // the pixel buffer
    int width = 0, height = 0;
    int bufWidth = 0, bufHeight = 0;
};

class BackgroundRead {
  public:
    BackgroundRead() = default;
    // Cancels and joins a read still running.
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Whether a file of this name is read this way (JPEG and camera RAW by
    // their extensions).
    static bool Handles(const std::string& path);

    // Reads the header and allocates; false when that fails (its message
    // shown, nothing left running). A picture of fewer than `workerPixels`
    // pixels is then decoded at once on the calling thread (a thread would
    // only add to its time; Running() is false and Finish follows at once);
    // a larger one on the worker. `pause`, when given, runs on the worker
    // before each band (tests hold it there).
    bool Start(const std::string& path, bool withBackup, long long workerPixels = 0,
               std::function<void(int)> pause = {});
    // A camera RAW file shows its embedded preview, brought to the size of
    // the development, at once (every row is ready from the start) while
    // the development runs; Finish hands over the developed picture.
    bool ShowsPreview() const { return previewShown_; }
    // How many rows from the top are complete and may be read through
    // Picture() (0 while the rows are turned at the end).
    int RowsReady() const { return rows_.load(std::memory_order_acquire); }
    const ArrivingPicture& Picture() const { return picture_; }
    bool Running() const { return thread_.joinable(); }
    bool Finished() const { return finished_.load(std::memory_order_acquire); }

    // Waits for the worker, shows its messages on the calling thread and
    // returns the read's result. On Ok the record is complete and `into`
    // takes over its blocks; on failure they are freed and `into` is not
    // touched.
    FileResult Finish(image::ImageRecord& into);
    // Stops the worker between two bands and frees the scratch record,
    // showing nothing. Safe to call at any time, also when idle.
    void Cancel();

  private:
    void Join();
    bool StartRaw(const std::string& path, bool withBackup, long long workerPixels,
                  std::function<void(int)> pause);

    JpegRowRead read_;
    image::ImageRecord scratch_;
    image::ImageRecord developed_;  // RAW: the development, while scratch_ shows the preview
    bool raw_ = false;
    bool previewShown_ = false;
    ArrivingPicture picture_;
    std::atomic<int> rows_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    FileResult result_ = FileResult::Ok;
    platform::MessageCollector said_;
    std::thread thread_;
};

}  // namespace formats
