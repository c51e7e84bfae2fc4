/*
 * Turns a list of image files into one chosen format inside one folder. The format choices come
 * from the table of writers, and the position in that list is the number kept in the settings.
 * RunBatchConversion first claims every target name, so that a clash ends the run before anything
 * is written, and then hands the files one by one to ConvertFile. That function checks the target,
 * tries the cheap routes (copying a RAW preview, passing rows straight through) and otherwise
 * loads the whole picture and saves it. The stop flag in the options reaches into a running file,
 * while BatchProgress is asked between files.
 */
#include "lists/batch_convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "formats/colour.h"
#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "formats/io.h"
#include "formats/raw.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "image/image_record.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/output_guard.h"
#include "platform/settings.h"

namespace lists {

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// A row takes part only if it has a writer, a list position above 0 and an extension marked
// kStored; without such an extension it adds no entry.
const std::vector<ConvertFormat>& ConvertFormats() {
    static const std::vector<ConvertFormat> table = [] {
        std::vector<std::pair<int, ConvertFormat>> rows;
        for (const formats::FormatRow& row : formats::FormatTable()) {
            if (!row.writer || row.listPosition <= 0) continue;
            for (const formats::FormatExtension& e : row.extensions) {
                // The first extension marked kStored is the one written; the break keeps a format
                // with several of them from appearing twice.
                if (e.uses & formats::kStored) {
                    rows.push_back({row.listPosition, {row.listLabel, e.text}});
                    break;
                }
            }
        }
        // Sorts by list position alone; the sort is stable, so rows sharing a position keep the
        // table's order and the indices stay the same from run to run.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<ConvertFormat> out;
        for (auto& r : rows) out.push_back(std::move(r.second));
        return out;
    }();
    return table;
}

// Accepts an extension with or without its dot, or a label, in either case. ".TIF" loses its dot,
// becomes "TIF" and matches "tif", the stored ".tif" without its first character. The sizes are
// compared first because EqualsNoCase looks only at the given number of characters, and "ti" must
// not match "tif".
int FindConvertFormat(const std::string& name) {
    std::string n = name;
    if (!n.empty() && n[0] == '.') n.erase(0, 1);
    const auto& formats = ConvertFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const std::string ext = formats[i].ext.substr(1);
        const std::string& label = formats[i].label;
        if ((n.size() == ext.size() && platform::EqualsNoCase(n.c_str(), ext.c_str(), n.size())) ||
            (n.size() == label.size() &&
             platform::EqualsNoCase(n.c_str(), label.c_str(), n.size())))
            return int(i);
    }
    return -1;
}

int ReadConvertFormat() {
    const int i = platform::ReadSetting(platform::setting::kConvertFormat);
    // The setting is checked here and not when it is written, so a value left over from a
    // different table falls back to entry 0 instead of indexing past the end.
    return i >= 0 && i < int(ConvertFormats().size()) ? i : 0;
}

void WriteConvertFormat(int index) {
    platform::WriteSetting(platform::setting::kConvertFormat, index);
}

// Only the stem of the source survives: "/in/a.png" with folder "/out" and ".jpg" gives
// "/out/a.jpg". Sources such as "/x/a.png" and "/y/a.bmp" therefore share a target, which is why
// the batch claims its names beforehand.
std::string ConvertTargetPath(const std::string& folder, const std::string& source,
                              const std::string& ext) {
    return platform::JoinPath(platform::StripTrailingSep(folder),
                              platform::SplitPath(source).stem + ext);
}

std::string ConvertStatusText(int j, int n, const std::string& source, const std::string& ext) {
    const platform::PathParts pp = platform::SplitPath(source);
    return std::to_string(j) + "/" + std::to_string(n) + " " + pp.stem + pp.ext + " を " + pp.stem +
           ext + " に変換中...";
}

namespace {

// Compares device and inode, so two spellings of a path, a symbolic link or a hard link to the
// same file are all recognised. A target that does not exist yet makes stat fail and counts as
// different.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The target's folder, as the writers will create their temporary file in it.
std::string FolderOf(const std::string& path) {
    const std::string dir = platform::SplitPath(path).dir;
    return dir.empty() ? std::string(".") : dir;
}

}  // namespace

namespace {

// Whether a batch may write `target`: an existing file only when the
// options say so (asking when they say ask).
bool MayWrite(const std::string& target, const ConvertOptions& options) {
    struct stat st;
    // lstat does not follow links, so a symbolic link under the target name counts as existing
    // even when it points nowhere.
    if (::lstat(target.c_str(), &st) != 0) return true;
    return options.overwrite == Overwrite::Always ||
           (options.overwrite == Overwrite::Ask &&
            platform::AskYesNo(kOverwriteQuestion, platform::kAppTitle,
                               platform::MsgIcon::Question));
}

// The camera's own JPEG preview, byte for byte: nothing is lost to a second
// encoding. Nothing when the file has no JPEG preview (the caller then
// decodes what preview there is).
std::optional<ConvertResult> CopyRawPreview(const std::string& source, const std::string& target,
                                            const ConvertOptions& options) {
    formats::FileSource in(source);
    std::vector<std::uint8_t> bytes;
    bool jpeg = false;
    if (!formats::RawPreviewBytes(in, source, bytes, jpeg) || !jpeg) return std::nullopt;
    // Asked only once a JPEG preview is in hand. The nullopt return above comes before any
    // question, so a caller that goes on to decode does not ask the user twice.
    if (!MayWrite(target, options)) return ConvertResult::Skipped;
    formats::FileSink out(target);
    if (!out.Open()) {
        formats::ShowIOError(target + "--" + formats::kCannotOpenMessage);
        return ConvertResult::Failed;
    }
    if (!out.Write(bytes.data(), bytes.size()) || !out.Commit()) {
        out.Abort();
        formats::ShowIOError(formats::kDiskFullMessage);
        return ConvertResult::Failed;
    }
    return ConvertResult::Written;
}

// Used for the preview option when the bytes cannot be copied: the target is not JPEG, or the file
// holds no JPEG preview.
bool LoadRawPreview(const std::string& source, image::ImageRecord& rec) {
    formats::FileSource in(source);
    formats::ReadRequest request;
    request.name = source;
    return formats::ReadRawCovering(in, request, rec, 1, 1) == formats::FileResult::Ok;
}

}  // namespace

ConvertResult ConvertFile(const std::string& source, const std::string& target,
                          const ConvertOptions& options) {
    const std::string dir = FolderOf(target);
    if (!platform::IsDirectory(dir)) {
        formats::ShowIOError("書き込み先のﾃﾞｨﾚｸﾄﾘｰ " + dir + " がありません。");
        return ConvertResult::Failed;
    }
    // Creating a file in a folder takes both write and search permission on it, hence the two
    // flags.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        formats::ShowIOError("書き込み先のﾃﾞｨﾚｸﾄﾘｰ " + dir + " に書き込めません。");
        return ConvertResult::Failed;
    }
    if (platform::IsDirectory(target)) {
        formats::ShowIOError(target + "\nは同じ名前のﾃﾞｨﾚｸﾄﾘｰがあるため書き込めません。");
        return ConvertResult::Failed;
    }
    if (SameFile(source, target)) {
        formats::ShowIOError(target + "\nは変換元のﾌｧｲﾙ自身のため書き込めません。");
        return ConvertResult::Failed;
    }
    // Tells a cancelled file from a failed one after a call returns without success; with no flag
    // given it is false, and every such return is a failure.
    auto stopped = [&] { return options.stop && options.stop->load(); };
    const formats::Progress stop = formats::StopWhenSet(options.stop);
    const bool raw = formats::FormatOfPath(source) == "RAW";
    // A development that runs away on a hostile file must not hold up the
    // batch; the window's own open has no such bound.
    formats::RawTimeLimit bound(raw ? formats::kBatchRawSeconds : 0);
    if (raw && options.rawPreview && formats::FormatOfPath(target) == "JPEG") {
        if (const auto copied = CopyRawPreview(source, target, options)) return *copied;
    }
    // Rows pass straight through where both formats allow it; an existing
    // target is weighed first, as nothing is read before the writing begins.
    struct stat st;
    bool replaceAllowed = false;
    if (!raw) {
        if (::lstat(target.c_str(), &st) == 0) {
            if (!MayWrite(target, options)) return ConvertResult::Skipped;
            // Remembers that the user or the options agreed to the replacement, so the check after
            // loading does not ask again.
            replaceAllowed = true;
        }
        // An empty result means this pair of formats cannot pass rows, and the full load below
        // takes over. A result that is present is final, and a failure here is not tried again by
        // the other route.
        if (const std::optional<formats::FileResult> r =
                formats::ConvertRows(source, target, options.interlace, options.quality,
                                     options.metadata, options.toSrgb, stop)) {
            if (*r == formats::FileResult::Ok) return ConvertResult::Written;
            return stopped() ? ConvertResult::Cancelled : ConvertResult::Failed;
        }
    }
    image::ImageRecord rec;
    // Read even when none is written: the profile says what the colours are.
    image::Metadata md;
    image::Metadata* keep = options.metadata.strip ? nullptr : &md;
    if (!(raw && options.rawPreview ? LoadRawPreview(source, rec)
                                    : formats::LoadImage(source, rec, false, nullptr, &md, stop)))
        return stopped() ? ConvertResult::Cancelled : ConvertResult::Failed;
    // The flag may have been set after the load finished; checking here avoids a question or a
    // save for a run already cancelled.
    if (stopped()) {
        image::ClearImage(rec);
        return ConvertResult::Cancelled;
    }
    // Reached with replaceAllowed false in two cases: a RAW source, whose target has not been
    // weighed yet, and a target that appeared while the source was being read.
    if (!replaceAllowed && ::lstat(target.c_str(), &st) == 0) {
        const bool replace = options.overwrite == Overwrite::Always ||
                             (options.overwrite == Overwrite::Ask &&
                              platform::AskYesNo(kOverwriteQuestion, platform::kAppTitle,
                                                 platform::MsgIcon::Question));
        if (!replace) {
            image::ClearImage(rec);
            return ConvertResult::Skipped;
        }
    }
    // Must come before the save, since it settles the colours of the pixels to be written. It gets
    // md even when the metadata is stripped, whereas SaveImage gets keep, which is then null.
    formats::ColoursForStore(rec, md, source, formats::FormatOfPath(target), options.toSrgb);
    const bool ok = formats::SaveImage(target, rec, options.interlace, options.quality, nullptr,
                                       nullptr, keep, options.metadata, stop);
    image::ClearImage(rec);
    if (ok) return ConvertResult::Written;
    return stopped() ? ConvertResult::Cancelled : ConvertResult::Failed;
}

BatchSummary RunBatchConversion(const std::vector<std::string>& entries,
                                const std::vector<bool>& selected, const std::string& folder,
                                int formatIndex, const ConvertOptions& options,
                                BatchProgress& progress) {
    BatchSummary s;
    const auto& formats = ConvertFormats();
    if (formatIndex < 0 || formatIndex >= int(formats.size())) formatIndex = 0;
    const std::string ext = formats[std::size_t(formatIndex)].ext;
    // A flag vector shorter than the list leaves the remaining entries selected, so an empty one
    // selects everything.
    auto isSelected = [&](std::size_t k) { return k >= selected.size() || selected[k]; };
    int n = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) n += isSelected(k) ? 1 : 0;
    // Before any file: no target may be a source, nor the target of two.
    platform::OutputGuard guard;
    // All sources are registered before the first claim, because the target of an early entry may
    // be the source of a later one.
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (isSelected(k)) guard.AddInput(entries[k]);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (!isSelected(k)) continue;
        const std::string target = ConvertTargetPath(folder, entries[k], ext);
        const platform::OutputGuard::Verdict v = guard.Claim(target, entries[k]);
        if (v.clash == platform::OutputGuard::Clash::None) continue;
        if (v.clash == platform::OutputGuard::Clash::IsAnInput)
            formats::ShowIOError(target + "\nは変換元のﾌｧｲﾙ " + v.other +
                                 " のため書き込めません。");
        else
            formats::ShowIOError(target + "\nには " + v.other + " と " + entries[k] +
                                 " の両方が変換されるため書き込めません。");
        // One clash refuses the whole batch: all n selected files count as failed, and none has
        // been touched.
        s.failed = n;
        s.stopped = true;
        return s;
    }
    int j = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // Asked for each entry, selected or not, before its work begins.
        if (progress.Cancelled()) {
            s.stopped = true;
            break;
        }
        if (!isSelected(k)) continue;
        ++j;
        progress.Status(ConvertStatusText(j, n, entries[k], ext));
        const ConvertResult r =
            ConvertFile(entries[k], ConvertTargetPath(folder, entries[k], ext), options);
        // A cancelled file is added to none of the three counts, and the failure question is not
        // put for it.
        if (r == ConvertResult::Cancelled) {
            s.stopped = true;
            break;
        }
        if (r == ConvertResult::Skipped) {
            ++s.skipped;
            continue;
        }
        if (r == ConvertResult::Failed) {
            ++s.failed;
            if (platform::AskYesNo(kFailureQuestion)) {
                s.stopped = true;
                break;
            }
            continue;
        }
        ++s.written;
        // Called only after a written file, but with j, which also counts skipped and failed ones:
        // written, skipped, written reports 1 and then 3.
        progress.Position(j);
    }
    return s;
}

}  // namespace lists
