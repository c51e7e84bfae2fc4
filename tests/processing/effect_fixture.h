// A document with a picture and the processing region over it, for the
// effect, geometry and composition tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "image/document.h"
#include "processing/frame.h"
#include "processing/region.h"
#include "processing/rng.h"
#include "tests/support/test_env.h"

namespace effecttest {

// Every pixel different from its neighbours, all channels busy.
inline ColorRef Busy(int x, int y) {
    return MakeRgb((x * 37 + y * 11 + 5) & 255, (x * 5 + y * 53 + 70) & 255,
                   (x * x + y * 7 + 140) & 255);
}

class EffectTest : public testenv::MirellTest {
  protected:
    void TearDown() override {
        processing::SetClock(nullptr);
        testenv::MirellTest::TearDown();
    }
    void Load(int w, int h, const std::function<ColorRef(int, int)>& fn = Busy) {
        testenv::MakeImage(doc.image, w, h, fn);
        region.SetWhole(w, h);
    }
    void SetRect(int l, int t, int r, int b) {
        region.left = l;
        region.top = t;
        region.right = r;
        region.bottom = b;
    }
    bool Run(const processing::Operation& op) {
        return processing::RunOperation(doc, region, hooks, op, undo);
    }
    // The clock that seeds the painting effects, fixed.
    void FixClock(std::time_t t) {
        processing::SetClock([t] { return t; });
    }
    ColorRef At(int x, int y) const { return testenv::PixelAt(doc.image, x, y); }
    std::vector<ColorRef> All() const { return testenv::Pixels(doc.image); }
    // FNV-1a over the picture's pixels, row by row from the top.
    std::uint32_t Checksum() const {
        std::uint32_t h = 2166136261u;
        for (ColorRef c : All())
            for (int i = 0; i < 3; ++i) {
                h ^= (c >> (8 * i)) & 0xFF;
                h *= 16777619u;
            }
        return h;
    }
    // The whole buffer, spare rows and columns included.
    std::vector<std::uint8_t> Bytes() const {
        platform::MemLockGuard<> p(doc.image.pixels);
        return std::vector<std::uint8_t>(p.get(), p.get() + doc.image.bufSize);
    }
    std::vector<std::uint8_t> BackupBytes() const {
        platform::MemLockGuard<> p(doc.image.backup);
        return std::vector<std::uint8_t>(p.get(), p.get() + doc.image.bufSize);
    }
    image::BitmapInfoHeader Header() const {
        platform::MemLockGuard<image::BitmapInfoHeader> h(doc.image.header);
        return *h.get();
    }

    CMirellDoc doc;
    processing::ProcessingRegion region;
    processing::FrameHooks hooks;
    bool undo = false;
};

}  // namespace effecttest
