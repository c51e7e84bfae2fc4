// Colour conversions of 8-bit pixels between two ICC profiles, made once
// and run on rows as often as needed: the view, the catalogue and the slide
// show bring pictures from their own profile to the monitor's this way, and
// a soft proof passes a printer profile on the way. Pictures whose profile
// and target agree within a level take no conversion at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace formats {

enum class RenderingIntent {
    Perceptual = 0,
    RelativeColorimetricBpc = 1,  // relative colorimetric, black-point compensation
};

// Read-only once made: one conversion may run on several threads at once.
class ColourTransform {
  public:
    virtual ~ColourTransform() = default;
    // Converts `count` pixels from `in` to `out` (they may be the same
    // bytes). Pixels are 3 bytes (blue, green, red) or 4 (blue, green, red
    // and a fourth byte that is left as it is in `out`).
    virtual void Apply(const std::uint8_t* in, int inBytes, std::uint8_t* out, int outBytes,
                       std::size_t count) const = 0;
};

enum class TransformStatus {
    Converts,   // the transform changes colours
    Identity,   // source and target agree: pixels are shown as stored
    BadSource,  // the picture's profile is refused: shown as stored (taken as sRGB)
    BadTarget,  // the target profile is refused
    BadProof,   // the proofing profile is refused: converted (or not) as without it
};

struct TransformRequest {
    // Empty source: sRGB. Empty target: sRGB.
    const std::vector<std::uint8_t>* source = nullptr;
    const std::vector<std::uint8_t>* target = nullptr;
    // Non-null: simulate this output device (a printer and its paper) on
    // the target, colours it cannot reproduce in `gamutAlarm` (0xRRGGBB).
    const std::vector<std::uint8_t>* proof = nullptr;
    RenderingIntent intent = RenderingIntent::Perceptual;
    RenderingIntent proofIntent = RenderingIntent::Perceptual;
    std::uint32_t gamutAlarm = 0x808080;
};

struct TransformResult {
    // Null: the pixels are shown as stored.
    std::shared_ptr<const ColourTransform> transform;
    TransformStatus status = TransformStatus::Identity;
};

// Makes the conversion (no cache).
TransformResult MakeColourTransform(const TransformRequest& request);

// The conversions made so far, by the profiles' bytes (compared whole) and the intents, the
// last few kept. For one thread (the window's).
class TransformCache {
  public:
    explicit TransformCache(std::size_t keep = 8) : keep_(keep) {}
    TransformResult Get(const TransformRequest& request);
    std::size_t Made() const { return made_; }  // conversions built, not found

  private:
    struct Entry {
        std::vector<std::uint8_t> source, target, proof;
        bool proofing = false;
        int intent = 0, proofIntent = 0;
        std::uint32_t alarm = 0;
        TransformResult result;
    };
    std::size_t keep_;
    std::size_t made_ = 0;
    std::list<Entry> entries_;  // most recently used first
};

}  // namespace formats
