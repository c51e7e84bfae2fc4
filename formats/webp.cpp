// WebP through libwebp's incremental decoder, so that a cut file still
// shows the rows it holds. Opaque pictures decode straight into the
// record's rows (top-down, reversed afterwards); pictures with alpha go
// through one BGRA buffer and are composited over white.
#include "formats/webp.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "formats/codec_support.h"
#include "formats/io.h"
#include "formats/metadata/metadata_store.h"
#include "formats/output_buffer.h"
#include "formats/partial_reads.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats {

namespace {

// SUSPENDED and NOT_ENOUGH_DATA share one text because both mean the input ended before the
// picture did. The return after the switch covers status values that have no case.
const char* StatusText(VP8StatusCode s) {
    switch (s) {
        case VP8_STATUS_OK:
            return "OK";
        case VP8_STATUS_OUT_OF_MEMORY:
            return "WebP decoder: out of memory";
        case VP8_STATUS_INVALID_PARAM:
            return "WebP decoder: invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR:
            return "Invalid or corrupt WebP file";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "Unsupported WebP feature";
        case VP8_STATUS_SUSPENDED:
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "Premature end of WebP file";
        case VP8_STATUS_USER_ABORT:
            return "WebP decoding aborted";
    }
    return "Invalid or corrupt WebP file";
}

// Lets unique_ptr own the decoder, so it is released on leaving the scope whatever the decoding
// result.
struct IdecDelete {
    void operator()(WebPIDecoder* d) const { WebPIDelete(d); }
};

struct DemuxDelete {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct MuxDelete {
    void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

// The EXIF, XMP and ICCP chunks of an extended file.
void KeepMetadata(const std::uint8_t* bytes, std::size_t size, const std::string& path,
                  image::Metadata& md) {
    md.source.format = "WEBP";
    WebPData data{bytes, size};
    std::unique_ptr<WebPDemuxer, DemuxDelete> dmux(WebPDemux(&data));
    if (!dmux) return;
    auto chunk = [&](const char* fourcc, auto&& keep) {
        WebPChunkIterator it;
        if (WebPDemuxGetChunk(dmux.get(), fourcc, 1, &it)) {
            keep(it.chunk.bytes, it.chunk.size);
            WebPDemuxReleaseChunkIterator(&it);
        }
    };
    chunk("EXIF", [&](const std::uint8_t* p, std::size_t n) {
        // Some writers kept JPEG's "Exif\0\0" in front of the block.
        if (n >= 6 && std::memcmp(p, "Exif\0\0", 6) == 0) p += 6, n -= 6;
        KeepExif(md, std::vector<std::uint8_t>(p, p + n), path);
    });
    chunk("XMP ", [&](const std::uint8_t* p, std::size_t n) {
        md.xmp.assign(reinterpret_cast<const char*>(p), n);
    });
    chunk("ICCP", [&](const std::uint8_t* p, std::size_t n) { md.icc.assign(p, p + n); });
}

}  // namespace

FileResult ReadWebp(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    return ReadWebp(in, request, rec);
}

FileResult ReadWebp(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    image::ClearImage(rec);
    const bool withBackup = request.withBackup;
    // The library decodes from one buffer.
    std::vector<std::uint8_t> copy;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (!WholeContents(in, copy, bytes, size))
        return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    auto at = [&](std::size_t pos, const char* text) {
        const std::size_t n = std::strlen(text);
        return size >= pos + n && std::memcmp(bytes + pos, text, n) == 0;
    };
    // An extended file's canvas (24 bits a side) is refused by its size
    // before the library looks further.
    if (size >= 30 && at(0, "RIFF") && at(8, "WEBPVP8X")) {
        auto u24 = [&](std::size_t at) {
            return std::int64_t(bytes[at]) | std::int64_t(bytes[at + 1]) << 8 |
                   std::int64_t(bytes[at + 2]) << 16;
        };
        if (RecordTooLarge(u24(24) + 1, u24(27) + 1, withBackup) ||
            request.limits.Refuses(u24(24) + 1, u24(27) + 1)) {
            return TooLargeFailure(request.name, u24(24) + 1, u24(27) + 1);
        }
    }
    WebPBitstreamFeatures f;
    VP8StatusCode st = WebPGetFeatures(bytes, size, &f);
    if (st != VP8_STATUS_OK) {
        ShowCodecError(request.name, StatusText(st));
        return st == VP8_STATUS_NOT_ENOUGH_DATA ? FileResult::CutShort : FileResult::Corrupt;
    }
    if (f.has_animation)
        return IOFailure(
            FileResult::Unsupported,
            request.name + "--この形式のファイルはサポートしていません。\n(animated WebP)");
    if (RecordTooLarge(f.width, f.height, withBackup) ||
        request.limits.Refuses(f.width, f.height)) {
        return TooLargeFailure(request.name, f.width, f.height);
    }
    if (request.report) {
        request.report->width = f.width;
        request.report->height = f.height;
    }
    if (request.headerOnly) {
        // The chunks lie in the bytes at hand: nothing is decoded for them.
        if (request.metadata) KeepMetadata(bytes, size, request.name, *request.metadata);
        return FileResult::Ok;
    }
    if (const image::AllocResult got = image::AllocateImage(rec, f.width, f.height, withBackup);
        got != image::AllocResult::Ok) {
        return AllocFailure(got, request.name, f.width, f.height);
    }
    const bool alpha = f.has_alpha != 0;
    const std::size_t rowBytes = image::RowBytes(rec);
    const int w = rec.width, h = rec.height;
    platform::MemHandle bgra = nullptr;
    if (alpha) {
        bgra = platform::MemAlloc(std::size_t(w) * 4 * std::size_t(h));
        if (!bgra || platform::MemSize(bgra) < std::size_t(w) * 4 * std::size_t(h)) {
            platform::MemFree(bgra);
            image::ClearImage(rec);
            return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
        }
    }

    // The library decodes in one call: the caller may stop it only before.
    if (!request.KeepGoing(0, h)) {
        platform::MemFree(bgra);
        image::ClearImage(rec);
        return FileResult::Cancelled;
    }
    int rows = 0;
    {
        platform::MemLockGuard<> px(rec.pixels);
        platform::MemLockGuard<> tmp(bgra);
        WebPDecoderConfig config;
        WebPInitDecoderConfig(&config);
        config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
        config.output.is_external_memory = 1;
        if (alpha) {
            config.output.u.RGBA.rgba = tmp.get();
            config.output.u.RGBA.stride = w * 4;
            config.output.u.RGBA.size = std::size_t(w) * 4 * std::size_t(h);
        } else {
            // The picture's rows are the buffer's last h rows.
            config.output.u.RGBA.rgba = px.get() + rowBytes * std::size_t(rec.bufHeight - h);
            config.output.u.RGBA.stride = int(rowBytes);
            config.output.u.RGBA.size = rowBytes * std::size_t(h);
        }
        std::unique_ptr<WebPIDecoder, IdecDelete> idec(WebPINewDecoder(&config.output));
        if (!idec) {
            st = VP8_STATUS_OUT_OF_MEMORY;
        } else {
            st = WebPIUpdate(idec.get(), bytes, size);
            int lastY = 0;
            if (WebPIDecGetRGB(idec.get(), &lastY, nullptr, nullptr, nullptr)) rows = lastY;
            rows = std::clamp(rows, 0, h);
        }
        if (st == VP8_STATUS_OK) rows = h;
        if (rows > 0) {
            if (alpha) {
                for (int y = 0; y < rows; ++y)
                    BgraRowToRecord(tmp.get() + std::size_t(y) * 4 * w,
                                    image::RowPtr(px.get(), rec, y), w);
            } else {
                ReverseRows(rec, px.get());
            }
        }
    }
    platform::MemFree(bgra);
    if (st == VP8_STATUS_OK) {
        if (request.metadata) KeepMetadata(bytes, size, request.name, *request.metadata);
        return FileResult::Ok;
    }
    if (rows == 0) {
        image::ClearImage(rec);
        ShowCodecError(request.name, StatusText(st));
        if (st == VP8_STATUS_OUT_OF_MEMORY) return FileResult::OutOfMemory;
        return st == VP8_STATUS_SUSPENDED || st == VP8_STATUS_NOT_ENOUGH_DATA ? FileResult::CutShort
                                                                              : FileResult::Corrupt;
    }
    ShowCodecError(request.name, StatusText(st));
    ShowIOError(kCutShortMessage);
    NoteCutShort(request.report);
    return FileResult::Ok;
}

namespace {

// libwebp calls this for each piece of output; returning 0 makes WebPEncode stop and fail.
int WriteToBuffer(const std::uint8_t* data, size_t size, const WebPPicture* pic) {
    auto* out = static_cast<OutputBuffer*>(pic->custom_ptr);
    out->Write(data, size);
    return out->ok() ? 1 : 0;
}

// The encoder reports in percent; the caller's callback is asked each time.
int AskToGoOn(int percent, const WebPPicture* pic) {
    const auto* request = static_cast<const WriteRequest*>(pic->user_data);
    return request->KeepGoing(percent, 100) ? 1 : 0;
}

// The encoded picture with the metadata's chunks, through the mux API;
// false when the library cannot put them together.
bool AddChunks(const WebPMemoryWriter& picture, const image::Metadata& md, WebPData& assembled) {
    WebPData image{picture.mem, picture.size};
    std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxCreate(&image, 0));
    if (!mux) return false;
    auto set = [&](const char* fourcc, const void* p, std::size_t n) {
        if (n == 0) return true;
        WebPData chunk{static_cast<const std::uint8_t*>(p), n};
        return WebPMuxSetChunk(mux.get(), fourcc, &chunk, 1) == WEBP_MUX_OK;
    };
    if (!set("ICCP", md.icc.data(), md.icc.size()) ||
        !set("EXIF", md.exif.data(), md.exif.size()) || !set("XMP ", md.xmp.data(), md.xmp.size()))
        return false;
    WebPDataInit(&assembled);
    return WebPMuxAssemble(mux.get(), &assembled) == WEBP_MUX_OK;
}

}  // namespace

FileResult WriteWebp(const std::string& path, const image::ImageRecord& rec, int quality,
                     const image::Metadata* md) {
    FileSink out(path);
    WriteOptions options;
    options.quality = quality;
    options.metadata = md;
    return WriteWebp(out, WriteRequestFor(path, options), rec);
}

FileResult WriteWebp(Sink& sink, const WriteRequest& request, const image::ImageRecord& rec) {
    if (rec.Empty()) return FileResult::Unsupported;
    const image::Metadata* md = request.options.metadata;
    const int quality = std::clamp(request.options.quality, 5, kWebpLosslessQuality);
    WebPConfig config;
    if (!WebPConfigInit(&config)) return FileResult::Unsupported;
    if (quality >= kWebpLosslessQuality) {
        config.lossless = 1;
        config.quality = 75;  // effort, not fidelity: libwebp's default balance
        config.exact = 1;
    } else {
        config.quality = float(quality);
        // Without it the encoder keeps the tokens of the whole picture
        // until the end, some six bytes a pixel at high quality (3.7 times
        // the record at its peak); with it the picture is coded twice,
        // once for the statistics, and the peak stays below twice the
        // record, for a file 0.2 % larger.
        config.low_memory = 1;
    }
    if (!OpenSink(sink)) return FileResult::CannotOpen;
    OutputBuffer out(sink);
    WebPPicture pic;
    WebPPictureInit(&pic);
    pic.width = rec.width;
    pic.height = rec.height;
    pic.use_argb = config.lossless;
    if (request.progress) {
        pic.progress_hook = AskToGoOn;
        pic.user_data = const_cast<WriteRequest*>(&request);
    }
    // With metadata the picture is put together in memory first: its chunks
    // go in front of and after the image data.
    const bool chunks = md && (!md->exif.empty() || !md->xmp.empty() || !md->icc.empty());
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    if (chunks) {
        pic.writer = WebPMemoryWrite;
        pic.custom_ptr = &memory;
    } else {
        pic.writer = WriteToBuffer;
        pic.custom_ptr = &out;
    }
    int ok = 0;
    {
        platform::MemLockGuard<> px(rec.pixels);
        // From the top row upwards through memory: a negative stride.
        ok =
            WebPPictureImportBGR(&pic, image::RowPtr(px.get(), rec, 0), -int(image::RowBytes(rec)));
    }
    if (ok) ok = WebPEncode(&config, &pic);
    const WebPEncodingError error = pic.error_code;
    WebPPictureFree(&pic);
    if (ok && chunks) {
        WebPData assembled;
        if (AddChunks(memory, *md, assembled)) {
            out.Write(assembled.bytes, assembled.size);
            WebPDataClear(&assembled);
        } else {
            // The picture without what cannot be joined to it, rather than none.
            out.Write(memory.mem, memory.size);
        }
    }
    WebPMemoryWriterClear(&memory);
    if (!ok && error == VP8_ENC_ERROR_USER_ABORT) return CancelWrite(sink);
    out.Flush();
    if (!ok || !out.ok()) {
        sink.Abort();
        if (!ok && (error == VP8_ENC_ERROR_OUT_OF_MEMORY ||
                    error == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY))
            return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
        return IOFailure(FileResult::DiskFull, kDiskFullMessage);
    }
    return CommitSink(sink);
}

}  // namespace formats
