/*
 * Runs a resize or a correction over a list of picture files and writes each result as a new
 * numbered file. Both entry points share one loop, which loads a file, hands the record to a
 * callback, prepares the colours of whichever record comes back and saves it under the first free
 * name. Correction reads from a backup buffer and writes into the pixels, so the backup must be
 * filled before each pass. The remaining functions bring settings and typed text into range and
 * build names, and they share one number formatter so that labels and written files are numbered
 * alike.
 */
#include "lists/continuous.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/colour.h"
#include "formats/dispatch.h"
#include "formats/io.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "platform/temporaries.h"
#include "processing/geometry.h"
#include "processing/tone.h"

namespace lists {

// The settings table and the constants of this module state the same limits separately; the build
// stops when these drift apart.
static_assert(platform::setting::kStreemDigits.max == kMaxDigits);
static_assert(platform::setting::kStreemWidth.min == kMinTargetSide &&
              platform::setting::kStreemWidth.max == kMaxTargetSide);

namespace {

// The width is a minimum: 7 with 4 digits gives "0007", while 12345 stays "12345". The clamp also
// keeps a negative width out, which printf would take as a request to align left, and keeps the
// text well inside the buffer.
std::string Number(int digits, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", std::clamp(digits, 0, kMaxDigits), n);
    return buf;
}

std::string WithStatus(const std::string& path, const char* what) { return path + " " + what; }

// A record lent to the document operations, which work from its backup into
// its pixels; it goes back to the caller unchanged in ownership.
struct LentRecord {
    // While this object lives, doc.image stands in for the caller's record. Code that needs the
    // result in rec has to wait for the end of the scope, which is why the users below give it a
    // block of its own.
    explicit LentRecord(image::ImageRecord& r) : rec(r) { doc.image = r; }
    // The copy back comes before the reset, so that what the operation left in doc.image reaches
    // the caller.
    ~LentRecord() {
        rec = doc.image;
        image::ResetImage(doc.image);
    }
    image::ImageRecord& rec;
    CMirellDoc doc;
};

// Fills the backup that the tone operations read from. A backup that already exists is reused
// without a size check, so it must hold at least bufSize bytes. On false the pixels are untouched.
bool CopyPixelsToBackup(image::ImageRecord& rec) {
    if (!rec.backup) {
        rec.backup = platform::MemAllocChecked(std::size_t(rec.bufSize), "ﾒﾓﾘｰが確保できません",
                                               "ﾒﾓﾘｰが確保できません");
        if (!rec.backup) return false;
    }
    platform::MemLockGuard<> src(rec.pixels);
    platform::MemLockGuard<> dst(rec.backup);
    std::memcpy(dst.get(), src.get(), std::size_t(rec.bufSize));
    return true;
}

}  // namespace

StreemSettings LoadStreemSettings() {
    StreemSettings s;
    s.digits = std::clamp(platform::ReadSetting(platform::setting::kStreemDigits), 0, kMaxDigits);
    s.width = std::clamp(platform::ReadSetting(platform::setting::kStreemWidth), kMinTargetSide,
                         kMaxTargetSide);
    s.height = std::clamp(platform::ReadSetting(platform::setting::kStreemHeight), kMinTargetSide,
                          kMaxTargetSide);
    s.fitting = platform::ReadSetting(platform::setting::kStreemFitting) ? 1 : 0;
    // Only the stored value 1 selects Area; any other number falls back to Interpolate.
    s.method = platform::ReadSetting(platform::setting::kStreemMethod) == 1
                   ? processing::ResizeMethod::Area
                   : processing::ResizeMethod::Interpolate;
    s.contrast = std::clamp(platform::ReadSetting(platform::setting::kStreemContrast), -128, 128);
    s.brightness =
        std::clamp(platform::ReadSetting(platform::setting::kStreemBrightness), -255, 255);
    s.hue = platform::ReadSetting(platform::setting::kStreemHue);
    s.saturation = platform::ReadSetting(platform::setting::kStreemSaturation);
    s.lightness = platform::ReadSetting(platform::setting::kStreemLightness);
    return s;
}

// Values are handed on as they are, without a range check at this end; the clamping of sizes,
// digits, contrast and brightness is done in LoadStreemSettings.
void SaveStreemSettings(const StreemSettings& s) {
    platform::WriteSetting(platform::setting::kStreemDigits, s.digits);
    platform::WriteSetting(platform::setting::kStreemWidth, s.width);
    platform::WriteSetting(platform::setting::kStreemHeight, s.height);
    platform::WriteSetting(platform::setting::kStreemFitting, s.fitting != 0);
    platform::WriteSetting(platform::setting::kStreemMethod,
                           s.method == processing::ResizeMethod::Area ? 1 : 0);
    platform::WriteSetting(platform::setting::kStreemContrast, s.contrast);
    platform::WriteSetting(platform::setting::kStreemBrightness, s.brightness);
    platform::WriteSetting(platform::setting::kStreemHue, s.hue);
    platform::WriteSetting(platform::setting::kStreemSaturation, s.saturation);
    platform::WriteSetting(platform::setting::kStreemLightness, s.lightness);
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& ContinuousTypes() {
    // The newer formats follow the five, so that each index keeps its meaning.
    static const std::vector<std::string> types{"BMP", "JPG", "TIF", "GIF", "TGA", "PNG", "WEBP"};
    return types;
}

// With "/out/", "photo", 4 digits, number 7 and "JPG" this gives "/out/photo0007.JPG", and with
// counter 2 "/out/photo0007-2.JPG". No separator is added after dir.
std::string NumberedName(const std::string& dir, const std::string& base, int digits, int number,
                         const std::string& ext, int counter) {
    std::string name = dir + base + Number(digits, number);
    if (counter > 0) name += "-" + std::to_string(counter);
    return name + "." + ext;
}

// Shows the name without a counter; SaveNumbered may still add one when that name is taken.
std::string ListLine(const std::string& path, const std::string& base, int digits, int number,
                     const std::string& ext) {
    return platform::SplitPath(path).name() + " -> " + base + Number(digits, number) + "." + ext;
}

std::string RangeLabel(const std::string& base, int digits, int count, const std::string& ext) {
    return base + Number(digits, 1) + "." + ext + " ～ " + base + Number(digits, count) + "." + ext;
}

// Reads leading spaces, one optional sign and then digits up to the first other character, so "
// 12px" gives 12 and "-" gives the fallback. The fallback is clamped as well, so the result is in
// range on both paths.
int ParseClamped(const std::string& text, int min, int max, int fallback) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::clamp(fallback, min, max);
    long long v = 0;
    // Capping at 2^40 in each round keeps the next multiplication by ten far from overflow,
    // however long the text is. The cap is still beyond any int, so the final clamp gives the same
    // answer as the full number would.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 40);
    if (negative) v = -v;
    return int(std::clamp<long long>(v, min, max));
}

// Only the first problem is reported, width before height. The flag is also true when there is no
// problem, so callers should look at the returned message first.
const char* TargetSizeProblem(int width, int height, bool* widthAtFault) {
    const char* problem = nullptr;
    bool byWidth = true;
    if (width < kMinTargetSide)
        problem = kMsgWidthTooSmall;
    else if (width > kMaxTargetSide)
        problem = kMsgWidthTooLarge;
    else if (height < kMinTargetSide)
        problem = kMsgHeightTooSmall, byWidth = false;
    else if (height > kMaxTargetSide)
        problem = kMsgHeightTooLarge, byWidth = false;
    if (widthAtFault) *widthAtFault = byWidth;
    return problem;
}

// A 400 x 200 picture aimed at 160 x 120 has the ratios 0.4 and 0.6. Fitting 0 uses 0.4 for both
// and ends at 160 x 80; any other value keeps the two apart and fills the target. A picture
// without area gives 0 for both factors instead of a division by zero.
void ResizeFactors(int fitting, int width, int height, int targetWidth, int targetHeight,
                   double& xs, double& ys) {
    xs = ys = 0;
    if (width <= 0 || height <= 0) return;
    xs = double(targetWidth) / width;
    ys = double(targetHeight) / height;
    if (fitting == 0) xs = ys = std::min(xs, ys);
}

bool SaveNumbered(const image::ImageRecord& rec, const std::string& dir, const std::string& base,
                  int digits, int number, const std::string& ext, bool interlace, int quality,
                  std::string* written, const image::Metadata* md,
                  const formats::MetadataPolicy& policy, const formats::Progress& progress) {
    // The temporary name keeps the extension so that the writer is chosen
    // by it; its folder is the target's, so the final move stays on one
    // file system.
    const std::string suffix = "." + ext;
    std::string temp =
        (dir.empty() ? std::string("./") : dir) + platform::kTemporaryPrefix + "XXXXXX" + suffix;
    // mkostemps replaces the six X in place and has to be told how many characters follow them,
    // hence the suffix length with its dot.
    const int fd = ::mkostemps(temp.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        formats::ShowIOError(formats::kCannotOpenMessage);
        return false;
    }
    ::close(fd);
    // The writer makes the file anew under the name the empty one reserved;
    // until it takes its final name an interrupted run removes it.
    ::unlink(temp.c_str());
    platform::AddTemporary(temp);
    // Every return below passes through this destructor. It deletes the temporary file unless the
    // move has succeeded, and takes it off the list of temporaries in both cases. It refers to
    // temp, so it must be declared after it and be destroyed first.
    struct Staged {
        const std::string& path;
        bool committed = false;
        ~Staged() {
            if (!committed) ::unlink(path.c_str());
            platform::DropTemporary(path);
        }
    } staged{temp};
    formats::MetadataPolicy named = policy;
    // The writer sees only the temporary path, so the policy carries the intended name. The
    // counter is still unknown here, so the name without one is used.
    if (named.path.empty()) named.path = NumberedName(dir, base, digits, number, ext, 0);
    if (!formats::SaveImage(temp, rec, interlace, quality, nullptr, nullptr, md, named, progress))
        return false;
    // With photo0001.JPG and photo0001-1.JPG already there, the third round claims
    // photo0001-2.JPG. The move itself tests whether the name is free, so no separate check comes
    // before it.
    for (int counter = 0; counter < 100000; ++counter) {
        const std::string name = NumberedName(dir, base, digits, number, ext, counter);
        if (platform::RenameNoReplace(temp, name)) {
            staged.committed = true;
            if (written) *written = name;
            return true;
        }
        // Only a taken name is worth another counter; any other error ends the search. errno has
        // to be read before another call can change it.
        if (errno != EEXIST) break;
    }
    formats::ShowIOError(formats::kCannotOpenMessage);
    return false;
}

bool CorrectRecord(image::ImageRecord& rec, int contrast, int brightness, double hue,
                   double saturation, double lightness) {
    if (rec.Empty()) return false;
    if (!CopyPixelsToBackup(rec)) return false;
    // The area is given by its last column and row, so a 640 x 480 picture ends at 639 and 479.
    const int right = rec.width - 1, bottom = rec.height - 1;
    if (contrast != 0 || brightness != 0) {
        {
            LentRecord lent(rec);
            processing::ContrastBrightness(lent.doc, 0, 0, right, bottom, contrast, brightness);
        }
        // The next pass reads the backup again. Without this refresh it would start from the
        // uncorrected picture and the contrast and brightness would be lost.
        if (!CopyPixelsToBackup(rec)) return false;
    }
    // Neutral is 0 for the hue and 0.5 for the other two. The exact comparison works because 0.5
    // has an exact binary form.
    if (hue != 0 || saturation != 0.5 || lightness != 0.5) {
        LentRecord lent(rec);
        processing::Hls(lent.doc, 0, 0, right, bottom, hue, saturation, lightness);
    }
    return true;
}

namespace {

// The callback returns the record to save, either rec or out, or null to skip the file. A file
// that fails to load, be treated or be saved does not end the run, and its number is not given to
// the next one.
template <typename Treat>
int RunOverFiles(const ContinuousJob& job, ContinuousProgress& progress,
                 std::vector<std::string>* written, Treat treat) {
    int done = 0;
    const int n = int(job.files.size());
    const formats::Progress stop = formats::StopWhenSet(job.stop);
    // What runs killed outright left in the folder.
    platform::RemoveStaleTemporaries(job.outDir.empty() ? std::string(".") : job.outDir);
    for (int i = 1; i <= n; ++i) {
        // Cancelling is asked for between files only; job.stop is what reaches into a load or a
        // save through the progress object.
        if (progress.Cancelled()) break;
        const std::string& path = job.files[std::size_t(i - 1)];
        if (job.starting) job.starting(std::size_t(i - 1));
        // A numbers list that is not empty must have an entry for each file, since it is indexed
        // without a check.
        const int number = job.numbers.empty() ? i : int(job.numbers[std::size_t(i - 1)]);
        progress.Status(WithStatus(path, "読み込み中"));
        image::ImageRecord rec, out;
        std::string name;
        // Read even when none is written: the profile says what the colours are.
        image::Metadata md;
        // Stripping affects only what is passed to the writer; the colour step below still gets
        // the metadata that was read.
        image::Metadata* keep = job.metadata.strip ? nullptr : &md;
        if (formats::LoadImage(path, rec, false, nullptr, &md, stop)) {
            const image::ImageRecord* result = treat(path, rec, out);
            // Resized or corrected: the file's coefficients are not the copy's.
            md.source.pixelsChanged = true;
            if (result) {
                const std::string aim =
                    NumberedName(job.outDir, job.base, job.digits, number, job.ext);
                // After the treatment, on what is usually the smaller picture.
                formats::ColoursForStore(result == &out ? out : rec, md, path,
                                         formats::FormatOfPath(aim), job.toSrgb);
                // The name is known once it is claimed; say the one aimed at.
                progress.Status(WithStatus(aim, "書き込み中"));
                if (SaveNumbered(*result, job.outDir, job.base, job.digits, number, job.ext,
                                 job.interlace, job.quality, &name, keep, job.metadata, stop)) {
                    ++done;
                    // Reports the place in the list, not the count of successes: if the second of
                    // three files fails, the window gets 1 and 3 while the function returns 2.
                    progress.Position(i);
                    if (written) written->push_back(name);
                } else {
                    name.clear();
                }
            }
        }
        // Called for each file that was started, also when loading or saving failed, so a listener
        // can pair it with the starting call.
        if (job.finished) job.finished(std::size_t(i - 1), name);
        image::ClearImage(out);
        image::ClearImage(rec);
    }
    return done;
}

}  // namespace

// The callback builds a new picture in out and leaves the saving to the loop. When resampling
// fails it returns null, and the run goes on with the next file.
int RunContinuousResize(const ContinuousJob& job, int width, int height, int fitting,
                        ContinuousProgress& progress, std::vector<std::string>* written,
                        processing::ResizeMethod method) {
    return RunOverFiles(job, progress, written,
                        [&](const std::string& path, image::ImageRecord& rec,
                            image::ImageRecord& out) -> const image::ImageRecord* {
                            double xs, ys;
                            ResizeFactors(fitting, rec.width, rec.height, width, height, xs, ys);
                            progress.Status(WithStatus(path, "倍率変換中"));
                            if (!processing::ResampleInto(xs, ys, rec, out, method)) return nullptr;
                            return &out;
                        });
}

// Takes the same steps as CorrectRecord, written out here so that a status line can appear before
// each pass. The corrected record itself is returned, so neutral settings still produce a numbered
// copy.
int RunContinuousCorrection(const ContinuousJob& job, const StreemSettings& s,
                            ContinuousProgress& progress, std::vector<std::string>* written) {
    return RunOverFiles(job, progress, written,
                        [&](const std::string& path, image::ImageRecord& rec,
                            image::ImageRecord&) -> const image::ImageRecord* {
                            if (!CopyPixelsToBackup(rec)) return nullptr;
                            const int right = rec.width - 1, bottom = rec.height - 1;
                            if (s.contrast != 0 || s.brightness != 0) {
                                progress.Status(WithStatus(path, "ｺﾝﾄﾗｽﾄ，明るさ変換中"));
                                {
                                    // The inner block ends the loan before the backup is
                                    // refreshed, since rec holds the corrected record only after
                                    // that.
                                    LentRecord lent(rec);
                                    processing::ContrastBrightness(lent.doc, 0, 0, right, bottom,
                                                                   s.contrast, s.brightness);
                                }
                                if (!CopyPixelsToBackup(rec)) return nullptr;
                            }
                            if (s.hue != 0 || s.saturation != 0.5 || s.lightness != 0.5) {
                                progress.Status(WithStatus(path, "色相，彩度，明度変換中"));
                                LentRecord lent(rec);
                                processing::Hls(lent.doc, 0, 0, right, bottom, s.hue, s.saturation,
                                                s.lightness);
                            }
                            return &rec;
                        });
}

}  // namespace lists
