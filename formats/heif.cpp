// HEIF containers through libheif. The library decodes the primary image
// (turned by its irot and imir boxes) into one interleaved 8-bit RGB(A)
// image of its own, which is copied row by row into the record.
#include "formats/heif.h"

#include <dlfcn.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/codec_support.h"
#include "formats/colour_facts.h"
#include "formats/exif.h"
#include "formats/heif_grid.h"
#include "formats/io.h"
#include "formats/metadata/metadata_store.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats {

namespace {

// libheif is opened on the first HEIF file rather than linked: loading it
// starts every codec it links (HEVC, AV1 decoders and encoders), which costs
// each run of mirell-cli several milliseconds even when it reads no HEIF.
struct Heif {
    decltype(&::heif_init) init = nullptr;
    decltype(&::heif_have_decoder_for_format) have_decoder_for_format = nullptr;
    decltype(&::heif_context_alloc) context_alloc = nullptr;
    decltype(&::heif_context_free) context_free = nullptr;
    decltype(&::heif_context_read_from_memory_without_copy) context_read_from_memory = nullptr;
    decltype(&::heif_context_set_maximum_image_size_limit) context_set_maximum_image_size_limit =
        nullptr;
    decltype(&::heif_context_get_primary_image_handle) context_get_primary_image_handle = nullptr;
    decltype(&::heif_image_handle_get_width) image_handle_get_width = nullptr;
    decltype(&::heif_image_handle_get_height) image_handle_get_height = nullptr;
    decltype(&::heif_image_handle_get_ispe_width) image_handle_get_ispe_width = nullptr;
    decltype(&::heif_image_handle_get_ispe_height) image_handle_get_ispe_height = nullptr;
    decltype(&::heif_image_handle_has_alpha_channel) image_handle_has_alpha_channel = nullptr;
    decltype(&::heif_image_handle_release) image_handle_release = nullptr;
    decltype(&::heif_decode_image) decode_image = nullptr;
    decltype(&::heif_image_get_width) image_get_width = nullptr;
    decltype(&::heif_image_get_height) image_get_height = nullptr;
    decltype(&::heif_image_get_plane_readonly) image_get_plane_readonly = nullptr;
    decltype(&::heif_image_release) image_release = nullptr;
    // For the metadata; a library without them reads pictures all the same.
    decltype(&::heif_image_handle_get_list_of_metadata_block_IDs) metadata_ids = nullptr;
    decltype(&::heif_image_handle_get_number_of_metadata_blocks) metadata_count = nullptr;
    decltype(&::heif_image_handle_get_metadata_type) metadata_type = nullptr;
    decltype(&::heif_image_handle_get_metadata_content_type) metadata_content_type = nullptr;
    decltype(&::heif_image_handle_get_metadata_size) metadata_size = nullptr;
    decltype(&::heif_image_handle_get_metadata) metadata = nullptr;
    decltype(&::heif_image_handle_get_raw_color_profile_size) icc_size = nullptr;
    decltype(&::heif_image_handle_get_raw_color_profile) icc = nullptr;
    decltype(&::heif_image_handle_get_nclx_color_profile) nclx = nullptr;
    decltype(&::heif_nclx_color_profile_free) nclx_free = nullptr;
    bool metadataOk = false;
    bool nclxOk = false;
    bool ok = false;
};

// F is deduced from the member passed in, and the cast accepts whatever address dlsym finds. Only
// the match between name string and member keeps a call correct, so change the two together.
template <class F>
bool Symbol(void* so, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(so, name));
    return f != nullptr;
}

// The library as built against (same major version), or one with ok false
// when it is missing, cannot be loaded or lacks a function.
const Heif& Lib() {
    static const Heif lib = [] {
        Heif h;
        const std::string soname =
            "libheif.so." + std::to_string((LIBHEIF_NUMERIC_VERSION >> 24) & 0xFF);
        void* so = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!so) return h;
        h.ok =
            Symbol(so, "heif_init", h.init) &&
            Symbol(so, "heif_have_decoder_for_format", h.have_decoder_for_format) &&
            Symbol(so, "heif_context_alloc", h.context_alloc) &&
            Symbol(so, "heif_context_free", h.context_free) &&
            Symbol(so, "heif_context_read_from_memory_without_copy", h.context_read_from_memory) &&
            Symbol(so, "heif_context_set_maximum_image_size_limit",
                   h.context_set_maximum_image_size_limit) &&
            Symbol(so, "heif_context_get_primary_image_handle",
                   h.context_get_primary_image_handle) &&
            Symbol(so, "heif_image_handle_get_width", h.image_handle_get_width) &&
            Symbol(so, "heif_image_handle_get_height", h.image_handle_get_height) &&
            Symbol(so, "heif_image_handle_get_ispe_width", h.image_handle_get_ispe_width) &&
            Symbol(so, "heif_image_handle_get_ispe_height", h.image_handle_get_ispe_height) &&
            Symbol(so, "heif_image_handle_has_alpha_channel", h.image_handle_has_alpha_channel) &&
            Symbol(so, "heif_image_handle_release", h.image_handle_release) &&
            Symbol(so, "heif_decode_image", h.decode_image) &&
            Symbol(so, "heif_image_get_width", h.image_get_width) &&
            Symbol(so, "heif_image_get_height", h.image_get_height) &&
            Symbol(so, "heif_image_get_plane_readonly", h.image_get_plane_readonly) &&
            Symbol(so, "heif_image_release", h.image_release);
        h.metadataOk =
            Symbol(so, "heif_image_handle_get_list_of_metadata_block_IDs", h.metadata_ids) &&
            Symbol(so, "heif_image_handle_get_number_of_metadata_blocks", h.metadata_count) &&
            Symbol(so, "heif_image_handle_get_metadata_type", h.metadata_type) &&
            Symbol(so, "heif_image_handle_get_metadata_content_type", h.metadata_content_type) &&
            Symbol(so, "heif_image_handle_get_metadata_size", h.metadata_size) &&
            Symbol(so, "heif_image_handle_get_metadata", h.metadata) &&
            Symbol(so, "heif_image_handle_get_raw_color_profile_size", h.icc_size) &&
            Symbol(so, "heif_image_handle_get_raw_color_profile", h.icc);
        h.nclxOk = Symbol(so, "heif_image_handle_get_nclx_color_profile", h.nclx) &&
                   Symbol(so, "heif_nclx_color_profile_free", h.nclx_free);
        // The handle stays open for the life of the program.
        if (h.ok) h.init(nullptr);
        return h;
    }();
    return lib;
}

// unique_ptr does not call its deleter for a null pointer, so this runs only for a context the
// library returned, when Lib().ok already holds. The two deleters below rely on the same.
struct CtxFree {
    void operator()(heif_context* c) const { Lib().context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { Lib().image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { Lib().image_release(i); }
};

// Either test is enough: an exceeded security limit counts as lack of memory whatever main code it
// comes with.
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
    ShowCodecError(path, e.message ? e.message : "HEIF error");
    return e.code == heif_error_Invalid_input && e.subcode == heif_suberror_End_of_data
               ? FileResult::CutShort
               : FileResult::Corrupt;
}

// The primary image's EXIF (after the offset to its TIFF header that HEIF
// puts in front), XMP and raw ICC profile. The pixels come turned by the
// container's own boxes, which a reader honours instead of the EXIF
// orientation: the written EXIF says 1.
void KeepMetadata(const Heif& lib, const heif_image_handle* handle, const std::string& path,
                  image::Metadata& md) {
    md.source.format = "HEIF";
    if (!lib.metadataOk) return;
    const int n = lib.metadata_count(handle, nullptr);
    if (n > 0 && n < 256) {
        std::vector<heif_item_id> ids(static_cast<std::size_t>(n));
        const int got = lib.metadata_ids(handle, nullptr, ids.data(), n);
        for (int i = 0; i < got && i < n; ++i) {
            const char* t = lib.metadata_type(handle, ids[i]);
            const std::string type = t ? t : "";
            const char* ct = lib.metadata_content_type(handle, ids[i]);
            const std::string content = ct ? ct : "";
            const std::size_t size = lib.metadata_size(handle, ids[i]);
            if (size == 0 || size > (std::size_t(64) << 20)) continue;
            std::vector<std::uint8_t> bytes(size);
            if (lib.metadata(handle, ids[i], bytes.data()).code != heif_error_Ok) continue;
            if (type == "Exif" && md.exif.empty() && size >= 4) {
                const std::size_t skip = std::size_t(bytes[0]) << 24 | std::size_t(bytes[1]) << 16 |
                                         std::size_t(bytes[2]) << 8 | bytes[3];
                if (skip <= size - 4) {
                    KeepExif(md,
                             std::vector<std::uint8_t>(bytes.begin() + long(4 + skip), bytes.end()),
                             path);
                    md.source.storedOrientation =
                        md.exif.empty()
                            ? 1
                            : std::max(1, ExifOrientation(md.exif.data(), md.exif.size()));
                    md.source.turnedUpright = true;
                }
            } else if (type == "mime" && content == "application/rdf+xml" && md.xmp.empty()) {
                md.xmp.assign(bytes.begin(), bytes.end());
            }
        }
    }
    const std::size_t icc = lib.icc_size(handle);
    if (icc > 0 && icc < (std::size_t(64) << 20)) {
        md.icc.resize(icc);
        if (lib.icc(handle, md.icc.data()).code != heif_error_Ok) md.icc.clear();
    }
    // Without a profile the colour box may name the space by its code points.
    heif_color_profile_nclx* nclx = nullptr;
    if (md.icc.empty() && lib.nclxOk && lib.nclx(handle, &nclx).code == heif_error_Ok && nclx) {
        // Copied as numbers: the file may hold any 16-bit value, which the
        // library's enum types do not name.
        std::uint32_t primaries = 0, transfer = 0;
        static_assert(sizeof nclx->color_primaries == sizeof primaries);
        std::memcpy(&primaries, &nclx->color_primaries, sizeof primaries);
        std::memcpy(&transfer, &nclx->transfer_characteristics, sizeof transfer);
        md.icc = NclxColourProfile(primaries, transfer);
    }
    if (nclx) lib.nclx_free(nclx);
}

// The most pixels a picture may have; libheif takes one bound for each side.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 32;

int SideLimit(std::int64_t pixels) { return int(std::sqrt(double(pixels))); }

// Room between a declared side and what the codec may decode for it (coded
// sizes are rounded up to whole coding blocks, 64 for HEVC, 128 for AV1).
constexpr int kCodedMargin = 256;

// What the primary image's grid, if it is one, declares; Unreadable when
// the file cannot be opened here (libheif then gives its own refusal).
HeifGrid PrimaryGrid(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return HeifGrid{};
    return FindHeifPrimaryGrid(
        [&](std::uint64_t offset, std::size_t n, std::uint8_t* out) -> std::size_t {
            if (offset >= size) return 0;
            const std::size_t k = std::min<std::size_t>(n, size - std::size_t(offset));
            std::memcpy(out, bytes + offset, k);
            return k;
        },
        std::uint64_t(size));
}

}  // namespace

// May be the call that loads the library. The ok test comes first because the function pointer can
// be null without it.
bool HeifCanDecodeHevc() {
    return Lib().ok && Lib().have_decoder_for_format(heif_compression_HEVC) != 0;
}

bool HeifCanDecodeAv1() {
    return Lib().ok && Lib().have_decoder_for_format(heif_compression_AV1) != 0;
}

FileResult ReadHeif(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    return ReadHeif(in, request, rec);
}

FileResult ReadHeif(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    image::ClearImage(rec);
    const std::string& path = request.name;
    const bool withBackup = request.withBackup;
    image::Metadata* md = request.metadata;
    const Heif& lib = Lib();
    if (!lib.ok)
        return IOFailure(
            FileResult::Unsupported,
            path + "--この形式のファイルはサポートしていません。\n(libheif cannot be loaded)");
    std::unique_ptr<heif_context, CtxFree> ctx(lib.context_alloc());
    if (!ctx) {
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    // The library reads from one buffer.
    std::vector<std::uint8_t> copy;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (!WholeContents(in, copy, bytes, size))
        return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    const std::int64_t maxPixels = std::min(kMaxPixels, request.limits.maxPixels);
    lib.context_set_maximum_image_size_limit(ctx.get(), SideLimit(maxPixels));
    heif_error e = lib.context_read_from_memory(ctx.get(), bytes, size, nullptr);
    if (e.code != heif_error_Ok) return Report(path, e);
    heif_image_handle* rawHandle = nullptr;
    e = lib.context_get_primary_image_handle(ctx.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);
    if (e.code != heif_error_Ok) return Report(path, e);
    // Both the stored and the turned size must fit a record before the
    // library decodes anything into memory of its own.
    const int w = lib.image_handle_get_width(handle.get());
    const int h = lib.image_handle_get_height(handle.get());
    const int sw = lib.image_handle_get_ispe_width(handle.get());
    const int sh = lib.image_handle_get_ispe_height(handle.get());
    if (RecordTooLarge(w, h, withBackup) || request.limits.Refuses(w, h) ||
        ((sw > 0 || sh > 0) && RecordTooLarge(sw, sh, withBackup))) {
        return TooLargeFailure(path, std::max(w, sw), std::max(h, sh));
    }
    // A grid is decoded at the size of its own record, which must be the
    // size the image declares; it is checked as that one is.
    const HeifGrid grid = PrimaryGrid(bytes, size);
    if (grid.kind == HeifGridKind::Grid) {
        if (RecordTooLarge(grid.width, grid.height, withBackup))
            return TooLargeFailure(path, grid.width, grid.height);
        if ((sw > 0 || sh > 0) && (grid.width != sw || grid.height != sh)) {
            ShowCodecError(path, "HEIF grid of " + std::to_string(grid.width) + "x" +
                                     std::to_string(grid.height) + " in an image of " +
                                     std::to_string(sw) + "x" + std::to_string(sh));
            return FileResult::Corrupt;
        }
    }
    // Whatever the file holds beyond what the boxes above say, the library
    // decodes nothing much larger than the declared picture.
    lib.context_set_maximum_image_size_limit(
        ctx.get(), std::min(SideLimit(maxPixels), std::max({w, h, sw, sh}) + kCodedMargin));
    if (request.report) {
        request.report->width = w;
        request.report->height = h;
    }
    if (request.headerOnly) {
        if (request.metadata) KeepMetadata(lib, handle.get(), path, *request.metadata);
        return FileResult::Ok;
    }
    const bool alpha = lib.image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    e = lib.decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                         alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                         nullptr);
    std::unique_ptr<heif_image, ImageFree> img(rawImage);
    if (e.code != heif_error_Ok || !img) return Report(path, e);
    const int iw = lib.image_get_width(img.get(), heif_channel_interleaved);
    const int ih = lib.image_get_height(img.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane =
        lib.image_get_plane_readonly(img.get(), heif_channel_interleaved, &stride);
    if (!plane || iw <= 0 || ih <= 0 || stride < iw * (alpha ? 4 : 3) ||
        RecordTooLarge(iw, ih, withBackup)) {
        ShowCodecError(path, "HEIF image without a readable picture");
        return FileResult::Corrupt;
    }
    if (iw != w || ih != h) {
        ShowCodecError(path, "HEIF image decoded at " + std::to_string(iw) + "x" +
                                 std::to_string(ih) + ", declared at " + std::to_string(w) + "x" +
                                 std::to_string(h));
        return FileResult::Corrupt;
    }
    if (const image::AllocResult got = image::AllocateImage(rec, iw, ih, withBackup);
        got != image::AllocResult::Ok) {
        return AllocFailure(got, path, iw, ih);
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
    if (md) KeepMetadata(lib, handle.get(), path, *md);
    return FileResult::Ok;
}

}  // namespace formats
