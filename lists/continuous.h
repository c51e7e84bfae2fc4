// Folder-wide work: every picture of the current picture's folder resized
// to one size, or corrected with one contrast, brightness, hue, saturation
// and lightness setting, and written as new numbered files ("photo0001.JPG",
// "photo0002.JPG", …) into a chosen folder. Source files are never changed,
// and no existing file is ever replaced: each output name is claimed by
// moving the finished file there only if the name is still free.
//
// Section STREEM of Mirell.INI: Digit, MagnifWidth, MagnifHeight, Fitting,
// Cont, Bright (integers), H, S, L (decimal text).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "formats/metadata/metadata_store.h"
#include "formats/request.h"
#include "image/image_record.h"
#include "image/metadata.h"
#include "processing/geometry.h"

namespace lists {

inline constexpr const char* kMsgWidthTooSmall =
    "変換画像の横のドット数が小さすぎます\n１０ドット以上で入力し直して下さい。";
inline constexpr const char* kMsgHeightTooSmall =
    "変換画像の縦のドット数が小さすぎます\n１０ドット以上で入力し直して下さい。";
inline constexpr const char* kMsgWidthTooLarge =
    "変換画像の横のドット数が大きすぎます\n６５５３５ドット以下で入力し直して下さい。";
inline constexpr const char* kMsgHeightTooLarge =
    "変換画像の縦のドット数が大きすぎます\n６５５３５ドット以下で入力し直して下さい。";
inline constexpr int kMinTargetSide = 10;
inline constexpr int kMaxTargetSide = 65535;
inline constexpr int kMaxDigits = 10;

struct StreemSettings {
    int digits = 4;
    int width = 160;
    int height = 120;
    int fitting = 0;  // 0 keep the aspect ratio inside the size, 1 stretch to it
    processing::ResizeMethod method = processing::ResizeMethod::Interpolate;
    int contrast = 0;
    int brightness = 0;
    double hue = 0;
    double saturation = 0.5;
    double lightness = 0.5;
};
// Values out of their ranges (a damaged or hand-edited profile) are clamped.
StreemSettings LoadStreemSettings();
void SaveStreemSettings(const StreemSettings& s);

// The output types of both dialogs, by combo index: "BMP", "JPG", "TIF",
// "GIF", "TGA", then "PNG", "WEBP".
const std::vector<std::string>& ContinuousTypes();

// "<dir><base><number with digits>.<ext>", with "-<counter>" before the dot
// when counter > 0. `dir` ends in a separator or is empty.
std::string NumberedName(const std::string& dir, const std::string& base, int digits, int number,
                         const std::string& ext, int counter = 0);
// The list box line "<old name> -> <base><number>.<ext>".
std::string ListLine(const std::string& path, const std::string& base, int digits, int number,
                     const std::string& ext);
// The range label "<base>1.<ext> ～ <base><count>.<ext>" (numbers with digits).
std::string RangeLabel(const std::string& base, int digits, int count, const std::string& ext);

// Typed text as a target side or digits: the number, or `fallback` for
// text that is no number; never more than `max`, never below `min`.
int ParseClamped(const std::string& text, int min, int max, int fallback);

// The message for a target size that cannot be used, or null.
const char* TargetSizeProblem(int width, int height, bool* widthAtFault = nullptr);

// Scale factors from a picture to the target: the smaller ratio both ways
// (fitting 0) or each side to its own (fitting 1).
void ResizeFactors(int fitting, int width, int height, int targetWidth, int targetHeight,
                   double& xs, double& ys);

// Writes the record under the first free name of NumberedName (counter 0,
// 1, 2, …) in `dir`. The picture is written whole under a temporary name
// first and then moved to a name only if nothing is there, so that no other
// run and no file appearing meanwhile is ever overwritten. False after the
// writer's message; `written` receives the name used.
// `md`: the metadata the copy carries (null: none). `progress` can stop the
// write inside the picture (false, no message, nothing left behind).
bool SaveNumbered(const image::ImageRecord& rec, const std::string& dir, const std::string& base,
                  int digits, int number, const std::string& ext, bool interlace, int quality,
                  std::string* written = nullptr, const image::Metadata* md = nullptr,
                  const formats::MetadataPolicy& policy = {},
                  const formats::Progress& progress = {});

// The contrast and brightness, then the hue, saturation and lightness of a
// whole record with a backup buffer (taken here when missing), from the
// backup into the pixels. Neutral settings leave the pixels as they are.
// False after a memory message.
bool CorrectRecord(image::ImageRecord& rec, int contrast, int brightness, double hue,
                   double saturation, double lightness);

// What a run reports to its window (the progress window, or a script's
// standard error) and asks of it between files.
class ContinuousProgress {
  public:
    virtual ~ContinuousProgress() = default;
    virtual void Status(const std::string& text) = 0;
    virtual void Position(int done) = 0;
    virtual bool Cancelled() = 0;
};

struct ContinuousJob {
    std::vector<std::string> files;
    // The running number of each file; empty: 1, 2, … in order. Workers
    // that share one list give each file its place in the whole list, so
    // that their results never take each other's numbers.
    std::vector<std::size_t> numbers;
    // Told before each file, with its index in `files`.
    std::function<void(std::size_t index)> starting;
    // Told after each file, with its index in `files` and the name written
    // (empty when the file was not written).
    std::function<void(std::size_t index, const std::string& written)> finished;
    std::string outDir;  // ends in a separator
    std::string base;
    int digits = 4;
    std::string ext = "BMP";
    bool interlace = false;
    int quality = 95;
    // Each file's metadata goes to its copy, as this says.
    formats::MetadataPolicy metadata;
    // The copies' colours go from each file's profile to sRGB, which the
    // copies then carry.
    bool toSrgb = false;
    // Set from another thread to stop inside a long file, when given.
    const std::atomic<bool>* stop = nullptr;
};

// Resizes every file of the job to the target size; files that do not load
// are skipped with their reader's message, their numbers kept. Returns the
// number of files written.
int RunContinuousResize(const ContinuousJob& job, int width, int height, int fitting,
                        ContinuousProgress& progress, std::vector<std::string>* written = nullptr,
                        processing::ResizeMethod method = processing::ResizeMethod::Interpolate);
// Corrects every file of the job with one setting.
int RunContinuousCorrection(const ContinuousJob& job, const StreemSettings& s,
                            ContinuousProgress& progress,
                            std::vector<std::string>* written = nullptr);

}  // namespace lists
