/*
 * Combines a second picture with the document's own and moves rectangles of the picture out to the
 * clipboard or a file. A merge source is first loaded into doc.merge from a file or a clipboard
 * block; PlaceMerge then stamps it into doc.image inside the operation frame and empties
 * doc.merge. Going out, CopyRectangle cuts the rectangle into a separate image record, which is
 * encoded to memory or saved by extension and then released. Coming in, clipboard bytes go through
 * one decoder for both merging and pasting, and it leaves the target record empty unless decoding
 * succeeds completely.
 */
#include "processing/composition.h"

#include <algorithm>
#include <cstring>

#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "processing/pixels.h"

namespace processing {

using platform::MemAlloc;
using platform::MemFree;
using platform::MemHandle;
using platform::MemLockGuard;
using platform::MemSize;

// Stored values are forced into range here, since the settings may hold anything: a mode of 7
// becomes 3, and a colour of -1 becomes 0xFFFFFF because only the low 24 bits are kept.
MergeSettings LoadMergeSettings() {
    MergeSettings s;
    s.transparent = platform::ReadSetting(platform::setting::kTransParent);
    s.mode = std::clamp(platform::ReadSetting(platform::setting::kMargeOperation), 0, 3);
    s.key = ColorRef(platform::ReadSetting(platform::setting::kTransColor)) & 0xFFFFFF;
    return s;
}

void SaveMergeSettings(const MergeSettings& s) {
    platform::WriteSetting(platform::setting::kTransParent, s.transparent);
    platform::WriteSetting(platform::setting::kMargeOperation, s.mode);
    platform::WriteSetting(platform::setting::kTransColor, int(s.key));
}

// Returns 1 with doc.merge filled, or 0 with it empty, so a failed load also drops any earlier
// merge source.
int LoadMergeSourceFromFile(CMirellDoc& doc, const std::string& path) {
    image::ClearImage(doc.merge);
    if (!formats::LoadImage(path, doc.merge, false)) {
        image::ClearImage(doc.merge);
        return 0;
    }
    // Refuses only a source that exceeds the picture in both directions. For an 800 × 600 picture,
    // 1000 × 500 is accepted and 1000 × 700 is not; Merge cuts off whatever sticks out.
    if (!(doc.image.width >= doc.merge.width || doc.image.height >= doc.merge.height)) {
        platform::AppMessage(
            "合成画像が現在の画像よりも縦横の大きさが両方共大きいため合成できません");
        image::ClearImage(doc.merge);
        return 0;
    }
    return 1;
}

// Same contract as loading from a file, but the size rule is stricter: being larger in just one
// direction is enough for refusal.
int LoadMergeSourceFromClipboard(CMirellDoc& doc, const std::uint8_t* dib, std::size_t size) {
    image::ClearImage(doc.merge);
    if (DecodeClipboardBitmap(dib, size, doc.merge, false) != formats::FileResult::Ok) {
        image::ClearImage(doc.merge);
        platform::AppMessage("ｸﾘｯﾌﾟﾎﾞｰﾄﾞが利用できません");
        return 0;
    }
    if (doc.merge.width > doc.image.width || doc.merge.height > doc.image.height) {
        platform::AppMessage(
            "合成するためのクリップボードの画像の方が\n現在表示している画像よりも大きいため\n画像の"
            "合成は出来ません。");
        image::ClearImage(doc.merge);
        return 0;
    }
    return 1;
}

// Writes the source into the pixel buffer with its top-left corner at (x0, y0), which may lie
// outside the picture. When `transparent` is set, the mode is ignored.
void Merge(CMirellDoc& doc, int x0, int y0, bool transparent, ColorRef key, int mode) {
    const auto& im = doc.image;
    const auto& src = doc.merge;
    if (!im.pixels || !src.pixels) return;
    // Source columns whose targets fall inside the picture.
    const std::int64_t i0 = std::max<std::int64_t>(0, -std::int64_t(x0));
    // The range is half-open and worked out in 64 bits, so extreme offsets cannot overflow. With
    // x0 = -3, a source 10 wide and a picture 5 wide, i0 is 3 and i1 is min(10, 8) = 8: source
    // columns 3 to 7 land on 0 to 4.
    const std::int64_t i1 = std::min<std::int64_t>(src.width, std::int64_t(im.width) - x0);
    if (i0 >= i1) return;
    // Split once into the blue, green, red order in which the pixel bytes are compared below.
    const std::uint8_t kb = std::uint8_t(GetB(key)), kg = std::uint8_t(GetG(key)),
                       kr = std::uint8_t(GetR(key));
    MemLockGuard<> dst(im.pixels);
    MemLockGuard<> sp(src.pixels);
    for (int j = 0; j < src.height; ++j) {
        const std::int64_t ty = std::int64_t(y0) + j;
        if (ty < 0 || ty >= im.height) continue;
        const std::uint8_t* s = sp.get() + image::PixelOffset(src, int(i0), j);
        std::uint8_t* d = dst.get() + image::PixelOffset(im, int(x0 + i0), int(ty));
        const std::size_t n = std::size_t(i1 - i0);
        if (transparent) {
            // A pixel is skipped only when all three channels equal the key exactly; a near match
            // is still copied.
            for (std::size_t i = 0; i < n; ++i, s += 3, d += 3)
                if (s[0] != kb || s[1] != kg || s[2] != kr) std::memcpy(d, s, 3);
            continue;
        }
        // The channels are treated alike, so the row is handled as 3·n consecutive bytes. A mode
        // that is not one of the three bitwise ones overwrites the picture.
        switch (mode) {
            case kMergeOr:
                for (std::size_t i = 0; i < 3 * n; ++i) d[i] |= s[i];
                break;
            case kMergeAnd:
                for (std::size_t i = 0; i < 3 * n; ++i) d[i] &= s[i];
                break;
            case kMergeXor:
                for (std::size_t i = 0; i < 3 * n; ++i) d[i] ^= s[i];
                break;
            default:
                std::memcpy(d, s, 3 * n);
                break;
        }
    }
}

// Returns false without touching doc.merge when there is no picture or no source. Once the frame
// has been called, the source is used up whatever the outcome, so another placement needs a fresh
// load.
bool PlaceMerge(CMirellDoc& doc, const ProcessingRegion& region, const FrameHooks& hooks, int x0,
                int y0, const MergeSettings& s, bool& undoAvailable) {
    if (!doc.HasImage() || doc.merge.Empty()) return false;
    doc.wholeImage = true;
    // The rectangle handed over by the frame is ignored: the position and the source's size alone
    // decide which pixels change.
    bool ran = RunOperation(
        doc, region, hooks,
        [&](CMirellDoc& d, int, int, int, int) { Merge(d, x0, y0, s.transparent, s.key, s.mode); },
        undoAvailable);
    image::ClearImage(doc.merge);
    return ran;
}

// Decodes into a separate record first, so a bad clipboard block leaves the current picture and
// its document state as they were.
bool PasteClipboardBitmap(CMirellDoc& doc, const std::uint8_t* dib, std::size_t size) {
    image::ImageRecord fresh;
    if (DecodeClipboardBitmap(dib, size, fresh, true) != formats::FileResult::Ok) {
        image::ClearImage(fresh);
        platform::AppMessage("ｸﾘｯﾌﾟﾎﾞｰﾄﾞが利用できません");
        return false;
    }
    // The old buffers must be released before the assignment below overwrites their handles.
    image::ClearImage(doc.image);
    doc.image = fresh;  // the record's handles move over; `fresh` is not released
    doc.image.display = nullptr;
    doc.pathName = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ";
    doc.fromClipboard = true;
    doc.metadata.Clear();
    doc.modified = false;
    doc.sizeChanged = false;
    doc.wholeImage = false;
    return true;
}

// On success the caller owns `out` and must clear it. On failure, including a rectangle wholly
// outside the picture, `out` is left empty.
bool CopyRectangle(const CMirellDoc& doc, int l, int t, int r, int b, image::ImageRecord& out) {
    image::ClearImage(out);
    const auto& im = doc.image;
    if (!im.pixels) return false;
    Rect rc = ClipRect(im, l, t, r, b);
    if (rc.Empty()) return false;
    // The copy keeps the rectangle's width; its buffer rows are padded to a
    // multiple of 4 pixels as every image record's are.
    const int wc = rc.Width(), hc = rc.Height();
    // A rectangle 5 pixels wide gets buffer rows of 8 pixels: a stride of 24 bytes, of which the
    // copy fills 15.
    const int bw = (wc + 3) & ~3;
    MemHandle hd = MemAlloc(40);
    // A block smaller than requested counts as a failed allocation, because the writes below rely
    // on the full size.
    if (hd && MemSize(hd) < 40) hd = MemFree(hd);
    const std::size_t bytes = std::size_t(3) * bw * hc;
    MemHandle px = hd ? MemAlloc(bytes) : nullptr;
    if (px && MemSize(px) < bytes) px = MemFree(px);
    if (!px) {
        MemFree(hd);
        return false;
    }
    image::BitmapInfoHeader hdr{};
    // The picture's own header supplies the fields not set below; without one, a minimal 24-bit
    // header is made.
    if (im.header) {
        MemLockGuard<> src(im.header);
        hdr = image::ParseInfoHeader(src.get());
    } else {
        hdr.biSize = 40;
        hdr.biPlanes = 1;
        hdr.biBitCount = 24;
    }
    // The header describes the padded buffer, while the record's `width` keeps the true width.
    hdr.biWidth = bw;
    hdr.biHeight = hc;
    hdr.biSizeImage = std::uint32_t(bytes);
    {
        MemLockGuard<> h(hd);
        image::SerializeInfoHeader(hdr, h.get());
        MemLockGuard<> d(px);
        MemLockGuard<> s(im.pixels);
        const std::size_t rowBytes = std::size_t(wc) * 3, stride = std::size_t(bw) * 3;
        // Row 0 of the buffer receives the rectangle's bottom row, as the rows are stored
        // bottom-up.
        for (int row = 0; row < hc; ++row)
            std::memcpy(d.get() + stride * row,
                        s.get() + image::PixelOffset(im, rc.left, rc.bottom - row), rowBytes);
    }
    out.header = hd;
    out.pixels = px;
    out.width = wc;
    out.bufWidth = bw;
    out.bufHeight = out.height = hc;
    out.bufSize = std::int32_t(bytes);
    return true;
}

// A rectangle outside the picture is a success with `bmp` empty, so callers must check for
// emptiness as well as for false.
bool BuildClipboardBitmap(const CMirellDoc& doc, int l, int t, int r, int b,
                          std::vector<std::uint8_t>& bmp) {
    bmp.clear();
    if (!doc.image.pixels) return false;
    if (ClipRect(doc.image, l, t, r, b).Empty()) return true;
    image::ImageRecord copy;
    if (!CopyRectangle(doc, l, t, r, b, copy)) return false;
    const formats::FormatRow* row = formats::WrittenFormatNamed("bmp");
    formats::MemorySink sink;
    formats::WriteRequest request;
    request.name = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ";
    platform::MessageCollector said;
    request.messages = &said;
    // Needs both an Ok result and a committed sink; otherwise the bytes are not handed out.
    const bool written =
        row && formats::WriteImage(sink, request, *row, copy) == formats::FileResult::Ok &&
        sink.committed;
    image::ClearImage(copy);
    if (!written) return false;
    bmp = std::move(sink.bytes);
    return true;
}

// Accepts a block with or without a BMP file header and fills `rec` only on a full Ok. Messages
// raised by the readers are collected in `said`, leaving the wording to the caller.
formats::FileResult DecodeClipboardBitmap(const std::uint8_t* data, std::size_t size,
                                          image::ImageRecord& rec, bool withBackup) {
    image::ClearImage(rec);
    static const std::uint8_t kNothing = 0;
    if (!data) size = 0;
    formats::MemorySource in(data ? data : &kNothing, size);
    formats::ReadRequest request;
    request.name = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ";
    request.withBackup = withBackup;
    formats::ReadReport report;
    request.report = &report;
    platform::MessageCollector said;
    formats::FileResult result;
    {
        platform::ThreadMessageSink quiet(&said);
        // A packed block starts with its header size, 40 for the common header, so a leading "BM"
        // tells the two apart. The size test comes first and also covers null data, whose size was
        // set to 0.
        const bool file = size >= 2 && data[0] == 'B' && data[1] == 'M';
        result =
            file ? formats::ReadBmp(in, request, rec) : formats::ReadPackedDib(in, request, rec);
    }
    // Truncated data that the reader tolerated is turned into a failure here, so a partly filled
    // picture is never merged or pasted.
    if (result == formats::FileResult::Ok && report.cutShort)
        result = formats::FileResult::CutShort;
    if (result != formats::FileResult::Ok) image::ClearImage(rec);
    return result;
}

bool CopyExtensionAccepted(const std::string& ext) {
    // The store lines' extensions, compared without case.
    for (const formats::FormatRow& row : formats::FormatTable()) {
        if (!row.writer) continue;
        for (const formats::FormatExtension& e : row.extensions)
            if ((e.uses & formats::kStored) && formats::ExtensionBeginsWith(ext, e.text))
                return true;
    }
    return false;
}

// The rectangle is cut out before the extension is checked, so a failed copy is reported first.
bool CopyToFile(const CMirellDoc& doc, int l, int t, int r, int b, const std::string& path) {
    image::ImageRecord copy;
    if (!CopyRectangle(doc, l, t, r, b, copy)) {
        platform::AppMessage("ﾌｧｲﾙ出力の為のﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが作成できません");
        return false;
    }
    const platform::PathParts parts = platform::SplitPath(path);
    bool saved = false;
    if (CopyExtensionAccepted(parts.ext)) {
        // Folder and extension are stored before saving, so they are remembered even if the save
        // then fails.
        platform::WriteSetting(platform::setting::kImageSaveDir,
                               platform::StripTrailingSep(parts.dir));
        platform::WriteSetting(platform::setting::kImageSaveExt, "*" + parts.ext);
        const int quality = platform::ReadSetting(platform::setting::kJpegQuality);
        const bool interlace = platform::ReadSetting(platform::setting::kGifInterlace);
        saved = formats::SaveImage(path, copy, interlace, quality);
        if (!saved) platform::AppMessage("画像のﾌｧｲﾙへのｺﾋﾟｰを失敗しました");
    } else {
        platform::AppMessage("画像ﾌｧｲﾙを示す拡張子が適切ではありません\n画像のｺﾋﾟｰをｷｬﾝｾﾙします");
    }
    image::ClearImage(copy);
    return saved;
}

}  // namespace processing
