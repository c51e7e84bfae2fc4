// HEIF containers through libheif. The library decodes the primary image
// (turned by its irot and imir boxes) into one interleaved 8-bit RGB(A)
// image of its own, which is copied row by row into the record.
#include "formats/heif.h"

#include <libheif/heif.h>

#include <memory>
#include <string>

#include "formats/codec_support.h"
#include "formats/io.h"
#include "platform/memory.h"

namespace formats {

namespace {

void InitOnce() {
    static const bool done = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)done;
}

struct CtxFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

bool IsSizeRefusal(const heif_error& e) {
    return e.code == heif_error_Memory_allocation_error ||
           e.subcode == heif_suberror_Security_limit_exceeded;
}

bool IsUnsupported(const heif_error& e) {
    return e.code == heif_error_Unsupported_filetype || e.code == heif_error_Unsupported_feature ||
           e.subcode == heif_suberror_Unsupported_codec;
}

// The library's refusal, in the box and words its kind calls for.
FileResult Report(const std::string& path, const heif_error& e) {
    if (IsSizeRefusal(e)) return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    if (IsUnsupported(e))
        return IOFailure(FileResult::Unsupported,
                         path + "--この形式のファイルはサポートしていません。\n(" +
                             (e.message ? e.message : "") + ")");
    ShowCodecError(e.message ? e.message : "HEIF error");
    return e.code == heif_error_Invalid_input && e.subcode == heif_suberror_End_of_data
               ? FileResult::CutShort
               : FileResult::Corrupt;
}

}  // namespace

bool HeifCanDecodeHevc() {
    InitOnce();
    return heif_have_decoder_for_format(heif_compression_HEVC) != 0;
}

bool HeifCanDecodeAv1() {
    InitOnce();
    return heif_have_decoder_for_format(heif_compression_AV1) != 0;
}

FileResult ReadHeif(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    image::ClearImage(rec);
    InitOnce();
    std::unique_ptr<heif_context, CtxFree> ctx(heif_context_alloc());
    if (!ctx) {
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    heif_error e = heif_context_read_from_file(ctx.get(), path.c_str(), nullptr);
    if (e.code != heif_error_Ok) {
        if (e.code == heif_error_Input_does_not_exist)
            return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
        return Report(path, e);
    }
    heif_image_handle* rawHandle = nullptr;
    e = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);
    if (e.code != heif_error_Ok) return Report(path, e);
    // Both the stored and the turned size must fit a record before the
    // library decodes anything into memory of its own.
    const int w = heif_image_handle_get_width(handle.get());
    const int h = heif_image_handle_get_height(handle.get());
    const int sw = heif_image_handle_get_ispe_width(handle.get());
    const int sh = heif_image_handle_get_ispe_height(handle.get());
    if (RecordTooLarge(w, h, withBackup) ||
        ((sw > 0 || sh > 0) && RecordTooLarge(sw, sh, withBackup))) {
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          nullptr);
    std::unique_ptr<heif_image, ImageFree> img(rawImage);
    if (e.code != heif_error_Ok || !img) return Report(path, e);
    const int iw = heif_image_get_width(img.get(), heif_channel_interleaved);
    const int ih = heif_image_get_height(img.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(img.get(), heif_channel_interleaved, &stride);
    if (!plane || iw <= 0 || ih <= 0 || stride < iw * (alpha ? 4 : 3) ||
        RecordTooLarge(iw, ih, withBackup)) {
        ShowCodecError("HEIF image without a readable picture");
        return FileResult::Corrupt;
    }
    if (image::AllocateImage(rec, iw, ih, withBackup) != image::AllocResult::Ok) {
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    platform::MemLockGuard<> px(rec.pixels);
    for (int y = 0; y < ih; ++y) {
        const std::uint8_t* s = plane + std::size_t(y) * std::size_t(stride);
        std::uint8_t* d = image::RowPtr(px.get(), rec, y);
        if (alpha)
            RgbaRowToRecord(s, d, iw);
        else
            RgbRowToRecord(s, d, iw);
    }
    return FileResult::Ok;
}

}  // namespace formats
