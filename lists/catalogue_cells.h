// The pictures of the thumbnail catalogue, made side by side: each listed
// file is read on a worker thread (a JPEG at the smallest DCT scale that
// still covers its place in the cell), scaled into that place, and handed
// to the user-interface thread in list order with the messages its reader
// gave, to be drawn and reported there as if read one after another.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formats/request.h"
#include "formats/source.h"
#include "lists/catalogue.h"
#include "platform/message.h"

namespace lists {

// One entry's picture, already in its place.
struct CellPicture {
    bool loaded = false;
    int width = 0, height = 0;      // the size the file stores (upright)
    Rect place;                     // inside the cell, from ThumbnailRect
    std::vector<std::uint8_t> rgb;  // place.w × place.h, RGB, rows top-down
};

// Reads `path` and scales it into its place in a cell of size d (area
// sampled, as DrawScaled). `reduced`: decode no larger than the place needs;
// false reads the whole picture first. Messages go to the current sink.
// False when the file cannot be read.
bool MakeCellPicture(const std::string& path, int d, CellPicture& out, bool reduced = true);
// The same from bytes, decoded no larger than the place needs; `request`
// names them (its extension picks the reader) and may set limits.
bool MakeCellPicture(formats::Source& in, const formats::ReadRequest& request, int d,
                     CellPicture& out);

// The size of a thumbnail of at most `size` × `size` pixels keeping the
// picture's proportions (the longer side `size`, never enlarged); 0 × 0 for
// an empty picture.
Rect ThumbnailSize(int W, int H, int size);
// A thumbnail of `path` made as the catalogue's cells are (decoded no larger
// than it needs, then area sampled) into `rgb`, RGB rows top-down, w × h.
// Messages go to the current sink; false when the file cannot be read.
bool MakeThumbnail(const std::string& path, int size, std::vector<std::uint8_t>& rgb, int& w,
                   int& h);

// Copies a made picture into the catalogue at its cell.
void PutCellPicture(const RgbView& v, Rect cell, const CellPicture& p);

// The worker pool of one catalogue build. Files are begun in list order.
class CellWorkers {
  public:
    // Entries with `skip` set (missing) are not read. `threads` 0: every core.
    CellWorkers(std::vector<std::string> paths, std::vector<bool> skip, int d, int threads);
    ~CellWorkers();  // stops and waits for the workers
    CellWorkers(const CellWorkers&) = delete;
    CellWorkers& operator=(const CellWorkers&) = delete;

    // Waits at most `timeout` for entry k; true once it is done.
    bool WaitFor(int k, std::chrono::milliseconds timeout);
    // The done entry's picture; its reader's messages are shown through the
    // calling thread's sink now.
    CellPicture Take(int k);
    // No file is begun after this; those being read are finished.
    void Stop();

    static int ThreadsFor(int requested, int entries);

  private:
    void Work();

    struct Slot {
        CellPicture picture;
        platform::MessageCollector said;
        bool done = false;
    };
    std::vector<std::string> paths_;
    std::vector<bool> skip_;
    int d_;
    std::vector<Slot> slots_;
    std::atomic<int> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable doneCv_;
    std::condition_variable takenCv_;
    int taken_ = 0;      // entries handed out
    int lookahead_ = 1;  // entries read ahead of the last one handed out
    std::vector<std::thread> threads_;
};

}  // namespace lists
